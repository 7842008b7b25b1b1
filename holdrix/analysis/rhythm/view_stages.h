// What the command dispatcher reaches of the ST trend, the turbulence view and the
// criterion dialogs, until those stages are built.
//   WriteStTrend / MeasureSt / BuildStMinuteRows / CountStEpisodes   the ST trend rows
//   StartHrt2 / SetHrtPaneMode / HrtPaneMode / WidenHrtWindow / NarrowHrtWindow /
//   RaiseHrtMinCount / LowerHrtMinCount / ComputeHrtTrends / StepHrtCursor   the turbulence view
//   HrtWindowLength / HrtMinCount
//   CriterionDlgProc       dialogs 745 and 359
//   StWrites               how often ST rows were written back (the dispatcher's tests)
#pragma once

#include "holdrix/frame/file_layer.h"
#include "holdrix/recordings/record_doc.h"
#include "platform/ui/ui_types.h"

constexpr int kDlgCriterion = 745;
constexpr int kDlgCriterionMix = 359;

extern int StWrites;
extern int HrtPaneMode;
extern long HrtWindowLength;
extern int HrtMinCount;

int WriteStTrend(ST_TREND_TYPE* st, FileHandle file, const char* parameterPath);
int MeasureSt(ST_TREND_TYPE* st, int lead, FileHandle file, int mode, const char* recordPath);
int BuildStMinuteRows(ST_TREND_TYPE* st, void* minuteTable);
int CountStEpisodes(ST_TREND_TYPE* st, void* minuteTable);

int StartHrt2();
void SetHrtPaneMode(int mode);
void WidenHrtWindow();
void NarrowHrtWindow();
void RaiseHrtMinCount();
void LowerHrtMinCount();
void ComputeHrtTrends();
void StepHrtCursor(int command, plat::HWND pane);

plat::INT_PTR CriterionDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
