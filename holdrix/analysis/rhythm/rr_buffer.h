// The RR buffer a finished analysis leaves in the recording (the compact beat list behind
// the signal data) carried onto the beats of a new analysis.
//   RR_BUFFER_ENTRY     one beat of the buffer with its absolute position
//   LoadRrBuffer        the buffer of a recording as a list, checked against the file
//   kRrBufferMatch      an analysed beat nearer than this (samples) takes the buffer's beat
//   MixClassOfLabel     the class mark and code of an unmatched beat, by its label
//   BEAT_BLOCK_LIST     the beat blocks of a result held in memory, in large pages
//   TransferRrBuffer    insertion and alignment on beat blocks held in memory
//   ChgTheRR_Buff       the same on an analysis result file (declared in rhythm_stages.h)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "holdrix/analysis/beats/beat_block.h"
#include "holdrix/analysis/beats/large_page_allocator.h"
#include "holdrix/base/file_layer.h"

// w0: bits 1..10 RR in samples, bits 11..15 the beat's flags; w1 the label word; w2 bits
// 0..13 the class mark, bits 14..15 01 an inserted beat.
struct RR_BUFFER_ENTRY {
    std::uint32_t position;
    std::uint16_t w0, w1, w2;
};

constexpr std::uint16_t kRrInsertedMask = 0xC000;
constexpr std::uint16_t kRrInserted = 0x4000;
constexpr std::uint32_t kMixItemNone = 0xFFFFFFFFu;
constexpr std::uint32_t kMixItemInserted = 0xFFFFFFFEu;
constexpr int kRrBufferMatch = 10;

// Reads the recording's buffer (u32 offset at info-block byte 1104, record count at 1108;
// records of 870 bytes, at most 108 items each). Positions start at the first record's
// start position and advance by each item's RR. False with a reason when the records or
// an item count do not fit the file; an empty buffer (0 records) gives an empty list.
bool LoadRrBuffer(FileHandle recording, std::vector<RR_BUFFER_ENTRY>* entries, std::string* why);

struct MIX_CLASS {
    std::uint16_t mark, code;
};
MIX_CLASS MixClassOfLabel(std::uint16_t label);

struct RR_TRANSFER_RESULT {
    int result = 1;              // 1 done, 0 a full block refused an inserted beat
    int inserted = 0;            // beats inserted by pass 1
    int matched = 0;             // analysed beats that took a buffer beat
    int unmatchedInserted = 0;   // inserted beats pass 2 found no partner for
    int leftOut = 0;             // inserted beats behind the last analysed one that did not fit
    std::vector<std::uint32_t> changedBlocks;  // indexes of blocks to write back
};

using BEAT_BLOCK_LIST = std::vector<BEAT_BLOCK, LargePageAllocator<BEAT_BLOCK>>;

// Pass 1 and pass 2 over the blocks; QRS-mix items of valid indexes follow the beats. The
// messages and journal lines of the two error cases are given here.
RR_TRANSFER_RESULT TransferRrBuffer(const std::vector<RR_BUFFER_ENTRY>& entries, BEAT_BLOCK_LIST& blocks,
                                    QRSMIX_ITEM* items, std::uint32_t itemCount);
