// The full-disclosure page (view 28): continuous ECG wrapped into rows with their clock
// times, the operator's cursor over 1,000 samples and the 25-hour bar under the rows; the
// same row painter draws the "Full Disclosure" print page.
//   PaintFullDisclosurePane   the view's painter: page layout, gain, frame, rows, bar
//   DrawFullDisclosurePage    the rows (screen form, or print form while a report is drawn)
//   DrawFullDisclosureFrame / DrawDayNavigatorBar
//   FullDisclosureLayout      rows, minutes and scale of (mode, doubled)
#pragma once

#include "holdrix/review/draw_pane.h"
#include "platform/gdi/gdi_types.h"
#include "platform/ui/ui_types.h"

struct DISCLOSURE_LAYOUT {
    int rows, minutes, scale;
};
DISCLOSURE_LAYOUT FullDisclosureLayout(int mode, bool doubled);

int PaintFullDisclosurePane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
void DrawFullDisclosurePage(DRAW_WIN_TYPE* pane, int erase, plat::HDC dc, int left, int top, int right, int bottom,
                            int channel1, int channel2, int channel3);
void DrawFullDisclosureFrame(plat::HDC dc, const plat::RECT& rect, int rows);
void DrawDayNavigatorBar(DRAW_WIN_TYPE* pane, int erase, plat::HDC dc, const plat::RECT& rect);
