// The read-flow dialogs' common handling.
//   ReadDialogTail, SetDialogTexts, LeaveReadDialog, TakeReadDialog, EnterReadDialog
#include "holdrix/recordings/read_flow_common.h"

#include "holdrix/base/dialog_common.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/progress_bars.h"
#include "holdrix/recordings/download_state.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"

plat::INT_PTR ReadDialogTail(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    return DialogTail(dialog, message, wParam, lParam, DIALOG_TAIL{kReadDialogColor, plat::IDCANCEL, DialogPainting.percentBar});
}

void SetDialogTexts(plat::HWND dialog, int caption, std::initializer_list<std::pair<int, int>> items) {
    if (caption) plat::SetWindowText(dialog, LoadLangString(caption));
    for (const auto& [item, text] : items) plat::SetDlgItemText(dialog, item, LoadLangString(text));
}

void LeaveReadDialog(plat::HWND dialog, plat::INT_PTR result) {
    TakeReadDialog(dialog);
    plat::EndDialog(dialog, result);
}

bool TakeReadDialog(plat::HWND dialog) {
    plat::HWND expected = dialog;
    return dialog && ReadDialogWindow.compare_exchange_strong(expected, nullptr);
}

void EnterReadDialog(plat::HWND dialog) {
    ReadDialogWindow = dialog;
    PercentBarLastWidth = 0;
}
