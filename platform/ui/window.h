// Window classes and the window tree.
//   WNDCLASS / RegisterClass / UnregisterClass    class name, procedure, class brush colour,
//                                                 cursor, icon, window extra bytes
//   CreateWindow / DestroyWindow / IsWindow       windows in a tree (pop-up or child); creation
//                                                 sends WM_CREATE (lParam = the create parameter),
//                                                 destruction WM_DESTROY to the window, then its children
//   ShowWindow / MoveWindow / GetWindowRect / GetClientRect / InvalidateRect / UpdateWindow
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
HWND GetDlgItem(HWND parent, int id);
int GetDlgCtrlID(HWND hwnd);
std::string GetClassName(HWND hwnd);
HMENU GetMenu(HWND hwnd);
bool SetMenu(HWND hwnd, HMENU menu);

constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_ID = -12;
constexpr int GWLP_USERDATA = -21;
// offset >= 0: the pointer-sized value at that byte offset of the window's extra bytes.
LPARAM GetWindowLongPtr(HWND hwnd, int offset);
LPARAM SetWindowLongPtr(HWND hwnd, int offset, LPARAM value);  // returns the previous value

// Standard handling: WM_SETTEXT/WM_GETTEXT/WM_GETTEXTLENGTH keep the title, WM_CLOSE destroys
// the window, WM_PAINT validates it; everything else returns 0.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window's procedure on this thread (no marshalling).
LRESULT CallWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

void SetScreenSize(int width, int height);
void GetScreenSize(int* width, int* height);

constexpr int IDC_ARROW = 32512;
constexpr int IDC_WAIT = 32514;
// A cursor of the module's resources (or a standard cursor with a null module); null when unknown.
HCURSOR LoadCursor(HINSTANCE instance, int id);
HCURSOR SetCursor(HCURSOR cursor);  // returns the previous one
HCURSOR GetCursor();
int CursorId(HCURSOR cursor);

bool MessageBeep(UINT type);
int BeepCount();

}  // namespace plat
