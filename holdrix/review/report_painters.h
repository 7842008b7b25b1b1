// The painters of the review screens that the report pages call with a rectangle of their
// own (page units, window handle 0: the paper's pens, sizes and precision). The trend,
// HRV and spectrum charts and the ECG strips come with their screens; until a screen's
// painters are linked in, the least forms of report_painters_least.cpp stand in for them
// and draw nothing.
//   DrawHourAxis / DrawLogHourAxes / PlotTrend                 the trend panels (pane's view type)
//   DrawRrHistogramAxes / DrawRrHistogram                      views 37, 38 with a full scale
//   DrawLorenzAxes / DrawLorenzPoints                          views 39, 40
//   DrawSdnnBars / DrawPnn50Bars / DrawRmssdBars               hourly bars of the HRV block
//   DrawSpectrumAxes / DrawSpectrumCurve / DrawSpectromapPrint the averaged spectrum, the map
//   DrawStTemplate                                             the ST record's averaged complex
//   DrawEcgStrip / DrawExtremeStrip / DrawStripHeader / DrawExtremeHeader / DrawStripGrid
//   DrawTurbulenceOnsetTrend ... DrawHrtNavigator / DrawHrtRateTrend   the turbulence panels
#pragma once

#include "holdrix/review/draw_pane.h"
#include "platform/gdi/gdi_types.h"
#include "platform/ui/ui_types.h"

void DrawHourAxis(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom);
void DrawLogHourAxes(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom);
void PlotTrend(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom);

void DrawRrHistogramAxes(plat::HDC dc, int left, int top, int right, int bottom, int scale);
void DrawRrHistogram(plat::HDC dc, int left, int top, int right, int bottom, int scale);
void DrawLorenzAxes(plat::HDC dc, int left, int top, int right, int bottom);
void DrawLorenzPoints(plat::HDC dc, int left, int top, int right, int bottom);
void DrawSdnnBars(plat::HDC dc, int left, int top, int right, int bottom);
void DrawPnn50Bars(plat::HDC dc, int left, int top, int right, int bottom);
void DrawRmssdBars(plat::HDC dc, int left, int top, int right, int bottom);
void DrawSpectrumAxes(plat::HDC dc, int left, int top, int right, int bottom, int scale);
void DrawSpectrumCurve(plat::HDC dc, int left, int top, int right, int bottom);
void DrawSpectromapPrint(plat::HDC dc, int left, int top, int right, int bottom);
void DrawStTemplate(plat::HDC dc, int left, int top, int right, int bottom);

void DrawEcgStrip(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom,
                  int hs, int vs, int base);
void DrawExtremeStrip(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom,
                      int hs, int vs, int base);
void DrawStripHeader(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom);
void DrawExtremeHeader(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom,
                       int speedLine);
void DrawStripGrid(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom,
                   int hstep, int vstep);

void DrawTurbulenceOnsetTrend(plat::HWND window, plat::HDC dc);
void DrawTurbulenceSlopeTrend(plat::HWND window, plat::HDC dc);
void DrawSpectralPowerTrend(plat::HWND window, plat::HDC dc);
void DrawSpectromap(plat::HWND window, plat::HDC dc);
void DrawPrematureCountTrend(plat::HWND window, plat::HDC dc);
void DrawHrtNavigator(plat::HWND window, plat::HDC dc, int paneType);
void DrawHrtRateTrend(plat::HWND window, plat::HDC dc);
