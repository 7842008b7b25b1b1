// Hover labels of toolbar buttons: the deciding thread, the shared state under the hover
// mutex, and the drawing and erasing on the UI thread.
//   StartHoverLabels, StopHoverLabels, HoverLabelsRunning, HoverButton, CancelHoverAt, HoverOff,
//   PressHoverButton, DropHoverLabel, EnableHoverLabels, ForgetHoverButtons, HoverLabelPass, DoHoverAction,
//   HoverLabelRect, HoverLabelShown
#include "holdrix/base/hover_labels.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "holdrix/base/frame_state.h"
#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/settings.h"
#include "holdrix/base/toolbar.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/window_paint.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/thread.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

namespace {

// Shows a label beside a toolbar button once the pointer has rested on it, and takes it away when
// the pointer leaves. HoverButton and CancelHoverAt record where the pointer is; a worker thread
// runs HoverLabelPass about every 100 ms and posts its decision to a hidden window. That window's
// procedure calls DoHoverAction, which checks the decision again and draws on or restores the main
// window. The state is shared by both threads and guarded by HoverMutex. StartHoverLabels must run
// first on the UI thread, and a toolbar's buttons must be forgotten before they are freed.
constexpr const char* kHoverWindowClass = "HoverLabelClass";
// Sent to the hidden action window with the HoverAction in wParam.
constexpr plat::UINT kHoverActionMessage = plat::WM_USER + 100;
constexpr int kLabelPenColor = 68;
// Used for the box and for the background behind the text, so the text cells blend into the box.
constexpr int kLabelBrushColor = 33;
constexpr int kLabelTextColor = 15;

// What both threads know about the label; read and written under HoverMutex. A label on screen is
// described by shown, labelRect, saveUnder and saveInfo together, and these must stay in step for
// the erasing to work.
struct HoverState {
    plat::HWND mainWindow = nullptr;
    plat::HWND actionWindow = nullptr;  // hidden, on the UI thread: receives the decisions
    // While 0, HoverLabelPass decides nothing, not even to erase.
    int enabled = 0;
    int active = 0;
    // Not owned. The worker reads its state field, so the button must outlive this pointer;
    // ForgetHoverButtons clears it.
    TOOLBAR_BUTTON* hovered = nullptr;
    int startSeconds = 0;
    int shown = 0;
    // The button whose label was last decided. It keeps a label that was erased by a press from
    // coming back while the pointer stays on the same button.
    TOOLBAR_BUTTON* lastShown = nullptr;
    plat::RECT labelRect;
    std::vector<unsigned char> saveUnder;
    plat::BITMAPINFO saveInfo{};
    std::unique_ptr<plat::Thread> thread;
};

// Built on first use, so it exists whenever a caller needs it. RestoreUnder and ShowLabel expect
// it to be held already and do not lock it themselves.
plat::Mutex& HoverMutex() {
    static plat::Mutex m;
    return m;
}
HoverState& State() {
    static HoverState s;
    return s;
}

// Input anywhere cancels a label it has left; only a program with the labels has one.
const bool hoverCancelInstalled = (HoverCancelHook = CancelHoverAt, true);

// Whole seconds since midnight: 14:05:09 gives 50400 + 300 + 9 = 50709.
int NowSeconds() {
    const plat::LocalTime t = plat::GetLocalTime();
    return t.hour * 3600 + t.minute * 60 + t.second;
}

// Right and bottom edges are outside, so buttons that touch do not both claim the shared edge.
bool Inside(const plat::RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

plat::RECT ButtonRect(const TOOLBAR_BUTTON* b) {
    return plat::RECT{b->rect.left + b->offset.x, b->rect.top + b->offset.y, b->rect.right + b->offset.x,
                      b->rect.bottom + b->offset.y};
}

// The button's rectangle in the main window's client coordinates.
plat::RECT ButtonOnMainWindow(const TOOLBAR_BUTTON* b, plat::HWND mainWindow) {
    plat::RECT r = ButtonRect(b);
    // Adds the position of each window from the toolbar up to, but not including, the main window.
    // Buttons placed directly on the main window need no shift.
    for (plat::HWND w = b->toolbarWindow; w != nullptr && w != mainWindow; w = plat::GetParent(w)) {
        plat::RECT wr;
        if (!plat::GetWindowRect(w, &wr)) break;
        r.left += wr.left;
        r.right += wr.left;
        r.top += wr.top;
        r.bottom += wr.top;
    }
    return r;
}

// Puts back what lay under the label. Under the mutex, on the UI thread.
void RestoreUnder(HoverState& s) {
    if (!s.shown) return;
    plat::HDC dc = plat::GetDC(s.mainWindow);
    if (dc != nullptr) {
        const plat::RECT& r = s.labelRect;
        plat::SetDIBitsToDevice(dc, r.left, r.top, static_cast<unsigned>(r.right - r.left),
                                static_cast<unsigned>(r.bottom - r.top), 0, 0, 0,
                                static_cast<unsigned>(r.bottom - r.top), s.saveUnder.data(), &s.saveInfo,
                                plat::DIB_RGB_COLORS);
        plat::ReleaseDC(s.mainWindow, dc);
    }
    // Cleared even when no device context was available, so the erasing is not tried again.
    // lastShown is left alone on purpose of the callers that need it.
    s.shown = 0;
}

// Runs on the UI thread under the mutex, with hovered already checked for null. The font has to be
// selected before measuring, and the pixels below saved before drawing.
void ShowLabel(HoverState& s) {
    TOOLBAR_BUTTON* b = s.hovered;
    plat::HDC dc = plat::GetDC(s.mainWindow);
    // lastShown is not set on this path, so a later pass can ask for the label again.
    if (dc == nullptr) return;
    plat::HFONT font = GetFontById(1);
    plat::HGDIOBJ oldFont = font != nullptr ? plat::SelectObject(dc, font) : nullptr;
    const int length = static_cast<int>(std::strlen(b->label));
    plat::SIZE text{};
    plat::GetTextExtentPoint32(dc, b->label, length, &text);
    // Four pixels of margin on the left and right: a text of 60 by 16 gives a label of 68 by 21.
    const int width = text.cx + 8;
    const int height = text.cy + 5;
    plat::RECT client{};
    plat::GetClientRect(s.mainWindow, &client);
    const plat::RECT r = HoverLabelRect(ButtonOnMainWindow(b, s.mainWindow), width, height, client);
    // DIB rows are padded to four bytes: 68 pixels of 24 bits take 204 bytes, and 21 rows take
    // 4284.
    const int bytes = plat::DibRowBytes(width, 24) * height;
    // A label larger than the save-under buffer could not be erased again: it is not drawn.
    if (bytes <= static_cast<int>(s.saveUnder.size()) && width > 0 && height > 0) {
        plat::HDC memory = plat::CreateCompatibleDC(dc);
        plat::HBITMAP under = plat::CreateCompatibleBitmap(dc, width, height);
        plat::HGDIOBJ oldBitmap = plat::SelectObject(memory, under);
        // Has to come before the box is drawn, or the label itself would be saved as the
        // background.
        plat::BitBlt(memory, 0, 0, width, height, dc, r.left, r.top, plat::SRCCOPY);
        // GetDIBits requires that the bitmap is not selected into a device context.
        plat::SelectObject(memory, oldBitmap);
        // RestoreUnder passes this same header back, so size, depth and row order match the saved
        // bytes.
        s.saveInfo = plat::BITMAPINFO{};
        s.saveInfo.bmiHeader.biWidth = width;
        s.saveInfo.bmiHeader.biHeight = height;
        s.saveInfo.bmiHeader.biBitCount = 24;
        plat::GetDIBits(dc, under, 0, static_cast<unsigned>(height), s.saveUnder.data(), &s.saveInfo,
                        plat::DIB_RGB_COLORS);
        plat::DeleteDC(memory);
        plat::DeleteObject(under);

        // The pool is searched by colour value and may answer null; the device context then keeps
        // its own pen or brush.
        plat::HPEN pen = GetPenByColor(SettingsColor(kLabelPenColor));
        plat::HBRUSH brush = GetBrushByColor(SettingsColor(kLabelBrushColor));
        plat::HGDIOBJ oldPen = pen != nullptr ? plat::SelectObject(dc, pen) : nullptr;
        plat::HGDIOBJ oldBrush = brush != nullptr ? plat::SelectObject(dc, brush) : nullptr;
        plat::Rectangle(dc, r.left, r.top, r.right, r.bottom);
        const plat::COLORREF oldText = plat::SetTextColor(dc, SettingsColor(kLabelTextColor));
        const plat::COLORREF oldBk = plat::SetBkColor(dc, SettingsColor(kLabelBrushColor));
        const unsigned oldAlign = plat::SetTextAlign(dc, plat::TA_CENTER | plat::TA_TOP);
        plat::TextOut(dc, (r.left + r.right) / 2, r.top + 2, b->label, length);
        plat::SetTextAlign(dc, oldAlign);
        plat::SetBkColor(dc, oldBk);
        plat::SetTextColor(dc, oldText);
        // The pen and brush belong to the pool, so they are taken out of the device context and
        // not deleted.
        if (oldBrush != nullptr) plat::SelectObject(dc, oldBrush);
        if (oldPen != nullptr) plat::SelectObject(dc, oldPen);
        // Set only after the pixels are saved, so RestoreUnder has something valid to put back.
        s.labelRect = r;
        s.shown = 1;
    }
    // Decided once: even a label too large to draw counts as shown for this button.
    s.lastShown = b;
    if (oldFont != nullptr) plat::SelectObject(dc, oldFont);
    plat::ReleaseDC(s.mainWindow, dc);
}

plat::LRESULT HoverWindowProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    if (message == kHoverActionMessage) {
        DoHoverAction(static_cast<HoverAction>(wParam));
        return 0;
    }
    return plat::DefWindowProc(window, message, wParam, lParam);
}

// The window handle is copied under the mutex and the message posted after releasing it. Several
// equal decisions may queue up before the UI thread gets to them; DoHoverAction ignores the ones
// that no longer apply.
std::uint32_t HoverThreadBody(plat::Thread& self) {
    while (!self.CancelRequested()) {
        const HoverAction action = HoverLabelPass(NowSeconds());
        plat::HWND target;
        {
            std::lock_guard<plat::Mutex> lock(HoverMutex());
            target = State().actionWindow;
        }
        if (action != HoverAction::kNone && target != nullptr) {
            plat::PostMessage(target, kHoverActionMessage, static_cast<plat::WPARAM>(action), 0);
        }
        // Kept: the labels follow the clock (how long the pointer rests, how long a label
        // stays), so a pass runs every 100 ms; a stop request wakes the wait at once.
        plat::WaitUntil([&] { return self.CancelRequested(); }, 100);
    }
    return 0;
}

}  // namespace

// Below the button, moved left or above it when the client area ends. With a client of 640 by 480
// and a label of 68 by 21, a button at left 600 gives x = 570; one from top 450 to bottom 478
// gives y = 450 - 21 - 4 = 425.
plat::RECT HoverLabelRect(const plat::RECT& button, int width, int height, const plat::RECT& client) {
    int x = button.left;
    if (x + width >= client.right) x = client.right - width - 2;
    int y = button.bottom + 2;
    if (y + height > client.bottom) y = button.top - height - 4;
    return plat::RECT{x, y, x + width, y + height};
}

int StartHoverLabels(plat::HWND mainWindow, bool runThread) {
    // A second start first ends the earlier thread and window, so two workers do not run at once.
    StopHoverLabels();
    plat::WNDCLASS cls;
    // The class outlives StopHoverLabels, so a restart finds it registered.
    if (!plat::GetClassInfo(kHoverWindowClass, &cls)) {
        cls.lpfnWndProc = HoverWindowProc;
        cls.lpszClassName = kHoverWindowClass;
        plat::RegisterClass(cls);
    }
    plat::HWND actionWindow = plat::CreateWindow(kHoverWindowClass, "", plat::WS_POPUP, 0, 0, 0, 0, nullptr,
                                                 nullptr, nullptr, nullptr);
    {
        std::lock_guard<plat::Mutex> lock(HoverMutex());
        HoverState& s = State();
        s.mainWindow = mainWindow;
        s.actionWindow = actionWindow;
        s.enabled = 0;
        s.active = 0;
        s.hovered = nullptr;
        s.shown = 0;
        s.lastShown = nullptr;
        s.saveUnder.assign(kHoverSaveUnderBytes, 0);
    }
    // Without the thread the caller drives HoverLabelPass and DoHoverAction itself. The result
    // tells whether the action window was made.
    if (!runThread) return actionWindow != nullptr ? 1 : 0;
    auto thread = std::make_unique<plat::Thread>(HoverThreadBody);
    thread->Resume();
    std::lock_guard<plat::Mutex> lock(HoverMutex());
    State().thread = std::move(thread);
    return actionWindow != nullptr ? 1 : 0;
}

bool HoverLabelsRunning() {
    std::lock_guard<plat::Mutex> lock(HoverMutex());
    return State().thread != nullptr;
}

void StopHoverLabels() {
    std::unique_ptr<plat::Thread> thread;
    plat::HWND actionWindow = nullptr;
    {
        std::lock_guard<plat::Mutex> lock(HoverMutex());
        // Thread and window are taken out under the mutex but joined and destroyed after it is
        // released: the worker locks the same mutex, and joining while holding it could wait
        // forever.
        thread = std::move(State().thread);
        actionWindow = State().actionWindow;
        State().actionWindow = nullptr;
    }
    if (thread != nullptr) {
        thread->RequestCancel();
        thread->Join();
    }
    // After the join, so the worker can no longer post to a window that is gone.
    if (actionWindow != nullptr) plat::DestroyWindow(actionWindow);
    std::lock_guard<plat::Mutex> lock(HoverMutex());
    HoverState& s = State();
    s.active = 0;
    s.shown = 0;
    s.hovered = nullptr;
    s.lastShown = nullptr;
    s.saveUnder.clear();
    s.saveUnder.shrink_to_fit();
}

void HoverButton(TOOLBAR_BUTTON* button) {
    // A button without a label changes nothing, not even the button recorded before.
    if (button == nullptr || button->label[0] == '\0' || !button->hasLabel) return;
    std::lock_guard<plat::Mutex> lock(HoverMutex());
    HoverState& s = State();
    s.active = 1;
    s.hovered = button;
    // Each call starts the waiting time again.
    s.startSeconds = NowSeconds();
    // A button marked by PressHoverButton does not switch the labels back on; hovering an unmarked
    // one that is up does.
    if (button->state == kButtonUp && button->pressedMark == 0) s.enabled = 1;
}

void CancelHoverAt(plat::HWND window, plat::LPARAM position) {
    std::lock_guard<plat::Mutex> lock(HoverMutex());
    HoverState& s = State();
    if (!s.active || s.hovered == nullptr) return;
    // The cast to 16 bits keeps the sign: 0xFFFB becomes -5, a point left of the window, not
    // 65531.
    const int x = static_cast<std::int16_t>(plat::LOWORD(static_cast<std::uintptr_t>(position)));
    const int y = static_cast<std::int16_t>(plat::HIWORD(static_cast<std::uintptr_t>(position)));
    if (window == s.hovered->toolbarWindow && Inside(ButtonRect(s.hovered), x, y)) return;
    s.active = 0;
    // Forgotten so that coming back to the same button shows its label again. A label still on
    // screen is erased by a later pass, which sees shown without active.
    s.lastShown = nullptr;
    s.hovered = nullptr;
}

// Unlike CancelHoverAt this keeps lastShown, so returning to the same button does not bring up its
// label anew.
void HoverOff() {
    std::lock_guard<plat::Mutex> lock(HoverMutex());
    State().active = 0;
    State().hovered = nullptr;
}

// Erases at once, on the UI thread, because HoverLabelPass no longer asks for it when enabled is
// 0. A null button still removes a visible label.
void PressHoverButton(TOOLBAR_BUTTON* button) {
    std::lock_guard<plat::Mutex> lock(HoverMutex());
    HoverState& s = State();
    if (button != nullptr && button->state == kButtonUp) {
        button->pressedMark = 1;
        s.enabled = 0;
    }
    if (s.shown) {
        RestoreUnder(s);
        s.startSeconds = NowSeconds();
    }
}

void DropHoverLabel() {
    std::lock_guard<plat::Mutex> lock(HoverMutex());
    HoverState& s = State();
    if (!s.shown) return;
    // What lay under the label belongs to the screen that was left: the new screen paints the
    // area itself.
    s.shown = 0;
    if (s.mainWindow != nullptr && plat::IsWindow(s.mainWindow)) plat::InvalidateRect(s.mainWindow, &s.labelRect, true);
}

void EnableHoverLabels() {
    std::lock_guard<plat::Mutex> lock(HoverMutex());
    State().enabled = 1;
}

// To be called while the toolbar's buttons still exist, since the list is walked here. Once it
// returns, the state holds no pointer to them.
void ForgetHoverButtons(const TOOLBAR_TYPE* toolbar) {
    if (toolbar == nullptr) return;
    std::lock_guard<plat::Mutex> lock(HoverMutex());
    HoverState& s = State();
    for (const TOOLBAR_BUTTON* b = toolbar->buttons; b != nullptr; b = b->next) {
        if (s.hovered == b || s.lastShown == b) {
            if (s.shown) RestoreUnder(s);
            s.active = 0;
            s.hovered = nullptr;
            s.lastShown = nullptr;
        }
    }
}

// Only decides and draws nothing; the time comes in as an argument, so it also works without the
// thread.
HoverAction HoverLabelPass(int nowSeconds) {
    std::lock_guard<plat::Mutex> lock(HoverMutex());
    HoverState& s = State();
    if (!s.enabled) return HoverAction::kNone;
    if (s.active && !s.shown && s.hovered != nullptr && s.hovered->state != kButtonDown) {
        // Whole seconds are compared: a hover begun in second 100 is shown from second 101 on,
        // which may be much less than a full second later.
        if (nowSeconds - s.startSeconds < 1 || s.hovered == s.lastShown) return HoverAction::kNone;
        return HoverAction::kShow;
    }
    // Moving from button A to button B takes two steps: this pass erases A's label, and a later
    // one shows B's.
    if (s.active && s.shown) return s.hovered == s.lastShown ? HoverAction::kNone : HoverAction::kErase;
    if (!s.active && s.shown) return HoverAction::kErase;
    return HoverAction::kNone;
}

void DoHoverAction(HoverAction action) {
    std::lock_guard<plat::Mutex> lock(HoverMutex());
    HoverState& s = State();
    if (s.mainWindow == nullptr || !plat::IsWindow(s.mainWindow)) return;
    if (action == HoverAction::kShow) {
        // The state may have moved on since the thread decided: decide again.
        if (s.enabled && s.active && !s.shown && s.hovered != nullptr && s.hovered->state != kButtonDown &&
            s.hovered != s.lastShown) {
            ShowLabel(s);
        }
    } else if (action == HoverAction::kErase) {
        // Keeps the label if the pointer has returned to its button since the decision was posted.
        if (s.shown && !(s.active && s.hovered == s.lastShown)) RestoreUnder(s);
    }
}

bool HoverLabelShown() {
    std::lock_guard<plat::Mutex> lock(HoverMutex());
    return State().shown != 0;
}
