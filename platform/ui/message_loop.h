// The message queue and loop of the UI thread.
//   PostMessage / PostThreadMessage / PostQuitMessage   queue a message and return at once
//   SendMessage                 run the window's procedure and return its result (see the rule below)
//   GetMessage / PeekMessage    take the next message; GetMessage returns 0 on WM_QUIT
//   TranslateMessage / DispatchMessage
//   SetTimer / KillTimer        WM_TIMER from the clock of platform/kernel (the test clock too)
//   HandlePendingSends / SleepHandlingSends    let waiting senders through without taking posts
//   GetKeyState                 the modifier keys of the message being handled
//   ResetThreadUi               test support: destroy this thread's windows, empty its queue
// A thread that ends takes its windows (without calling their procedures) and its queue along.
//
// Order: a thread's sends from other threads are handled first, then posted messages in the
// order they were posted, then WM_QUIT, then WM_PAINT for marked windows, then WM_TIMER for
// due timers (each due timer yields one WM_TIMER; missed periods are not made up).
//
// The send rule. A send from the window's own thread calls the procedure at once. A send from
// another thread queues the call and blocks the sender until the window's thread handles it;
// that thread handles queued sends whenever it pumps: in GetMessage, PeekMessage, a modal
// dialog's loop, HandlePendingSends and SleepHandlingSends. A window thread that waits for a
// worker must therefore wait with SleepHandlingSends (never a plain Sleep or a join) when the
// worker may send to it. A send to a window that is destroyed, or whose thread resets its UI,
// before the call is handled returns 0 to the sender at once, so no sender waits forever on a
// window that is gone. Posted messages addressed to a window that a modal dialog has disabled
// (the dialog's owner) wait in the queue until the dialog ends; sends, timers and paints reach
// it meanwhile.
#pragma once

#include <cstdint>
#include <type_traits>

#include "platform/ui/ui_types.h"

namespace plat {

constexpr UINT PM_NOREMOVE = 0;
constexpr UINT PM_REMOVE = 1;

bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);  // null hwnd: this thread
void PostQuitMessage(int exitCode);
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Waits for a message of any window of this thread (hwnd null) or of hwnd; returns 0 for
// WM_QUIT (its wParam is the exit code), 1 otherwise.
int GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
// Like GetMessage without waiting; false when nothing is there.
bool PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove);
bool TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);

// Starts (or restarts) timer `id` of hwnd; returns id, 0 on a bad window or a zero period.
std::uintptr_t SetTimer(HWND hwnd, std::uintptr_t id, UINT milliseconds, void* unused);
bool KillTimer(HWND hwnd, std::uintptr_t id);

// Handles the sends that other threads queued for this thread; returns how many.
int HandlePendingSends();
// Sleeps about `milliseconds` (by the kernel clock) while handling queued sends.
void SleepHandlingSends(std::uint32_t milliseconds);

// Waiting for something another thread signals, without a clock. `done` is asked under the
// window layer's lock each time anything happens there: a post, a send, a window or dialog
// change, a Thread that ends or is asked to cancel (platform/kernel/thread.h), or WakeWaiters.
// The side that changes what `done` reads calls WakeWaiters afterwards (the events above wake
// by themselves). `timeoutMs` < 0 waits for good; the result is `done()` at the end.
//   WaitHandlingSends  for a window thread: handles the sends queued for it meanwhile, so a
//                      worker that sends to its windows goes on (see the send rule above)
//   WaitUntil          for a worker, which has no window to send to
using WaitCondition = bool (*)(void* context);
bool WaitHandlingSends(WaitCondition done, void* context, int timeoutMs = -1);
bool WaitUntil(WaitCondition done, void* context, int timeoutMs = -1);
template <typename F>
bool WaitHandlingSends(F&& done, int timeoutMs = -1) {
    using T = std::remove_reference_t<F>;
    return WaitHandlingSends([](void* c) { return static_cast<bool>((*static_cast<T*>(c))()); }, &done, timeoutMs);
}
template <typename F>
bool WaitUntil(F&& done, int timeoutMs = -1) {
    using T = std::remove_reference_t<F>;
    return WaitUntil([](void* c) { return static_cast<bool>((*static_cast<T*>(c))()); }, &done, timeoutMs);
}
void WakeWaiters();
// For a loop of its own (the tools' headless frame), as the loops here wait: MarkLooking before
// it looks at its queue; WaitSinceLooking, when nothing was there, returns true as soon as
// anything arrived since the mark (a message, a send, a window change, a thread's end), false
// after `milliseconds` of nothing.
void MarkLooking();
bool WaitSinceLooking(int milliseconds);

// High bit set (negative) while the key is down for the message being handled.
std::int16_t GetKeyState(int virtualKey);
// Test support: the modifier state of the current thread (VK_SHIFT, VK_CONTROL, VK_MENU).
void SetKeyStateForTest(int virtualKey, bool down);

// Destroys every window of this thread and empties its queue, timers and modal state.
void ResetThreadUi();

}  // namespace plat
