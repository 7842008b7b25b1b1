// Reading and decoding the compressed ('Z') blocks of a recording.
//   InitChannelDecoder, InitIndexDecoder, ReadZBlock, ZSegmentBit,
//   ReadZSignalBlock, ReadZSignalBlockWithPacer
#include "holdrix/base/memory_files.h"
#include "holdrix/recordings/z_block.h"

#include <string>

#include "holdrix/recordings/block_index.h"
#include "holdrix/recordings/block_walk.h"
#include "holdrix/recordings/record_file.h"
#include "platform/kernel/byte_order.h"

namespace {

// Decodes as a sub-block that codes nothing: the fill patterns of missing signal.
const std::uint8_t kMissingSubBlock[kSubBlockHeadBytes] = {kSubBlockHeadBytes, 0, 0, 0, 0, 1, 0, 0, 0, 0};

void ReportMalformedSubBlock(long position, int subBlock) {
    ReportDamagedBlock(position, ("has a malformed sub-block " + std::to_string(subBlock) +
                                  "; the rest of its minute is shown as missing signal")
                                     .c_str());
}

// The decoder's position and state at the start of a recording, over rings of ringMask + 1
// samples; the caller has set the rings.
void StartDecoder(BlockDecoderState* st, std::uint16_t ringMask) {
    st->ringMask = ringMask;
    st->nibble = 255;
    st->source = nullptr;
    st->flags = 0;
    st->position = 0;
    st->wide = 0;
    st->eventMark = 0;
    st->stamp = 0;
    BlockDecoderInit(st);
}

// Gives 0 for a row outside the index, with the ring untouched; 1 when the minute decoded whole;
// -1 when some or all of it was filled as missing signal. In the last two cases the ring position
// moves on by a full minute, so damaged data does not shift what follows.
int DecodeMinute(Z_CHANNEL_SET* set, const BLOCK_INDEX* index, int row, FileHandle handle,
                 std::uint32_t* ringPosition, std::uint32_t* eventPosition) {
    if (row < 0 || row >= index->rowCount) return 0;
    const long position = static_cast<long>(index->row[row][0]);
    Z_BLOCK& block = set->block;
    // A block that cannot be read is shown as missing signal like a malformed one.
    const int read = ReadZBlock(handle, position, index->signalEnd, &block);
    if (read == 0) ReportDamagedBlock(position, "cannot be read; its minute is shown as missing signal");
    // After a failed read the block can still hold a refused or older length. Zero leaves the walk
    // below no data, so the whole minute is filled as missing.
    if (read != 1) block.dataLength = 0;
    BlockDecoderState& st = set->decoder;
    std::uint32_t at = *ringPosition & kZRingMask;
    // Must run after DecodeBlock, since it reads the pacer ring that the decoder was given. Bit 15
    // of a mark carries the sub-block's segment bit, bit 0 a pacer mark. The event position counts
    // samples from row 0, and a later event in the minute replaces an earlier one.
    auto placeMarks = [&](int k) {
        if (!eventPosition) return;
        const std::uint16_t segment = ZSegmentBit(block, k) ? 0x8000 : 0;
        for (int i = 0; i < kSubBlockSamples; ++i) {
            std::uint32_t p = (at + i) & kZRingMask;
            set->marks[p] = static_cast<std::uint16_t>(segment | (set->pace[p] == kPaceMark ? 1 : 0));
        }
        if (st.flags & kZEvent)
            *eventPosition = (static_cast<std::uint32_t>(row) * kZSubBlocks + k) * kSubBlockSamples;
    };
    // The first sub-block that is empty, runs past the data or does not decode whole.
    const int bad = ForEachZSubBlock(block, [&](int k, const std::uint8_t* bytes) {
        st.source = bytes;
        // Set afresh for each sub-block: a failure does not advance the local position, so the
        // missing-signal fill starts where the broken sub-block started.
        st.position = static_cast<std::uint16_t>(at);
        if (!DecodeBlock(&st)) return false;
        placeMarks(k);
        at = (at + kSubBlockSamples) & kZRingMask;
        return true;
    });
    if (bad < kZSubBlocks) {
        // The other outcomes have already been reported, by ReadZBlock for -1 and above for 0.
        if (read == 1) ReportMalformedSubBlock(position, bad);
        for (int k = bad; k < kZSubBlocks; ++k) {
            st.source = kMissingSubBlock;
            st.position = static_cast<std::uint16_t>(at);
            DecodeBlock(&st);
            placeMarks(k);
            at = (at + kSubBlockSamples) & kZRingMask;
        }
    }
    *ringPosition = at;
    return read == 1 && bad == kZSubBlocks ? 1 : -1;
}

}  // namespace

// The decoder works through pointers taken from the set, so the set's buffers must outlive it. A
// further call starts again from ring position 0.
void InitChannelDecoder(Z_CHANNEL_SET* set) {
    BlockDecoderState& st = set->decoder;
    for (int c = 0; c < 3; ++c) st.ecg[c] = set->ecg[c];
    st.pace = set->pace;
    st.spare[0] = st.spare[1] = nullptr;
    st.value = set->value;
    st.levelA = set->levelA;
    st.levelB = set->levelB;
    for (int c = 0; c < 3; ++c) st.lowRate[c] = set->lowRate[c];
    StartDecoder(&st, kZRingMask);
}

// Supplies the pacer ring alone; the signal, level and low-rate outputs are null.
void InitIndexDecoder(Z_INDEX_DECODER* d) {
    BlockDecoderState& st = d->decoder;
    for (auto& ring : st.ecg) ring = nullptr;
    st.pace = d->pace;
    st.spare[0] = st.spare[1] = nullptr;
    st.value = nullptr;
    st.levelA = st.levelB = nullptr;
    for (auto& ring : st.lowRate) ring = nullptr;
    StartDecoder(&st, kZIndexRingMask);
}

// 1 means a whole block; 0 a position outside the signal data or an unreadable head, left to the
// caller to report; -1 a bad length or incomplete data, reported here.
int ReadZBlock(FileHandle handle, long position, long signalEnd, Z_BLOCK* block) {
    if (position < 0 || position >= signalEnd - 1) return 0;
    if (xFileSeek(handle, position, 0) != 0 || xFileRead(block->head, kZBlockHeadSize, 1, handle) != 1) return 0;
    block->dataLength = GetU16(block->head + 2);
    if (block->dataLength > kZMaxDataLength) {
        ReportDamagedBlock(position, "holds more data than a minute of the compressed form can");
        return -1;
    }
    if (position + static_cast<long>(kZBlockHeadSize) + block->dataLength > signalEnd) {
        ReportDamagedBlock(position, "runs past the end of the signal data");
        return -1;
    }
    if (block->dataLength && xFileRead(block->data, block->dataLength, 1, handle) != 1) {
        ReportDamagedBlock(position, "cannot be read whole");
        return -1;
    }
    return 1;
}

// The bits start at head byte 4, highest first: sub-block 10 is in byte 5, shifted right by 5.
int ZSegmentBit(const Z_BLOCK& block, int subBlock) {
    return (block.head[4 + subBlock / 8] >> (7 - subBlock % 8)) & 1;
}

// The null event position makes DecodeMinute leave set->marks untouched.
int ReadZSignalBlock(Z_CHANNEL_SET* set, const BLOCK_INDEX* index, int row, FileHandle handle,
                     std::uint32_t* ringPosition) {
    return DecodeMinute(set, index, row, handle, ringPosition, nullptr);
}

// Without an event in the minute eventPosition keeps its old value, so the caller has to set it
// beforehand.
int ReadZSignalBlockWithPacer(Z_CHANNEL_SET* set, const BLOCK_INDEX* index, int row, FileHandle handle,
                              std::uint32_t* ringPosition, std::uint32_t* eventPosition) {
    return DecodeMinute(set, index, row, handle, ringPosition, eventPosition);
}
