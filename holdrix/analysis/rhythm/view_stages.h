// What the command dispatcher reaches of the ST trend (st_trend.h), the turbulence view and
// the criterion dialogs.
//   (SetHrtPaneMode / StepHrtCursor, the turbulence screen: review/hrt_screen.h)
//   CriterionDlgProc / SaveCriteria   dialogs 745 and 359 (criterion_dialog.cpp)
//   StWrites               how often WriteStTrend was called (the dispatcher's tests)
#pragma once

#include "holdrix/analysis/rhythm/hrt.h"
#include "holdrix/analysis/rhythm/st_trend.h"
#include "holdrix/base/file_layer.h"
#include "holdrix/recordings/record_doc.h"
#include "platform/ui/ui_types.h"

constexpr int kDlgCriterion = 745;
constexpr int kDlgCriterionMix = 359;

extern int StWrites;

plat::INT_PTR CriterionDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
// OK of the criterion dialog: the dialog's choices into parms.dat; 1 when written (a change
// marks the record for re-analysis and shows the trends), 0 when the file could not be
// opened or written (the file layer has said why; nothing is marked).
int SaveCriteria(plat::HWND dialog);
