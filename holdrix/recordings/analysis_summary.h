// Carrying the summary of an existing analysis into the recording's info block: the
// parameter copy, the compact beat list behind the data end, the class summaries from
// the QRS-mix file and the seventeen trend slots.
//   kAnalysisHeaderSize, kBeatBlockSize, kBeatRecordSize, kQrsMixItemSize
//   TransferAnalysisSummary      the recording at path, through a temporary copy
//   TransferAnalysisSummaryInto  into `recording`, the analysis named after `record`
#pragma once

#include <cstddef>

constexpr std::size_t kAnalysisHeaderSize = 338;
constexpr std::size_t kBeatBlockSize = 18262;
constexpr std::size_t kBeatRecordSize = 169;
constexpr std::size_t kBeatBlockHeadSize = 10;
constexpr std::size_t kBeatQrsWidth = 85;  // in a beat record: the QRS widths of leads 1 and 2, half-samples
constexpr std::size_t kQrsMixItemSize = 112;
constexpr int kTrendSlotRowFields[17] = {17, 9, 13, 161, 49, 73, 97, 25, 21, 165, 57, 81, 105, 169, 133, 137, 141};
constexpr unsigned char kTrendSlotNoValue[17] = {0, 0, 0, 0, 126, 126, 126, 0, 0, 0, 0, 0, 0, 0, 254, 254, 254};

// 1; -1 when the analysis file is missing, not analysed or damaged, or the recording
// cannot be rewritten; 0 when the QRS-mix buffer cannot be allocated.
int TransferAnalysisSummary(const char* path);
int TransferAnalysisSummaryInto(const char* recording, const char* record);
