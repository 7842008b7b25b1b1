// The rhythm-side stages of a full analysis, before their work exists: each returns 1 and
// leaves the analysis file untouched.
//   CollectRhythmFeatures, AnalyseRhythm, BuildTrends, BuildMinuteBlockMap, AnalyseSt,
//   AnalysePacer, AnalyseEvents, AnalyseHrv, ChgTheRR_Buff, TrimEventSection
#include "holdrix/analysis/rhythm/rhythm_stages.h"

int CollectRhythmFeatures(FileHandle) { return 1; }
int AnalyseRhythm(FileHandle) { return 1; }
int BuildTrends(FileHandle, const std::uint8_t*, long, int, const char*) { return 1; }
int BuildMinuteBlockMap(FileHandle, const std::uint8_t*, const char*) { return 1; }
int AnalyseSt(FileHandle, const std::uint8_t*, void*) { return 1; }
int AnalysePacer(FileHandle, const std::uint8_t*, void*) { return 1; }
int AnalyseEvents(FileHandle, const char*, const std::uint8_t*) { return 1; }
int AnalyseHrv(FileHandle, const std::uint8_t*) { return 1; }
int ChgTheRR_Buff(FileHandle, FileHandle) { return 1; }
int TrimEventSection(const char*) { return 1; }
