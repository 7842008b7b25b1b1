// Internal to platform/ui: the window table, the per-thread queues and their one lock.
//   Window / SentCall / QueuedMessage / TimerEntry / ThreadUi   the records
//   UiMutex / UiCondition        one lock over all of them, one condition for all waiters
//   FindWin / ThreadOf / CurrentThreadUi / CallProc / PumpOne / DialogWindowProc / ControlProc
// No procedure is ever called with the lock held.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/messages.h"
#include "platform/ui/ui_types.h"

namespace plat::detail {

enum class ControlKind { kNone, kStatic, kEdit, kButton, kCheckBox, kRadio, kGroupBox, kListBox, kComboBox };

struct ListEntry {
    std::string text;
    LPARAM data = 0;
};

struct Window {
    HWND handle = nullptr;
    std::string className;
    WNDPROC proc = nullptr;
    std::string title;
    std::uint32_t style = 0;
    RECT rect;  // relative to the parent's client area, or to the screen for a pop-up
    HWND parent = nullptr;
    HWND owner = nullptr;  // a dialog's owner (not a parent: the dialog is a pop-up)
    std::vector<HWND> children;
    int id = 0;
    HMENU menu = nullptr;
    bool visible = false;
    bool enabled = true;
    bool maximized = false;
    bool needsPaint = false;
    RECT update;               // client coordinates, while needsPaint
    bool updateErase = false;  // the update asked for the background to be erased
    unsigned paintSerial = 0;  // counts invalidations, so a paint handler that validates nothing is seen
    bool destroying = false;
    int modalDisabled = 0;  // modal loops that disabled this window as their owner
    std::vector<unsigned char> extra;
    LPARAM userData = 0;
    std::thread::id thread;
    // Controls.
    ControlKind control = ControlKind::kNone;
    int textLimit = 0;
    bool readOnly = false;
    bool ownerDraw = false;
    int group = 0;
    int check = 0;
    bool pushed = false;  // a button held down by the mouse
    std::vector<ListEntry> entries;
    int topIndex = 0;
    int curSel = -1;
    int horizontalExtent = 0;
    // Edit: the caret and the other end of the selection (byte offsets in the title, on
    // character boundaries), and the bytes of a character still being typed.
    int caret = 0;
    int anchor = 0;
    std::string partialChar;
    // List and combo box: the letters typed for the search, and when the last came.
    std::string typed;
    std::uint32_t typedTick = 0;
    // Combo box: its dropped list (a pop-up list box whose owner is the combo).
    HWND dropList = nullptr;
    // Dialogs.
    DLGPROC dlgProc = nullptr;
    int templateId = 0;
    bool ended = false;
    INT_PTR result = 0;
};

struct SentCall {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;
};

// Modifier bits of the key state.
constexpr int kKeyShift = 1;
constexpr int kKeyControl = 2;
constexpr int kKeyAlt = 4;
constexpr int kKeyLButton = 8;
constexpr int kKeyRButton = 16;

struct QueuedMessage {
    MSG msg;
    int keyState = -1;  // -1: leave the thread's key state as it is
};

struct TimerEntry {
    HWND hwnd = nullptr;
    std::uintptr_t id = 0;
    std::uint32_t period = 0;
    std::uint32_t due = 0;
};

struct ThreadUi {
    std::deque<QueuedMessage> posted;
    std::deque<std::shared_ptr<SentCall>> sent;
    bool quit = false;
    int quitCode = 0;
    std::vector<TimerEntry> timers;
    std::vector<HWND> modalStack;
    HWND capture = nullptr;
    // A press a dropped list took: its release is spent too (SpendNextLeftRelease).
    bool spendLeftRelease = false;
    int keyState = 0;
    std::uint64_t lookedAt = 0;  // UiCondition's count when this thread's loop last looked
};

// The one condition of the window layer, counting its signals (notified under UiMutex only).
// A loop notes the count before it looks for work (NoteLooking); when it found none it waits
// until the count moves on (WaitForQueue), so nothing that happened after it looked is missed.
class UiSignal {
public:
    void notify_all() {
        ++count_;
        condition_.notify_all();
    }
    template <typename Lock>
    void wait(Lock& lock) {
        condition_.wait(lock);
    }
    template <typename Lock, typename Duration>
    std::cv_status wait_for(Lock& lock, const Duration& duration) {
        return condition_.wait_for(lock, duration);
    }
    std::uint64_t count() const { return count_; }

private:
    std::condition_variable_any condition_;
    std::uint64_t count_ = 0;
};

std::recursive_mutex& UiMutex();
UiSignal& UiCondition();

// All under UiMutex.
Window* FindWin(HWND hwnd);
ThreadUi& ThreadOf(std::thread::id id);
ThreadUi& CurrentThreadUi();
// The innermost modal dialog of each thread that runs one.
std::vector<HWND> InnermostModalDialogs();
void RegisterBuiltinClasses();
std::vector<HWND> WindowsOfThread(std::thread::id id);
std::vector<HWND> AllWindows();
// Drops the window from the table, its queue entries and timers; releases its senders.
void ForgetWindowEverywhere(HWND hwnd);
// The next left-button release this thread takes is dropped, unless another press comes
// first (its release was lost with the window it was posted to).
void SpendNextLeftRelease();
// Posts with a key state that takes effect when the message is taken.
bool PostWithKeyState(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, int keyState);
void PostQuitToThreadOf(HWND hwnd, int exitCode);
// Invalidation (under the lock). `r` is in the window's client coordinates.
void InvalidateTree(Window* w, RECT r, bool erase);  // the window, and its children unless it clips them
void InvalidateAbove(Window* w, RECT r);             // later siblings of it and its ancestors over r
void ExposeArea(Window* parent, RECT r);             // everything visible under r, after a child left it
// Whether the window and all its ancestors are shown.
bool ShownChain(Window* w);
// Derives a control's kind and flags from its class name and style (CreateWindow of a control class).
void SetUpControl(Window* w);
// Sends WM_PAINT to the window now; a handler that validated nothing (and invalidated
// nothing meanwhile) leaves the window valid, so the loop never spins on it.
void PaintNow(HWND hwnd);
// Paints every window of the tree under `top` that waits for painting, in tree order.
void PaintPendingIn(HWND top);
// A dialog that just opened takes the script's "dialog" step that waits for it at once,
// before its loop dispatches anything: one that its worker ends straight away is still seen.
void AutomationDialogOpened(HWND dialog, int templateId);
// Called by a modal loop on its thread when its dialog has ended and is about to go: a
// "closing" automation step waiting for the dialog's template saves its image now.
void AutomationDialogEnding(HWND dialog, int templateId);
// The painter of dialogs and controls that the drawing layer installed (null: none).
void PaintControlWindow(HWND hwnd);

// Not under the lock.
LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Takes (or peeks) the next message for this thread; handles queued sends first.
bool PumpOne(MSG* msg, HWND filter, UINT filterMin, UINT filterMax, bool remove);
// A loop of this thread is about to look for work: what is signalled from now on ends its
// next WaitForWork at once.
void NoteLooking();
// Waits, up to `milliseconds` (< 0: for good), for something to arrive for this thread since
// NoteLooking: through the backend, whose headless form is WaitForQueue.
void WaitForWork(int milliseconds);
void WaitForQueue(int milliseconds);
// How long a loop of this thread with nothing to do may block: until its next timer is due
// or the automation's next step time (-1: until something arrives).
int LoopWaitMs();
LRESULT DialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The operator's keys and clicks in a control (control_input.cpp); true when it took them.
bool ControlInput(HWND hwnd, ControlKind kind, UINT message, WPARAM wParam, LPARAM lParam);
// EM_GETSEL / EM_SETSEL / EM_REPLACESEL (under the lock); false for other messages.
bool EditSelectionMessage(Window* w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
// The dialog's keys (dialog_keys.cpp): Tab and Shift+Tab through the WS_TABSTOP items,
// Enter for the focused or default push button, Esc for Cancel; true when it took the key.
bool DialogKey(HWND dialog, const MSG& msg);

}  // namespace plat::detail
