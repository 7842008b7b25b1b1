// The stage reports of an analysis run. Without a hook they go to the run control, which
// shows them in its progress dialog and on the status line and returns 0 when the operator
// breaks; a tool or a test that runs a driver by itself hooks its own receiver in.
//   kStageStart .. kStageEnd        the stage numbers
//   ANALYSIS_PROGRESS_HOOK, SetAnalysisProgressHook, AnalysisProgress
#pragma once

enum AnalysisStage : int {
    kStageStart = 0, kStageAlloc = 1, kStageFill = 2, kStageRdet = 3, kStageNvClass = 4, kStageRrBuff = 5,
    kStageTrend = 6, kStageSfib = 7, kStageEvent = 8, kStageHrv = 9, kStageEnd = 10
};

using ANALYSIS_PROGRESS_HOOK = int (*)(int stage, long value, void* user);

// nullptr removes the hook.
void SetAnalysisProgressHook(ANALYSIS_PROGRESS_HOOK hook, void* user);
// 0 when the run must stop.
int AnalysisProgress(int stage, long value);
