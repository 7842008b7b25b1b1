// The procedures of the main window's child classes "PrintClass" and "DrawClass" (the
// toolbar's, the info window's and the status line's are with those windows).
//   PrintWndProc / DrawWndProc
#pragma once

#include "platform/ui/ui_types.h"

plat::LRESULT PrintWndProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
plat::LRESULT DrawWndProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
