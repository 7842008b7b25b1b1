// The rhythm, trend, event and variability stages as the analysis drivers call them.
//   CollectRhythmFeatures                  the SFIB stage's label refinement (rhythm_features.h)
//   AnalyseRhythm                          the SFIB stage's fibrillation marks and SVES labels
//                                          (fibrillation_marks.h)
//   BuildTrends, BuildMinuteBlockMap       the TREND stage's minute trends and block map
//   AnalyseSt                              the TREND stage's ST pass (st_trend.h)
//   AnalysePacer                           the TREND stage's pacemaker-spike rows (pacer_trends.h)
//   AnalyseEvents                          the EVENT stage (event_section.h, event_state.h)
//   AnalyseHrv                             the END stage (hrv_time_domain.h, hrv_spectra.h)
//   ChgTheRR_Buff                          the recording's stored beat list carried onto the new beats
//                                          (rr_buffer.h)
//   TrimEventSection                       the result file cut behind its last event record
//   StDepressionMinutes                    the TREND stage's count for extremes word 89
#pragma once

#include <cstdint>

#include "holdrix/base/file_layer.h"

int CollectRhythmFeatures(FileHandle analysisFile);
int AnalyseRhythm(FileHandle analysisFile);
// First run (full analysis): lays the trend part out from header word 9 and writes it all,
// the minute records and the header. Re-run: the heart-rate, END, QT .. artefact rows, the
// minute records and the reset sections at the header's offsets; the ST and pacemaker-class
// rows and the block map stay. 1 when written, 0 when nothing was (no handle, a header whose
// offsets do not lie in the file, an allocation failure, a damaged beat list).
int BuildTrends(FileHandle analysisFile, const std::uint8_t* recordingHeader, int firstRun, const char* recordPath);
// The minutes walked (0 when the map could not be written).
int BuildMinuteBlockMap(FileHandle analysisFile, const std::uint8_t* recordingHeader, const char* recordPath);
int AnalyseSt(FileHandle analysisFile, const std::uint8_t* recordingHeader, void* workArea);
int AnalysePacer(FileHandle analysisFile, const std::uint8_t* recordingHeader);
// The events, extremes, SVES minute row and the minute records' event counters from the
// labelled beats; recordName is not used. 1 when the whole beat list was walked and
// everything written; 0 when nothing was written (no handle or header, a section outside
// the file, an allocation failure) or the walk ended at a block that could not be read
// (what was found before it is written).
int AnalyseEvents(FileHandle analysisFile, const char* recordName, const std::uint8_t* recordingHeader);
int AnalyseHrv(FileHandle analysisFile, const std::uint8_t* recordingHeader);
struct QRSMIX_ITEM;
// The RR buffer of a recording that holds an earlier analysis goes onto the beats of the
// new one: its inserted beats are inserted, every beat within 9 samples of a buffer beat
// takes its flags, label and class mark; the driver's QRS-mix items in memory follow.
// 1 done (also when the buffer is empty or does not fit the recording: nothing changes),
// 0 when a full block refused an inserted beat, -1 when memory failed.
int ChgTheRR_Buff(FileHandle recording, FileHandle analysisFile, QRSMIX_ITEM* mixItems, std::uint32_t mixCount);
// Cuts the result file of a recording one byte behind its last event record when more
// than 10 bytes lie behind it: the loaded working file in RAM, else the file on disk.
// 1 when cut, 0 when left as it was.
int TrimEventSection(const char* recordName);

// Minutes whose copied ST bytes lie beyond the depression limit (0 while they are all 126).
extern std::uint32_t StDepressionMinutes;
