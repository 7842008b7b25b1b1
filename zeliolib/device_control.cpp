// Device control: clock, attributes, remove, format, device report.
//   ZelDriveLetterOf, ZelNameOf, ZelDeviceOperation, ZelMassSendSequence   (device_control.h)
//   zelsetrtc, zelattrib, zelremove, zelformat, zelGenerateDeviceReport
#include "zeliolib/device_control.h"

#include "zeliolib/channel.h"
#include "zeliolib/file_attributes.h"
#include "zeliolib/include/zeliolib.h"
#include "zeliolib/mass_road.h"
#include "zeliolib/zel_log.h"
#include "zeliolib/zel_path.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

char ZelDriveLetterOf(const char* path) {
    if (!path) return 0;
    ZelPath full{path};
    ZelPathMakeFull(&full);
    std::string drive = ZelPathDrive(full);
    return drive.empty() ? 0 : drive[0];
}

std::string ZelNameOf(const char* path) {
    if (!path) return {};
    ZelPath full{path};
    ZelPathMakeFull(&full);
    return ZelPathNameExt(full);
}

ZelChannel* ZelChannelForLetter(char letter) {
    if (!letter) return nullptr;
    const char drive[3] = {letter, ':', '\0'};
    return ZelChannelCreate(drive);
}

namespace {

// Sends a command that answers with one word: the word, or ZEL_DEVICE_BAD_STATUS without a
// good status and both answer bytes (there is no answer to pass on).
int SendForAnswerWord(ZelChannel* channel, ZEL_CBW& command) {
    uint8_t answer[2] = {0, 0};
    ZEL_STATUS status;
    uint32_t received = SendInCommand(channel, &command, &status, answer, sizeof answer);
    if (!ZelIsGoodStatus(status.status) || received < sizeof answer) return ZEL_DEVICE_BAD_STATUS;
    return ZelGetU16(answer);
}

}  // namespace

int ZelDeviceOperation(char letter, uint8_t operation, const std::string& name) {
    ZEL_CBW command;
    if (!ZelMakeDeviceOperationCommand(&command, operation, name)) return ZEL_DEVICE_BAD_STATUS;
    ZelChannel* channel = ZelChannelForLetter(letter);
    if (!channel) return ZEL_DEVICE_NO_SERVER;
    const int answer = SendForAnswerWord(channel, command);
    ZelChannelDestroy(channel);
    return answer;
}

int ZelMassSendSequence(char letter, const uint8_t* parameter, std::size_t count, uint32_t command) {
    ZEL_MASS_DRIVE drive;
    if (!ZelMassOpenDrive(letter, &drive)) return 1;
    bool sent = (!parameter || ZelMassSendParameter(&drive, parameter, count)) &&
                ZelMassSendVerify(&drive, command, kVerifyCommandLength);
    ZelMassCloseDrive(&drive);
    return sent ? 0 : 1;
}

extern "C" ZEL_API int zelsetrtc(const char* drive, uint32_t time) {
    char letter = ZelDriveLetterOf(drive);
    if (!letter) return 1;
    if (ZelIsMassStorageRecorder(letter)) {
        uint8_t bytes[4] = {static_cast<uint8_t>(time >> 24), static_cast<uint8_t>(time >> 16),
                            static_cast<uint8_t>(time >> 8), static_cast<uint8_t>(time)};
        // The recorder reads a parameter and its command as one sequence: another thread's
        // sequence between them would give it a wrong clock or name, so this one is held too.
        ZelLibraryHold hold;
        if (hold.error) return 1;
        return ZelMassSendSequence(letter, bytes, sizeof bytes, kVerifySetClock);
    }
    ZelChannel* channel = ZelChannelForLetter(letter);
    if (!channel) return 1;
    ZEL_CBW command;
    ZelMakeSetClockCommand(&command, time);
    uint8_t data[2] = {0, 0};
    ZEL_STATUS status;
    SendOutCommand(channel, &command, &status, data, sizeof data);
    ZelChannelDestroy(channel);
    return ZelIsGoodStatus(status.status) ? 0 : ZEL_DEVICE_BAD_STATUS;
}

extern "C" ZEL_API int zelattrib(const char* path, unsigned char attributes) {
    if (!path) return 0;
    ZelLibraryHold hold;
    char letter = ZelDriveLetterOf(path);
    std::string native = ZelPathNative(ZelPath{path});
    const bool mass = letter && ZelIsMassStorageRecorder(letter);
    if (hold.error) {
        // The look at the drive and its device above may have set errno on their own.
        errno = hold.error;
        return mass ? 0 : ZEL_DEVICE_BAD_STATUS;
    }
    if (mass) {
        ZelMassAccessNotice(letter, true);
        bool done = ZelSetFileAttributes(native, attributes) || ZelSetFileAttributes(native, attributes);
        if (!done) ZelReport("Error", "SetFileAttributes FAILED");
        ZelMassSyncQuiet(letter);
        ZelMassAccessNotice(letter, false);
        return done ? 1 : 0;
    }
    // The copy on this machine never turns read-only: the shadow must stay writable.
    ZelSetFileAttributes(native, attributes & (kAttributeHidden | kAttributeSystem | kAttributeArchive));
    ZEL_CBW command;
    ZelChannel* channel = ZelChannelForLetter(letter);
    if (!channel) return 1;
    if (!ZelMakeSetAttributesCommand(&command, attributes, ZelNameOf(path))) {
        ZelChannelDestroy(channel);
        return ZEL_DEVICE_BAD_STATUS;
    }
    const int answer = SendForAnswerWord(channel, command);
    ZelChannelDestroy(channel);
    return answer;
}

extern "C" ZEL_API int zelremove(const char* path) {
    if (!path) {
        errno = EINVAL;
        return -1;
    }
    ZelLibraryHold hold;
    if (hold.error) return -1;
    char letter = ZelDriveLetterOf(path);
    std::string native = ZelPathNative(ZelPath{path});
    if (letter && ZelIsMassStorageRecorder(letter)) {
        ZelMassAccessNotice(letter, true);
        // The recorder sees the file's first bytes overwritten before it goes, so that what
        // it had begun with that file ends there.
        int fd = open(native.c_str(), O_RDWR | O_CLOEXEC);
        if (fd >= 0) {
            if (pwrite(fd, "00", 2, 0) != 2) {
                // The file goes all the same.
            }
            close(fd);
        }
        int result = std::remove(native.c_str());
        ZelMassSyncQuiet(letter);
        ZelMassAccessNotice(letter, false);
        return result;
    }
    std::string name = ZelNameOf(path);
    // A name the recorder can't be told is refused before the copy here is removed.
    ZEL_CBW probe;
    if (letter && !ZelMakeDeviceOperationCommand(&probe, kOperationRemove, name)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    if (std::remove(native.c_str()) != 0) return -1;
    if (!letter) return 0;
    int answer = ZelDeviceOperation(letter, kOperationRemove, name);
    return answer == ZEL_DEVICE_NO_SERVER ? 0 : answer;
}

extern "C" ZEL_API int zelformat(const char* drive) {
    ZelLibraryHold hold;
    if (hold.error) return 1;
    char letter = ZelDriveLetterOf(drive);
    std::string name = ZelNameOf(drive);
    if (letter && ZelIsMassStorageRecorder(letter))
        return ZelMassSendSequence(letter, reinterpret_cast<const uint8_t*>(name.c_str()), name.size() + 1,
                                   kVerifyFormat);
    if (!letter) return ZEL_DEVICE_NO_SERVER;
    return ZelDeviceOperation(letter, kOperationFormat, name);
}

extern "C" ZEL_API int zelGenerateDeviceReport(const char* drive) {
    ZelDebugOutput("GetMutex\n");
    ZelLibraryHold hold;
    if (hold.error) return 1;
    char letter = ZelDriveLetterOf(drive);
    ZelDebugOutput("IsDriveLetterAMassStorageZEL\n");
    int result;
    if (letter && ZelIsMassStorageRecorder(letter)) {
        ZelDebugOutput("yes\n");
        result = ZelMassDeviceReport(drive);
    } else {
        ZelDebugOutput("no\n");
        if (!letter) {
            result = ZEL_DEVICE_NO_SERVER;
        } else {
            result = ZelDeviceOperation(letter, kOperationDeviceReport, ZelNameOf(drive));
            zelsync(drive);
        }
    }
    ZelDebugOutput("ReleaseMutex\n");
    return result;
}
