// The run values the drivers fill for every rhythm stage.
//   RhythmRun
#include "holdrix/analysis/rhythm/rhythm_run.h"
#include "holdrix/analysis/rhythm/rhythm_stages.h"

RHYTHM_RUN_VALUES RhythmRun;
