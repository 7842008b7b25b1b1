// The compressed ('Z') form of the signal blocks: one block per minute, a 42-byte head
// followed by 300 sub-blocks of 25 samples, each beginning with its own length byte.
//
//   offset  size  content
//   0       2     not used by the readers
//   2       u16   data length in bytes (at most 34,200)
//   4       38    300 segment bits, one per sub-block, most significant bit first
//   42      ...   the sub-blocks
//
//   Z_BLOCK                    a block as read: its head fields and its data
//   Z_CHANNEL_SET              the rings one minute decodes into, with its decoder state
//   Z_INDEX_DECODER            the pacemaker-flag decoder of the index builder
//   InitChannelDecoder / InitIndexDecoder   point a decoder state at those buffers
//   ReadZBlock                 bounded read of the block at a position
//   ZSegmentBit                the segment bit of one sub-block
//   ForEachZSubBlock           the bounded walk over a block's 300 sub-blocks
//   ReadZSignalBlock           one minute into the channel set's rings
//   ReadZSignalBlockWithPacer  the same, with the mark ring and the event position
#pragma once

#include <cstddef>
#include <cstdint>

#include "holdrix/base/file_layer.h"
#include "holdrix/recordings/block_decoder.h"

struct BLOCK_INDEX;

constexpr std::size_t kZBlockHeadSize = 42;
constexpr std::uint16_t kZMaxDataLength = 34200;
constexpr int kZSubBlocks = 300;
constexpr int kZRingSize = 8192;
constexpr std::uint16_t kZRingMask = kZRingSize - 1;
constexpr std::uint16_t kZIndexRingMask = 65535;
static_assert(kZSubBlocks * kSubBlockSamples == 7500);
static_assert(4 + (kZSubBlocks + 7) / 8 <= kZBlockHeadSize);

struct Z_BLOCK {
    std::uint8_t head[kZBlockHeadSize];
    std::uint16_t dataLength;
    std::uint8_t data[kZMaxDataLength];
};

struct Z_CHANNEL_SET {
    std::uint16_t ecg[3][kZRingSize];
    std::uint8_t pace[kZRingSize];
    std::uint8_t value[kZRingSize];
    std::uint16_t levelA[kZRingSize];
    std::uint16_t levelB[kZRingSize];
    std::uint16_t lowRate[3][kZRingSize];
    std::uint16_t marks[kZRingSize];   // bit 15 segment bit, bit 0 pacemaker spike
    BlockDecoderState decoder;
    Z_BLOCK block;
};

struct Z_INDEX_DECODER {
    std::uint8_t pace[kZIndexRingMask + 1];
    BlockDecoderState decoder;
    Z_BLOCK block;
};

void InitChannelDecoder(Z_CHANNEL_SET* set);
void InitIndexDecoder(Z_INDEX_DECODER* decoder);

// 1 with the block read; 0 at the end of a walk (short read, position at or beyond the
// signal end less 1); -1 after a message when the block is longer than the reader's
// buffer or runs past the signal end.
int ReadZBlock(FileHandle handle, long position, long signalEnd, Z_BLOCK* block);

int ZSegmentBit(const Z_BLOCK& block, int subBlock);

// Calls visit(subBlock, bytes) for the 300 sub-blocks of the block, each lying whole
// within the block's data. Returns the number visited: below 300 when a sub-block is
// empty or runs past the data (the block is then malformed from that sub-block on).
template <typename Visit>
int ForEachZSubBlock(const Z_BLOCK& block, Visit visit) {
    std::size_t at = 0;
    for (int k = 0; k < kZSubBlocks; ++k) {
        if (at >= block.dataLength) return k;
        std::size_t length = block.data[at];
        if (length == 0 || at + length > block.dataLength) return k;
        if (!visit(k, block.data + at)) return k;
        at += length;
    }
    return kZSubBlocks;
}

// Decodes the row's minute into the channel set's rings from *ringPosition, which then
// moves on by 7,500 samples. 1 when decoded whole; 0 when the row is not in the index;
// -1 after a message when the block is damaged: the sub-blocks from the first malformed
// one on (all of them when the block cannot be read) are written as missing signal, the
// fill patterns of an empty sub-block.
int ReadZSignalBlock(Z_CHANNEL_SET* set, const BLOCK_INDEX* index, int row, FileHandle handle,
                     std::uint32_t* ringPosition);
// As ReadZSignalBlock; also fills the mark ring (bit 15 the sub-block's segment bit, bit 0
// a pacemaker spike) and hands back the sample position of the last sub-block with the
// event flag in *eventPosition.
int ReadZSignalBlockWithPacer(Z_CHANNEL_SET* set, const BLOCK_INDEX* index, int row, FileHandle handle,
                              std::uint32_t* ringPosition, std::uint32_t* eventPosition);
