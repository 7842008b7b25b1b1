// The painters of the script screen's panes (views 106 to 111), called inside the framed
// wrapper of the review screens once it has set the geometry and drawn the frame. Until the
// script screen's tables are drawn they leave the framed pane as it is.
//   DrawSysVarPane / DrawSysDefPane / DrawUserVarPane / DrawSysOutPane / DrawFunctionPane
//   DrawPrgMainPane
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/ui/ui_types.h"

void DrawSysVarPane(plat::HWND window, plat::HDC dc, int left, int top, int right);
void DrawSysDefPane(plat::HWND window, plat::HDC dc, int left, int top, int right);
void DrawUserVarPane(plat::HWND window, plat::HDC dc, int left, int top, int right);
void DrawSysOutPane(plat::HWND window, plat::HDC dc, int left, int top, int right);
void DrawFunctionPane(plat::HWND window, plat::HDC dc, int left, int top, int right);
void DrawPrgMainPane(plat::HWND window, plat::HDC dc, const plat::RECT& rect);
