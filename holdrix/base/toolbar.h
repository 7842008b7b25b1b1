// The toolbar object: a "ToolbarClass" child window with bitmap buttons that it paints
// itself and that post WM_COMMAND to the main window.
//   TOOLBAR_CAPTION / TOOLBAR_BUTTON / TOOLBAR_TYPE   the records
//   CreateToolbar / DestroyToolbar / ShowToolbar / SetToolbarRect
//   AddToolbarButton / AddToolbarButtonSets            buttons with one or three image sets
//   SetButtonImageSet / SetButtonState / GetButtonState / ClearButtonOffsets / SetButtonOffset
//   AttachToolbarCombo / FillToolbarCombo / GetToolbarComboSel / SetToolbarComboSel
//   PaintToolbar / ToolbarMouse / FindToolbarByWindow / ToolbarWndProc
//   TOOLBAR_HOOKS / ToolbarHooks   what the toolbars of the open document's panes and the
//                                  event-kind combo do, handed down by the review screens
// Button kinds: 3 push button, 4 two-state button (others are drawn but do not react).
// States: 2 disabled, 3 up, 4 down, 5 hidden.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/gdi_types.h"
#include "platform/ui/ui_types.h"

constexpr const char* kToolbarClass = "ToolbarClass";

enum ButtonKind : std::int16_t { kPushButton = 3, kTwoStateButton = 4 };
enum ButtonState : std::int16_t { kButtonDisabled = 2, kButtonUp = 3, kButtonDown = 4, kButtonHidden = 5 };

struct TOOLBAR_CAPTION {
    std::int32_t x;  // an entry with x <= 0 ends the list
    std::int32_t y;
    std::int32_t fontId;
    char text[40];
};
static_assert(sizeof(TOOLBAR_CAPTION) == 52);  // pane toolbars allocate their lists in 52-byte entries

struct TOOLBAR_BUTTON {
    std::int16_t kind = 0;
    std::int16_t state = 0;
    std::int16_t commandId = 0;
    std::int16_t pressedMark = 0;
    std::int16_t imageSet = 0;
    // Posted as lParam with the command; 1 also opens a framed group and 2 closes it. Wide
    // enough for the window handle a pane toolbar passes.
    plat::LPARAM value = 0;
    plat::RECT rect;
    plat::POINT offset;
    std::int16_t frameShown = 0;
    plat::HBITMAP bitmaps[3][3] = {};  // [image set][up, down, disabled]
    plat::HWND combo = nullptr;
    std::vector<std::string> comboEntries;
    int comboSel = -1;
    std::int16_t hasLabel = 0;
    char label[41] = {};
    plat::HWND toolbarWindow = nullptr;  // where the button is drawn
    TOOLBAR_BUTTON* next = nullptr;
};

struct TOOLBAR_TYPE {
    plat::HWND window = nullptr;
    plat::HINSTANCE instance = nullptr;
    std::int16_t shown = 1;
    plat::RECT rect;
    int nextX = 0;
    int height = 0;
    TOOLBAR_BUTTON* buttons = nullptr;
    TOOLBAR_CAPTION* captions = nullptr;  // owned: freed with delete[]
};

TOOLBAR_TYPE* CreateToolbar(plat::HINSTANCE instance, plat::HWND owner);
void DestroyToolbar(TOOLBAR_TYPE* toolbar);
void ShowToolbar(TOOLBAR_TYPE* toolbar, bool show);
int SetToolbarRect(TOOLBAR_TYPE* toolbar, int left, int top, int right, int bottom);

// `size` receives (right + 1, bottom + 1) of the new button. Returns 0 when nothing was added.
int AddToolbarButton(TOOLBAR_TYPE* toolbar, const char* label, int commandId, plat::LPARAM value, int kind,
                     int state, int bitmapUp, int bitmapDown, int bitmapDisabled, int x, int y, plat::POINT* size);
int AddToolbarButtonSets(TOOLBAR_TYPE* toolbar, const char* label, int commandId, plat::LPARAM value, int kind,
                         int state, const int bitmaps[9], int x, int y, plat::POINT* size);

int SetButtonImageSet(TOOLBAR_TYPE* toolbar, int commandId, int set);
int SetButtonState(TOOLBAR_TYPE* toolbar, int commandId, int state);  // the previous state, 0 when absent
int GetButtonState(TOOLBAR_TYPE* toolbar, int commandId);            // 0 when absent
int ClearButtonOffsets(TOOLBAR_TYPE* toolbar);
int SetButtonOffset(TOOLBAR_TYPE* toolbar, int commandId, int x, int y);

// The combo box of a button is made by the toolbar's owner and attached here.
int AttachToolbarCombo(TOOLBAR_TYPE* toolbar, int commandId, plat::HWND combo);
int FillToolbarCombo(TOOLBAR_TYPE* toolbar, int commandId, const char* const* texts);
int GetToolbarComboSel(TOOLBAR_TYPE* toolbar, int commandId);
int SetToolbarComboSel(TOOLBAR_TYPE* toolbar, int commandId, int index);

void PaintToolbar(TOOLBAR_TYPE* toolbar, plat::HDC dc);
// Mouse move, left down and left up in toolbar client coordinates; returns the state of
// the button acted on (0 when none).
int ToolbarMouse(TOOLBAR_TYPE* toolbar, int x, int y, plat::UINT message);

TOOLBAR_TYPE* FindToolbarByWindow(plat::HWND window);
// Paints its toolbar and passes mouse moves and left button messages to ToolbarMouse.
// The review screens fill these in: a pane's toolbar paints and takes the mouse through
// them (with menu check marks of its own), and the event-kind combo's choice goes to the
// event panes. Empty (a program without the review screens): every toolbar is its own.
struct TOOLBAR_HOOKS {
    // 1 when the window is the toolbar of one of the open document's panes (it was handled).
    int (*paintPaneToolbar)(plat::HWND window, plat::HDC dc) = nullptr;
    int (*paneToolbarMouse)(plat::HWND window, int x, int y, plat::UINT message) = nullptr;
    // The kind chosen in the event-kind combo, while a document is open.
    void (*eventKindChosen)(int kind) = nullptr;
};
inline constinit TOOLBAR_HOOKS ToolbarHooks{};

plat::LRESULT ToolbarWndProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
