// The least forms of the painters the report pages call (report_painters.h): weak
// definitions that draw nothing, so a page lays out its boxes, captions and tables while a
// screen's painters are not linked in; a screen's own definitions take their place.
#include "holdrix/review/report_painters.h"

__attribute__((weak)) void DrawHourAxis(DRAW_WIN_TYPE*, plat::HWND, plat::HDC, int, int, int, int) {}
__attribute__((weak)) void DrawLogHourAxes(DRAW_WIN_TYPE*, plat::HWND, plat::HDC, int, int, int, int) {}
__attribute__((weak)) void PlotTrend(DRAW_WIN_TYPE*, plat::HWND, plat::HDC, int, int, int, int) {}
__attribute__((weak)) void DrawRrHistogramAxes(plat::HDC, int, int, int, int, int) {}
__attribute__((weak)) void DrawRrHistogram(plat::HDC, int, int, int, int, int) {}
__attribute__((weak)) void DrawLorenzAxes(plat::HDC, int, int, int, int) {}
__attribute__((weak)) void DrawLorenzPoints(plat::HDC, int, int, int, int) {}
__attribute__((weak)) void DrawSdnnBars(plat::HDC, int, int, int, int) {}
__attribute__((weak)) void DrawPnn50Bars(plat::HDC, int, int, int, int) {}
__attribute__((weak)) void DrawRmssdBars(plat::HDC, int, int, int, int) {}
__attribute__((weak)) void DrawSpectrumAxes(plat::HDC, int, int, int, int, int) {}
__attribute__((weak)) void DrawSpectrumCurve(plat::HDC, int, int, int, int) {}
__attribute__((weak)) void DrawSpectromapPrint(plat::HDC, int, int, int, int) {}
__attribute__((weak)) void DrawStTemplate(plat::HDC, int, int, int, int) {}
__attribute__((weak)) void DrawEcgStrip(DRAW_WIN_TYPE*, plat::HWND, plat::HDC, int, int, int, int, int, int, int) {}
__attribute__((weak)) void DrawExtremeStrip(DRAW_WIN_TYPE*, plat::HWND, plat::HDC, int, int, int, int, int, int, int) {}
__attribute__((weak)) void DrawStripHeader(DRAW_WIN_TYPE*, plat::HWND, plat::HDC, int, int, int, int) {}
__attribute__((weak)) void DrawExtremeHeader(DRAW_WIN_TYPE*, plat::HWND, plat::HDC, int, int, int, int, int) {}
__attribute__((weak)) void DrawStripGrid(DRAW_WIN_TYPE*, plat::HWND, plat::HDC, int, int, int, int, int, int) {}
