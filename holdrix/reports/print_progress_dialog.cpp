// The print-progress dialog 272.
//   PrintProgressDlgProc
#include "holdrix/reports/print_progress_dialog.h"

#include <cstdio>

#include "holdrix/base/dialog_common.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/progress_bars.h"
#include "holdrix/reports/print_preview.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"

namespace {

// Shows the progress of a print and shares its state with the print worker through PrintJob. On
// opening, the procedure publishes its window there and wakes whoever waits for it; on closing, it
// withdraws the window before the dialog ends. OK is accepted once PrintJob.state is 2, Cancel in
// any state.
constexpr int kStrPrint = 73;
constexpr int kStrPrintingPage = 76;
constexpr int kStrPageReady = 183;

void SetFormattedItem(plat::HWND dialog, int id, int stringId, int page) {
    char text[200];
    // The language string is itself the format and must take exactly one int.
    std::snprintf(text, sizeof text, LoadLangString(stringId), page);
    plat::SetDlgItemText(dialog, id, text);
}

}  // namespace

plat::INT_PTR PrintProgressDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    using namespace plat;
    switch (message) {
    case WM_INITDIALOG:
        PercentBarLastWidth = 0;
        // The handle is stored before the flag, and both before the wake-up, so a waiter that sees
        // dialogUp set also finds the window.
        PrintJob.dialog = dialog;
        PrintJob.dialogUp = 1;
        plat::WakeWaiters();
        SetDlgItemText(dialog, IDC_HEADING, LoadLangString(kStrPrint));
        SetDlgItemText(dialog, IDCANCEL, LoadLangString(IDS_CANCEL));
        // The worker fills in the pages as it prints; it starts at the first.
        SetFormattedItem(dialog, IDC_PRINT_TEXT_1, kStrPrintingPage, 1);
        SetFormattedItem(dialog, IDC_PRINT_TEXT_2, kStrPageReady, 0);
        // A worker that finished before its dialog came up has nobody left to close it.
        if (PrintJob.state == 2) PostMessage(dialog, WM_COMMAND, IDOK, 0);
        return 1;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            // Returns 1 so that an early OK counts as handled and the dialog stays open.
            if (PrintJob.state != 2) return 1;  // the print is not finished
            PrintJob.dialog = nullptr;
            PrintJob.dialogUp = 0;
            EndDialog(dialog, 1);
            return 1;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            // Same withdrawal as for OK, but the dialog's result is 0. PrintJob.cancel is not set
            // here.
            PrintJob.dialog = nullptr;
            PrintJob.dialogUp = 0;
            EndDialog(dialog, 0);
            return 1;
        }
        return 0;
    default:
        return DialogTail(dialog, message, wParam, lParam, {kBarBackgroundColorId, IDCANCEL, DrawPercentBar});
    }
}
