// The per-thread queues: post, send (with the cross-thread rule), get/peek, dispatch,
// timers, key state, the reset that tests use, and the choice of display backend.
#include "platform/ui/message_loop.h"

#include <algorithm>
#include <chrono>
#include <map>

#include "platform/kernel/clock.h"
#include "platform/kernel/thread.h"
#include "platform/ui/automation.h"
#include "platform/ui/backend.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_state.h"
#include "platform/ui/window.h"

namespace plat {
namespace detail {
namespace {

std::map<std::thread::id, ThreadUi>& Threads() {
    static std::map<std::thread::id, ThreadUi> threads;
    return threads;
}

// Posted messages to a window disabled by a modal loop (or to its children) wait.
bool HeldByModal(HWND hwnd) {
    for (Window* w = FindWin(hwnd); w; w = FindWin(w->parent))
        if (w->modalDisabled > 0) return true;
    return false;
}

bool Matches(const MSG& msg, HWND filter, UINT filterMin, UINT filterMax) {
    if (filter && msg.hwnd != filter) return false;
    if (filterMin == 0 && filterMax == 0) return true;
    return msg.message >= filterMin && msg.message <= filterMax;
}

bool Due(std::uint32_t now, std::uint32_t due) { return static_cast<std::int32_t>(now - due) >= 0; }

// Whether the message is the release of a press a dropped list took (dropped); another
// press first ends the wait for it.
bool SpentRelease(ThreadUi& ui, UINT message) {
    if (!ui.spendLeftRelease) return false;
    if (message == WM_LBUTTONUP) {
        ui.spendLeftRelease = false;
        return true;
    }
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDOWN)
        ui.spendLeftRelease = false;
    return false;
}

// The first shown window of the tree under `w` that waits for painting: the window before its
// children, children in order, so later siblings paint over earlier ones.
HWND FirstToPaint(Window* w, HWND filter) {
    if (!w->visible) return nullptr;
    if (w->needsPaint && (!filter || filter == w->handle)) return w->handle;
    for (HWND child : w->children)
        if (Window* c = FindWin(child))
            if (HWND found = FirstToPaint(c, filter)) return found;
    return nullptr;
}

// The window of this thread to paint next (top-level windows in the order they were made).
HWND NextToPaint(HWND filter) {
    for (HWND hwnd : WindowsOfThread(std::this_thread::get_id())) {
        Window* w = FindWin(hwnd);
        if (w->parent) continue;
        if (HWND found = FirstToPaint(w, filter)) return found;
    }
    return nullptr;
}

}  // namespace

// When a thread that used the window services ends, its windows go with it (their
// procedures are not called: the thread is gone) and its queue is dropped, so a later
// thread that gets the same id starts clean and no sender waits on a window that is gone.
struct ThreadExitGuard {
    ~ThreadExitGuard() {
        std::lock_guard<std::recursive_mutex> lock(UiMutex());
        for (HWND hwnd : WindowsOfThread(std::this_thread::get_id())) ForgetWindowEverywhere(hwnd);
        auto it = Threads().find(std::this_thread::get_id());
        if (it == Threads().end()) return;
        for (auto& call : it->second.sent) {
            call->result = 0;
            call->done = true;
        }
        Threads().erase(it);
        UiCondition().notify_all();
    }
};

ThreadUi& ThreadOf(std::thread::id id) { return Threads()[id]; }
std::vector<HWND> InnermostModalDialogs() {
    std::vector<HWND> out;
    for (auto& [id, ui] : Threads())
        if (!ui.modalStack.empty()) out.push_back(ui.modalStack.back());
    return out;
}

ThreadUi& CurrentThreadUi() {
    thread_local ThreadExitGuard guard;
    (void)guard;
    return Threads()[std::this_thread::get_id()];
}

void PaintNow(HWND hwnd) {
    unsigned serial = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(UiMutex());
        Window* w = FindWin(hwnd);
        if (!w) return;
        serial = w->paintSerial;
    }
    CallProc(hwnd, WM_PAINT, 0, 0);
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    if (Window* w = FindWin(hwnd); w && w->needsPaint && w->paintSerial == serial) {
        w->needsPaint = false;
        w->updateErase = false;
        w->update = RECT{};
    }
}

void PaintPendingIn(HWND top) {
    // Each paint validates its window (PaintNow), so the walk ends; the guard keeps a handler
    // that invalidates again from holding it.
    for (int guard = 0; guard < 1000; ++guard) {
        HWND next = nullptr;
        {
            std::lock_guard<std::recursive_mutex> lock(UiMutex());
            Window* w = FindWin(top);
            if (!w) return;
            next = FirstToPaint(w, nullptr);
        }
        if (!next) return;
        PaintNow(next);
    }
}

LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(UiMutex());
        Window* w = FindWin(hwnd);
        if (!w) return 0;
        proc = w->proc;
    }
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

void SpendNextLeftRelease() {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    CurrentThreadUi().spendLeftRelease = true;
}

bool PostWithKeyState(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, int keyState) {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    std::thread::id target = std::this_thread::get_id();
    if (hwnd) {
        Window* w = FindWin(hwnd);
        if (!w) return false;
        target = w->thread;
    }
    QueuedMessage q;
    q.msg = {hwnd, message, wParam, lParam, GetTickCount()};
    q.keyState = keyState;
    ThreadOf(target).posted.push_back(q);
    UiCondition().notify_all();
    return true;
}

void PostQuitToThreadOf(HWND hwnd, int exitCode) {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    Window* w = FindWin(hwnd);
    ThreadUi& ui = w ? ThreadOf(w->thread) : CurrentThreadUi();
    ui.quit = true;
    ui.quitCode = exitCode;
    UiCondition().notify_all();
}

bool PumpOne(MSG* msg, HWND filter, UINT filterMin, UINT filterMax, bool remove) {
    HandlePendingSends();
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    ThreadUi& ui = CurrentThreadUi();
    for (auto it = ui.posted.begin(); it != ui.posted.end(); ++it) {
        if (!Matches(it->msg, filter, filterMin, filterMax) || HeldByModal(it->msg.hwnd)) continue;
        *msg = it->msg;
        if (remove) {
            if (it->keyState >= 0) ui.keyState = it->keyState;
            ui.posted.erase(it);
        }
        return true;
    }
    if (ui.quit && !filter) {
        *msg = {nullptr, WM_QUIT, static_cast<WPARAM>(ui.quitCode), 0, GetTickCount()};
        if (remove) ui.quit = false;
        return true;
    }
    if (HWND hwnd = NextToPaint(filter); hwnd && Matches({hwnd, WM_PAINT, 0, 0, 0}, filter, filterMin, filterMax)) {
        *msg = {hwnd, WM_PAINT, 0, 0, GetTickCount()};
        return true;
    }
    std::uint32_t now = GetTickCount();
    for (TimerEntry& t : ui.timers) {
        if (!Due(now, t.due) || (filter && t.hwnd != filter)) continue;
        if (!Matches({t.hwnd, WM_TIMER, 0, 0, 0}, filter, filterMin, filterMax)) continue;
        *msg = {t.hwnd, WM_TIMER, t.id, 0, now};
        if (remove) t.due = now + t.period;
        return true;
    }
    return false;
}

void NoteLooking() {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    CurrentThreadUi().lookedAt = UiCondition().count();
}

void WaitForQueue(int milliseconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(milliseconds, 0));
    std::unique_lock<std::recursive_mutex> lock(UiMutex());
    for (;;) {
        // Only what arrived since the loop looked counts: a post that waits for its window
        // (held by a modal dialog) or one outside the loop's filter must not end the wait,
        // or the loop would spin on it.
        if (UiCondition().count() != CurrentThreadUi().lookedAt) return;
        if (milliseconds < 0) {
            UiCondition().wait(lock);
        } else if (UiCondition().wait_for(lock, deadline - std::chrono::steady_clock::now()) ==
                   std::cv_status::timeout) {
            return;
        }
    }
}

void WaitForWork(int milliseconds) { CurrentUiBackend().WaitForInput(milliseconds); }

int LoopWaitMs() {
    int wait = AutomationWaitMs();
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    const std::uint32_t now = GetTickCount();
    for (const TimerEntry& t : CurrentThreadUi().timers) {
        const int left = Due(now, t.due) ? 0 : static_cast<int>(t.due - now);
        if (wait < 0 || left < wait) wait = left;
    }
    // The test clock moves only when a test advances it, which signals nothing: under it the
    // loop looks again every 10 ms of real time.
    if (IsTestClock() && (wait < 0 || wait > 10)) wait = 10;
    return wait;
}

}  // namespace detail

using namespace detail;

void UiBackend::WaitForInput(int milliseconds) { WaitForQueue(milliseconds); }

namespace {
std::mutex g_backendMutex;
std::unique_ptr<UiBackend> g_backend;
}  // namespace

std::unique_ptr<UiBackend> SetUiBackend(std::unique_ptr<UiBackend> backend) {
    std::lock_guard<std::mutex> lock(g_backendMutex);
    std::swap(g_backend, backend);
    return backend;
}

UiBackend& CurrentUiBackend() {
    static UiBackend headless;
    std::lock_guard<std::mutex> lock(g_backendMutex);
    return g_backend ? *g_backend : headless;
}

bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return PostWithKeyState(hwnd, message, wParam, lParam, -1);
}

void PostQuitMessage(int exitCode) {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    ThreadUi& ui = CurrentThreadUi();
    ui.quit = true;
    ui.quitCode = exitCode;
    UiCondition().notify_all();
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto call = std::make_shared<SentCall>();
    {
        std::lock_guard<std::recursive_mutex> lock(UiMutex());
        Window* w = FindWin(hwnd);
        if (!w) return 0;
        if (w->thread != std::this_thread::get_id()) {
            *call = {hwnd, message, wParam, lParam, 0, false};
            ThreadOf(w->thread).sent.push_back(call);
            UiCondition().notify_all();
        } else {
            call = nullptr;
        }
    }
    if (!call) return CallProc(hwnd, message, wParam, lParam);
    // Blocked until the window's thread handles the call; sends to this thread's own
    // windows are handled meanwhile so that two threads sending to each other go on.
    for (;;) {
        HandlePendingSends();
        std::unique_lock<std::recursive_mutex> lock(UiMutex());
        if (call->done) return call->result;
        if (!CurrentThreadUi().sent.empty()) continue;
        UiCondition().wait(lock);  // the call's end and sends to this thread both signal
        if (call->done) return call->result;
    }
}

int HandlePendingSends() {
    int handled = 0;
    for (;;) {
        std::shared_ptr<SentCall> call;
        {
            std::lock_guard<std::recursive_mutex> lock(UiMutex());
            ThreadUi& ui = CurrentThreadUi();
            if (ui.sent.empty()) return handled;
            call = ui.sent.front();
            ui.sent.pop_front();
        }
        LRESULT result = CallProc(call->hwnd, call->message, call->wParam, call->lParam);
        std::lock_guard<std::recursive_mutex> lock(UiMutex());
        call->result = result;
        call->done = true;
        UiCondition().notify_all();
        ++handled;
    }
}

namespace {

template <bool kHandleSends>
bool WaitSignalled(WaitCondition done, void* context, int timeoutMs) {
    // Threads that end or are asked to cancel signal the condition below.
    SetThreadSignalHook(&WakeWaiters);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        if (kHandleSends) HandlePendingSends();
        std::unique_lock<std::recursive_mutex> lock(UiMutex());
        if (done(context)) return true;
        if (kHandleSends && !CurrentThreadUi().sent.empty()) continue;
        if (timeoutMs < 0) {
            UiCondition().wait(lock);
        } else if (UiCondition().wait_for(lock, deadline - std::chrono::steady_clock::now()) ==
                   std::cv_status::timeout) {
            return done(context);
        }
    }
}

}  // namespace

bool WaitHandlingSends(WaitCondition done, void* context, int timeoutMs) {
    return WaitSignalled<true>(done, context, timeoutMs);
}

bool WaitUntil(WaitCondition done, void* context, int timeoutMs) {
    return WaitSignalled<false>(done, context, timeoutMs);
}

void MarkLooking() { NoteLooking(); }

bool WaitSinceLooking(int milliseconds) {
    WaitForWork(milliseconds);
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    return UiCondition().count() != CurrentThreadUi().lookedAt;
}

void WakeWaiters() {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    UiCondition().notify_all();
}

void SleepHandlingSends(std::uint32_t milliseconds) {
    std::uint32_t start = GetTickCount();
    for (;;) {
        HandlePendingSends();
        std::uint32_t elapsed = GetTickCount() - start;
        if (elapsed >= milliseconds) return;
        if (IsTestClock()) {
            plat::Sleep(std::min<std::uint32_t>(10, milliseconds - elapsed));
            continue;
        }
        std::unique_lock<std::recursive_mutex> lock(UiMutex());
        if (!CurrentThreadUi().sent.empty()) continue;
        UiCondition().wait_for(lock, std::chrono::milliseconds(std::min<std::uint32_t>(10, milliseconds - elapsed)));
    }
}

int GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    for (;;) {
        NoteLooking();
        if (PumpOne(msg, hwnd, filterMin, filterMax, true)) return msg->message == WM_QUIT ? 0 : 1;
        if (RunAutomationStep()) continue;
        WaitForWork(LoopWaitMs());
    }
}

bool PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove) {
    return PumpOne(msg, hwnd, filterMin, filterMax, (remove & PM_REMOVE) != 0);
}

bool TranslateMessage(const MSG* msg) {
    // Characters arrive as WM_CHAR of their own (the automation types them); nothing to make.
    return msg && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN);
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg || !msg->hwnd) return 0;
    {
        std::lock_guard<std::recursive_mutex> lock(UiMutex());
        Window* w = FindWin(msg->hwnd);
        if (!w || w->thread != std::this_thread::get_id()) return 0;
        if (SpentRelease(CurrentThreadUi(), msg->message)) return 0;
        if (msg->message == WM_TIMER) {
            bool live = false;
            for (const TimerEntry& t : CurrentThreadUi().timers)
                if (t.hwnd == msg->hwnd && t.id == msg->wParam) live = true;
            if (!live) return 0;  // killed after it was taken
        }
    }
    if (msg->message == WM_PAINT) {
        PaintNow(msg->hwnd);
        return 0;
    }
    return CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

std::uintptr_t SetTimer(HWND hwnd, std::uintptr_t id, UINT milliseconds, void*) {
    if (milliseconds == 0) return 0;
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    Window* w = FindWin(hwnd);
    if (!w) return 0;
    ThreadUi& ui = ThreadOf(w->thread);
    std::uint32_t due = GetTickCount() + milliseconds;
    for (TimerEntry& t : ui.timers)
        if (t.hwnd == hwnd && t.id == id) {
            t.period = milliseconds;
            t.due = due;
            return id;
        }
    ui.timers.push_back({hwnd, id, milliseconds, due});
    UiCondition().notify_all();
    return id;
}

bool KillTimer(HWND hwnd, std::uintptr_t id) {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    Window* w = FindWin(hwnd);
    if (!w) return false;
    return std::erase_if(ThreadOf(w->thread).timers,
                         [&](const TimerEntry& t) { return t.hwnd == hwnd && t.id == id; }) > 0;
}

std::int16_t GetKeyState(int virtualKey) {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    int state = CurrentThreadUi().keyState;
    int bit = virtualKey == static_cast<int>(VK_SHIFT)     ? kKeyShift
              : virtualKey == static_cast<int>(VK_CONTROL) ? kKeyControl
              : virtualKey == static_cast<int>(VK_MENU)    ? kKeyAlt
              : virtualKey == static_cast<int>(VK_LBUTTON) ? kKeyLButton
              : virtualKey == static_cast<int>(VK_RBUTTON) ? kKeyRButton
                                                           : 0;
    return (state & bit) ? static_cast<std::int16_t>(-32768) : 0;
}

void SetKeyStateForTest(int virtualKey, bool down) {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    int bit = virtualKey == static_cast<int>(VK_SHIFT)     ? kKeyShift
              : virtualKey == static_cast<int>(VK_CONTROL) ? kKeyControl
              : virtualKey == static_cast<int>(VK_MENU)    ? kKeyAlt
                                                           : 0;
    int& state = CurrentThreadUi().keyState;
    state = down ? (state | bit) : (state & ~bit);
}

void ResetThreadUi() {
    std::vector<HWND> windows;
    {
        std::lock_guard<std::recursive_mutex> lock(UiMutex());
        windows = WindowsOfThread(std::this_thread::get_id());
    }
    for (HWND hwnd : windows) {
        // Top-level first; children go with their parents.
        if (!GetParent(hwnd)) DestroyWindow(hwnd);
    }
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    for (HWND hwnd : WindowsOfThread(std::this_thread::get_id())) ForgetWindowEverywhere(hwnd);
    ThreadUi& ui = CurrentThreadUi();
    for (auto& call : ui.sent) {
        call->result = 0;
        call->done = true;
    }
    ui = ThreadUi{};
    UiCondition().notify_all();
}

}  // namespace plat
