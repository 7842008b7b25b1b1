// The command dispatcher: every menu item, accelerator, toolbar button and internal request
// reaches DispatchCommand as a command id.
//   DispatchCommand       (main window, wParam, lParam); returns 0
//   PendingViewCommand    the view to show when a record has been opened (start value 4101)
//   ExitAfterAnalysis     Exit waits for a re-analysis that has to run first
//   kCmdExit              4093
#pragma once

#include "platform/ui/ui_types.h"

constexpr int kCmdExit = 4093;
constexpr int kStartViewCommand = 4101;

extern int PendingViewCommand;
extern int ExitAfterAnalysis;

plat::LRESULT DispatchCommand(plat::HWND window, plat::WPARAM wParam, plat::LPARAM lParam);
