// The record browser and the archive manager with its path dialog.
//   RecordBrowserDlgProc    dialog 744: the data folder's recordings; "&Load" sets the current
//                           record path and ends with 1, Cancel with 0
//   BrowserRecordList       the browser's list while it is open
//   SetLangText             an item's (0: the dialog's) text from the language, when it has one
//   NeedRecordSelection     "Need to select the record of patient!" under "Warning"
//   ArchiveManagerDlgProc   dialog 263: the data folder and the archive folder side by side
//   ArchivePathDlgProc      dialog 264: the archive folder, kept in "PARAMS\ac_path.dat"
//   ReadArchivePath         the archive folder (1), or the data folder when the file can't be
//                           read (0)
//   WriteArchivePath        the folder (a backslash added) as 200 bytes, through a temporary file
//   ArchiveToDatabase       the archive transfer's check that ">> CVR-DB" runs (CheckTheFile)
#pragma once

#include "holdrix/recordings/record_list.h"
#include "platform/ui/ui_types.h"

plat::INT_PTR RecordBrowserDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
const RECORD_LIST_TYPE* BrowserRecordList();
void SetLangText(plat::HWND dialog, int item, int text);
void NeedRecordSelection(plat::HWND dialog);

constexpr int kArchivePathSize = 200;
plat::INT_PTR ArchiveManagerDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
plat::INT_PTR ArchivePathDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
int ReadArchivePath(char path[kArchivePathSize]);
int WriteArchivePath(const char* folder);
extern int (*ArchiveToDatabase)(const char* path, int byTimer, plat::HWND window);
