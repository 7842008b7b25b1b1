// The rhythm-side stages whose work is not built yet: each returns 1 and leaves the
// analysis file untouched. The run values the drivers fill for every stage.
//   RhythmRun, AnalyseEvents, TrimEventSection
#include "holdrix/analysis/rhythm/rhythm_run.h"
#include "holdrix/analysis/rhythm/rhythm_stages.h"

RHYTHM_RUN_VALUES RhythmRun;

int AnalyseEvents(FileHandle, const char*, const std::uint8_t*) { return 1; }
int TrimEventSection(const char*) { return 1; }
