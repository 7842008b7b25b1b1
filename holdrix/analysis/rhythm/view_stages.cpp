// The turbulence screen's pane mode and cursor before they are built.
//   SetHrtPaneMode, StepHrtCursor
#include "holdrix/analysis/rhythm/view_stages.h"

#include "holdrix/analysis/rhythm/hrt.h"

void SetHrtPaneMode(int mode) { HrtPaneMode = mode; }
void StepHrtCursor(int, plat::HWND) {}
