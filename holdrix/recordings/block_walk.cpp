// Bounded head and block reads.
//   ReadPreparedHead (from a handle or through a HEAD_WINDOW), BlockEnd, ReadBlockParts,
//   ReportDamagedBlock
#include "holdrix/base/memory_files.h"
#include "holdrix/recordings/block_walk.h"

#include <cstring>
#include <string>

#include "holdrix/recordings/record_file.h"

int ReadPreparedHead(FileHandle handle, long position, long signalEnd, BLOCK_HEAD* head) {
    if (position < 0 || position >= signalEnd - 1) return 0;
    std::uint8_t bytes[kBlockHeadSize];
    if (xFileSeek(handle, position, 0) != 0 || xFileRead(bytes, kBlockHeadSize, 1, handle) != 1) return 0;
    UndoHeadTransform(bytes);
    DecodeBlockHead(bytes, head);
    return 1;
}

int ReadPreparedHead(HEAD_WINDOW* w, long position, long signalEnd, BLOCK_HEAD* head) {
    if (IsMemoryFileHandle(w->handle)) return ReadPreparedHead(w->handle, position, signalEnd, head);
    if (position < 0 || position >= signalEnd - 1) return 0;
    const bool held = position >= w->start && static_cast<std::size_t>(position - w->start) + kBlockHeadSize <= w->length;
    if (!held) {
        constexpr std::size_t kWindowBytes = 256 * 1024;
        w->bytes.resize(kWindowBytes);
        w->start = position;
        w->length = 0;
        if (xFileSeek(w->handle, position, 0) != 0) return 0;
        w->length = xFileRead(w->bytes.data(), 1, kWindowBytes, w->handle);
        if (w->length < kBlockHeadSize) return 0;
    }
    std::uint8_t bytes[kBlockHeadSize];
    std::memcpy(bytes, w->bytes.data() + (position - w->start), kBlockHeadSize);
    UndoHeadTransform(bytes);
    DecodeBlockHead(bytes, head);
    return 1;
}

long BlockEnd(long position, const BLOCK_HEAD& head) {
    return position + static_cast<long>(kBlockHeadSize) + head.dataLength + head.maskLength;
}

void ReportDamagedBlock(long position, const char* what) {
    ReportRecordError("The recording is damaged: the signal block at offset " + std::to_string(position) + " " + what +
                      ". The recording was not changed.");
}

bool ReadBlockParts(FileHandle handle, long position, long signalEnd, PLAIN_BLOCK_BUFFER* b) {
    if (b->head.dataLength > kPart1Size || b->head.maskLength > kPart2Size) {
        ReportDamagedBlock(position, "is longer than any block the writer makes");
        return false;
    }
    if (BlockEnd(position, b->head) > signalEnd) {
        ReportDamagedBlock(position, "runs past the end of the signal data");
        return false;
    }
    if (xFileSeek(handle, position + static_cast<long>(kBlockHeadSize), 0) != 0) {
        ReportDamagedBlock(position, "cannot be reached");
        return false;
    }
    if (b->head.dataLength && xFileRead(b->data, b->head.dataLength, 1, handle) != 1) {
        ReportDamagedBlock(position, "cannot be read whole");
        return false;
    }
    if (b->head.maskLength && xFileRead(b->mask, b->head.maskLength, 1, handle) != 1) {
        ReportDamagedBlock(position, "cannot be read whole");
        return false;
    }
    return true;
}
