// The page list as dialogs 270, 271 and 273 show it: the fields of one entry (start and end
// as clock times of the recording's day, pages, channels, the "View:" preset), the list box
// of the current chain with its total, and the buttons that edit the chain.
//   StartPageListFields  the labels, the presets, the start entry at the document's
//                        full-disclosure position, the list and its total; "Ch 3" hidden on
//                        a recording of fewer than three channels
//   ShowPageEntryFields  an entry into the fields (the preset shows index 6); remembered for
//                        a later restore
//   ReadPageEntryFields  the fields checked into an entry; 0 after "out of range" (the start
//                        and end go back to the remembered ones) or a time that is no "H:M"
//                        (the focus goes to it)
//   FillPageListBox / ShowPageListTotal
//   PageListCommand      the buttons and the edits' incremental search; false for any other
#pragma once

#include "holdrix/recordings/print_page_list.h"
#include "platform/ui/ui_types.h"

void StartPageListFields(plat::HWND dialog);
void ShowPageEntryFields(plat::HWND dialog, const PRINT_PAGE_ENTRY& entry);
int ReadPageEntryFields(plat::HWND dialog, PRINT_PAGE_ENTRY* out);
void FillPageListBox(plat::HWND dialog);
void ShowPageListTotal(plat::HWND dialog);
bool PageListCommand(plat::HWND dialog, int id, int code);
