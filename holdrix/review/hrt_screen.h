// The turbulence screen's interaction (screen mode 24), as the frame reaches it.
//   SetHrtPaneMode       the SVES/VES switch of the tachograms
//   HandleHrtPaneMouse   the navigators' press and release
//   StepHrtCursor        the forward and backward steps of the strip and the navigators
#pragma once

#include "platform/ui/ui_types.h"

// 1 SVES, 7 VES: which class the tachograms show.
void SetHrtPaneMode(int mode);
// A left press or release on a navigator of screen mode 24: 1 when handled, else 0.
int HandleHrtPaneMouse(plat::HWND pane, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
// 4013 forward, 4014 backward on the focused turbulence pane: the RR strip four minutes on or
// back, a navigator to its next or previous qualifying beat.
void StepHrtCursor(int command, plat::HWND pane);
