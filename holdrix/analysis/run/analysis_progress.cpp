// Stage reports: SetAnalysisProgressHook, AnalysisProgress.
#include "holdrix/analysis/run/analysis_progress.h"

#include "holdrix/analysis/run/analysis_run.h"

namespace {
// Routes each stage report to one installed receiver together with its user pointer, or to the run
// control when none is set, and returns the answer unchanged.
ANALYSIS_PROGRESS_HOOK progressHook = nullptr;
void* progressUser = nullptr;
}  // namespace

void SetAnalysisProgressHook(ANALYSIS_PROGRESS_HOOK hook, void* user) {
    progressHook = hook;
    progressUser = user;
}

int AnalysisProgress(int stage, long value) {
    return progressHook ? progressHook(stage, value, progressUser) : ReportAnalysisStage(stage, value);
}
