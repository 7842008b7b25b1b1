// The download phase text that the main window's timer refreshes.
//   ShowReadProgress   1 when there is no read dialog up (nothing to show)
#pragma once

#include "platform/ui/ui_types.h"

extern plat::HWND ReadDialogWindow;  // the read dialog while a download shows one
extern int TransferStatus;           // 1 run, 2 done, 3 break, 4 error

int ShowReadProgress();
