// The status line at the bottom of the main window: items of text and percentage bars that
// other parts of the program set by item id.
//   STATUS_ITEM / STATUS_LINE_TYPE   the items (a list in creation order) and the line
//   StatusLine                       the program's one status line (null before creation)
//   CreateStatusLine / AddStatusItem / SetStatusItem / PaintStatusLine / MoveStatusLine /
//   DestroyStatusLine / StatusLineWndProc
//   CreateFrameChildren              the status line with the main window's six items
//   GetStatusItemText / GetStatusItemPercent   what an item holds (tests, diagnostics)
// Item kinds: 1 text (long texts on the heap), 2 percentage bar, 3 and 4 text. Only items of
// style 2 are drawn.
#pragma once

#include <cstdint>

#include "platform/gdi/gdi_types.h"
#include "platform/ui/ui_types.h"

constexpr int kStatusLineHeight = 22;
constexpr int kStatusTextSize = 80;  // inline text, terminating zero included
constexpr const char* kStatusLineClass = "StatusLineClass";

enum StatusItemKind : std::int16_t { kStatusText = 1, kStatusBar = 2, kStatusText3 = 3, kStatusText4 = 4 };

inline bool IsStatusTextKind(int kind) { return kind == kStatusText || kind == kStatusText3 || kind == kStatusText4; }

struct STATUS_ITEM {
    std::int16_t kind = 0;
    std::int16_t id = 0;
    std::int16_t style = 0;
    char text[kStatusTextSize] = {};
    char* heapText = nullptr;
    int percent = 0;
    plat::RECT rect;
    STATUS_ITEM* next = nullptr;
};

struct STATUS_LINE_TYPE {
    plat::HWND window = nullptr;
    plat::HINSTANCE instance = nullptr;
    plat::RECT rect;
    STATUS_ITEM* items = nullptr;
};

extern STATUS_LINE_TYPE* StatusLine;

// Returns 1, 0 when the window or the record cannot be made.
int CreateStatusLine(plat::HINSTANCE instance, plat::HWND owner);
int AddStatusItem(int id, int kind, int style, int left, int top, int right, int bottom);
// Text items take the text (kinds 3 and 4 keep at most 79 characters); a bar takes the low
// 16 bits of the value as its percentage, clamped to 100. A text given to a bar or a value
// given to a text item changes nothing and returns 0, as does an unknown id.
int SetStatusItem(int id, const char* text);
int SetStatusItem(int id, int value);
void PaintStatusLine(plat::HDC dc);
void MoveStatusLine(int left, int top, int right, int bottom);
void DestroyStatusLine();
// WM_SETTEXT with an item id in wParam and the text in lParam sets that text item: the way
// a worker thread sets an item (SendMessage runs it on the line's own thread).
plat::LRESULT StatusLineWndProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);

// Creates the status line on the main window with items 6 (clock), 2 (analysis bar),
// 5 (upload bar), 4 (free text), 1 (command title) and 3 (record title), right to left.
int CreateFrameChildren(plat::HWND window);

const char* GetStatusItemText(int id);  // null for an unknown id or a bar
int GetStatusItemPercent(int id);       // -1 for an unknown id or a text item
