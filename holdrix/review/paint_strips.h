// The painters of the ECG strip panes (views 1, 3, 4, 44 and 82): scales from the screen's
// size and the pane's speed and gain, grid, strip, header line and frame.
//   PaintStripPane / PaintStStripPane / PaintExtremeStripPane / DrawEventStripPane
#pragma once

#include "holdrix/review/draw_pane.h"
#include "platform/gdi/gdi_types.h"
#include "platform/ui/ui_types.h"

int PaintStripPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
int PaintStStripPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
int PaintExtremeStripPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
int DrawEventStripPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
