// The driver-server channel: one drive's mutex, shared packet and two events, and the
// exchange of one command with the server.
//   ZelChannelObjectName   "ZELWizardDriver_" + object word + drive letter (upper case), with
//                          the session before it and "." + the user id after it
//                          ("/s.ZELWizardDriver_MutexE.1000"): each user's server is its own
//   ZelChannel             the channel record
//   ZelChannelCreate       a connected channel for a drive string, or nullptr (no server); only
//                          objects of this user's alone are taken: another user's server of
//                          the drive in the session, or an object of this user's name that
//                          is not this user's alone, is said once (stderr and the log
//                          callback) and not used (nullptr, errno EPERM; ENOENT: no server)
//   ZelChannelDestroy      closes whatever the channel holds
//   SendInCommand          one exchange whose data comes from the device
//   SendOutCommand         one exchange whose data goes to the device
//   ZelChannelWaitMs       how long an exchange waits for the mutex and for the answer
//
// The server's objects are "Mutex", "CommandPacket", "CommandEvent" and "PacketDataOK".
// Each wait is bounded: 10,000 ms, or the value of ZELIOLIB_WAIT_MS when it is set.
#pragma once

#include "zeliolib/command_block.h"
#include "zeliolib/named_objects.h"

#include <cstdint>
#include <string>

std::string ZelChannelObjectName(const char* word, char drive_letter);

struct ZelChannel {
    ZEL_NAMED_MUTEX server_mutex;
    ZEL_NAMED_EVENT command_event;
    ZEL_NAMED_EVENT data_ready_event;
    ZEL_NAMED_MAPPING packet;
    bool connected = false;
    std::string last_message;  // kept for a debugger, shown nowhere
    int wait_ms = 10000;
};

constexpr int kDefaultChannelWaitMs = 10000;
int ZelChannelWaitMs();

ZelChannel* ZelChannelCreate(const char* drive);
void ZelChannelDestroy(ZelChannel* channel);

// Both fill the wrapper's fixed fields, exchange it with the server and return the result
// word (0 after a time-out, with status byte 4). SendInCommand copies at most `length`
// answer bytes into `buffer` when both are given.
uint32_t SendInCommand(ZelChannel* channel, ZEL_CBW* wrapper, ZEL_STATUS* status, void* buffer,
                       uint32_t length);
uint32_t SendOutCommand(ZelChannel* channel, ZEL_CBW* wrapper, ZEL_STATUS* status, const void* data,
                        uint32_t length);
