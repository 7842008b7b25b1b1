// ST measurement and ST trends of one lead at a time, on the document's ST record
// (ST_TREND_TYPE, record_doc.h).
//   MeasureSt           the per-beat ST table STB (and the averaged measuring template)
//   BuildStMinuteRows   the lead's per-minute rows STT and the beats' running ST averages
//   CountStEpisodes     elevation and depression episodes, their codes and counters, row 12
//   WriteStTrend        six rows, the ST points, the beat codes and averages into the files
//   AnalyseSt           (rhythm_stages.h) the TREND stage's ST pass over every lead
//   StRowValue          an STT byte as the signed value it holds
//
// STT: 14 rows of 1,500 bytes, one byte a minute place, signed, 126 no value:
//   0..4   mean ST level at the fixed measuring points 1..5 (level less baseline) / 6
//   5      extreme of the 32-beat running level at point 3 in the minute
//   6..10  mean ST level at the rate-adapted points 1..5, rescaled by the amplitude byte
//   11     slope (point 5 - point 1) x 25 / 20, within -38..38
//   12     the minute's episode code (2 elevation, 4 depression, odd codes from elsewhere),
//          + 128 when row 13 is 1
//   13     1: fewer than 20 usable beats or more than 20 flagged beats in the minute
// The result file keeps rows 0, 2, 4, 12, 11 and 8 of each lead (StRowWord, trend_layout.h).
#pragma once

#include <cstdint>

#include "holdrix/base/file_layer.h"
#include "holdrix/recordings/record_doc.h"

constexpr int kStRows = 14;
constexpr std::uint8_t kStNone = 126;
// The STT rows the result file keeps, in their stored order.
constexpr int kStStoredRows[6] = {0, 2, 4, 12, 11, 8};

// 1 done; 0 after "malloc STT!" / "malloc STB!" (under "ERROR"), without a handle, or when
// the header or the beat list is damaged. Row 2 of STT is set to 126. With buildTemplate the
// lead's first ten minutes are read from recordPath and averaged into the template.
int MeasureSt(ST_TREND_TYPE* st, int lead, FileHandle analysisFile, int buildTemplate, const char* recordPath);
// 1; 0 after "ST index!" when a fixed measuring point falls outside the profile, and 0 (no
// rows) when the recording header's sampling-rate words are 0.
int BuildStMinuteRows(ST_TREND_TYPE* st, const std::uint8_t* recordingHeader);
// 0 when the record holds fewer than 2,000 beats (nothing marked), else 1. A stretch of a
// minute or more without beats (crossed by fillers, or between the last beat and the end of
// the recordedSamples, 0 when not known) counts as if it held beats at the rate of the rest.
int CountStEpisodes(ST_TREND_TYPE* st, const std::uint8_t* recordingHeader, long recordedSamples = 0);
// 1 when written; 0 without a handle or buffers, or when the header's rows do not lie in the
// file. An empty parameter path leaves the parameter file alone.
int WriteStTrend(ST_TREND_TYPE* st, FileHandle analysisFile, const char* parameterPath);

inline int StRowValue(std::uint8_t b) { return static_cast<std::int8_t>(b); }
