// The painter of each view type. The painters of the strips, class pages, turbulence and QT
// screens are drawn by their own screens' code; until a screen's drawing is built its
// painter draws the pane's frame, so the screen's layout shows.
//   FindViewPainter
#include <array>

#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/settings.h"
#include "holdrix/review/chart_draw.h"
#include "holdrix/review/class_grid.h"
#include "holdrix/review/diagnosis_panes.h"
#include "holdrix/review/event_overview.h"
#include "holdrix/review/full_disclosure.h"
#include "holdrix/review/hrt_charts.h"
#include "holdrix/review/mix_pages.h"
#include "holdrix/review/paint_dispatch.h"
#include "holdrix/review/paint_strips.h"
#include "holdrix/review/panel_geometry.h"
#include "holdrix/review/qt_plots.h"
#include "holdrix/review/rr_strip.h"
#include "holdrix/review/table_panes.h"
#include "holdrix/review/trend_painters.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/window.h"

namespace {

// Finds the painter for a view type by walking a fixed table. Each row ties a list of view numbers
// to one painter entry, a name string paired with a function that takes the pane, its window and
// the device context and returns an int. Functions of another shape enter the table through small
// adapters, and where the document's form decides the drawing, the choice is made at paint time.
// The lookup hands out a pointer into the table, so nothing is allocated and callers have nothing
// to free.
int EmptyPane(DRAW_WIN_TYPE*, plat::HWND, plat::HDC) { return 0; }


// View 18: the SDNN pane of the record form, or of the single-file form.
int LogTrendPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc) {
    // The form is tested at each paint, so one table row serves both forms. With no document open
    // the single-file painter is taken.
    if (RecordDoc && IsDForm(RecordDoc)) return PaintLogTrendPane2(pane, window, dc);
    return PaintLogTrendPane(pane, window, dc);
}

// The turbulence charts take (window, dc).
template <void (*DRAW)(plat::HWND, plat::HDC)>
int HrtChart(DRAW_WIN_TYPE*, plat::HWND window, plat::HDC dc) {
    // The chart is a template argument, so each one becomes a plain function of its own with
    // nothing to carry at run time. DRAW returns nothing, hence the fixed 0.
    DRAW(window, dc);
    return 0;
}

// The lists must be written in braces inside the table itself: their numbers then live as long as
// the table. A row filled from a list made elsewhere would point at numbers already gone.
struct VIEW_PAINTER {
    std::initializer_list<int> views;
    PANE_PAINTER painter;
};

// A view number belongs in one row; if it were repeated, the earlier row would win. The string
// need not match the function: view 52 is named PaintHrtNavigator and runs
// PaintEventOverviewPane2.
const VIEW_PAINTER kViewPainters[] = {
    {{1}, {"PaintStripPane", PaintStripPane}},
    {{2}, {"DrawHourlyTable", DrawHourlyTable}},
    {{3}, {"PaintStStripPane", PaintStStripPane}},
    {{4}, {"PaintExtremeStripPane", PaintExtremeStripPane}},
    {{5, 6, 10, 11, 12}, {"PaintTrendPane", PaintTrendPane}},
    {{13, 14, 15, 83, 84}, {"PaintQtTrendPane", PaintQtTrendPane}},
    {{16}, {"PaintEmptyPane", EmptyPane}},
    {{18}, {"PaintLogTrendPane", LogTrendPane}},
    {{19, 20, 21}, {"PaintSpectrumPane", PaintSpectrumPane}},
    {{23}, {"PaintSpectrumRangePane", PaintSpectrumRangePane}},
    {{24}, {"PaintSpectromapPane", PaintSpectromapPane}},
    {{25}, {"PaintRrStripPane", PaintRrStripPane}},
    {{26}, {"PaintEventOverview", PaintEventOverviewPane}},
    {{27}, {"PaintEventHrPane", PaintEventHrPane}},
    {{28}, {"PaintFullDisclosure", PaintFullDisclosurePane}},
    {{30}, {"DrawClassGrid", DrawClassGrid}},
    {{31, 32}, {"PaintArtefactPane", PaintArtefactPane}},
    {{33}, {"DrawHrvTimeTable", DrawHrvTimeTable}},
    {{34}, {"PaintHrvTrendPane", PaintHrvTrendPane}},
    {{35}, {"PaintPnn50Pane", PaintPnn50Pane}},
    {{36}, {"PaintRmssdPane", PaintRmssdPane}},
    {{37, 38}, {"PaintRrHistogramPane", PaintRrHistogramPane}},
    {{39, 40}, {"PaintLorenzPane", PaintLorenzPane}},
    {{41}, {"DrawStEpisodeTable", DrawStEpisodeTable}},
    {{42}, {"DrawStTrendPane", DrawStTrendPane}},
    {{43}, {"DrawJStPane", DrawJStPane}},
    {{44, 82}, {"PaintEventStrip", DrawEventStripPane}},
    {{45}, {"DrawStTrendPaneB", DrawStTrendPaneB}},
    {{46}, {"DrawStTrendPaneC", DrawStTrendPaneC}},
    {{47}, {"DrawStTrendPaneD", DrawStTrendPaneD}},
    {{48, 49, 50, 51, 100, 101}, {"DrawTurbulencePane", DrawTurbulencePane}},
    {{52, 87, 88, 104, 105}, {"PaintHrtNavigator", PaintEventOverviewPane2}},
    {{53}, {"PaintHourTrendPane", PaintHourTrendPane}},
    {{64}, {"DrawDiagEmblem", DrawDiagEmblem}},
    {{65}, {"DrawDiagFormFrame", DrawDiagFormFrame}},
    {{66}, {"DrawDiagText", DrawDiagText}},
    {{67}, {"DrawDoctorField", DrawDoctorField}},
    {{68}, {"DrawOkFace", DrawOkFace}},
    {{69}, {"DrawCancelFace", DrawCancelFace}},
    {{71, 72, 73}, {"DrawClassPaneFrame", DrawClassPaneFrame}},
    {{74}, {"PaintMixGrid", PaintMixGridPane}},
    {{78, 79, 80, 81}, {"DrawQtPaneFrame", DrawQtPaneFrame}},
    {{89}, {"DrawTurbulenceOnsetTrend", HrtChart<DrawTurbulenceOnsetTrend>}},
    {{90}, {"DrawTurbulenceSlopeTrend", HrtChart<DrawTurbulenceSlopeTrend>}},
    {{91}, {"DrawSpectralPowerTrend", HrtChart<DrawSpectralPowerTrend>}},
    {{92}, {"DrawSpectromap", HrtChart<DrawSpectromap>}},
    {{93}, {"DrawPrematureCountTrend", HrtChart<DrawPrematureCountTrend>}},
    {{94}, {"DrawHrtdMap", HrtChart<DrawHrtdMap>}},
    {{95}, {"DrawSlopeLfChart", HrtChart<DrawSlopeLfChart>}},
    {{106, 107, 108, 109, 110, 111, 112}, {"DrawScriptPaneFrame", DrawScriptPaneFrame}},
};

}  // namespace

const PANE_PAINTER* FindViewPainter(int viewType) {
    // The row is taken by reference because the address of its painter is returned; a copy would
    // be gone after the loop.
    for (const VIEW_PAINTER& v : kViewPainters)
        for (int view : v.views)
            if (view == viewType) return &v.painter;
    // An unlisted number such as 17 gives null, so callers must test for it. View 16 differs: it
    // is found, and its painter draws nothing.
    return nullptr;
}
