// Flushing the recorder's volume and asking the driver servers.
//   ZelAskDriverServers   posts the request message and waits for an answer event
//   zelsync
#include "zeliolib/device_sync.h"

#include "zeliolib/broadcast.h"
#include "zeliolib/channel.h"
#include "zeliolib/device_control.h"
#include "zeliolib/include/zeliolib.h"
#include "zeliolib/mass_road.h"

#include <time.h>

#include <cctype>

int ZelAskDriverServers(uint32_t request, char letter, ZEL_NAMED_EVENT* success, ZEL_NAMED_EVENT* failed) {
    ZelNamedEventReset(success);
    ZelNamedEventReset(failed);
    ZEL_BROADCAST_MESSAGE message;
    message.message = ZelRequestMessage();
    message.wparam = request;
    message.lparam = static_cast<uint8_t>(letter);
    // Nobody took the message: no answer can come, so there is nothing to wait for.
    if (ZelBroadcastPost(message) == 0) return kAskNobody;
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    int wait_ms = ZelChannelWaitMs();
    for (;;) {
        if (ZelNamedEventWait(failed, 0)) return kAskFailed;
        if (ZelNamedEventWait(success, 2)) return kAskSucceeded;
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        long long elapsed = (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000LL;
        if (elapsed >= wait_ms) return kAskNoAnswer;
    }
}

bool ZelOpenAnswerEvents(ZEL_NAMED_EVENT* success, ZEL_NAMED_EVENT* failed) {
    if (ZelNamedEventOpen(ZelUserObjectName(kOperationSuccessName), success) &&
        ZelNamedEventOpen(ZelUserObjectName(kOperationFailedName), failed))
        return true;
    ZelNamedEventClose(success);
    ZelNamedEventClose(failed);
    return false;
}

extern "C" ZEL_API int zelsync(const char* drive) {
    ZelLibraryHold hold;
    if (hold.error) return 1;
    char letter = ZelDriveLetterOf(drive);
    if (letter && ZelIsMassStorageRecorder(letter)) {
        ZelMassSyncFlushing(letter);
        return 0;
    }
    ZEL_NAMED_EVENT success, failed;
    if (!ZelOpenAnswerEvents(&success, &failed)) return 5;
    int answer = ZelAskDriverServers(kRequestSync, letter, &success, &failed);
    ZelNamedEventClose(&success);
    ZelNamedEventClose(&failed);
    // Events with no server to set them are as good as none.
    if (answer == kAskNobody) return 5;
    return answer == kAskSucceeded ? 0 : answer == kAskFailed ? 1 : 2;
}
