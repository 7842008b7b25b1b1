// The display backend behind the window services.
//   UiBackend              what a display needs to hear of the windows and their images, and
//                          the one place where the loops wait for input
//   SetUiBackend / CurrentUiBackend
// The headless backend (the default) shows nothing and waits only for the queues. An
// interactive backend (platform/ui/x11) mirrors the top-level windows on its display,
// presenting the image the drawing layer keeps for each, and posts its input through
// plat::PostInput (WM_KEYDOWN, WM_CHAR, mouse messages, WM_SIZE, WM_CLOSE), so window
// procedures and dialogs run the same on either.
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
    // The drawing layer changed `area` (image coordinates) of the image of top-level window
    // `top`; called on the thread that drew, once its DC is released.
    virtual void ImageChanged(HWND /*top*/, const RECT& /*area*/) {}
    // An item of `menu` was enabled or greyed: a bar showing that menu draws it afresh.
    virtual void MenuChanged(HMENU /*menu*/) {}
    // SetCursor chose another cursor (null: none).
    virtual void CursorChanged(HCURSOR /*cursor*/) {}
    // An operator sits at this display: message boxes are shown as dialogs to answer.
    virtual bool Interactive() const { return false; }
    // The display this backend showed the windows on went away while the program ran.
    virtual bool DisplayLost() const { return false; }
};

// Installs a backend (null: the headless one) and returns the previous one.
std::unique_ptr<UiBackend> SetUiBackend(std::unique_ptr<UiBackend> backend);
UiBackend& CurrentUiBackend();

}  // namespace plat
