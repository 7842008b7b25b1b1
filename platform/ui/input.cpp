// Posting the operator's input: keys with their state, and the mouse through hit testing and
// the capture.
//   PostInput, PostMouseInput
#include "platform/ui/input.h"

#include "platform/ui/messages.h"
#include "platform/ui/ui_state.h"
#include "platform/ui/window.h"

namespace plat {

static_assert(kInputShift == detail::kKeyShift && kInputControl == detail::kKeyControl &&
              kInputAlt == detail::kKeyAlt && kInputLButton == detail::kKeyLButton &&
              kInputRButton == detail::kKeyRButton);

bool PostInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, int keyState) {
    return detail::PostWithKeyState(hwnd, message, wParam, lParam, keyState);
}

HWND PostMouseInput(HWND top, UINT message, int x, int y, int keyState) {
    POINT screen{x, y};
    if (!ClientToScreen(top, &screen)) return nullptr;
    HWND target = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(detail::UiMutex());
        detail::Window* w = detail::FindWin(top);
        if (!w) return nullptr;
        target = detail::ThreadOf(w->thread).capture;
    }
    if (!target) target = WindowFromPoint(screen);
    if (!target) return nullptr;
    POINT client = screen;
    ScreenToClient(target, &client);
    WPARAM keys = 0;
    if (keyState & kInputLButton) keys |= MK_LBUTTON;
    if (keyState & kInputRButton) keys |= MK_RBUTTON;
    if (keyState & kInputShift) keys |= MK_SHIFT;
    if (keyState & kInputControl) keys |= MK_CONTROL;
    const LPARAM where = MAKELPARAM(static_cast<std::uint16_t>(client.x), static_cast<std::uint16_t>(client.y));
    return PostInput(target, message, keys, where, keyState) ? target : nullptr;
}

}  // namespace plat
