// The analysis result file ('Y'): where its fixed sections lie and its 338-byte header.
//   kAnalysisHeaderSize ... kBeatListStart   the fixed layout written at creation
//   ANALYSIS_FILE_HEADER                     the header as a plain record
//   EncodeAnalysisHeader / DecodeAnalysisHeader   its little-endian codec
//   NewAnalysisHeader                        the header image written at creation
//   (MakeResultFileName, the 'Y' / 'Q' names from the recording's name: base/analysis_claim.h)
//
// Layout of a file written by a full analysis:
//   offset   size     content
//   0        338      header (below)
//   338      388      block written at creation, its first 32-bit word -1
//   726      52,500   1,500 per-minute records of 35 bytes (one per minute, 25 hours)
//   53,226   18,262   beat blocks, back to back, up to header word 5
//   word 5   -        the spike list found during detection (16-bit entries), up to word 9
//   word 9   -        the rhythm stages' sections, at offsets they store in the header
//
// Header:
//   0    u8        '3': the file holds an analysis
//   1    u32       offset of the first beat block (53,226)
//   5    u32       offset behind the last beat block
//   9    u32       offset behind the spike list (the first per-minute trend row)
//   13   45 x u32  section offsets of the rhythm stages; 173 spectrum table, 177 variability
//                  block, 181 minute block, 185 / 189 lead 1 / lead 2 template tables
//   193  u32       offset of the stored class table
//   197  u32       726, offset of the per-minute records
//   201  u32       338, offset of the 388-byte block
//   205  u32       offset of the event section
//   209  33 bytes  209 u16 spectrum scale; 211..217 and 219 zero at creation; the rest the
//                  rhythm stages'
//   242  u32       pacemaker spike total of the block index scan
//   246  92 bytes  the analysis parameter record used for this analysis
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "holdrix/base/analysis_claim.h"

constexpr std::size_t kAnalysisHeaderSize = 338;
constexpr long kCreationBlockAt = 338;
constexpr std::size_t kCreationBlockSize = 388;
constexpr long kMinuteRecordsAt = 726;
constexpr int kMinuteRecordCount = 1500;
constexpr std::size_t kMinuteRecordSize = 35;
constexpr long kBeatListStart = 53226;
static_assert(kCreationBlockAt + static_cast<long>(kCreationBlockSize) == kMinuteRecordsAt);
static_assert(kMinuteRecordsAt + kMinuteRecordCount * static_cast<long>(kMinuteRecordSize) == kBeatListStart);

constexpr std::uint8_t kAnalysisMark = '3';
constexpr int kSectionOffsetCount = 45;  // the u32 words at 13 .. 189

// Index into sectionOffsets of the word at a header byte offset (13 .. 189).
constexpr int SectionWord(std::size_t headerOffset) { return static_cast<int>((headerOffset - 13) / 4); }
constexpr int kSpectrumTableWord = SectionWord(173);
constexpr int kVariabilityBlockWord = SectionWord(177);
constexpr int kMinuteBlockWord = SectionWord(181);
constexpr int kTemplateLead1Word = SectionWord(185);
constexpr int kTemplateLead2Word = SectionWord(189);

struct ANALYSIS_FILE_HEADER {
    std::uint8_t mark;                   // 0
    std::uint32_t beatListStart;         // 1
    std::uint32_t beatListEnd;           // 5
    std::uint32_t sectionsStart;         // 9
    std::uint32_t sectionOffsets[kSectionOffsetCount];  // 13 .. 189
    std::uint32_t classTableOffset;      // 193
    std::uint32_t minuteRecordsOffset;   // 197
    std::uint32_t creationBlockOffset;   // 201
    std::uint32_t eventSectionOffset;    // 205
    std::uint8_t bytes209[33];           // 209 .. 241
    std::uint32_t spikeTotal;            // 242
    std::uint8_t parms[92];              // 246 .. 337
};

void EncodeAnalysisHeader(const ANALYSIS_FILE_HEADER& header, std::uint8_t out[kAnalysisHeaderSize]);
ANALYSIS_FILE_HEADER DecodeAnalysisHeader(const std::uint8_t in[kAnalysisHeaderSize]);

// The header of a file just created: '3', the beat list at 53,226, the per-minute records
// at 726, the creation block at 338, everything else zero.
ANALYSIS_FILE_HEADER NewAnalysisHeader();

