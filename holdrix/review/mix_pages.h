// The QRS-mix screen's panes (screen mode 37): the class and beat grid (view 74), the
// density scale (71) and the two density images (72, 73), their pointer actions and page
// steps. The state they read and set is qrs_mix.h's.
//   PaintMixGrid          view 74: the picked beat's position, -1 none
//   PaintMixScale / PaintMixImage1 / PaintMixImage2   views 71, 72, 73
//   MixScalePixelsPerDecade  the density scale's height of a decade in a pane: 100, less in a
//                         pane too low for the top label (200000) at 100
//   DensityColour         the palette colour of a histogram count
//   ClickMixGrid          33 a class cell, 44 a beat cell, 0 neither
//   PressMixImage1/2 / ReleaseMixImage1/2 / ResetMixPreview
//   NextMixClassPage / PrevMixClassPage / NextMixBeatPage / PrevMixBeatPage
//   MixImageValue         the value (0..255 scale) of a row of a density image
//   DrawClassPaneFrame / PaintMixGridPane   the pane painters of views 71-73 and 74
#pragma once

#include <cstdint>

#include "holdrix/review/draw_pane.h"
#include "platform/gdi/gdi_types.h"
#include "platform/ui/ui_types.h"

int PaintMixGrid(bool erase, plat::HWND window, plat::HDC dc);
constexpr int kMixScaleTopCount = 200000;
constexpr int kMixScaleLabelHeight = 12;  // a label's height above its baseline (font 2)
double MixScalePixelsPerDecade(const plat::RECT& rect);
void PaintMixScale(plat::HDC dc, const plat::RECT& rect);
void PaintMixImage1(DRAW_WIN_TYPE* pane, plat::HDC dc, const plat::RECT& rect);
void PaintMixImage2(DRAW_WIN_TYPE* pane, plat::HDC dc, const plat::RECT& rect);
// items: the QRS-mix items of the record (its L = trunc(100 log10 items)).
plat::COLORREF DensityColour(std::uint32_t count, std::size_t items);

int ClickMixGrid(plat::POINT point, int message);
int PressMixImage1(DRAW_WIN_TYPE* pane, plat::POINT point);
int PressMixImage2(DRAW_WIN_TYPE* pane, plat::POINT point);
int ReleaseMixImage1(DRAW_WIN_TYPE* pane, plat::POINT point);
int ReleaseMixImage2(DRAW_WIN_TYPE* pane, plat::POINT point);
int ResetMixPreview();
void NextMixClassPage();
void PrevMixClassPage();
void NextMixBeatPage();
void PrevMixBeatPage();
int MixImageValue(int height, int y);

int DrawClassPaneFrame(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
int PaintMixGridPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
