// Windows paint through the drawing layer: each top-level window keeps an image, and the
// DC of a window (or of a child) draws on its part of that image.
//   PAINTSTRUCT / BeginPaint / EndPaint   the paint handler's DC; the window is erased with
//                                         its class background colour first
//   GetDC / ReleaseDC                     a DC outside painting (null window: the screen)
//   WindowSurface                         the image of a window's top-level window
//   SaveWindowPng                         that image as a PNG file
//   WindowShowsColor                      whether the window's part of it holds a colour
//   ForgetWindowSurfaces                  drops every image (tests)
// A child's DC has its origin at the child's top-left corner and is clipped to the child
// and to every ancestor; a hidden window (or one under a hidden ancestor) draws nothing.
// The images follow the windows' sizes; an image of a destroyed window is dropped the next
// time any window DC is made.
#pragma once

#include <string>

#include "platform/gdi/gdi_types.h"
#include "platform/gdi/surface.h"
#include "platform/ui/ui_types.h"

namespace plat {

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    bool fErase = false;
    RECT rcPaint;
};

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
bool EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);

HSURFACE WindowSurface(HWND hwnd);
bool SaveWindowPng(HWND hwnd, const std::string& path);
bool WindowShowsColor(HWND hwnd, COLORREF color);
void ForgetWindowSurfaces();

}  // namespace plat
