// The info window: a small hidden child of the main window that shows a text of one or
// two lines.
//   INFO_WINDOW_TYPE / InfoWindow     its window, text, position and measured size
//   SetInfoText / MoveInfoWindow / HideInfoWindow / PaintInfoWindow / InfoWndProc
#pragma once

#include <string>

#include "platform/gdi/gdi_types.h"
#include "platform/ui/ui_types.h"

constexpr const char* kInfoWindowClass = "InfoClass";

struct INFO_WINDOW_TYPE {
    plat::HWND window = nullptr;  // made at start-up, hidden
    std::string text;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

extern INFO_WINDOW_TYPE InfoWindow;

// Measures with the main window's DC and pool font 1: the width of the text up to the
// first line break and the text height, twice when there is a break; 4 pixels added to each.
void SetInfoText(const char* text);
void MoveInfoWindow(int x, int y);
void HideInfoWindow();
void PaintInfoWindow(plat::HDC dc);
plat::LRESULT InfoWndProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
