// The RR strip of the review screens (view 25) with its click regions, the log hour axes
// and the SDNN pane on them (view 18).
//   CLICK_REGION / CLICK_REGION_TAB   the minute ticks of the strip drawn last: {x, y, position},
//                                     at most 98 and the terminator (x = -1)
//   PaintRrStripPane / DrawRrStrip / DrawRrStripRow
//   DrawLogHourAxes / PaintLogTrendPane (record form) / PaintLogTrendPane2 (single-file form)
#pragma once

#include <cstdint>

#include "holdrix/review/draw_pane.h"
#include "platform/gdi/gdi_types.h"
#include "platform/ui/ui_types.h"

struct CLICK_REGION {
    std::int32_t x, y, value;
};
constexpr int kClickRegions = 99;
extern CLICK_REGION CLICK_REGION_TAB[kClickRegions];

int PaintRrStripPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
void DrawRrStrip(DRAW_WIN_TYPE* pane, bool erase, plat::HDC dc, int left, int top, int right, int bottom);
void DrawRrStripRow(DRAW_WIN_TYPE* pane, bool erase, plat::HDC dc, int left, int top, int right, int bottom);
void DrawLogHourAxes(bool erase, plat::HDC dc, int left, int top, int right, int bottom);
int PaintLogTrendPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
int PaintLogTrendPane2(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
