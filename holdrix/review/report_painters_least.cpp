// The least forms of the turbulence panels the turbulence page calls (report_painters.h):
// weak definitions that draw nothing, so the page lays out its title and frees its record
// while the turbulence screen's painters are not linked in; their own definitions take
// their place.
#include "holdrix/review/report_painters.h"

__attribute__((weak)) void DrawTurbulenceOnsetTrend(plat::HWND, plat::HDC) {}
__attribute__((weak)) void DrawTurbulenceSlopeTrend(plat::HWND, plat::HDC) {}
__attribute__((weak)) void DrawSpectralPowerTrend(plat::HWND, plat::HDC) {}
__attribute__((weak)) void DrawSpectromap(plat::HWND, plat::HDC) {}
__attribute__((weak)) void DrawPrematureCountTrend(plat::HWND, plat::HDC) {}
__attribute__((weak)) void DrawHrtNavigator(plat::HWND, plat::HDC, int) {}
__attribute__((weak)) void DrawHrtRateTrend(plat::HWND, plat::HDC) {}
