// The database check wait dialog 784, run by the archive database code.
//   DBCheckDlgProc   its procedure
//   DBCheckDialog    its window while it is up (null otherwise), so the database code can close it
//   kDBCheckColorId  settings colour of the dialog and its static items
#pragma once

#include "platform/ui/ui_types.h"

constexpr int kDBCheckColorId = 31;

extern plat::HWND DBCheckDialog;

plat::INT_PTR DBCheckDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
