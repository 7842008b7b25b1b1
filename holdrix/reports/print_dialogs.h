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
//   STRIP_SAVE_FIELDS / StripSaveFields   the four fields as OK left them
//   StripClock / StripSaveFileName / SaveEcgStrip   the saved strip: a text file beside the
//                              recording (strip_save_file.cpp)
//   CountSetPages              the report's pages with a set made current for the moment
#pragma once

#include <string>

#include "holdrix/recordings/record_doc.h"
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

// The dialog's caption, code, comment and date, read when the operator presses "Mentés".
struct STRIP_SAVE_FIELDS {
    std::string caption, code, comment, date;
};
extern STRIP_SAVE_FIELDS StripSaveFields;
// The clock time of a sample position (125 a second from the recording's start), "HH<s>MM<s>SS".
std::string StripClock(const RECORD_DOC_TYPE* doc, long position, const char* separator);
// "<recording file name>-strip-HHMMSS" of the strip that starts at the position.
std::string StripSaveFileName(const RECORD_DOC_TYPE* doc, long position);
// Writes the strip the dialog shows (2,500 samples of channels 1 and 2 from the document's
// strip position, fewer at the recording's end) with the fields as "<name>.txt" beside the
// recording, "<name>-2.txt" and on when that is taken, through a temporary file. 1, or 0
// after telling the operator why nothing was saved.
int SaveEcgStrip(const RECORD_DOC_TYPE* doc, const STRIP_SAVE_FIELDS& fields);

// Set 'B' (1) counts the default page list, as it prints it; the current set and the chains
// are as before afterwards.
int CountSetPages(int set);
