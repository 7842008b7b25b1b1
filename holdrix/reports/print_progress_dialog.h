// The print-progress dialog 272, run by the print worker while it prints the pages.
//   PrintProgressDlgProc    its procedure: the pages printed and ready, OK once the print is
//                           done, Cancel at any time
#pragma once

#include "platform/ui/ui_types.h"

plat::INT_PTR PrintProgressDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
