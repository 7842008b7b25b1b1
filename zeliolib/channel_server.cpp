// The server's side of the channel (see channel_server.h).
#include "zeliolib/channel_server.h"

#include "zeliolib/channel.h"

#include <cstring>

// Makes one drive's channel objects and serves commands through them. After ZelServerCreate, a
// server alternates ZelServerWaitRequest and ZelServerAnswer, which read and write the same shared
// packet, and ends with ZelServerDestroy. The client stays blocked until the answer is signalled
// or its wait runs out.
bool ZelServerCreate(char letter, ZEL_SERVER_OBJECTS* server) {
    *server = ZEL_SERVER_OBJECTS{};
    // Set before the objects are made, because ZelServerDestroy does nothing while letter is 0 and
    // could not clean up a partial set.
    server->letter = letter;
    bool ok =
        ZelNamedMutexCreate(ZelChannelObjectName("Mutex", letter), ZelMutexKind::kServer, &server->mutex) &&
        ZelNamedMappingCreate(ZelChannelObjectName("CommandPacket", letter), kPacketSize, &server->packet) &&
        ZelNamedEventCreate(ZelChannelObjectName("CommandEvent", letter), &server->command_event) &&
        ZelNamedEventCreate(ZelChannelObjectName("PacketDataOK", letter), &server->data_ready_event);
    const int error = errno;
    if (!ok) ZelServerDestroy(server);
    // Restores the cause of the failure, which the cleanup may have overwritten.
    errno = error;
    return ok;
}

void ZelServerDestroy(ZEL_SERVER_OBJECTS* server) {
    char letter = server->letter;
    if (!letter) return;
    // The events go first, so that a client connecting now finds no server at all.
    ZelUnlinkEvent(ZelChannelObjectName("PacketDataOK", letter));
    ZelUnlinkEvent(ZelChannelObjectName("CommandEvent", letter));
    ZelUnlinkSharedMemory(ZelChannelObjectName("CommandPacket", letter));
    ZelUnlinkSharedMemory(ZelChannelObjectName("Mutex", letter));
    ZelNamedEventClose(&server->data_ready_event);
    ZelNamedEventClose(&server->command_event);
    ZelNamedMappingClose(&server->packet);
    ZelNamedMutexClose(&server->mutex);
    server->letter = 0;
}

bool ZelServerWaitRequest(ZEL_SERVER_OBJECTS* server, int timeout_ms, ZEL_SERVER_REQUEST* request) {
    if (!ZelNamedEventWait(&server->command_event, timeout_ms)) return false;
    const uint8_t* packet = server->packet.view;
    request->direction = ZelGetU32(packet + kPacketDirection);
    ZelDecodeWrapper(packet + kPacketWrapper, &request->wrapper);
    request->data_length = ZelGetU32(packet + kPacketDataLength);
    // The length comes from shared memory, so it is capped to keep readers of data inside the
    // packet.
    if (request->data_length > kPacketDataCapacity) request->data_length = kPacketDataCapacity;
    // Points into the packet, not to a copy: use it before ZelServerAnswer, which writes its
    // answer over the same area.
    request->data = packet + kPacketData;
    return true;
}

void ZelServerAnswer(ZEL_SERVER_OBJECTS* server, uint32_t result, uint8_t status, const void* data,
                     uint32_t length) {
    uint8_t* packet = server->packet.view;
    if (length > kPacketDataCapacity) length = kPacketDataCapacity;
    if (data && length) std::memcpy(packet + kPacketData, data, length);
    ZelPutU32(packet + kPacketResult, result);
    for (int i = 0; i < 3; ++i) ZelPutU32(packet + kPacketStatusWords + 4 * i, 0);
    packet[kPacketStatusByte] = status;
    // Signalled last, since the client reads the result, status and data as soon as it wakes.
    ZelNamedEventSet(&server->data_ready_event);
}
