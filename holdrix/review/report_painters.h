// The turbulence panels that the turbulence page calls, each at the page object's current
// vertical position; the turbulence screen's painters draw them. (The other report pages
// call the screens' painters through their own headers: trend_painters.h, rr_strip.h,
// table_panes.h, strip_painter.h and strip_headers.h.)
//   DrawTurbulenceOnsetTrend / DrawTurbulenceSlopeTrend / DrawSpectralPowerTrend /
//   DrawSpectromap / DrawPrematureCountTrend / DrawHrtNavigator / DrawHrtRateTrend
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/ui/ui_types.h"

void DrawTurbulenceOnsetTrend(plat::HWND window, plat::HDC dc);
void DrawTurbulenceSlopeTrend(plat::HWND window, plat::HDC dc);
void DrawSpectralPowerTrend(plat::HWND window, plat::HDC dc);
void DrawSpectromap(plat::HWND window, plat::HDC dc);
void DrawPrematureCountTrend(plat::HWND window, plat::HDC dc);
void DrawHrtNavigator(plat::HWND window, plat::HDC dc, int paneType);
void DrawHrtRateTrend(plat::HWND window, plat::HDC dc);
