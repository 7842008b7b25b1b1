// The turbulence charts: every pane of the turbulence screen (mode 24), the two panes of the
// slope/LF reference screen (mode 25) and the charts of the turbulence report page. They read
// the turbulence record and state of hrt.h and nothing else of the analysis (views 94 and 95
// read "hrt.__d"); a report page draws them with window 0 into a band of the page.
//   view 25    DrawHrtRrStrip            the beats around pane 0's position as RR bars
//   views 50, 51 DrawTurbulenceTachogram  averaged tachogram of the part / of all (48, 49, 100,
//              101 too, through DrawTurbulencePane, which draws only in mode 24)
//   views 87, 88 DrawHrtNavigator        qualifying SVES / VES over the hours, the selection
//   views 89 .. 93 DrawTurbulenceOnsetTrend, DrawTurbulenceSlopeTrend, DrawSpectralPowerTrend,
//              DrawSpectromap, DrawPrematureCountTrend
//   views 94, 95 DrawHrtdMap, DrawSlopeLfChart   the reference map's colour scale and the map
//   (page)     DrawHrtRateTrend          the heart-rate trend of the turbulence page
//   DrawNavigatorSelection   the navigator's selection overlay, drawn on its own pane
//   ReadHrtdFile / HrtdMaxCount / ResetHrtdMessage   "hrt.__d" (30 rows of 60 u32 counts)
//   HRT_PAPER_LAYOUT / HrtPaperLayout   where a page's next chart goes, its fonts
#pragma once

#include <cstdint>

#include "holdrix/review/draw_pane.h"
#include "platform/gdi/gdi_types.h"
#include "platform/ui/ui_types.h"

constexpr int kHrtdRows = 30, kHrtdColumns = 60;
constexpr int kHrtdBytes = kHrtdRows * kHrtdColumns * 4;

// The page's layout as the charts read it: the vertical position (mm) where the next chart
// begins, which each chart advances, and the page's caption and axis fonts.
struct HRT_PAPER_LAYOUT {
    int positionMm = 28;
    int captionFont = 14;
    int axisFont = 15;
};
extern HRT_PAPER_LAYOUT HrtPaperLayout;

void DrawHrtRrStrip(plat::HWND window, plat::HDC dc);
void DrawTurbulenceTachogram(plat::HWND window, plat::HDC dc, int viewType);
int DrawTurbulencePane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
void DrawHrtNavigator(plat::HWND window, plat::HDC dc, int viewType);
void DrawNavigatorSelection(int viewType);
void DrawTurbulenceOnsetTrend(plat::HWND window, plat::HDC dc);
void DrawTurbulenceSlopeTrend(plat::HWND window, plat::HDC dc);
void DrawSpectralPowerTrend(plat::HWND window, plat::HDC dc);
void DrawSpectromap(plat::HWND window, plat::HDC dc);
void DrawPrematureCountTrend(plat::HWND window, plat::HDC dc);
void DrawHrtdMap(plat::HWND window, plat::HDC dc);
void DrawSlopeLfChart(plat::HWND window, plat::HDC dc);
// The pane height the reference screen's two panes need whole: the colour scale's labels a
// row apart, and the slope axis' labels under the chart's caption.
int HrtdScreenHeight();
void DrawHrtRateTrend(plat::HWND window, plat::HDC dc);

// Reads the 7,200 bytes of "hrt.__d" (of the folder chosen in the record browser when one was
// chosen, else of the data folder);
// false when no whole file is found: "HRTD file is needed!" is shown once until the screen
// is entered again or the file is read.
bool ReadHrtdFile(std::uint32_t counts[kHrtdRows][kHrtdColumns]);
void ResetHrtdMessage();
extern std::uint32_t HrtdMaxCount;
