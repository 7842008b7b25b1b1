// The rhythm, trend, event and variability stages as a full analysis calls them. Their
// work is not written yet: each one leaves the analysis file as the detection stage wrote
// it and reports success, so that the run goes through its stages in their order.
//   CollectRhythmFeatures, AnalyseRhythm   the SFIB stage
//   BuildTrends, BuildMinuteBlockMap, AnalyseSt, AnalysePacer   the TREND stage
//   AnalyseEvents                          the EVENT stage
//   AnalyseHrv                             the HRV stage
//   ChgTheRR_Buff                          the recording's RR buffers from the labelled beats
//   TrimEventSection                       the result file cut behind its last event record
#pragma once

#include <cstdint>

#include "holdrix/frame/file_layer.h"

int CollectRhythmFeatures(FileHandle analysisFile);
int AnalyseRhythm(FileHandle analysisFile);
int BuildTrends(FileHandle analysisFile, const std::uint8_t* recordingHeader, long workValue, int fullAnalysis,
                const char* recordName);
int BuildMinuteBlockMap(FileHandle analysisFile, const std::uint8_t* recordingHeader, const char* recordName);
int AnalyseSt(FileHandle analysisFile, const std::uint8_t* recordingHeader, void* workArea);
int AnalysePacer(FileHandle analysisFile, const std::uint8_t* recordingHeader, void* workArea);
int AnalyseEvents(FileHandle analysisFile, const char* recordName, const std::uint8_t* recordingHeader);
int AnalyseHrv(FileHandle analysisFile, const std::uint8_t* recordingHeader);
int ChgTheRR_Buff(FileHandle recording, FileHandle analysisFile);
int TrimEventSection(const char* recordName);
