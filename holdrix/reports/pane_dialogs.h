// The print dialogs a review pane opens: the strip save dialog 240 and the full-disclosure
// page dialog 273 (bare until the print-selection dialogs are built).
//   StripSaveDlgProc / FullDisclosurePagesDlgProc
#pragma once

#include "platform/ui/ui_types.h"

plat::INT_PTR StripSaveDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
plat::INT_PTR FullDisclosurePagesDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
