// The request message to the driver servers and their answer events.
//   kOperationSuccessName / kOperationFailedName   the two answer events
//   ZEL_BROADCAST_MESSAGE       message number, wParam, lParam
//   ZelBroadcastPost            sends a message to every driver server of the session;
//                               returns how many took it
//   ZEL_BROADCAST_LISTENER      a server's end: its own socket
//   ZelBroadcastListen / ZelBroadcastReceive / ZelBroadcastClose   the server's side
//   ZelBroadcastOtherListeners  how many other servers of the session are alive
//   ZelAnswerEventsCreate / ZelAnswerEventsRemove   the server's side of the answer events
//
// A window message posted to all top-level windows becomes a datagram to every listening
// socket of the session: each driver server binds one socket, named after the session, the
// message number and its process id, in the folder /tmp/zeliolib-<uid> (made private to the
// user). A socket whose server has gone refuses the datagram; the poster and every server
// starting up remove such a socket, so nothing a crashed server left outlives the next start.
// Datagram (12 bytes, little-endian): u32 message, u32 wParam, u32 lParam.
#pragma once

#include "zeliolib/named_objects.h"

#include <cstdint>
#include <string>

constexpr const char* kOperationSuccessName = "ZELOperationSuccess";
constexpr const char* kOperationFailedName = "ZELOperationFailed";
constexpr int kBroadcastMessageSize = 12;

struct ZEL_BROADCAST_MESSAGE {
    uint32_t message = 0;
    uint32_t wparam = 0;
    uint32_t lparam = 0;
};

int ZelBroadcastPost(const ZEL_BROADCAST_MESSAGE& message);

struct ZEL_BROADCAST_LISTENER {
    int fd = -1;
    std::string path;
};

bool ZelBroadcastListen(ZEL_BROADCAST_LISTENER* listener);
// True when a message came within timeout_ms.
bool ZelBroadcastReceive(ZEL_BROADCAST_LISTENER* listener, int timeout_ms, ZEL_BROADCAST_MESSAGE* message);
void ZelBroadcastClose(ZEL_BROADCAST_LISTENER* listener);
int ZelBroadcastOtherListeners(const ZEL_BROADCAST_LISTENER* listener);

// The first server alive makes the events anew (a crashed server's leftovers go); later
// servers share them. The last server to stop removes their names.
bool ZelAnswerEventsCreate(const ZEL_BROADCAST_LISTENER* listener, ZEL_NAMED_EVENT* success,
                           ZEL_NAMED_EVENT* failed);
void ZelAnswerEventsRemove(const ZEL_BROADCAST_LISTENER* listener, ZEL_NAMED_EVENT* success,
                           ZEL_NAMED_EVENT* failed);
