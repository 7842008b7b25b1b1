// A dialog that only shows itself: every message is taken as handled, and its buttons and
// its close box end it (OK with 1, Cancel and the close box with 0), so it can be closed.
//   EmptyDlgProc
#include "holdrix/reports/print_dialogs.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"

plat::INT_PTR EmptyDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM) {
    using namespace plat;
    if (message == WM_CLOSE) EndDialog(dialog, 0);
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
        EndDialog(dialog, LOWORD(wParam) == IDOK ? 1 : 0);
    return 1;
}
