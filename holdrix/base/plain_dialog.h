// The procedure of the simple modal dialogs: OK ends with 1, Cancel (or closing) with 0,
// any other button with its own id (choice dialogs whose buttons are the answers).
//   PlainDialogProc
#pragma once

#include "platform/ui/ui_types.h"

plat::INT_PTR PlainDialogProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
