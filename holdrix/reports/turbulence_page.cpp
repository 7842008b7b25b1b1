// The heart-rate turbulence page (page kind 18), its record computed afresh for the page
// and freed after it, and the drawer of page kind 17, which draws nothing.
//   DrawTurbulencePage / DrawEmptyPage
#include "holdrix/analysis/rhythm/hrt.h"
#include "holdrix/reports/report_page_parts.h"
#include "holdrix/reports/report_pages.h"
#include "holdrix/review/panel_geometry.h"
#include "holdrix/review/hrt_charts.h"
#include "holdrix/review/report_painters.h"

namespace {

constexpr int kStrTurbulence = 235;
constexpr int kPanelsTop = 28;

}  // namespace

int DrawTurbulencePage(PRINT_PAGE_TYPE* page, plat::HWND window, plat::HDC dc) {
    BorrowedPane pane;
    DrawBodyHeader(page, dc);
    FreeHrt2();
    StartHrt2();
    DrawTitleBox(dc, 20, kStrTurbulence);
    PanelGeom.textHeight = 200;
    page->bodyField = kPanelsTop;
    HrtPaperLayout.positionMm = kPanelsTop;
    HrtPaperLayout.captionFont = kFontPrnHead1;
    HrtPaperLayout.axisFont = kFontPrnHead2;
    DrawTurbulenceOnsetTrend(window, dc);
    DrawTurbulenceSlopeTrend(window, dc);
    DrawSpectralPowerTrend(window, dc);
    DrawSpectromap(window, dc);
    DrawPrematureCountTrend(window, dc);
    DrawHrtNavigator(window, dc, 87);
    DrawHrtNavigator(window, dc, 88);
    DrawHrtRateTrend(window, dc);
    FreeHrt2();
    return 1;
}

int DrawEmptyPage(plat::HWND, plat::HDC) { return 1; }
