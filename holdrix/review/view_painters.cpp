// The painter of each view type. The painters of the strips, trends, tables, class pages,
// turbulence and QT screens are drawn by their own screens' code; until a screen's drawing
// is built its painter draws the pane's frame, so the screen's layout shows.
//   FindViewPainter
#include <array>

#include "holdrix/frame/gdi_pool.h"
#include "holdrix/frame/settings.h"
#include "holdrix/review/event_overview.h"
#include "holdrix/review/full_disclosure.h"
#include "holdrix/review/paint_dispatch.h"
#include "holdrix/review/paint_strips.h"
#include "holdrix/review/panel_geometry.h"
#include "holdrix/script/prg_panes.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/window.h"

namespace {

// A rectangle one pixel inside the client area in settings colour 2.
void PaneFrame(plat::HWND window, plat::HDC dc) {
    plat::RECT client{};
    if (window) plat::GetClientRect(window, &client);
    if (client.right < 3 || client.bottom < 3) return;
    plat::HPEN pen = GetPenByColor(SettingsColor(9 + 2));
    plat::HGDIOBJ old = plat::SelectObject(dc, pen ? pen : plat::GetStockObject(plat::BLACK_PEN));
    plat::MoveToEx(dc, 1, 1, nullptr);
    plat::LineTo(dc, client.right - 2, 1);
    plat::LineTo(dc, client.right - 2, client.bottom - 2);
    plat::LineTo(dc, 1, client.bottom - 2);
    plat::LineTo(dc, 1, 1);
    plat::SelectObject(dc, old);
}

int FramedPane(DRAW_WIN_TYPE*, plat::HWND window, plat::HDC dc) {
    PaneFrame(window, dc);
    return 0;
}

int EmptyPane(DRAW_WIN_TYPE*, plat::HWND, plat::HDC) { return 0; }

// The class grid of the QRS-mix screen returns the beat it picked (-1: none yet).
int MixClassGrid(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc) {
    FramedPane(pane, window, dc);
    return -1;
}

// The script panes: the framed wrapper, then the script screen's painter of the view.
int ScriptPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc) {
    PaneFrame(window, dc);
    plat::RECT client{};
    if (window) plat::GetClientRect(window, &client);
    SetChartGeometry(ScreenLeftMargin);
    switch (pane->viewType) {
    case 106: DrawSysVarPane(window, dc, client.left, client.top, client.right); break;
    case 107: DrawSysDefPane(window, dc, client.left, client.top, client.right); break;
    case 108: DrawUserVarPane(window, dc, client.left, client.top, client.right); break;
    case 109: DrawSysOutPane(window, dc, client.left, client.top, client.right); break;
    case 110: DrawFunctionPane(window, dc, client.left, client.top, client.right); break;
    case 111: DrawPrgMainPane(window, dc, client); break;
    default: break;
    }
    return 0;
}

struct VIEW_PAINTER {
    std::initializer_list<int> views;
    PANE_PAINTER painter;
};

const VIEW_PAINTER kViewPainters[] = {
    {{1}, {"PaintStripPane", PaintStripPane}},
    {{2}, {"PaintHourlyTable", FramedPane}},
    {{3}, {"PaintStStripPane", PaintStStripPane}},
    {{4}, {"PaintExtremeStripPane", PaintExtremeStripPane}},
    {{5, 6, 10, 11, 12}, {"PlotTrend", FramedPane}},
    {{13, 14, 15, 83, 84}, {"PlotQtTrend", FramedPane}},
    {{16}, {"PaintEmptyPane", EmptyPane}},
    {{18}, {"PaintSdnnPane", FramedPane}},
    {{19, 20, 21}, {"PaintAveragedSpectrum", FramedPane}},
    {{23}, {"PaintPeriodSpectrum", FramedPane}},
    {{24}, {"PaintSpectromap", FramedPane}},
    {{25}, {"PaintRrStrip", FramedPane}},
    {{26}, {"PaintEventOverview", PaintEventOverviewPane}},
    {{27}, {"PaintEventHeartRate", FramedPane}},
    {{28}, {"PaintFullDisclosure", PaintFullDisclosurePane}},
    {{30}, {"PaintClassGrid", FramedPane}},
    {{31, 32}, {"PlotArtefactShare", FramedPane}},
    {{33}, {"PaintHrvTimeTable", FramedPane}},
    {{34}, {"PaintHrvTrend", FramedPane}},
    {{35}, {"PaintPnn50Bars", FramedPane}},
    {{36}, {"PaintRmssdBars", FramedPane}},
    {{37, 38}, {"PaintRrHistogram", FramedPane}},
    {{39, 40}, {"PaintLorenzPlot", FramedPane}},
    {{41}, {"PaintStEpisodeTable", FramedPane}},
    {{42}, {"PaintStTrend", FramedPane}},
    {{43}, {"PaintStTemplate", FramedPane}},
    {{44, 82}, {"PaintEventStrip", DrawEventStripPane}},
    {{45, 46, 47}, {"PaintStTrendPanes", FramedPane}},
    {{48, 49, 50, 51, 100, 101}, {"PaintHrtTachogram", FramedPane}},
    {{52, 87, 88, 104, 105}, {"PaintHrtNavigator", PaintEventOverviewPane2}},
    {{53}, {"PaintHourTrend", FramedPane}},
    {{64}, {"PaintDiagnosisForm", FramedPane}},
    {{65, 66, 67, 68, 69}, {"PaintFormPanel", FramedPane}},
    {{71, 72, 73}, {"PaintClassPageImage", FramedPane}},
    {{74}, {"PaintMixClassGrid", MixClassGrid}},
    {{78, 79, 80, 81}, {"PaintQtPane", FramedPane}},
    {{89}, {"PaintHrtOnsetTrend", FramedPane}},
    {{90}, {"PaintHrtSlopeTrend", FramedPane}},
    {{91}, {"PaintSpectralPowerTrend", FramedPane}},
    {{92}, {"PaintHrtSpectromap", FramedPane}},
    {{93}, {"PaintPrematureCountTrend", FramedPane}},
    {{94}, {"PaintHrtMap", FramedPane}},
    {{95}, {"PaintSlopeLfChart", FramedPane}},
    {{106, 107, 108, 109, 110, 111, 112}, {"PaintScriptPane", ScriptPane}},
};

}  // namespace

const PANE_PAINTER* FindViewPainter(int viewType) {
    for (const VIEW_PAINTER& v : kViewPainters)
        for (int view : v.views)
            if (view == viewType) return &v.painter;
    return nullptr;
}
