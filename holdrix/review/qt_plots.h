// The QT screen's panes (views 78 .. 81) and their pieces.
//   DrawQtPaneFrame   the framed wrapper: geometry, frame, then the view's own painter
//   DrawQtScatter     one beat set's scatter of the lead shown (QtSet), with its fit
//   DrawQtLegend      the colour bar of the counts
//   QtScaleOf         L of the colour scale: 100 x log10(points / 50), 0 when no points
//   QtScatterHeight   the pane height a scatter needs whole on the screen: caption, the
//                     linear fit's line, the plot, its RR labels and the G fit's line
#pragma once

#include <cstdint>

#include "holdrix/review/draw_pane.h"
#include "platform/gdi/gdi_types.h"
#include "platform/ui/ui_types.h"

int DrawQtPaneFrame(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
void DrawQtScatter(plat::HDC dc, const plat::RECT& client, int set);
void DrawQtLegend(plat::HDC dc, const plat::RECT& client);
int QtScaleOf(std::uint32_t points);
int QtScatterHeight();
