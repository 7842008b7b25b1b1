// The record browser and the archive manager with its path dialog.
//   RecordBrowserDlgProc    dialog 744: the data folder's recordings; "&Load" sets the current
//                           record path and ends with 1, Cancel with 0
//   BrowserRecordList       the browser's list while it is open
//   SetLangText             an item's (0: the dialog's) text from the language, when it has one
//   NeedRecordSelection     "Need to select the record of patient!" under "Warning"
#pragma once

#include "holdrix/patients/record_list.h"
#include "platform/ui/ui_types.h"

plat::INT_PTR RecordBrowserDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
const RECORD_LIST_TYPE* BrowserRecordList();
void SetLangText(plat::HWND dialog, int item, int text);
void NeedRecordSelection(plat::HWND dialog);
