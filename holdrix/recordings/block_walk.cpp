// Bounded head and block reads.
//   ReadPreparedHead (from a handle or through a HEAD_WINDOW), BlockEnd, ReadBlockParts,
//   ReportDamagedBlock
#include "holdrix/base/memory_files.h"
#include "holdrix/recordings/block_walk.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "holdrix/recordings/record_file.h"

int ReadPreparedHead(FileHandle handle, long position, long signalEnd, BLOCK_HEAD* head) {
    // Only the head's start is bounded here: with signalEnd 1000, position 998 is still tried and
    // 999 ends the walk. Whether the whole block fits is for the caller to test with BlockEnd.
    if (position < 0 || position >= signalEnd - 1) return 0;
    std::uint8_t bytes[kBlockHeadSize];
    if (xFileSeek(handle, position, 0) != 0 || xFileRead(bytes, kBlockHeadSize, 1, handle) != 1) return 0;
    UndoHeadTransform(bytes);
    DecodeBlockHead(bytes, head);
    return 1;
}

namespace {

// Makes the window hold the bytes [position, position + count), refilling it from position
// when it does not: 1 when held; 0 after a short read; -1 when the position cannot be reached.
int Hold(HEAD_WINDOW* w, long position, std::size_t count) {
    // The start is compared first because a negative difference would turn huge in the unsigned
    // cast. With start 1000 and 65536 bytes held, a 25-byte head at 66511 is still held, while one
    // at 66512 causes a refill.
    if (position >= w->start && static_cast<std::size_t>(position - w->start) + count <= w->length) return 1;
    w->bytes.resize(std::max(kHeadWindowPiece, count));
    w->start = position;
    // Cleared before the seek, so a failed seek leaves an empty window and not old bytes under the
    // new start.
    w->length = 0;
    if (xFileSeek(w->handle, position, 0) != 0) return -1;
    // Fewer bytes than a full piece are normal near the end of the file; only fewer than count is
    // a failure.
    w->length = xFileRead(w->bytes.data(), 1, w->bytes.size(), w->handle);
    return w->length >= count ? 1 : 0;
}

}  // namespace

int ReadPreparedHead(HEAD_WINDOW* w, long position, long signalEnd, BLOCK_HEAD* head) {
    if (IsMemoryFileHandle(w->handle)) return ReadPreparedHead(w->handle, position, signalEnd, head);
    if (position < 0 || position >= signalEnd - 1) return 0;
    if (Hold(w, position, kBlockHeadSize) != 1) return 0;
    std::uint8_t bytes[kBlockHeadSize];
    // The transform is undone on a copy, so the window keeps the bytes as stored for later reads.
    std::memcpy(bytes, w->bytes.data() + (position - w->start), kBlockHeadSize);
    UndoHeadTransform(bytes);
    DecodeBlockHead(bytes, head);
    return 1;
}

long BlockEnd(long position, const BLOCK_HEAD& head) {
    // A head at 1000 with 300 data and 200 mask bytes gives 1525, where the next head stands.
    return position + static_cast<long>(kBlockHeadSize) + head.dataLength + head.maskLength;
}

void ReportDamagedBlock(long position, const char* what) {
    ReportRecordError("The recording is damaged: the signal block at offset " + std::to_string(position) + " " + what +
                      ". The recording was not changed.");
}

namespace {

// The checks of a block's part lengths before they are read.
bool PartsFit(long position, long signalEnd, const PLAIN_BLOCK_BUFFER* b) {
    if (b->head.dataLength > kPart1Size || b->head.maskLength > kPart2Size) {
        ReportDamagedBlock(position, "is longer than any block the writer makes");
        return false;
    }
    // A block that ends exactly at signalEnd still fits.
    if (BlockEnd(position, b->head) > signalEnd) {
        ReportDamagedBlock(position, "runs past the end of the signal data");
        return false;
    }
    return true;
}

}  // namespace

bool ReadBlockParts(FileHandle handle, long position, long signalEnd, PLAIN_BLOCK_BUFFER* b) {
    if (!PartsFit(position, signalEnd, b)) return false;
    if (xFileSeek(handle, position + static_cast<long>(kBlockHeadSize), 0) != 0) {
        ReportDamagedBlock(position, "cannot be reached");
        return false;
    }
    // An empty part is skipped, so the test for one item read never meets a zero size; a silent
    // pacemaker block has both parts empty.
    if (b->head.dataLength && xFileRead(b->data, b->head.dataLength, 1, handle) != 1) {
        ReportDamagedBlock(position, "cannot be read whole");
        return false;
    }
    // The mask lies right behind the data, so no second seek is needed.
    if (b->head.maskLength && xFileRead(b->mask, b->head.maskLength, 1, handle) != 1) {
        ReportDamagedBlock(position, "cannot be read whole");
        return false;
    }
    return true;
}

bool ReadBlockParts(HEAD_WINDOW* w, long position, long signalEnd, PLAIN_BLOCK_BUFFER* b) {
    if (IsMemoryFileHandle(w->handle)) return ReadBlockParts(w->handle, position, signalEnd, b);
    if (!PartsFit(position, signalEnd, b)) return false;
    const long from = position + static_cast<long>(kBlockHeadSize);
    const std::size_t data = b->head.dataLength, mask = b->head.maskLength;
    // Both parts are asked for together, so they lie side by side in the window even after a
    // refill.
    const int held = Hold(w, from, data + mask);
    if (held != 1) {
        ReportDamagedBlock(position, held < 0 ? "cannot be reached" : "cannot be read whole");
        return false;
    }
    // Taken only after Hold, since a refill changes start and may move the vector's storage.
    const std::uint8_t* at = w->bytes.data() + (from - w->start);
    if (data) std::memcpy(b->data, at, data);
    if (mask) std::memcpy(b->mask, at + data, mask);
    return true;
}
