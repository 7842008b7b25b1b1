// What the command dispatcher reaches of the ST trend (st_trend.h), the turbulence view and
// the criterion dialogs, until the last two are built.
//   SetHrtPaneMode / StepHrtCursor   the turbulence screen (its record and steps in hrt.h)
//   CriterionDlgProc       dialogs 745 and 359
//   StWrites               how often WriteStTrend was called (the dispatcher's tests)
#pragma once

#include "holdrix/analysis/rhythm/hrt.h"
#include "holdrix/analysis/rhythm/st_trend.h"
#include "holdrix/frame/file_layer.h"
#include "holdrix/recordings/record_doc.h"
#include "platform/ui/ui_types.h"

constexpr int kDlgCriterion = 745;
constexpr int kDlgCriterionMix = 359;

extern int StWrites;
void SetHrtPaneMode(int mode);
void StepHrtCursor(int command, plat::HWND pane);

plat::INT_PTR CriterionDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
