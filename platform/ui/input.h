// Input as the operator gives it, posted to the window it reaches.
//   kInputShift / kInputControl / kInputAlt / kInputLButton / kInputRButton   key state bits
//   PostInput        a message with the key state that holds while it is handled
//                    (GetKeyState of VK_SHIFT, VK_CONTROL, VK_MENU, VK_LBUTTON, VK_RBUTTON)
//   PostMouseInput   a mouse message at a point of a top-level window's client area: to the
//                    window of that thread holding the capture, else to the deepest shown and
//                    enabled window under the point, in that window's client coordinates,
//                    with the MK_ flags of the key state in wParam
//   PostWindowMouseInput   the same for a display's pointer on one top-level window: only that
//                    window's tree is hit (another window lying over the point on the
//                    display is a window of its own there)
//   FocusWithin      where a display sends the keys typed into a top-level window
// The automation and a display backend both deliver input through these, so a window
// procedure cannot tell a scripted click from a real one.
#pragma once

#include "platform/ui/ui_types.h"

namespace plat {

constexpr int kInputShift = 1;
constexpr int kInputControl = 2;
constexpr int kInputAlt = 4;
constexpr int kInputLButton = 8;
constexpr int kInputRButton = 16;

bool PostInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, int keyState);
// Returns the window that got the message, null when no window takes input there.
HWND PostMouseInput(HWND top, UINT message, int x, int y, int keyState);
HWND PostWindowMouseInput(HWND top, UINT message, int x, int y, int keyState);
// The window holding the focus when it lies in `top`'s tree, else `top`.
HWND FocusWithin(HWND top);

}  // namespace plat
