// The two readers of one minute of a plain recording.
//   ReadChannelMinute          head, parts and decoding of one channel block
//   ReadSignalBlock            linear buffer, optional midpoints
//   ReadSignalBlockWithPacer   ring buffer, pacemaker marks (from a handle or through a window)
#include <string>

#include "holdrix/recordings/block_index.h"
#include "holdrix/recordings/block_walk.h"
#include "holdrix/recordings/record_file.h"
#include "holdrix/recordings/undecodable_blocks.h"
#include "platform/kernel/byte_order.h"

namespace {

// Reads and decodes the channel block at position. 1 with buffer->values full; 0 when no
// block of a channel stands there; -1 after a message when it is damaged. The source is a
// file handle or a window over one.
template <typename SOURCE>
int ReadChannelMinute(const BLOCK_INDEX* index, PLAIN_BLOCK_BUFFER* b, long position, SOURCE handle) {
    // A missing or unreadable head gives 0 without a message, as does a head of another type
    // below, so callers can tell an absent block from a damaged one.
    if (!ReadPreparedHead(handle, position, index->signalEnd, &b->head)) return 0;
    if (b->head.type < 1 || b->head.type > 3) return 0;
    // The head has already shown a channel block here, so a failure from this point on is damage
    // and gives -1, no longer 0.
    if (!ReadBlockParts(handle, position, index->signalEnd, b)) return -1;
    // Callers loop over kPlainValuesPerBlock values without asking how many were decoded, so a
    // block that yields another count must not pass as 1.
    if (DecodePlainChannel(b) != kPlainValuesPerBlock) {
        ReportUndecodableBlock(position);
        return -1;
    }
    return 1;
}

// A compressed index has no plain blocks: its minutes are read by the 'Z' readers.
bool RowReadable(const BLOCK_INDEX* index, int row) { return !index->zForm && row >= 0 && row < index->rowCount; }

}  // namespace

int ReadSignalBlock(const BLOCK_INDEX* index, PLAIN_BLOCK_BUFFER* b, int row, int channel, FileHandle handle,
                    int scaleWordA, int midpointWordB, std::uint16_t* out, std::size_t outCapacity) {
    if (!RowReadable(index, row)) return 0;
    // Channels 2 and 3 map to columns 1 and 2; channel 1 and every other value fall to column 0.
    int column = channel == 2 ? 1 : channel == 3 ? 2 : 0;
    long position = static_cast<long>(index->row[row][column]);
    // An offset of 0 in the index means that this minute has no block of the channel.
    if (!position) return 0;
    const bool midpoints = midpointWordB != 12;
    // Checked before anything is read or written: with midpoints each value takes two places in
    // out, so twice the room is needed.
    if (outCapacity < static_cast<std::size_t>(kPlainValuesPerBlock) * (midpoints ? 2 : 1)) {
        ReportRecordError("The sample buffer cannot hold one minute of the recording.");
        return -1;
    }
    int result = ReadChannelMinute(index, b, position, handle);
    if (result != 1) return result;
    // Each of the two scales doubles the samples unless it is 9, so f is 1, 2 or 4. The top bit of
    // scaleByte is masked off first: 0x89 still counts as 9, and with a scaleWordA of 10 f becomes
    // 2.
    const int f = ((b->head.scaleByte & 0x7F) == 9 ? 1 : 2) * (scaleWordA == 9 ? 1 : 2);
    // The first midpoint lies between the head's start value and the first decoded value, so no
    // earlier block is needed.
    int previous = b->head.startValue;
    std::size_t at = 0;
    for (int i = 0; i < kPlainValuesPerBlock; ++i) {
        int v = b->values[i];
        // Multiplying before halving keeps the half step: for 3 and 4 with f = 2 the midpoint is
        // 7, between 6 and 8. With f = 1 the odd sum is cut to 3.
        if (midpoints) out[at++] = static_cast<std::uint16_t>((previous + v) * f / 2);
        out[at++] = static_cast<std::uint16_t>(v * f);
        previous = v;
    }
    return 1;
}

namespace {

template <typename SOURCE>
int ReadIntoRing(const BLOCK_INDEX* index, PLAIN_BLOCK_BUFFER* b, int row, int column, SOURCE handle,
                 std::uint32_t* ringPosition, std::uint32_t ringMask, std::uint16_t* ring, std::uint32_t* markPosition) {
    // Failures give -1 here, an absent block included, because success returns the head's status
    // instead of 1.
    if (!RowReadable(index, row)) return -1;
    // Columns count from 1 here: 1 to 3 are the channels and 4 is the pacemaker block. Anything
    // else is read as column 1.
    if (column < 1 || column > 4) column = 1;
    long position = static_cast<long>(index->row[row][column - 1]);
    if (!position) return -1;

    if (column == 4) {
        if (!index->channelFlags[kFlagPacer]) return -1;
        if (!ReadPreparedHead(handle, position, index->signalEnd, &b->head) || b->head.type != 4) return -1;
        if (!ReadBlockParts(handle, position, index->signalEnd, b)) return -1;
        const bool reopened = index->stateByte == kStateReopened;
        const std::uint16_t start = (reopened && (b->head.scaleByte & 0x80)) ? 0x8000 : 0;
        // The pacemaker path reads *ringPosition but never moves it, while a channel read advances
        // it. Marks that belong at the same start must therefore be read before the channel read
        // moves a shared position.
        const std::uint32_t at = *ringPosition;
        // The whole minute is overwritten first, since the ring may still hold older data and the
        // spikes below are only ORed in. The mask wraps the index, so ringMask must be a power of
        // two minus one and ring must hold ringMask + 1 entries.
        for (std::uint32_t i = 0; i < kSamplesPerMinute; ++i) ring[(at + i) & ringMask] = start;
        for (int i = 0; i < b->head.dataLength / 2; ++i) {
            std::uint16_t offset = GetU16(b->data + 2 * i);
            // An offset beyond the minute would put the spike into a neighbouring minute of the
            // ring.
            if (offset >= kSamplesPerMinute) {
                ReportDamagedBlock(position, "marks a pacemaker spike outside its minute");
                return -1;
            }
            ring[(at + offset) & ringMask] |= 1;
        }
        if (reopened) {
            // Each mask word sets bit 15 from its sample to the end of the minute, and the next
            // word overrides it from its own sample on. With a start of 0, the words 0x8064 and
            // 0x00C8 leave the bit set on samples 100 to 199 and clear from 200.
            for (int i = 0; i < b->head.maskLength / 2; ++i) {
                std::uint16_t word = GetU16(b->mask + 2 * i);
                std::uint32_t from = word & 0x7FFF;
                for (std::uint32_t s = from; s < kSamplesPerMinute; ++s) {
                    std::uint16_t& mark = ring[(at + s) & ringMask];
                    // Only bit 15 is replaced, so the spike in bit 0 survives.
                    mark = static_cast<std::uint16_t>((mark & 0x7FFF) | (word & 0x8000));
                }
            }
        }
        return b->head.status;
    }

    int result = ReadChannelMinute(index, b, position, handle);
    if (result != 1) return -1;
    // Only a type 1 block with an event writes *markPosition; otherwise the caller's value stays
    // as it was.
    if (b->head.type == 1 && b->head.eventOffset != kNoEvent) *markPosition = b->head.firstSample + b->head.eventOffset;
    const int f = (b->head.scaleByte & 0x7F) == 9 ? 1 : 2;
    std::uint32_t at = *ringPosition;
    for (int i = 0; i < kPlainValuesPerBlock; ++i) {
        ring[at & ringMask] = static_cast<std::uint16_t>(b->values[i] * f);
        // The position is kept wrapped and stored back after the loop, so the next channel read
        // continues right behind this minute.
        at = (at + 1) & ringMask;
    }
    *ringPosition = at;
    return b->head.status;
}

}  // namespace

int ReadSignalBlockWithPacer(const BLOCK_INDEX* index, PLAIN_BLOCK_BUFFER* b, int row, int column, FileHandle handle,
                             std::uint32_t* ringPosition, std::uint32_t ringMask, std::uint16_t* ring,
                             std::uint32_t* markPosition) {
    return ReadIntoRing(index, b, row, column, handle, ringPosition, ringMask, ring, markPosition);
}

int ReadSignalBlockWithPacer(const BLOCK_INDEX* index, PLAIN_BLOCK_BUFFER* b, int row, int column, HEAD_WINDOW* window,
                             std::uint32_t* ringPosition, std::uint32_t ringMask, std::uint16_t* ring,
                             std::uint32_t* markPosition) {
    return ReadIntoRing(index, b, row, column, window, ringPosition, ringMask, ring, markPosition);
}
