// The reader thread: takes the display's events and posts them as the program's input.
//   ReaderLoop
// Pointer buttons, motion and double clicks (by the system's interval) go through
// PostWindowMouseInput, keys as WM_KEYDOWN / WM_KEYUP (WM_SYSKEYDOWN / WM_SYSKEYUP with Alt)
// with WM_CHAR for the UTF-8 text they type, to the focus of the window they were typed in;
// Alt+F4 and the window manager's close become WM_CLOSE; a resize or move of a main window
// from outside becomes WM_SIZE / WM_MOVE. A window disabled by a modal dialog takes nothing.
// Expose is answered from the backing pixmap, with no message to the program.
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/input.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_state.h"
#include "platform/ui/window.h"
#include "platform/ui/x11/x11_internal.h"

namespace plat::x11 {
namespace {

constexpr unsigned kDoubleClickMs = 500;  // the system's double-click interval
constexpr int kDoubleClickSlop = 4;       // pixels the pointer may move between the clicks

struct LastClick {
    ::Window window = 0;
    unsigned button = 0;
    Time time = 0;
    int x = 0;
    int y = 0;
    bool armed = false;
} g_lastClick;

// What the reader knows of the top-level window of an event (copied under the lock).
struct TopInfo {
    HWND hwnd = nullptr;
    int bar = 0;
    int width = 0;
    int height = 0;
    bool dialog = false;
};

bool InfoOf(::Window xid, TopInfo* info) {
    std::lock_guard<std::mutex> lock(X().lock);
    XTop* top = FindTopByXid(xid);
    if (!top) return false;
    *info = TopInfo{top->hwnd, top->bar, top->width, top->height, top->dialog};
    return true;
}

int KeyStateOf(unsigned state) {
    int keys = 0;
    if (state & ShiftMask) keys |= kInputShift;
    if (state & ControlMask) keys |= kInputControl;
    if (state & Mod1Mask) keys |= kInputAlt;
    if (state & Button1Mask) keys |= kInputLButton;
    if (state & Button3Mask) keys |= kInputRButton;
    return keys;
}

void Beep() {
    std::lock_guard<std::mutex> lock(X().lock);
    if (!X().lost) {
        XBell(X().dpy, 0);
        XFlush(X().dpy);
    }
}

void OnButton(const XButtonEvent& e, bool press) {
    if (e.button == Button1 && MenuSpentRelease(press)) return;
    if (MenuActive() && MenuHandleButton(e.window, e.x_root, e.y_root, press)) return;
    TopInfo top;
    if (!InfoOf(e.window, &top)) return;
    if (press && e.button == Button1 && e.y < top.bar) {
        if (IsWindowEnabled(top.hwnd)) MenuBarClick(top.hwnd, e.x);
        return;
    }
    if (e.button != Button1 && e.button != Button3) return;  // the wheel does nothing here
    if (!IsWindowEnabled(top.hwnd)) {
        if (press) Beep();  // the owner of a modal dialog takes no input
        return;
    }
    const bool left = e.button == Button1;
    int keys = KeyStateOf(e.state);
    const int bit = left ? kInputLButton : kInputRButton;
    keys = press ? (keys | bit) : (keys & ~bit);
    UINT message = left ? (press ? WM_LBUTTONDOWN : WM_LBUTTONUP) : (press ? WM_RBUTTONDOWN : WM_RBUTTONUP);
    if (press && left) {
        LastClick& last = g_lastClick;
        const bool twice = last.armed && last.window == e.window && last.button == e.button &&
                           e.time - last.time <= kDoubleClickMs && std::abs(e.x - last.x) <= kDoubleClickSlop &&
                           std::abs(e.y - last.y) <= kDoubleClickSlop;
        if (twice) {
            message = WM_LBUTTONDBLCLK;
            last.armed = false;  // a third click starts a new pair
        } else {
            last = LastClick{e.window, e.button, e.time, e.x, e.y, true};
        }
    }
    PostWindowMouseInput(top.hwnd, message, e.x, e.y - top.bar, keys);
}

void OnMotion(const XMotionEvent& e) {
    if (MenuActive()) {
        MenuHandleMotion(e.window, e.x_root, e.y_root);
        return;
    }
    TopInfo top;
    if (!InfoOf(e.window, &top) || e.y < top.bar || !IsWindowEnabled(top.hwnd)) return;
    PostWindowMouseInput(top.hwnd, WM_MOUSEMOVE, e.x, e.y - top.bar, KeyStateOf(e.state));
}

void OnKey(XKeyEvent& e, bool press) {
    TopInfo top;
    if (!InfoOf(e.window, &top)) return;
    const unsigned long keysym = XLookupKeysym(&e, 0);
    if (MenuHandleKey(top.hwnd, static_cast<unsigned>(keysym), e.state, press)) return;
    if (!IsWindowEnabled(top.hwnd)) {
        if (press) Beep();
        return;
    }
    char buffer[32] = {};
    KeySym typed = NoSymbol;
    int length = 0;
    {
        std::lock_guard<std::mutex> lock(X().lock);
        length = XLookupString(&e, buffer, sizeof buffer, &typed, nullptr);
    }
    const unsigned vk = VirtualKeyOf(keysym);
    int keys = KeyStateOf(e.state);
    // The modifier being pressed or released counts from this event on.
    const int own = vk == VK_SHIFT ? kInputShift : vk == VK_CONTROL ? kInputControl : vk == VK_MENU ? kInputAlt : 0;
    keys = press ? (keys | own) : (keys & ~own);
    const bool alt = (keys & kInputAlt) != 0;
    if (press && alt && vk == VK_F4) {
        PostInput(top.hwnd, WM_CLOSE, 0, 0, -1);  // as the window manager's close
        return;
    }
    if (vk == 0 && (length == 0 || alt)) return;
    const HWND target = FocusWithin(top.hwnd);
    const LPARAM info = static_cast<LPARAM>(1 | ((e.keycode & 0xFF) << 16) | (press ? 0 : (3u << 30)));
    if (vk != 0) {
        const UINT message = alt ? (press ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (press ? WM_KEYDOWN : WM_KEYUP);
        PostInput(target, message, vk, info, keys);
    }
    if (!press || alt) return;
    std::string text;
    if (length == 1 && static_cast<unsigned char>(buffer[0]) < 0x20)
        text.assign(1, buffer[0]);  // Backspace, Tab, Enter, Esc and Ctrl+letter
    else if (typed != NoSymbol && !(keys & kInputControl))
        text = TextOfKeysym(typed);
    for (unsigned char c : text) PostInput(target, WM_CHAR, c, info, keys);
}

void OnConfigure(const XConfigureEvent& e) {
    HWND hwnd = nullptr;
    int bar = 0;
    bool resized = false;
    bool moved = false;
    int x = e.x;
    int y = e.y;
    {
        std::lock_guard<std::mutex> lock(X().lock);
        XTop* top = FindTopByXid(e.window);
        if (!top || top->dialog || top->dropDown) return;
        hwnd = top->hwnd;
        bar = top->bar;
        resized = e.width != top->width || e.height != top->height;
        // Only a configure the window manager sends speaks of the place on the screen.
        moved = e.send_event && (e.x != top->x || e.y != top->y);
        if (moved) {
            top->x = e.x;
            top->y = e.y;
        }
        if (resized) {
            top->width = e.width;
            top->height = e.height;
            if (top->backing) XFreePixmap(X().dpy, top->backing);
            top->backing = XCreatePixmap(X().dpy, top->xid, static_cast<unsigned>(std::max(e.width, 1)),
                                         static_cast<unsigned>(std::max(e.height, 1)), static_cast<unsigned>(X().depth));
            XSetForeground(X().dpy, X().gc, WhitePixel(X().dpy, X().screen));
            XFillRectangle(X().dpy, top->backing, X().gc, 0, 0, static_cast<unsigned>(std::max(e.width, 1)),
                           static_cast<unsigned>(std::max(e.height, 1)));
            if (top->bar) DrawMenuBarLocked(*top);
        }
    }
    if (!resized && !moved) return;
    const int width = e.width;
    const int height = std::max(e.height - bar, 1);
    {
        std::lock_guard<std::recursive_mutex> lock(detail::UiMutex());
        detail::Window* w = detail::FindWin(hwnd);
        if (!w) return;
        const int left = moved ? x : w->rect.left;
        const int top = moved ? y : w->rect.top;
        if (resized) {
            w->rect = RECT{left, top, left + width, top + height};
            w->maximized = false;
            detail::InvalidateTree(w, RECT{0, 0, width, height}, true);
        } else {
            w->rect = RECT{left, top, left + (w->rect.right - w->rect.left), top + (w->rect.bottom - w->rect.top)};
        }
    }
    if (moved) PostInput(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y + bar)), -1);
    if (resized)
        PostInput(hwnd, WM_SIZE, 0, MAKELPARAM(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height)), -1);
}

void OnMap(const XMapEvent& e) {
    HWND hwnd = nullptr;
    {
        std::lock_guard<std::mutex> lock(X().lock);
        XTop* top = FindTopByXid(e.window);
        if (!top) return;
        hwnd = top->hwnd;
    }
    if (!IsWindowEnabled(hwnd)) return;
    // Without a window manager nobody gives the new window the keyboard: it takes it itself.
    std::lock_guard<std::mutex> lock(X().lock);
    // A dropped list leaves the keys with its combo box.
    if (XTop* top = FindTopByXid(e.window); top && top->mapped && !top->dropDown)
        XSetInputFocus(X().dpy, top->xid, RevertToParent, CurrentTime);
}

void OnExpose(const XExposeEvent& e) {
    std::lock_guard<std::mutex> lock(X().lock);
    if (XTop* top = FindTopByXid(e.window)) {
        CopyToWindowLocked(*top, e.x, e.y, e.width, e.height);
        XFlush(X().dpy);
        return;
    }
    for (MenuLevel& level : X().menu.levels)
        if (level.xid == e.window) DrawMenuLevelLocked(level);
}

void OnClientMessage(const XClientMessageEvent& e) {
    if (e.message_type != X().wmProtocols || static_cast<Atom>(e.data.l[0]) != X().wmDelete) return;
    TopInfo top;
    if (!InfoOf(e.window, &top)) return;
    if (!IsWindowEnabled(top.hwnd)) {
        Beep();
        return;
    }
    PostInput(top.hwnd, WM_CLOSE, 0, 0, -1);
}

void Handle(XEvent& ev) {
    switch (ev.type) {
    case ButtonPress: OnButton(ev.xbutton, true); break;
    case ButtonRelease: OnButton(ev.xbutton, false); break;
    case MotionNotify: OnMotion(ev.xmotion); break;
    case KeyPress: OnKey(ev.xkey, true); break;
    case KeyRelease: OnKey(ev.xkey, false); break;
    case ConfigureNotify: OnConfigure(ev.xconfigure); break;
    case MapNotify: OnMap(ev.xmap); break;
    case Expose: OnExpose(ev.xexpose); break;
    case ClientMessage: OnClientMessage(ev.xclient); break;
    default: break;
    }
}

// The display is gone: every dialog ends as Cancel, every main window is closed, so the
// program takes its own way out (working files written back, the journal's stop line).
void EndOnLostDisplay() {
    std::vector<HWND> tops;
    {
        std::lock_guard<std::mutex> lock(X().lock);
        for (auto& [hwnd, top] : X().tops) tops.push_back(hwnd);
    }
    std::vector<HWND> dialogs;
    std::vector<HWND> mains;
    {
        std::lock_guard<std::recursive_mutex> lock(detail::UiMutex());
        for (HWND hwnd : tops)
            if (detail::Window* w = detail::FindWin(hwnd)) (w->dlgProc ? dialogs : mains).push_back(hwnd);
    }
    for (HWND d : dialogs) EndDialog(d, IDCANCEL);
    for (HWND m : mains) PostMessage(m, WM_CLOSE, 0, 0);
}

}  // namespace

void ReaderLoop() {
    XState& x = X();
    const int fd = ConnectionNumber(x.dpy);
    std::vector<XEvent> events;
    while (!x.stop) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {x.wakeFds[0], POLLIN, 0}};
        // Kept as a bound: the stop and the events another thread's request read into Xlib's
        // queue wake the reader through the pipe; the 100 ms catch what was read without it.
        poll(fds, x.wakeFds[0] >= 0 ? 2 : 1, 100);
        if (fds[1].revents & POLLIN) {
            char drain[64];
            while (read(x.wakeFds[0], drain, sizeof drain) > 0) {
            }
        }
        events.clear();
        {
            std::lock_guard<std::mutex> lock(x.lock);
            if (x.lost) break;
            while (!x.lost && XPending(x.dpy) > 0) {
                XEvent ev;
                XNextEvent(x.dpy, &ev);
                events.push_back(ev);
            }
        }
        if (x.lost) break;
        for (size_t i = 0; i < events.size(); ++i) {
            // Of a run of motion in one window only the last place counts.
            if (events[i].type == MotionNotify && i + 1 < events.size() && events[i + 1].type == MotionNotify &&
                events[i + 1].xmotion.window == events[i].xmotion.window)
                continue;
            Handle(events[i]);
        }
    }
    if (x.lost && !x.stop) EndOnLostDisplay();
}

}  // namespace plat::x11
