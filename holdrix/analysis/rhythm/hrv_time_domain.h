// The END stage's time domain: NN intervals per minute, per 5-minute segment, per clock
// hour and for the whole recording, into the HrvTimeBlock and the three minute rows.
//   MeanNn, SdNn, SdOfSegmentMeans, MeanOfSegmentSds, CountNn50, RmssdOf   (hrv_statistics.cpp)
//   HRV_SEGMENT                  one 5-minute segment's counts, mean and SD
//   IsNormalForHrv, CompactEntryOf
//   BeatsWithinTimeline          the beats that end before minute 1,500 of the timeline
//   NnMinutePass                 the min / max rows, hourly counts and means, histograms, grids
//   ComputeRrStatistics          SDNN, SDANN, SDNN index, NN50, pNN50, rMSSD and the SDNN row
//   (AnalyseHrv, the stage itself, in rhythm_stages.h)
//
// Units: RR in 4-ms units is word & 0x7FF, in 8-ms units (word >> 1) & 0x3FF; minute rows
// hold milliseconds, 55555 for no value.
#pragma once

#include <cstdint>

#include "holdrix/analysis/beats/trend_records.h"
#include "holdrix/analysis/rhythm/hrv_spectra.h"

constexpr std::uint16_t kNoMinuteValue = 55555;
constexpr int kHrvHours = 25;
constexpr int kHrvSegments = 300;  // 5-minute segments of the 25 hours

// Table indexes of HRV_TIME_BLOCK::tables (byte offset 4 + 104 x index).
namespace HrvTable {
constexpr int kNnCount = 0;   // 4
constexpr int kMeanNn = 1;    // 108
constexpr int kSdnn = 2;      // 212
constexpr int kSdann = 3;     // 316
constexpr int kSdnnIndex = 4; // 420
constexpr int kNn50 = 5;      // 524
constexpr int kPnn50 = 6;     // 628
constexpr int kRmssd = 7;     // 732
}  // namespace HrvTable
constexpr std::uint32_t kNoHrvValue = 0xFFFFFFFF;

// Statistics over RR values in 4-ms units; each returns milliseconds (or a count),
// truncated toward zero.
int MeanNn(const std::uint16_t* values, int count);
int SdNn(const std::uint16_t* values, int count);
struct HRV_SEGMENT {
    int nnCount = 0, beatCount = 0, percent = 0;
    int listStart = 0;
    int mean = 0, sd = 0;
};
int SdOfSegmentMeans(const HRV_SEGMENT* segments, int count);
int MeanOfSegmentSds(const HRV_SEGMENT* segments, int count);
int CountNn50(const std::int16_t* differences, int count);
double RmssdOf(const std::int16_t* differences, int count);

// N or B, none of A (0x1000), S and 0x0001, and no fibrillation bit in word 0.
bool IsNormalForHrv(std::uint16_t word, std::uint16_t label);
COMPACT_BEAT_ENTRY CompactEntryOf(std::uint16_t word, std::uint16_t label);

// The beats whose running time (from beat 0's RR on) ends before minute 1,500 of the
// timeline that begins at the start of the recording's first clock hour.
int BeatsWithinTimeline(const COMPACT_BEAT_ENTRY* list, int count, int startMinute);

// minRow, maxRow: 1,500 entries, filled with 55555 and then the minutes closed. block:
// word 0 (hours), the NN count and mean tables, the histograms and grids.
void NnMinutePass(const COMPACT_BEAT_ENTRY* list, int count, int startMinute, std::uint16_t* minRow,
                  std::uint16_t* maxRow, HRV_TIME_BLOCK* block);

// Tables 212 .. 732 of the whole recording and of the hours the block's hour count covers,
// a figure without the values it needs keeping 0xFFFFFFFF (SDNN: two counted NN intervals;
// SDANN: two segment means; SDNN index: a segment of two NN intervals; NN50, pNN50 and
// rMSSD: one successive difference); the SDNN row keeps 55555 for a segment of fewer than
// two NN intervals. The SDNN row has 1,500 entries. Needs the hour count of NnMinutePass.
void ComputeRrStatistics(const COMPACT_BEAT_ENTRY* list, HRV_TIME_BLOCK* block, std::uint16_t* sdnnRow, int count,
                         int startMinute);
