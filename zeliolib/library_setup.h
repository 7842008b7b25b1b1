// Load-time set-up of the library: the library mutex and the driver server's request message.
//   kLibraryMutexName        "STENVIK_INC_ZELIOLIB_Mutex"
//   kRequestMessageName      "Jnowoa_Ohrwzqd_Kuak"
//   ZelRegisterMessage       the message number of a name, the same in every process
//   ZelRequestMessage        the number registered for the request message at load
//   ZelLibraryLock / ZelLibraryUnlock   the library mutex (recursive, waits without limit)
//   ZelLibraryMutexReady     whether the mutex is made or opened (it is, at this call, if not yet)
//
// Load registers the request message; unload closes the mutex. The library mutex is made at
// the first call that takes it (the first process creates it, the others open it, whoever
// runs them; it is never owned at creation), so that a program that never reaches a device
// never touches it. Loading always succeeds: a mutex that can't be had is reported once, at
// that first call, with the object and the reason, and the device-control calls then run
// unserialised.
#pragma once

#include <cstdint>

constexpr const char* kLibraryMutexName = "STENVIK_INC_ZELIOLIB_Mutex";
constexpr const char* kRequestMessageName = "Jnowoa_Ohrwzqd_Kuak";

// Registered message numbers lie in 0xC000..0xFFFF.
uint32_t ZelRegisterMessage(const char* name);
uint32_t ZelRequestMessage();

void ZelLibraryLock();
void ZelLibraryUnlock();
bool ZelLibraryMutexReady();
