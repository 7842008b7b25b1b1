// The server's side of the driver-server channel, for a driver server on this machine (the
// simulated recorder server and the tests use it).
//   ZEL_SERVER_OBJECTS     the four objects of one drive, made by the server
//   ZEL_SERVER_REQUEST     one command as the server finds it in the packet
//   ZelServerCreate        makes the objects (the mutex first, the events last, so a client
//                          never finds a half-made set); leftovers of an earlier server go
//   ZelServerDestroy       closes the objects and removes their names
//   ZelServerWaitRequest   waits up to timeout_ms for a command and reads it
//   ZelServerAnswer        writes result, status and answer data and signals the client
#pragma once

#include "zeliolib/command_block.h"
#include "zeliolib/named_objects.h"

#include <cstdint>

struct ZEL_SERVER_OBJECTS {
    char letter = 0;
    ZEL_NAMED_MUTEX mutex;
    ZEL_NAMED_MAPPING packet;
    ZEL_NAMED_EVENT command_event;
    ZEL_NAMED_EVENT data_ready_event;
};

struct ZEL_SERVER_REQUEST {
    uint32_t direction = 0;
    ZEL_CBW wrapper;
    uint32_t data_length = 0;  // as the client wrote it, capped at the packet's capacity
    const uint8_t* data = nullptr;  // the packet's data area
};

bool ZelServerCreate(char letter, ZEL_SERVER_OBJECTS* server);
void ZelServerDestroy(ZEL_SERVER_OBJECTS* server);
bool ZelServerWaitRequest(ZEL_SERVER_OBJECTS* server, int timeout_ms, ZEL_SERVER_REQUEST* request);
void ZelServerAnswer(ZEL_SERVER_OBJECTS* server, uint32_t result, uint8_t status, const void* data,
                     uint32_t length);
