// Position, flush, error state, and truncating a file.
//   DeviceSeek       recorder-road write streams: the seek command (the shadow follows)
//   DeviceTell       recorder-road write streams: the tell command
//   MassStorageSeek  mass-storage streams: the drive's file between the access notices
//   zelfseek, zelftell, zelrewind, zelfflush, zelferror, zeltruncate
#include "zeliolib/include/zeliolib.h"
#include "zeliolib/mass_road.h"
#include "zeliolib/stream.h"
#include "zeliolib/zel_path.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace {

int DeviceSeek(ZelStream* stream, long offset, int origin) {
    if (!stream->channel) {
        stream->last_device_status = kStatusNoChannel;
        return -1;
    }
    // The device takes a 32-bit offset: unsigned from the start, signed from elsewhere.
    bool fits = origin == ZEL_SEEK_SET ? (offset >= 0 && offset <= static_cast<long>(UINT32_MAX))
                                       : (offset >= INT32_MIN && offset <= INT32_MAX);
    if (!fits) {
        errno = EINVAL;
        return -1;
    }
    static const uint8_t kDeviceOrigin[] = {kDeviceSeekStart, kDeviceSeekCurrent, kDeviceSeekEnd};
    ZEL_CBW command;
    ZelMakeSeekCommand(&command, stream->device_handle, static_cast<uint32_t>(offset), kDeviceOrigin[origin]);
    uint8_t seek_data[2] = {0, 0};
    bool good = false;
    ZelDeviceCommandOut(stream, &command, seek_data, sizeof seek_data, &good);
    if (!good) return -1;
    // The shadow holds what was written, so it moves with the device; otherwise the next
    // write would land elsewhere in it than on the device.
    return fseek(stream->file, offset, origin) == 0 ? 0 : -1;
}

long DeviceTell(ZelStream* stream) {
    if (!stream->channel) {
        stream->last_device_status = kStatusNoChannel;
        return -1;
    }
    ZEL_CBW command;
    ZelMakeTellCommand(&command, stream->device_handle);
    uint8_t answer[4] = {0, 0, 0, 0};
    bool good = false;
    uint32_t received = ZelDeviceCommandIn(stream, &command, answer, sizeof answer, &good);
    if (!good || received < sizeof answer) return -1;
    return static_cast<long>(ZelGetU32(answer));
}

// Returns the new position, or -1.
long MassStorageSeek(ZelStream* stream, long offset, int origin) {
    ZelMassAccessNotice(stream->drive_letter, true);
    off_t position = lseek(stream->handle, static_cast<off_t>(offset), origin);
    ZelMassAccessNotice(stream->drive_letter, false);
    return position < 0 ? -1 : static_cast<long>(position);
}

bool IsDeviceWriteStream(const ZelStream* stream) {
    return stream->recorder_flag && stream->write_flag;
}

}  // namespace

extern "C" ZEL_API int zelfseek(ZelStream* stream, long offset, int origin) {
    if (stream && stream->mass_storage_flag && origin >= ZEL_SEEK_SET && origin <= ZEL_SEEK_END)
        return MassStorageSeek(stream, offset, origin) < 0 ? -1 : 0;
    if (!stream || !stream->file || origin < ZEL_SEEK_SET || origin > ZEL_SEEK_END) {
        errno = EINVAL;
        return -1;
    }
    if (IsDeviceWriteStream(stream)) return DeviceSeek(stream, offset, origin);
    return fseek(stream->file, offset, origin);
}

extern "C" ZEL_API long zelftell(ZelStream* stream) {
    if (stream && stream->mass_storage_flag) return MassStorageSeek(stream, 0, ZEL_SEEK_CUR);
    if (!stream || !stream->file) {
        errno = EINVAL;
        return -1;
    }
    if (IsDeviceWriteStream(stream)) return DeviceTell(stream);
    return ftell(stream->file);
}

extern "C" ZEL_API void zelrewind(ZelStream* stream) {
    if (stream && stream->mass_storage_flag) {
        zelfseek(stream, 0, ZEL_SEEK_SET);
        return;
    }
    if (!stream || !stream->file) return;
    if (stream->recorder_flag) {
        zelfseek(stream, 0, ZEL_SEEK_SET);
        return;
    }
    rewind(stream->file);
}

extern "C" ZEL_API int zelfflush(ZelStream* stream) {
    if (stream && stream->mass_storage_flag) {
        ZelMassAccessNotice(stream->drive_letter, true);
        fsync(stream->handle);
        ZelMassAccessNotice(stream->drive_letter, false);
        return 0;
    }
    if (!stream || !stream->file) {
        errno = EINVAL;
        return EOF;
    }
    if (stream->recorder_flag) return 0;
    return fflush(stream->file);
}

extern "C" ZEL_API int zelferror(ZelStream* stream) {
    if (!stream) return 0;
    if (stream->mass_storage_flag) return 0;
    if (stream->recorder_flag) return stream->last_device_status;
    return stream->file ? ferror(stream->file) : 0;
}

extern "C" ZEL_API void* zeltruncate(const char* path, long length) {
    if (!path || length < 0) {
        errno = EINVAL;
        return ZEL_INVALID_HANDLE_VALUE;
    }
    std::string native = ZelPathNative(ZelPath{path});
    int fd = open(native.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return ZEL_INVALID_HANDLE_VALUE;
    // No other writer may change the file while its end moves (Windows would open it unshared).
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    bool done = fcntl(fd, F_SETLK, &lock) == 0 && ftruncate(fd, static_cast<off_t>(length)) == 0;
    int error = errno;
    close(fd);
    if (!done) {
        errno = error;
        return ZEL_INVALID_HANDLE_VALUE;
    }
    return nullptr;
}
