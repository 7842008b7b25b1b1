// PlainDialogProc.
#include "holdrix/base/plain_dialog.h"

#include "holdrix/base/dialog_common.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"

plat::INT_PTR PlainDialogProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    if (message == plat::WM_INITDIALOG) return 1;
    if (message != plat::WM_COMMAND) return DialogTail(dialog, message, wParam, lParam, {});
    // The high word of wParam carries the notification code, so an edit field or list box that
    // reports a change stops here instead of ending the dialog with its own control id.
    if (plat::HIWORD(wParam) != plat::BN_CLICKED) return 0;
    int id = plat::LOWORD(wParam);
    if (id == plat::IDOK)
        plat::EndDialog(dialog, 1);
    else if (id == plat::IDCANCEL)
        plat::EndDialog(dialog, 0);
    else
        plat::EndDialog(dialog, id);
    return 1;
}
