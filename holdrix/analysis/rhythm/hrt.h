// The turbulence view's state, as start-up, shutdown and the review panes reach it.
//   HrtComputed / ResetHrt2 / FreeHrt2 / HandleHrtPaneMouse
#pragma once

#include "platform/ui/ui_types.h"

extern int HrtComputed;

void ResetHrt2();
void FreeHrt2();
void HandleHrtPaneMouse(plat::HWND pane, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
