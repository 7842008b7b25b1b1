/*
 * Answers the messages a dialog procedure leaves over: DialogTail, called from the procedure's
 * default branch, handles closing and owner drawing itself, passes colour requests to
 * DialogColorAnswer and the rest to HandleDialogActivity, and returns 0 for what stays unhandled.
 */
#include "holdrix/base/dialog_common.h"

#include "holdrix/base/frame_state.h"
#include "holdrix/base/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

plat::INT_PTR DialogColorAnswer(plat::UINT message, plat::WPARAM wParam, int colorId) {
    if (message != plat::WM_CTLCOLORDLG && message != plat::WM_CTLCOLORSTATIC) return 0;
    // wParam carries the device context of these messages; with no colorAnswer hook set the result
    // is 0, unhandled.
    return DialogPainting.colorAnswer ? DialogPainting.colorAnswer(reinterpret_cast<plat::HDC>(wParam), colorId) : 0;
}

bool HandleDialogActivity(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    if (message == plat::WM_CHAR || message == plat::WM_MOUSEMOVE) {
        // Not the toolbar's window: a hover label goes.
        MarkUserActivity(nullptr, lParam);
        return true;
    }
    if (message == kFocusRequestMessage) {
        plat::MessageBeep(0);
        // For this message wParam carries the window that is to get the focus.
        plat::SetFocus(reinterpret_cast<plat::HWND>(wParam));
        return true;
    }
    return false;
}

plat::INT_PTR DialogTail(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                         const DIALOG_TAIL& tail) {
    switch (message) {
    case plat::WM_CLOSE:
        // Closing goes through the procedure's own WM_COMMAND branch, so its cleanup runs:
        // CopyProgressDlgProc passes IDOK, DBCheckDlgProc IDCANCEL.
        plat::PostMessage(dialog, plat::WM_COMMAND, static_cast<plat::WPARAM>(tail.closeCommand), 0);
        return 1;
    case plat::WM_DRAWITEM:
        if (!tail.drawItem) return 0;
        tail.drawItem(dialog, static_cast<int>(wParam), reinterpret_cast<const plat::DRAWITEMSTRUCT*>(lParam));
        return 1;
    case plat::WM_CTLCOLORDLG:
    case plat::WM_CTLCOLORSTATIC:
        // A negative colorId opts out of colouring; 0 is a usable id.
        return tail.colorId >= 0 ? DialogColorAnswer(message, wParam, tail.colorId) : 0;
    default:
        return HandleDialogActivity(message, wParam, lParam) ? 1 : 0;
    }
}
