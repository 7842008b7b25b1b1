// Resetting the recorder, and waiting for its drive to come back.
//   VOLUME_IDENTITY, VolumeIdentity   what tells one arrival of the drive's volume from another
//   WaitForArrival                    polls the drive's folder until the volume arrives again
//   zelreset
#include "zeliolib/channel.h"
#include "zeliolib/device_control.h"
#include "zeliolib/drive_map.h"
#include "zeliolib/include/zeliolib.h"
#include "zeliolib/mass_road.h"
#include "zeliolib/zel_log.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>

namespace {

struct VOLUME_IDENTITY {
    bool present = false;
    bool mounted = false;  // the folder is a mount point: another device than its parent's
    dev_t device = 0;
    ino_t inode = 0;
};

VOLUME_IDENTITY VolumeIdentity(const std::string& folder) {
    VOLUME_IDENTITY identity;
    struct stat st, parent;
    if (!folder.empty() && stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        identity.present = true;
        identity.device = st.st_dev;
        identity.inode = st.st_ino;
        identity.mounted = stat((folder + "/..").c_str(), &parent) == 0 && parent.st_dev != st.st_dev;
    }
    return identity;
}

// The reset makes the recorder leave and come back: its volume arrives anew, as another
// mount (another device) or another folder in the drive's place. The wait ends at that
// arrival, or false after timeout_ms.
bool WaitForArrival(const std::string& folder, const VOLUME_IDENTITY& before, int timeout_ms) {
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    bool gone = !before.present;
    for (;;) {
        VOLUME_IDENTITY now = VolumeIdentity(folder);
        // A drive that was a mounted volume is gone while only its bare mount point is left.
        if (!now.present || (before.mounted && !now.mounted)) gone = true;
        else if (gone || now.device != before.device || now.inode != before.inode) return true;
        timespec clock;
        clock_gettime(CLOCK_MONOTONIC, &clock);
        long long elapsed = (clock.tv_sec - start.tv_sec) * 1000LL + (clock.tv_nsec - start.tv_nsec) / 1000000LL;
        if (elapsed >= timeout_ms) return false;
        // Kept: the drive's coming back is seen only by looking; it is looked for every 20 ms
        // until the time-out.
        usleep(20000);
    }
}

int ResetNow(const char* drive, char letter) {
    if (ZelIsMassStorageRecorder(letter)) return ZelMassSendSequence(letter, nullptr, 0, kVerifyReset);
    return ZelDeviceOperation(letter, kOperationReset, ZelNameOf(drive));
}

}  // namespace

extern "C" ZEL_API int zelreset(const char* drive, int wait) {
    ZelLibraryHold hold;
    if (hold.error) return 1;
    char letter = ZelDriveLetterOf(drive);
    if (!letter) return ZEL_DEVICE_NO_SERVER;
    if (!wait) return ResetNow(drive, letter);
    // The volume as it is before the reset, so that an arrival during the reset is not missed.
    std::string folder = ZelDriveFolder(letter);
    VOLUME_IDENTITY before = VolumeIdentity(folder);
    int result = ResetNow(drive, letter);
    // A reset the recorder did not take brings no arrival to wait for.
    if (result != 0) return result;
    // A recorder comes back within seconds; the wait is bounded at six times the channel's.
    int timeout_ms = 6 * ZelChannelWaitMs();
    if (!WaitForArrival(folder, before, timeout_ms)) {
        ZelReport("Error", ("the drive " + std::string(1, letter) + ": did not come back after the reset within " +
                            std::to_string(timeout_ms) + " ms")
                               .c_str());
        return 1;
    }
    return 0;
}
