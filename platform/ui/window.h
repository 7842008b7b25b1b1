// Window classes and the window tree.
//   WNDCLASS / RegisterClass / UnregisterClass    class name, procedure, class brush colour,
//                                                 cursor, icon, window extra bytes
//   CreateWindow / DestroyWindow / IsWindow       windows in a tree (pop-up or child); creation
//                                                 sends WM_CREATE (lParam = the create parameter),
//                                                 destruction WM_DESTROY to the window, then its children
//   ShowWindow / MoveWindow / GetWindowRect / GetClientRect / InvalidateRect / UpdateWindow /
//   ValidateRect / TakeWindowUpdate               the update area and how windows compose (below)
//   ChildWindowFromPoint / WindowFromPoint / ClientToScreen / ScreenToClient   hit testing
//   SetCapture / ReleaseCapture / GetCapture      the mouse kept on one window
//   EnableWindow / IsWindowEnabled / IsWindowVisible / IsZoomed / SetFocus / GetFocus
//   SetWindowText / GetWindowText / GetParent / GetDlgItem / GetDlgCtrlID / GetClassName
//   GetWindowLongPtr / SetWindowLongPtr           extra bytes by offset, and GWLP_* fields
//   DefWindowProc / CallWindowProc
//   SetScreenSize / GetScreenSize                 the headless screen (maximised windows fill it)
//   LoadCursor / SetCursor / GetCursor / MessageBeep / BeepCount
//   SetForegroundWindow / GetForegroundWindow
// Windows belong to the thread that creates them (the UI thread); only that thread calls
// their procedures. The calls here that read or change a window may be made from any thread
// (each is short and locked); a worker that wants a procedure run uses SendMessage.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/messages.h"
#include "platform/ui/ui_types.h"

namespace plat {

constexpr std::uint32_t kNoClassBrush = 0xFFFFFFFFu;  // class without a background brush
constexpr std::uint32_t kStockWhiteBrush = 0x00FFFFFFu;

struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    int iconId = 0;                      // 0: none
    HCURSOR hCursor = nullptr;
    std::uint32_t background = kNoClassBrush;  // solid brush colour 0x00BBGGRR
    const char* lpszClassName = nullptr;
};

// Returns a nonzero class number, 0 when the name is taken or the description is incomplete.
std::uint16_t RegisterClass(const WNDCLASS& cls);
bool UnregisterClass(const char* className);
// The registered class of that name, or false.
bool GetClassInfo(const char* className, WNDCLASS* out);

// x or y CW_USEDEFAULT: position 0,0; width CW_USEDEFAULT: the screen size. For a child
// window `menuOrId` carries the child's id (cast to HMENU), for a pop-up its menu.
HWND CreateWindow(const char* className, const char* title, std::uint32_t style, int x, int y, int width,
                  int height, HWND parent, HMENU menuOrId, HINSTANCE instance, void* createParam);
// Only the window's own thread destroys it; from any other thread the call fails.
bool DestroyWindow(HWND hwnd);
bool IsWindow(HWND hwnd);

bool ShowWindow(HWND hwnd, int command);  // returns whether it was visible before
bool IsWindowVisible(HWND hwnd);
bool IsZoomed(HWND hwnd);
// Moves and sizes; sends WM_SIZE with the new client size (width low, height high word).
bool MoveWindow(HWND hwnd, int x, int y, int width, int height, bool repaint);
bool GetWindowRect(HWND hwnd, RECT* rect);
bool GetClientRect(HWND hwnd, RECT* rect);  // left = top = 0
// Marks the window for painting; the loop sends WM_PAINT when its queue is otherwise empty.
bool InvalidateRect(HWND hwnd, const RECT* rect, bool erase);
// Sends WM_PAINT at once when the window is marked.
bool UpdateWindow(HWND hwnd);
// Drops `rect` (null: all) from the update area; the whole area goes when it is covered.
bool ValidateRect(HWND hwnd, const RECT* rect);
// For BeginPaint: the update rectangle and erase request, after which the window is valid.
// False (and the whole client, no erase) when nothing was pending.
bool TakeWindowUpdate(HWND hwnd, RECT* rect, bool* erase);

// The child of `parent` at `point` (parent client coordinates; the last child in order lies on
// top; hidden and disabled children count), `parent` itself when no child is there, null when
// the point lies outside the parent.
HWND ChildWindowFromPoint(HWND parent, POINT point);
// The deepest shown and enabled window at a screen point: top-level windows from the last
// made, then down through their children. Null when none.
HWND WindowFromPoint(POINT point);
bool ClientToScreen(HWND hwnd, POINT* point);
bool ScreenToClient(HWND hwnd, POINT* point);
// Mouse input of the window's thread goes to the capturing window until it is released;
// the window losing it gets WM_CAPTURECHANGED.
HWND SetCapture(HWND hwnd);  // returns the previous capture of this thread
bool ReleaseCapture();
HWND GetCapture();

bool EnableWindow(HWND hwnd, bool enable);  // returns whether it was disabled before
bool IsWindowEnabled(HWND hwnd);
HWND SetFocus(HWND hwnd);  // returns the previous focus
HWND GetFocus();
bool SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();

bool SetWindowText(HWND hwnd, const char* text);  // sends WM_SETTEXT
int GetWindowText(HWND hwnd, char* buffer, int size);  // sends WM_GETTEXT; returns the length copied
std::string GetWindowTextString(HWND hwnd);
HWND GetParent(HWND hwnd);
// The children of a window in their order (the last lies on top).
std::vector<HWND> ChildWindows(HWND parent);
HWND GetDlgItem(HWND parent, int id);
int GetDlgCtrlID(HWND hwnd);
std::string GetClassName(HWND hwnd);
HMENU GetMenu(HWND hwnd);
bool SetMenu(HWND hwnd, HMENU menu);

constexpr int GWLP_WNDPROC = -4;
constexpr int GWL_STYLE = -16;
constexpr int GWLP_ID = -12;
constexpr int GWLP_USERDATA = -21;
// offset >= 0: the pointer-sized value at that byte offset of the window's extra bytes.
LPARAM GetWindowLongPtr(HWND hwnd, int offset);
LPARAM SetWindowLongPtr(HWND hwnd, int offset, LPARAM value);  // returns the previous value

// Standard handling: WM_SETTEXT/WM_GETTEXT/WM_GETTEXTLENGTH keep the title, WM_CLOSE destroys
// the window, WM_PAINT validates it; everything else returns 0.
// EnableWindow called from another thread than the window's changes the state at once and
// posts WM_ENABLE, so a worker's dialog never waits for a busy owner's thread.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window's procedure on this thread (no marshalling).
LRESULT CallWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

void SetScreenSize(int width, int height);
void GetScreenSize(int* width, int* height);

constexpr int IDC_ARROW = 32512;
constexpr int IDC_WAIT = 32514;
constexpr int IDC_CROSS = 32515;
constexpr int IDC_SIZEALL = 32646;
constexpr int IDC_SIZEWE = 32644;
constexpr int IDC_SIZENS = 32645;
// A cursor of the module's resources (or a standard cursor with a null module); null when unknown.
HCURSOR LoadCursor(HINSTANCE instance, int id);
HCURSOR SetCursor(HCURSOR cursor);  // returns the previous one
HCURSOR GetCursor();
int CursorId(HCURSOR cursor);
// The standard cursor (IDC_ARROW, IDC_WAIT, IDC_CROSS, IDC_SIZE...) a display shows for it:
// a program cursor by what its module says of it; 0 for none.
int CursorShape(HCURSOR cursor);

bool MessageBeep(UINT type);
int BeepCount();

}  // namespace plat
