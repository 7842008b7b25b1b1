// Posting the operator's input: keys with their state, and the mouse through hit testing and
// the capture.
//   PostInput, PostMouseInput
#include "platform/ui/input.h"

#include "platform/ui/messages.h"
#include "platform/ui/ui_state.h"
#include "platform/ui/window.h"

namespace plat {

// Delivers keyboard and mouse input to the window that should receive it. Mouse points start in
// the top-level window's client area, pass through screen coordinates and end in the target's
// client coordinates; a capture on the owning thread overrides hit testing. The key bits are
// handed on unconverted, so they must equal those of the message queue, which is asserted here.
static_assert(kInputShift == detail::kKeyShift && kInputControl == detail::kKeyControl &&
              kInputAlt == detail::kKeyAlt && kInputLButton == detail::kKeyLButton &&
              kInputRButton == detail::kKeyRButton);

// The key state travels with the message and takes effect when PumpOne removes it from the queue.
bool PostInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, int keyState) {
    return detail::PostWithKeyState(hwnd, message, wParam, lParam, keyState);
}

namespace {

// Looks at the thread that owns top, which need not be the calling one.
HWND CaptureOfThreadOf(HWND top) {
    std::lock_guard<std::recursive_mutex> lock(detail::UiMutex());
    detail::Window* w = detail::FindWin(top);
    return w ? detail::ThreadOf(w->thread).capture : nullptr;
}

// The deepest shown, enabled window of `top`'s tree at a point of its client area.
HWND DeepestWithin(HWND top, POINT p) {
    std::lock_guard<std::recursive_mutex> lock(detail::UiMutex());
    detail::Window* w = detail::FindWin(top);
    if (!w || !w->visible || !w->enabled) return nullptr;
    // The far edges are outside: a window 100 wide takes x from 0 to 99.
    if (p.x < 0 || p.y < 0 || p.x >= w->rect.right - w->rect.left || p.y >= w->rect.bottom - w->rect.top) return nullptr;
    for (bool descended = true; descended;) {
        descended = false;
        // Later siblings are painted over earlier ones, so the search runs from the last child
        // back.
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
            detail::Window* c = detail::FindWin(*it);
            // A hidden or disabled child is passed over, leaving the point to a sibling beneath it
            // or to the parent.
            if (!c || !c->visible || !c->enabled) continue;
            if (p.x >= c->rect.left && p.x < c->rect.right && p.y >= c->rect.top && p.y < c->rect.bottom) {
                // Child rectangles are relative to the parent: point (50, 40) in a child at (30,
                // 10) becomes (20, 30).
                p = POINT{p.x - c->rect.left, p.y - c->rect.top};
                w = c;
                descended = true;
                break;
            }
        }
    }
    return w->handle;
}

HWND PostMouseTo(HWND target, UINT message, POINT screen, int keyState) {
    POINT client = screen;
    ScreenToClient(target, &client);
    WPARAM keys = 0;
    if (keyState & kInputLButton) keys |= MK_LBUTTON;
    if (keyState & kInputRButton) keys |= MK_RBUTTON;
    if (keyState & kInputShift) keys |= MK_SHIFT;
    if (keyState & kInputControl) keys |= MK_CONTROL;
    // With a capture the point can lie left of or above the target; -5 is packed as the 16-bit
    // value 65531, to be read back as signed.
    const LPARAM where = MAKELPARAM(static_cast<std::uint16_t>(client.x), static_cast<std::uint16_t>(client.y));
    return PostInput(target, message, keys, where, keyState) ? target : nullptr;
}

}  // namespace

HWND PostMouseInput(HWND top, UINT message, int x, int y, int keyState) {
    POINT screen{x, y};
    if (!ClientToScreen(top, &screen)) return nullptr;
    HWND target = CaptureOfThreadOf(top);
    // This search is not limited to top, so another top-level window can receive the message.
    if (!target) target = WindowFromPoint(screen);
    if (!target) return nullptr;
    return PostMouseTo(target, message, screen, keyState);
}

HWND PostWindowMouseInput(HWND top, UINT message, int x, int y, int keyState) {
    POINT screen{x, y};
    if (!ClientToScreen(top, &screen)) return nullptr;
    HWND target = CaptureOfThreadOf(top);
    if (!target) target = DeepestWithin(top, POINT{x, y});
    if (!target) return nullptr;
    return PostMouseTo(target, message, screen, keyState);
}

HWND FocusWithin(HWND top) {
    HWND focus = GetFocus();
    // Climbs from the focus window through its parents; no focus, or one in another tree, falls
    // through to top.
    for (HWND w = focus; w; w = GetParent(w))
        if (w == top) return focus;
    return top;
}

}  // namespace plat
