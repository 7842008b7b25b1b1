// The rhythm-side stages whose work is not built yet: each returns 1 and leaves the
// analysis file untouched. The run values the drivers fill for every stage.
//   RhythmRun, CollectRhythmFeatures, AnalyseRhythm, AnalyseEvents, AnalyseHrv,
//   ChgTheRR_Buff, TrimEventSection
#include "holdrix/analysis/rhythm/rhythm_run.h"
#include "holdrix/analysis/rhythm/rhythm_stages.h"

RHYTHM_RUN_VALUES RhythmRun;

int CollectRhythmFeatures(FileHandle) { return 1; }
int AnalyseRhythm(FileHandle) { return 1; }
int AnalyseEvents(FileHandle, const char*, const std::uint8_t*) { return 1; }
int AnalyseHrv(FileHandle, const std::uint8_t*) { return 1; }
int ChgTheRR_Buff(FileHandle, FileHandle) { return 1; }
int TrimEventSection(const char*) { return 1; }
