// DBCheckDlgProc: the wait dialog 784 while the database connection is checked.
#include "holdrix/base/db_check_dialog.h"

#include "holdrix/base/dialog_common.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/message_box.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

plat::HWND DBCheckDialog = nullptr;

plat::INT_PTR DBCheckDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    using namespace plat;
    switch (message) {
    case WM_INITDIALOG:
        DBCheckDialog = dialog;
        SetDlgItemText(dialog, IDC_CAPTION_TEXT, LangText(IDS_WARNING, "Warning").c_str());
        SetDlgItemText(dialog, IDC_MESSAGE_TEXT, LangText(427, "Checking the database connection.").c_str());
        return 1;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return 1;
        }
        return 0;
    case WM_DESTROY:
        // The handle goes with the window, so the database code never closes a dialog that is gone.
        if (DBCheckDialog == dialog) DBCheckDialog = nullptr;
        return 0;
    default:
        return DialogTail(dialog, message, wParam, lParam, {kDBCheckColorId, IDCANCEL, nullptr});
    }
}
