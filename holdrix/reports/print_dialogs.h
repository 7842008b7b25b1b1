// The dialogs of printing: what the operator chooses a report to hold, and the strip save
// dialog.
//   PrintSelectionDlgProc      269: the report types 'A' to 'H' with their page counts, the
//                              default type and the institute (print_selection_dialog.cpp)
//   OptionSetIndex / PrintOptionSetDlgProc   270 and 271: the sections and event kinds of one
//                              type and the page list (print_option_set_dialog.cpp)
//   FullDisclosurePagesDlgProc 273: the page list alone (full_disclosure_dialog.cpp)
//   EmptyDlgProc               a dialog that only shows itself: 149, the D form's printer
//                              option, whose report holds event strips only (empty_dialog.cpp)
//   StripSaveDlgProc / DrawStripSavePreview   240: a strip with its caption, code, comment
//                              and date before the caller saves it (strip_save_dialog.cpp)
//   CountSetPages              the report's pages with a set made current for the moment
#pragma once

#include "platform/ui/ui_types.h"

// The option set that 270 and 271 edit, 0..7; the caller sets it.
extern int OptionSetIndex;

plat::INT_PTR PrintSelectionDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
plat::INT_PTR PrintOptionSetDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
plat::INT_PTR FullDisclosurePagesDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam,
                                         plat::LPARAM lParam);
plat::INT_PTR EmptyDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
plat::INT_PTR StripSaveDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
void DrawStripSavePreview(plat::HWND dialog);

// Set 'B' (1) counts the default page list, as it prints it; the current set and the chains
// are as before afterwards.
int CountSetPages(int set);
