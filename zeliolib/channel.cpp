// The channel to a drive's driver server (see channel.h).
//   ZelChannelObjectName, ZelChannelWaitMs, ZelChannelCreate, ZelChannelDestroy
//   Exchange (the common steps), SendInCommand, SendOutCommand
#include "zeliolib/channel.h"

#include "zeliolib/zel_log.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Opens the client end of a drive's channel and carries single commands over it. ZelChannelCreate
// opens the four objects a server has made. SendInCommand and SendOutCommand both run Exchange,
// which holds the mutex while it fills the shared packet, signals command_event, waits for
// data_ready_event and reads the answer. Failures show in the status byte, and a time-out leaves
// the channel connected for another try.
std::string ChannelWord(const char* word, char drive_letter) {
    std::string name = "ZELWizardDriver_";
    name += word;
    name += static_cast<char>(std::toupper(static_cast<unsigned char>(drive_letter)));
    return name;
}

// Keeps only the permission and set-id bits, so a mode of 0100644 prints as "0644"; the largest
// result, "7777", fits the buffer.
std::string OctalMode(unsigned mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", mode & 07777);
    return text;
}

// Why a drive's server found in the shared memory is not used, said once per drive and
// process (a program asks the drive again and again); false, and nothing said, when there is
// no server at all.
bool SayServerNotUsed(char letter, int error) {
    // The lock covers only the flag and the report, so two threads failing on the same drive
    // cannot both print it.
    static std::mutex guard;
    static bool said[26] = {};
    // Needs a letter, which ZelChannelCreate has checked: 'e' gives 4, while another character
    // could index outside said.
    const int index = std::toupper(static_cast<unsigned char>(letter)) - 'A';
    std::string text;
    if (error == EPERM) {
        // An object of this user's name that is not this user's alone.
        struct OBJECT {
            const char* word;
            bool event;
        };
        for (const OBJECT& object : {OBJECT{"Mutex", false}, OBJECT{"CommandPacket", false},
                                     OBJECT{"CommandEvent", true}, OBJECT{"PacketDataOK", true}}) {
            const bool event = object.event;
            const std::string name = ZelChannelObjectName(object.word, letter);
            // A named semaphore appears in /dev/shm with "sem." before its name, so
            // "/s.ZELWizardDriver_CommandEventE.1000" is looked up as
            // "/sem.s.ZELWizardDriver_CommandEventE.1000".
            const std::string shown = event ? "/sem." + name.substr(1) : name;
            const ZEL_OBJECT_OWNER owner = ZelSharedObjectOwner(shown);
            // Passes over objects that are absent or private to this user: mode 0600 has no bits
            // in 077, but 0644 leaves 044 and is reported.
            if (!owner.exists || (owner.uid == geteuid() && (owner.mode & 077) == 0)) continue;
            text = "the driver server object /dev/shm" + shown + " of drive " + std::string(1, 'A' + index) + " is " +
                   (owner.uid == geteuid() ? "this user's but open to other users"
                                           : "user " + std::to_string(owner.uid) + "'s, not this user's") +
                   " (mode " + OctalMode(owner.mode) + "): it is not used and is left as it is";
            break;
        }
        // Refused, though nothing there shows whose (a link in its place among them).
        if (text.empty())
            text = "an object of drive " + std::string(1, 'A' + index) +
                   "'s driver server in /dev/shm is not this user's alone: it is not used and is left as it is";
    } else {
        // Searches by the bare word because the full object name ends in this user's id and could
        // not match another user's mutex.
        const std::vector<unsigned> others = ZelOtherUsersObjects(ChannelWord("Mutex", letter), false);
        if (!others.empty())
            text = "the driver server of drive " + std::string(1, 'A' + index) + " in this session is user " +
                   std::to_string(others.front()) + "'s, not this user's: it is not used";
    }
    if (text.empty()) return false;
    std::lock_guard<std::mutex> lock(guard);
    // Still true when the message was said before, since ZelChannelCreate turns this result into
    // EPERM on each failed attempt.
    if (said[index]) return true;
    said[index] = true;
    ZelReport("Error", (text + "; the drive's calls fail").c_str());
    return true;
}

}  // namespace

std::string ZelChannelObjectName(const char* word, char drive_letter) {
    return ZelUserObjectName(ChannelWord(word, drive_letter));
}

// Takes the variable only when the whole text is a number from 0 to 600000: "2500" gives 2500,
// while "2500ms", "-1" and "700000" fall back to the default.
int ZelChannelWaitMs() {
    if (const char* text = std::getenv("ZELIOLIB_WAIT_MS"); text && *text) {
        char* end = nullptr;
        long value = std::strtol(text, &end, 10);
        if (end && *end == '\0' && value >= 0 && value <= 600000) return static_cast<int>(value);
    }
    return kDefaultChannelWaitMs;
}

ZelChannel* ZelChannelCreate(const char* drive) {
    if (!drive || !std::isalpha(static_cast<unsigned char>(drive[0]))) return nullptr;
    // Only the first character counts, so "E:" and "e" reach the same server.
    char letter = drive[0];
    ZelChannel* channel = new ZelChannel;
    channel->wait_ms = ZelChannelWaitMs();
    bool ok = ZelNamedMutexOpen(ZelChannelObjectName("Mutex", letter), &channel->server_mutex) &&
              ZelNamedMappingOpen(ZelChannelObjectName("CommandPacket", letter), &channel->packet) &&
              ZelNamedEventOpen(ZelChannelObjectName("CommandEvent", letter), &channel->command_event) &&
              ZelNamedEventOpen(ZelChannelObjectName("PacketDataOK", letter), &channel->data_ready_event);
    // Saved at once, because the lookups and closes below may change errno; it belongs to the
    // first open that failed, as the chain stops there.
    const int error = errno;
    // A packet too small for one block could not carry the exchanges: no server we can use.
    if (!ok || channel->packet.size < kPacketSize) {
        const bool refused = !ok && SayServerNotUsed(letter, error);
        ZelChannelDestroy(channel);
        // Set after the channel is destroyed so that closing cannot overwrite it. A packet that is
        // too small counts as ENOENT, not as a refusal.
        errno = refused ? EPERM : ENOENT;
        return nullptr;
    }
    channel->connected = true;
    return channel;
}

void ZelChannelDestroy(ZelChannel* channel) {
    if (!channel) return;
    ZelNamedMutexClose(&channel->server_mutex);
    ZelNamedEventClose(&channel->command_event);
    ZelNamedEventClose(&channel->data_ready_event);
    ZelNamedMappingClose(&channel->packet);
    delete channel;
}

namespace {

uint32_t Exchange(ZelChannel* channel, ZEL_CBW* wrapper, ZEL_STATUS* status, bool to_device,
                  const void* data, void* buffer, uint32_t length) {
    const char* who = to_device ? "SendOutCommand" : "SendInCommand";
    *status = ZEL_STATUS{};
    wrapper->signature = kWrapperSignature;
    wrapper->tag = kWrapperTag;
    wrapper->transfer_length = length;
    wrapper->flags = to_device ? kWrapperFlagsOut : kWrapperFlagsIn;
    wrapper->lun = 0;
    wrapper->command_length = kWrapperCommandLength;
    // Tested before anything in the channel is touched, so a null channel gives kStatusNoChannel;
    // the wrapper's fixed fields are filled even then.
    if (!channel || !channel->connected) {
        status->status = kStatusNoChannel;
        return 0;
    }
    // Refused before the mutex is taken, as the copy would run past the packet's data area. The
    // status equals that of a time-out; only last_message tells them apart.
    if (length > kPacketDataCapacity) {
        channel->last_message = std::string(who) + ": data too long";
        status->status = kStatusTimeout;
        return 0;
    }
    if (ZelNamedMutexLock(&channel->server_mutex, channel->wait_ms) != 0) {
        channel->last_message = std::string(who) + ": ServerMutex timeout";
        status->status = kStatusTimeout;
        return 0;
    }
    uint8_t* packet = channel->packet.view;
    ZelPutU32(packet + kPacketDirection, to_device ? kDirectionToDevice : kDirectionFromDevice);
    ZelEncodeWrapper(*wrapper, packet + kPacketWrapper);
    ZelPutU32(packet + kPacketDataLength, length);
    if (to_device && data && length) std::memcpy(packet + kPacketData, data, length);
    // An answer that came after an earlier exchange gave up must not pass for this one's.
    ZelNamedEventReset(&channel->data_ready_event);
    // Signalled last, because the server reads the packet as soon as it wakes.
    ZelNamedEventSet(&channel->command_event);
    if (!ZelNamedEventWait(&channel->data_ready_event, channel->wait_ms)) {
        channel->last_message = std::string(who) + ": PacketDataOK timeout";
        // Withdraws a request the server has not taken up. This must come before the unlock, or it
        // could wipe out the signal of the next client.
        ZelNamedEventReset(&channel->command_event);
        ZelNamedMutexUnlock(&channel->server_mutex);
        status->status = kStatusTimeout;
        return 0;
    }
    // The result is returned uncapped, but the copy is limited: with length 512, a result of 100
    // copies 100 bytes and a result of 600 copies 512.
    uint32_t result = ZelGetU32(packet + kPacketResult);
    // Only the bytes the server delivered: the rest of the packet is an earlier exchange's.
    if (!to_device && buffer && length) std::memcpy(buffer, packet + kPacketData, result < length ? result : length);
    for (int i = 0; i < 3; ++i) status->words[i] = ZelGetU32(packet + kPacketStatusWords + 4 * i);
    status->status = packet[kPacketStatusByte];
    // Held until the answer is copied out, since the next client writes into the same packet.
    ZelNamedMutexUnlock(&channel->server_mutex);
    return result;
}

}  // namespace

uint32_t SendInCommand(ZelChannel* channel, ZEL_CBW* wrapper, ZEL_STATUS* status, void* buffer,
                       uint32_t length) {
    return Exchange(channel, wrapper, status, false, nullptr, buffer, length);
}

uint32_t SendOutCommand(ZelChannel* channel, ZEL_CBW* wrapper, ZEL_STATUS* status, const void* data,
                        uint32_t length) {
    return Exchange(channel, wrapper, status, true, data, nullptr, length);
}
