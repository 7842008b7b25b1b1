// Internal to platform/ui/x11: the connection, its one lock and the table of X windows.
//   XTop          one shown top-level window or dialog and its X window
//   XState / X    the connection and everything the backend keeps
//   FindTop / FindTopByXid                         under X().lock
//   PresentLocked / DrawMenuBarLocked / RedrawMenuLocked / CopyToWindowLocked
//   ReaderLoop (x11_events.cpp), the menu (x11_menu.cpp), the keys (x11_keys.cpp)
// Lock order: X().lock is never held while the window layer's lock is taken, so the layer
// is asked first and X is spoken to after.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
// X.h names a query class CursorShape; the window layer's function of that name is meant here.
#undef CursorShape

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/menu.h"
#include "platform/ui/ui_types.h"

namespace plat::x11 {

struct XTop {
    HWND hwnd = nullptr;
    ::Window xid = 0;
    Pixmap backing = 0;  // what the window shows, menu bar and image
    int x = 0;
    int y = 0;
    int width = 0;   // of the X window
    int height = 0;  // of the X window: the bar and the image
    int bar = 0;     // menu bar height (0: no menu bar)
    bool mapped = false;
    bool dialog = false;
    bool dropDown = false;  // a combo box's dropped list: override-redirect, holding the pointer
    HWND owner = nullptr;
    HMENU menu = nullptr;
    std::string title;
    std::vector<int> barItemX;  // left edge of each menu bar title, and the end after the last
};

// The menu being shown: the bar's open title and the stack of dropped lists.
struct MenuLevel {
    std::vector<MENU_ENTRY> entries;
    ::Window xid = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int hot = -1;
    std::vector<int> itemY;  // top of each entry, and the end after the last
};
struct MenuState {
    HWND top = nullptr;   // the window whose menu bar is active (null: none)
    int barHot = -1;      // the highlighted bar title
    bool keyboard = false;
    std::vector<MenuLevel> levels;  // dropped lists, the bar's first
};

struct XState {
    std::mutex lock;  // every Xlib call and everything below
    Display* dpy = nullptr;
    int screen = 0;
    ::Window root = 0;
    Visual* visual = nullptr;
    int depth = 0;
    int screenWidth = 0;
    int screenHeight = 0;
    GC gc = nullptr;
    Atom wmProtocols = 0;
    Atom wmDelete = 0;
    Atom netWmName = 0;
    Atom utf8String = 0;
    Atom netWmWindowType = 0;
    Atom netWmTypeDialog = 0;
    Cursor cursors[6] = {};  // arrow, wait, cross, size all, size we, size ns
    int cursorShape = 0;     // the standard id shown now
    std::map<HWND, XTop> tops;
    std::map<::Window, HWND> byXid;
    MenuState menu;
    std::thread reader;
    std::atomic<bool> stop{false};
    std::atomic<bool> lost{false};
    int wakeFds[2] = {-1, -1};  // a pipe that ends the reader's wait
    ~XState();  // stops and joins a reader still running: no thread outlives the program
};

XState& X();

// Under X().lock.
XTop* FindTop(HWND hwnd);
XTop* FindTopByXid(::Window xid);
// Copies `area` (image coordinates) of the window's image onto the backing pixmap and the window.
void PresentLocked(XTop& top, const std::uint32_t* bits, int stride, int imageWidth, int imageHeight, RECT area);
void CopyToWindowLocked(XTop& top, int x, int y, int width, int height);
void DrawMenuBarLocked(XTop& top);
void ShowCursorLocked(XTop& top);
// Copies a rectangle of a kept image (32-bit 0x00RRGGBB words, `stride` bytes a row) onto
// an X drawable.
void PutImageLocked(Drawable target, const std::uint32_t* bits, int stride, int imageWidth, int imageHeight, int srcX,
                    int srcY, int dstX, int dstY, int width, int height);
// Wakes the reader when events wait in Xlib's queue.
void WakeReaderLocked();

// The reader thread's body (x11_events.cpp).
void ReaderLoop();
// The menu (x11_menu.cpp); called on the reader thread without the lock.
bool MenuActive();
void MenuBarClick(HWND top, int x);
bool MenuHandleButton(::Window xid, int rootX, int rootY, bool press);
// Whether a button's release is that of a press that closed the menu (spent with it); a new
// press forgets the one waited for.
bool MenuSpentRelease(bool press);
void MenuHandleMotion(::Window xid, int rootX, int rootY);
// A key while the menu is active or Alt chords that open it; true when the menu took it.
bool MenuHandleKey(HWND top, unsigned keysym, unsigned state, bool press);
void MenuClose();
// Draws one dropped list (under the lock).
void DrawMenuLevelLocked(MenuLevel& level);
// An item of `menu` changed its state: the bars showing it and their open lists are drawn again.
void RedrawMenuLocked(HMENU menu);
// The text of a menu entry without its '&' marks, the index of the underlined letter in it
// (-1: none) and the accelerator text after the tab.
void SplitMenuText(const std::string& text, std::string* shown, int* underline, std::string* accelerator);

// Keys (x11_keys.cpp): the virtual-key code of an X key (0: none) and its text in UTF-8.
unsigned VirtualKeyOf(unsigned long keysym);
std::string TextOfKeysym(unsigned long keysym);

}  // namespace plat::x11
