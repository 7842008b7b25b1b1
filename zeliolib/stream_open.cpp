// Opening and closing streams.
//   ZelNewStream, ZelFreeStream, ZelDeviceCommandIn, ZelDeviceCommandOut   (stream.h)
//   OpenRecorderRoad     the recorder road's open: shadow file, block map, open command
//   OpenMassStorageRoad  the mass-storage road's open: the drive's file, created for writing
//   zelfopen, __zelfopen_internal, zeltmpfile, zelfclose
#include "zeliolib/include/zeliolib.h"
#include "zeliolib/mass_road.h"
#include "zeliolib/stream.h"
#include "zeliolib/zel_log.h"
#include "zeliolib/zel_path.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

ZelStream* ZelNewStream() { return new ZelStream; }

void ZelFreeStream(ZelStream* stream) {
    if (!stream) return;
    if (stream->handle >= 0) close(stream->handle);
    ZelChannelDestroy(stream->channel);
    delete[] stream->block_buffer;
    delete[] stream->block_map;
    delete stream;
}

namespace {

void KeepStatus(ZelStream* stream, const ZEL_STATUS& status, bool* good) {
    *good = ZelIsGoodStatus(status.status);
    if (!*good) stream->last_device_status = status.status;
}

// Frees a stream whose open failed and returns NULL with errno set.
ZelStream* FailOpen(ZelStream* stream, int error) {
    if (stream->file) fclose(stream->file);
    stream->file = nullptr;
    ZelFreeStream(stream);
    errno = error;
    return nullptr;
}

ZelStream* OpenRecorderRoad(ZelStream* stream, const ZelPath& full, const char* mode, const char* shadow_path) {
    stream->recorder_flag = 1;
    stream->block_size = kDeviceBlockSize;
    uint8_t open_mode;
    if (mode[0] == 'r') {
        stream->read_flag = 1;
        open_mode = kOpenModeRead;
    } else if (mode[0] == 'w') {
        stream->write_flag = 1;
        open_mode = kOpenModeWrite;
    } else {
        return FailOpen(stream, EINVAL);
    }
    // The recorder names its files by name and extension in 13 characters; a longer name is
    // refused here, before the shadow file is touched, rather than cut to another file's name.
    std::string name = ZelPathNameExt(full);
    ZEL_CBW open_command;
    if (name.empty()) return FailOpen(stream, EISDIR);
    if (!ZelMakeOpenCommand(&open_command, open_mode, name)) return FailOpen(stream, ENAMETOOLONG);

    std::string shadow = ZelPathNative(ZelPath{shadow_path});
    stream->file = std::fopen(shadow.c_str(), stream->write_flag ? "wb" : "r+b");
    if (!stream->file) return FailOpen(stream, errno);
    if (stream->read_flag) {
        if (fseeko(stream->file, 0, SEEK_END) != 0) return FailOpen(stream, errno);
        off_t size = ftello(stream->file);
        if (size < 0) return FailOpen(stream, errno);
        if (size > static_cast<off_t>(UINT32_MAX)) return FailOpen(stream, EFBIG);
        if (fseeko(stream->file, 0, SEEK_SET) != 0) return FailOpen(stream, errno);
        stream->length = static_cast<uint32_t>(size);
        stream->block_count = static_cast<uint32_t>((static_cast<uint64_t>(size) + kDeviceBlockSize - 1) /
                                                    kDeviceBlockSize);
        stream->block_buffer = new uint8_t[kDeviceBlockSize];
        stream->block_map = new uint8_t[stream->block_count ? stream->block_count : 1]();
    }

    // A device that did not open the file still gives the stream: its bad status is kept
    // as the last device status, which zelferror reports and every later command meets.
    uint8_t answer[2] = {0, 0};
    bool good = false;
    ZelDeviceCommandIn(stream, &open_command, answer, sizeof answer, &good);
    stream->device_handle = ZelGetU16(answer);
    return stream;
}

ZelStream* OpenMassStorageRoad(ZelStream* stream, const char* path) {
    char letter = stream->drive_letter;
    std::string native = ZelPathNative(ZelPath{path});
    ZelMassAccessNotice(letter, true);
    ZelMassSyncQuiet(letter);
    // Created anew each time, written through to the recorder; one more try when the first
    // fails (the recorder may still be settling after the sync).
    int flags = O_RDWR | O_CREAT | O_TRUNC | O_SYNC | O_CLOEXEC;
    int fd = open(native.c_str(), flags, 0644);
    if (fd < 0) fd = open(native.c_str(), flags, 0644);
    if (fd < 0) {
        int error = errno;
        ZelReport("Info", ("ERROR: " + std::to_string(error)).c_str());
        ZelMassAccessNotice(letter, false);
        return FailOpen(stream, error);
    }
    fsync(fd);
    ZelMassAccessNotice(letter, false);
    stream->handle = fd;
    return stream;
}

}  // namespace

uint32_t ZelDeviceCommandIn(ZelStream* stream, ZEL_CBW* wrapper, void* buffer, uint32_t length, bool* good) {
    ZEL_STATUS status;
    uint32_t result = SendInCommand(stream->channel, wrapper, &status, buffer, length);
    KeepStatus(stream, status, good);
    return result;
}

uint32_t ZelDeviceCommandOut(ZelStream* stream, ZEL_CBW* wrapper, const void* data, uint32_t length,
                             bool* good) {
    ZEL_STATUS status;
    uint32_t result = SendOutCommand(stream->channel, wrapper, &status, data, length);
    KeepStatus(stream, status, good);
    return result;
}

extern "C" ZEL_API ZelStream* __zelfopen_internal(const char* path, const char* mode, const char* shadow_path) {
    if (!path || !mode || !shadow_path) {
        errno = EINVAL;
        return nullptr;
    }
    ZelPath full{path};
    ZelPathMakeFull(&full);
    std::string drive = ZelPathDrive(full);
    ZelStream* stream = ZelNewStream();
    if (!drive.empty()) {
        stream->drive_letter = drive[0];
        stream->channel = ZelChannelCreate(drive.c_str());
        // Another user's server of the drive: the file is neither read through it nor taken
        // from the drive's folder in its place.
        const bool refused = !stream->channel && errno == EPERM;
        if (mode[0] == 'w' && ZelIsMassStorageRecorder(stream->drive_letter)) {
            stream->mass_storage_flag = 1;
            // The file is written on the drive itself: a driver server of the drive has no
            // part in this stream.
            ZelChannelDestroy(stream->channel);
            stream->channel = nullptr;
        }
        if (refused && !stream->mass_storage_flag) return FailOpen(stream, EPERM);
    }
    if (stream->mass_storage_flag) return OpenMassStorageRoad(stream, path);
    if (stream->channel) return OpenRecorderRoad(stream, full, mode, shadow_path);

    stream->file = std::fopen(ZelPathNative(ZelPath{path}).c_str(), mode);
    if (!stream->file) return FailOpen(stream, errno);
    return stream;
}

extern "C" ZEL_API ZelStream* zelfopen(const char* path, const char* mode) {
    return __zelfopen_internal(path, mode, path);
}

extern "C" ZEL_API ZelStream* zeltmpfile(void) {
    ZelStream* stream = ZelNewStream();
    stream->file = std::tmpfile();
    if (!stream->file) return FailOpen(stream, errno);
    stream->read_flag = 1;
    stream->write_flag = 1;
    return stream;
}

// Returns 0 for every stream: a caller that must know whether its data reached the file
// flushes first (zelfflush) and reads zelferror; a null stream is refused with EOF.
extern "C" ZEL_API int zelfclose(ZelStream* stream) {
    if (!stream) {
        errno = EINVAL;
        return EOF;
    }
    zelfflush(stream);
    if (stream->file) std::fclose(stream->file);
    stream->file = nullptr;
    if (stream->mass_storage_flag && stream->handle >= 0) {
        ZelMassAccessNotice(stream->drive_letter, true);
        fsync(stream->handle);
        close(stream->handle);
        stream->handle = -1;
        ZelMassAccessNotice(stream->drive_letter, false);
    }
    if (stream->channel) {
        ZEL_CBW close_command;
        ZelMakeCloseCommand(&close_command, stream->device_handle);
        bool good = false;
        ZelDeviceCommandIn(stream, &close_command, nullptr, 0, &good);
    }
    ZelFreeStream(stream);
    return 0;
}
