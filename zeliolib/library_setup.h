// Load-time set-up of the library: the library mutex and the driver server's request message.
//   kLibraryMutexName        "STENVIK_INC_ZELIOLIB_Mutex"
//   kRequestMessageName      "Jnowoa_Ohrwzqd_Kuak"
//   ZelLibraryMutexObjectName   the mutex object of this user: the session prefix, the name,
//                               then "." and the user id (its file in ZelUserObjectFolder)
//   ZelRegisterMessage       the message number of a name, the same in every process
//   ZelRequestMessage        the number registered for the request message at load
//   ZelLibraryLock / ZelLibraryUnlock   the library mutex (recursive, waits without limit)
//   ZelLibraryMutexReady     whether the mutex is made or opened (it is, at this call, if not yet)
//
// Load registers the request message; unload closes the mutex. The library mutex is made at
// the first call that takes it (the user's first process creates it, the user's others open
// it; it is never owned at creation), so that a program that never reaches a device never
// touches it. As a named object of a log-on session, it is its user's alone: one object per
// user, which no other user can open, hold or write, in a folder of that user's alone
// chosen by the user id alone (ZelUserObjectFolder: /run/user/<uid>, or zeliolib-<uid> in
// /tmp), so that no other user can make its name first and every process of the user,
// whatever its environment, takes the same one. Loading always succeeds: a mutex that
// can't be had is reported once, at that first call, with the object and the reason, and
// every device-control call then fails (ZelLibraryLock says why) rather than run unserialised.
#pragma once

#include <cstdint>
#include <string>

constexpr const char* kLibraryMutexName = "STENVIK_INC_ZELIOLIB_Mutex";
constexpr const char* kRequestMessageName = "Jnowoa_Ohrwzqd_Kuak";

std::string ZelLibraryMutexObjectName();

// Registered message numbers lie in 0xC000..0xFFFF.
uint32_t ZelRegisterMessage(const char* name);
uint32_t ZelRequestMessage();

// 0 when the mutex is held; else the error (errno is set to it), reported on stderr and to
// the log callback: the caller does not run its call.
int ZelLibraryLock();
void ZelLibraryUnlock();
bool ZelLibraryMutexReady();
