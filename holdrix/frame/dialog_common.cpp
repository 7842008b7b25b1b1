/*
 * Gives the program's message-style dialogs shared colours and shared handling of user input, each
 * function telling the dialog procedure by its result whether the message was one it answers.
 */
#include "holdrix/frame/dialog_common.h"

#include "holdrix/frame/frame_state.h"
#include "holdrix/frame/gdi_pool.h"
#include "holdrix/frame/message_box.h"
#include "holdrix/frame/settings.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

plat::INT_PTR DialogColorAnswer(plat::UINT message, plat::WPARAM wParam, int colorId) {
    if (message != plat::WM_CTLCOLORDLG && message != plat::WM_CTLCOLORSTATIC) return 0;
    COLORREF back = SettingsColor(colorId);
    // The text background takes the brush's colour, so static text shows no box of another shade;
    // the brush stays the pool's and is not the dialog's to delete.
    plat::SetBkColor(reinterpret_cast<plat::HDC>(wParam), back);
    return reinterpret_cast<plat::INT_PTR>(GetBrushByColor(back));
}

bool HandleDialogActivity(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    if (message == plat::WM_CHAR || message == plat::WM_MOUSEMOVE) {
        MarkUserActivity(lParam);
        return true;
    }
    if (message == kFocusRequestMessage) {
        plat::MessageBeep(0);
        plat::SetFocus(reinterpret_cast<plat::HWND>(wParam));
        return true;
    }
    return false;
}
