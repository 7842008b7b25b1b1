// The display backend behind the window services.
//   UiBackend              what a display needs to hear of the windows, and the one place
//                          where the loops wait for input
//   SetUiBackend / CurrentUiBackend
// The headless backend (the default) shows nothing and waits only for the queues. An
// interactive backend mirrors the windows on its display and turns its input into posted
// messages (WM_KEYDOWN, WM_CHAR, WM_MOUSEMOVE, button messages, WM_CLOSE) and its exposures
// into InvalidateRect, so window procedures and dialogs run the same on either.
#pragma once

#include <memory>

#include "platform/ui/ui_types.h"

namespace plat {

class UiBackend {
public:
    virtual ~UiBackend() = default;
    // Called on the window's thread, without any lock held.
    virtual void WindowCreated(HWND) {}
    virtual void WindowDestroyed(HWND) {}
    // Shown or hidden, moved or sized, retitled, enabled or disabled.
    virtual void WindowChanged(HWND) {}
    // Called by a loop of this thread with nothing to do: wait up to `milliseconds` for input
    // or for a message to arrive. The default waits for this thread's queue only.
    virtual void WaitForInput(int milliseconds);
};

// Installs a backend (null: the headless one) and returns the previous one.
std::unique_ptr<UiBackend> SetUiBackend(std::unique_ptr<UiBackend> backend);
UiBackend& CurrentUiBackend();

}  // namespace plat
