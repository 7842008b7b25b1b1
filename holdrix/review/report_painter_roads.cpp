// The report pages' calls of the chart painters (report_painters.h) on the painters of the
// trend, HRV and spectrum screens, with window 0: the paper's pens, sizes and precision.
// The pages pass no pane to the HRV charts: their histogram and Lorenz grid are those of
// the normal beats, as every view but 37 and 39 shows.
//   DrawLogHourAxes, DrawRrHistogramAxes, DrawRrHistogram, DrawLorenzAxes, DrawLorenzPoints,
//   DrawSdnnBars, DrawPnn50Bars, DrawRmssdBars, DrawSpectrumAxes, DrawStTemplate
#include "holdrix/review/report_painters.h"
#include "holdrix/review/rr_strip.h"
#include "holdrix/review/table_panes.h"
#include "holdrix/review/trend_painters.h"

void DrawLogHourAxes(DRAW_WIN_TYPE*, plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom) {
    DrawLogHourAxes(window != nullptr, dc, left, top, right, bottom);
}

void DrawRrHistogramAxes(plat::HDC dc, int left, int top, int right, int bottom, int scale) {
    DrawRrHistogramAxes(nullptr, dc, left, top, right, bottom, scale);
}

void DrawRrHistogram(plat::HDC dc, int left, int top, int right, int bottom, int scale) {
    DrawRrHistogram(nullptr, nullptr, dc, left, top, right, bottom, scale);
}

void DrawLorenzAxes(plat::HDC dc, int left, int top, int right, int bottom) {
    DrawLorenzAxes(nullptr, dc, left, top, right, bottom);
}

void DrawLorenzPoints(plat::HDC dc, int left, int top, int right, int bottom) {
    DrawLorenzPoints(nullptr, nullptr, dc, left, top, right, bottom);
}

void DrawSdnnBars(plat::HDC dc, int left, int top, int right, int bottom) {
    DrawSdnnBars(nullptr, dc, left, top, right, bottom);
}

void DrawPnn50Bars(plat::HDC dc, int left, int top, int right, int bottom) {
    DrawPnn50Bars(nullptr, dc, left, top, right, bottom);
}

void DrawRmssdBars(plat::HDC dc, int left, int top, int right, int bottom) {
    DrawRmssdBars(nullptr, dc, left, top, right, bottom);
}

void DrawSpectrumAxes(plat::HDC dc, int left, int top, int right, int bottom, int scale) {
    DrawSpectrumAxes(nullptr, dc, left, top, right, bottom, scale);
}

void DrawStTemplate(plat::HDC dc, int left, int top, int right, int bottom) {
    DrawStTemplate(nullptr, dc, left, top, right, bottom);
}
