// Reading and writing.
//   FetchBlock       one device block into the shadow file (seek and read commands)
//   zelfread         recorder road: fetch the blocks a read touches, then read the shadow
//   zelfwrite        recorder road: write commands in pieces of one block, then the shadow;
//                    mass-storage road: the drive's file between the access notices
#include "zeliolib/include/zeliolib.h"
#include "zeliolib/mass_road.h"
#include "zeliolib/stream.h"

#include <unistd.h>

#include <cerrno>

namespace {

// Fetches block `block` into the shadow file and marks it in the block map; false when the
// device did not deliver it (a bad status is kept in the stream).
bool FetchBlock(ZelStream* stream, uint32_t block) {
    uint32_t offset = block * kDeviceBlockSize;
    uint32_t expected = stream->length - offset < kDeviceBlockSize ? stream->length - offset : kDeviceBlockSize;
    bool good = false;
    ZEL_CBW command;
    ZelMakeSeekCommand(&command, stream->device_handle, offset, kDeviceSeekStart);
    uint8_t seek_data[2] = {0, 0};
    ZelDeviceCommandOut(stream, &command, seek_data, sizeof seek_data, &good);
    if (!good) return false;
    ZelMakeReadCommand(&command, stream->device_handle, kDeviceBlockSize);
    uint32_t received = ZelDeviceCommandIn(stream, &command, stream->block_buffer, kDeviceBlockSize, &good);
    if (!good || received < expected) return false;
    if (received > kDeviceBlockSize) received = kDeviceBlockSize;
    if (fseeko(stream->file, offset, SEEK_SET) != 0) return false;
    if (std::fwrite(stream->block_buffer, 1, received, stream->file) != received) return false;
    stream->block_map[block] = 1;
    return true;
}

size_t RecorderRead(void* buffer, size_t size, size_t count, ZelStream* stream) {
    if (!stream->read_flag) return 0;
    if (!stream->channel) {
        stream->last_device_status = kStatusNoChannel;
        return 0;
    }
    off_t position = ftello(stream->file);
    if (position < 0 || position >= static_cast<off_t>(stream->length) || size == 0 || count == 0) return 0;
    uint64_t available = stream->length - static_cast<uint64_t>(position);
    uint64_t wanted = 0;
    if (__builtin_mul_overflow(static_cast<uint64_t>(size), static_cast<uint64_t>(count), &wanted) ||
        wanted > available)
        wanted = available;

    // Deliver only bytes whose blocks are in the shadow: a fetch that fails ends the read at
    // the start of that block.
    uint64_t end = static_cast<uint64_t>(position) + wanted;
    uint32_t first = static_cast<uint32_t>(position / kDeviceBlockSize);
    uint32_t last = static_cast<uint32_t>((end - 1) / kDeviceBlockSize);
    if (last >= stream->block_count) last = stream->block_count - 1;
    for (uint32_t block = first; block <= last; ++block) {
        if (stream->block_map[block]) continue;
        if (!FetchBlock(stream, block)) {
            uint64_t block_start = static_cast<uint64_t>(block) * kDeviceBlockSize;
            if (block_start < end) end = block_start;
            break;
        }
    }
    if (fseeko(stream->file, position, SEEK_SET) != 0) return 0;
    uint64_t deliverable = end > static_cast<uint64_t>(position) ? end - static_cast<uint64_t>(position) : 0;
    return std::fread(buffer, size, static_cast<size_t>(deliverable / size), stream->file);
}

size_t RecorderWrite(const void* buffer, size_t size, size_t count, ZelStream* stream) {
    if (!stream->write_flag) return 0;
    if (!stream->channel) {
        stream->last_device_status = kStatusNoChannel;
        return 0;
    }
    uint64_t total = 0;
    if (size == 0 || count == 0) return 0;
    if (__builtin_mul_overflow(static_cast<uint64_t>(size), static_cast<uint64_t>(count), &total)) {
        errno = EOVERFLOW;
        return 0;
    }
    const uint8_t* data = static_cast<const uint8_t*>(buffer);
    uint64_t sent = 0;
    while (sent < total) {
        uint32_t piece = total - sent < kDeviceBlockSize ? static_cast<uint32_t>(total - sent) : kDeviceBlockSize;
        ZEL_CBW command;
        ZelMakeWriteCommand(&command, stream->device_handle, piece);
        bool good = false;
        ZelDeviceCommandOut(stream, &command, data + sent, piece, &good);
        if (!good) break;
        sent += piece;
    }
    // The shadow copies what the device took, so both say the same, and so does the count.
    size_t copied = std::fwrite(data, 1, static_cast<size_t>(sent), stream->file);
    return copied / size;
}

size_t MassStorageWrite(const void* buffer, size_t size, size_t count, ZelStream* stream) {
    uint64_t total = 0;
    if (size == 0 || count == 0) return 0;
    if (__builtin_mul_overflow(static_cast<uint64_t>(size), static_cast<uint64_t>(count), &total)) {
        errno = EOVERFLOW;
        return 0;
    }
    ZelMassAccessNotice(stream->drive_letter, true);
    const uint8_t* data = static_cast<const uint8_t*>(buffer);
    uint64_t written = 0;
    while (written < total) {
        ssize_t put = write(stream->handle, data + written, static_cast<size_t>(total - written));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        written += static_cast<uint64_t>(put);
    }
    ZelMassAccessNotice(stream->drive_letter, false);
    return static_cast<size_t>(written / size);
}

}  // namespace

extern "C" ZEL_API size_t zelfread(void* buffer, size_t size, size_t count, ZelStream* stream) {
    // A mass-storage stream is opened for writing only: there is nothing it reads.
    if (stream && stream->mass_storage_flag) {
        errno = EBADF;
        return 0;
    }
    if (!stream || !stream->file) {
        errno = EINVAL;
        return 0;
    }
    if (stream->recorder_flag) return RecorderRead(buffer, size, count, stream);
    return std::fread(buffer, size, count, stream->file);
}

extern "C" ZEL_API size_t zelfwrite(const void* buffer, size_t size, size_t count, ZelStream* stream) {
    if (stream && stream->mass_storage_flag) return MassStorageWrite(buffer, size, count, stream);
    if (!stream || !stream->file) {
        errno = EINVAL;
        return 0;
    }
    if (stream->recorder_flag) return RecorderWrite(buffer, size, count, stream);
    return std::fwrite(buffer, size, count, stream->file);
}
