// The info block IH_BLOCK (147,685 bytes at file offset 132) and its parts. The block is
// held as its stored bytes; the named offsets and the small codecs below are the only
// way the code reaches into it.
//
//   block offset  size          content
//   0             29            summary head (record_file.h)
//   29            136           parameter block: u32 1, ANAL_PARMS_TYPE (92), 40 zero bytes
//   165           935           carried unchanged
//   1100          u32           1 when a compact beat list follows the data end
//   1104          u32           data end (0 = not recorded)
//   1108          u32           number of 870-byte compact beat-list blocks
//   1112          20            carried unchanged
//   1132          6,103         IH_TAB (holdrix/recordings/ih_tab.h)
//   7235          u32           1 when the class summaries come from a QRSMIX file
//   7239          20            carried unchanged
//   7259          256 x 416     class summaries (CLASS_SUMMARY)
//   113,755       17 x 1,515    trend slots (TREND_SLOT)
//   139,510       8,175         carried unchanged
//
//   NewInfoHeader, InfoBlock* offsets, CLASS_SUMMARY, TREND_SLOT, COMPACT_BEAT_BLOCK codecs
#pragma once

#include <cstddef>
#include <cstdint>

#include "holdrix/recordings/record_file.h"

constexpr std::size_t kIbParameterBlock = 29;
constexpr std::size_t kIbParameterBlockSize = 136;
constexpr std::size_t kIbParameterRecord = 33;       // the 92-byte ANAL_PARMS_TYPE copy
constexpr std::size_t kAnalParmsSize = 92;
constexpr std::size_t kIbBeatListPresent = 1100;
constexpr std::size_t kIbDataEnd = 1104;
constexpr std::size_t kIbBeatListBlocks = 1108;
constexpr std::size_t kIbIhTab = 1132;
constexpr std::size_t kIbIdentityBlock = 1136;
constexpr std::size_t kIbClassSummariesFilled = 7235;
constexpr std::size_t kIbClassSummaries = 7259;
constexpr std::size_t kIbTrendSlots = 113755;
constexpr int kClassSummaryCount = 256;
constexpr std::size_t kClassSummarySize = 416;
constexpr int kTrendSlotCount = 17;
constexpr std::size_t kTrendSlotSize = 1515;
constexpr int kTrendMinutes = 1500;
constexpr std::size_t kCompactBlockSize = 870;
// What a compact entry keeps of a beat's label and class word.
constexpr std::uint16_t kCompactLabelMask = 0x337F;
constexpr std::uint16_t kCompactClassMask = 0xC0FF;
constexpr int kCompactBeatsPerBlock = 108;
static_assert(kIbIhTab + kInfoBlockOffset == 1264);
static_assert(kIbClassSummaries + kClassSummaryCount * kClassSummarySize == kIbTrendSlots);
static_assert(kIbTrendSlots + kTrendSlotCount * kTrendSlotSize + 8175 == kInfoBlockSize);
static_assert(6 + kCompactBeatsPerBlock * 8 == kCompactBlockSize);

// Fills a 147,685-byte block for a new recording: all zero, version 3, a fresh record id.
int NewInfoHeader(std::uint8_t* block);

// Class summary of one QRS-mix class (416 bytes at block offset 7259 + 416 k).
//   0 u16 class code word   2 u32 beats   6 10 bytes   16 50 x u32 sums   216 50 x u32 sums
struct CLASS_SUMMARY {
    std::uint16_t classCode;
    std::uint32_t beatCount;
    std::uint32_t sumsA[50];   // item bytes 12..61
    std::uint32_t sumsB[50];   // item bytes 62..111
};
void DecodeClassSummary(const std::uint8_t* bytes, CLASS_SUMMARY* summary);
void EncodeClassSummary(const CLASS_SUMMARY& summary, std::uint8_t* bytes);

// Trend slot (1,515 bytes at block offset 113,755 + 1,515 s).
//   0 u32 filled   4 u8 no-value code   5 10 bytes   15 1,500 minute bytes
struct TREND_SLOT {
    std::uint32_t filled;
    std::uint8_t noValueCode;
    std::uint8_t minutes[kTrendMinutes];
};
void DecodeTrendSlot(const std::uint8_t* bytes, TREND_SLOT* slot);
void EncodeTrendSlot(const TREND_SLOT& slot, std::uint8_t* bytes);

// Compact beat-list block (870 bytes): u32 head word, u16 count, 108 entries of 8 bytes
// (u16 beat word, u16 label, u16 class, u16 zero).
struct COMPACT_BEAT {
    std::uint16_t beatWord;
    std::uint16_t label;
    std::uint16_t classWord;
};
struct COMPACT_BEAT_BLOCK {
    std::uint32_t headWord;
    std::uint16_t count;
    COMPACT_BEAT beat[kCompactBeatsPerBlock];
};
void DecodeCompactBlock(const std::uint8_t* bytes, COMPACT_BEAT_BLOCK* block);
// Entries behind the count are written as zeros.
void EncodeCompactBlock(const COMPACT_BEAT_BLOCK& block, std::uint8_t* bytes);
