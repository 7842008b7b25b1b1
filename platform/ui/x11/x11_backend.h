// The interactive display backend: the window services on an X11 display (and so under
// XWayland), behind the UiBackend seam.
//   InstallX11Backend / RemoveX11Backend / X11BackendInstalled / X11DisplayLost
//   kMenuBarHeight
// One X window per shown top-level window and dialog presents the image the drawing layer
// keeps for it (a window with a menu shows its menu bar above that image); child windows stay
// inside the window layer. Pointer, keys, the window manager's close and a resize of the main
// window are posted through plat::PostInput to the thread that owns the window, as the
// automation does. One connection serves every thread (XInitThreads and one lock); a reader
// thread takes the display's events. When the display goes away, every dialog ends with
// IDCANCEL and each main window gets WM_CLOSE, so the program ends as on its own Exit.
#pragma once

#include <string>

#include "platform/ui/ui_types.h"

namespace plat {

constexpr int kMenuBarHeight = 20;

// Opens the display (null or empty: $DISPLAY) and installs the backend; the screen size of
// the window layer becomes the display's, less the menu bar, so a maximised window with a
// menu fills the screen. False with `error` set when no display can be opened (the headless
// backend stays).
bool InstallX11Backend(const char* displayName, std::string* error);
// Puts the headless backend back and closes the connection (its windows are withdrawn).
void RemoveX11Backend();
bool X11BackendInstalled();
// The display went away after the backend was installed.
bool X11DisplayLost();
// Where the mapped X window of a top-level window lies on the screen (its menu bar
// included) and the height of that bar; false when it is not shown on the display.
bool X11WindowPlace(HWND hwnd, RECT* onScreen, int* menuBar);

}  // namespace plat
