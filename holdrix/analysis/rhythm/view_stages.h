// What the command dispatcher reaches of the ST trend (st_trend.h), the turbulence view and
// the criterion dialogs, until the last two are built.
//   StartHrt2 / SetHrtPaneMode / HrtPaneMode / WidenHrtWindow / NarrowHrtWindow /
//   RaiseHrtMinCount / LowerHrtMinCount / ComputeHrtTrends / StepHrtCursor   the turbulence view
//   HrtWindowLength / HrtMinCount
//   CriterionDlgProc       dialogs 745 and 359
//   StWrites               how often WriteStTrend was called (the dispatcher's tests)
#pragma once

#include "holdrix/analysis/rhythm/st_trend.h"
#include "holdrix/frame/file_layer.h"
#include "holdrix/recordings/record_doc.h"
#include "platform/ui/ui_types.h"

constexpr int kDlgCriterion = 745;
constexpr int kDlgCriterionMix = 359;

extern int StWrites;
extern int HrtPaneMode;
extern long HrtWindowLength;
extern int HrtMinCount;

int StartHrt2();
void SetHrtPaneMode(int mode);
void WidenHrtWindow();
void NarrowHrtWindow();
void RaiseHrtMinCount();
void LowerHrtMinCount();
void ComputeHrtTrends();
void StepHrtCursor(int command, plat::HWND pane);

plat::INT_PTR CriterionDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
