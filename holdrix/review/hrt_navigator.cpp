// The turbulence navigators (views 87 SVES, 88 VES): every qualifying premature beat of the
// class as a line at its minute over the recording's hours, and on screen the selection
// overlay above the plot (the selected beat's mark, the chosen part's band).
//   DrawHrtNavigator, DrawNavigatorSelection
#include <algorithm>
#include <utility>

#include "holdrix/analysis/rhythm/hrt.h"
#include "holdrix/base/gdi_pool.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/review/chart_draw.h"
#include "holdrix/review/hrt_chart_frame.h"
#include "holdrix/review/hrt_charts.h"
#include "holdrix/review/panel_geometry.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/window_paint.h"
#include "platform/ui/window.h"

namespace {

constexpr long kMinuteTicks = 7500;

bool Marked(const HRTT2& e, int viewType) { return viewType == 87 ? e.svesMark != 0 : e.vesMark != 0; }

int EntryX(const HRT_CHART& c, const HRT2_TYPE& r, int entry) {
    const int start = HrtStartTime & 0xFF;
    if (entry < 0 || entry >= r.entryCount) return -1;
    return HrtMinuteX(c, start + r.beats[static_cast<std::size_t>(entry)].time / kMinuteTicks);
}

// The plot area of a navigator pane on screen, as the painter lays it out.
HRT_CHART ScreenPlot(plat::HWND window) {
    HRT_CHART c;
    const plat::RECT r = ClientSize(window);
    c.width = r.right;
    c.height = r.bottom;
    c.left = 55;
    c.top = 13;
    c.right = r.right - 20;
    c.bottom = r.bottom - 19;
    return c;
}

void DrawSelection(plat::HDC dc, const HRT_CHART& c, int viewType) {
    plat::HBRUSH clear = GetBrushByColor(SettingsColour(9));
    if (clear) {
        const plat::RECT upper{3, 3, c.width - 3, 6}, lower{3, 8, c.width - 3, 11};
        plat::FillRect(dc, &upper, clear);
        plat::FillRect(dc, &lower, clear);
    }
    const HRT2_TYPE* r = HrtComputed ? HrtRecord : nullptr;
    if (!r) return;
    const bool sves = viewType == 87;
    if (sves ? r->svesSelected : r->vesSelected) {
        const int x = EntryX(c, *r, sves ? r->svesSelectedEntry : r->vesSelectedEntry);
        if (x >= 0)
            if (plat::HBRUSH mark = GetBrushByColor(SettingsColour(41))) {
                const plat::RECT m{x, 8, x + 2, 11};
                plat::FillRect(dc, &m, mark);
            }
    }
    if (sves ? r->svesPartSet : r->vesPartSet) {
        int a = EntryX(c, *r, sves ? r->svesPartFrom : r->vesPartFrom);
        int b = EntryX(c, *r, sves ? r->svesPartTo : r->vesPartTo);
        if (a > b) std::swap(a, b);
        if (a >= 0)
            if (plat::HBRUSH band = GetBrushByColor(SettingsColour(39))) {
                const plat::RECT m{a, 3, b + 1, 6};
                plat::FillRect(dc, &m, band);
            }
    }
}

}  // namespace

void DrawHrtNavigator(plat::HWND window, plat::HDC dc, int viewType) {
    if (!dc) return;
    const HRT_CHART c = BeginHrtChart(window, dc, 10, 12, 12, 13);
    const bool sves = viewType == 87;
    const int colour = sves ? 32 : 31;
    // On paper the axis lies on the plot's bottom line, as the other turbulence charts' axes
    // do: the band keeps 3 mm under its plot, room for the tick and its label but for no gap
    // above them.
    const int axis = c.paper ? c.bottom : c.bottom + 2;
    DrawHrtHourAxis(dc, c, axis);
    if (!c.paper) {
        if (plat::HBRUSH back = GetBrushByColor(SettingsColour(8))) {
            const plat::RECT plot{c.left, c.top, c.right, c.bottom};
            plat::FillRect(dc, &plot, back);
        }
        // The legend stands in the plot; a pane too low for it there (a smaller window) has it
        // in the empty left margin instead, ending above the hour axis.
        plat::TEXTMETRIC tm{};
        plat::GetTextMetrics(dc, &tm);
        int x = c.left + 7, y = PanelGeom.topMargin + 3;
        if (y + tm.tmHeight > axis) {
            x = 5;
            y = std::max(2, static_cast<int>(axis - tm.tmHeight));
        }
        HrtText(dc, x, y, colour, sves ? " SVESs" : " VESs");
    } else {
        UseFont(dc, HrtPaperLayout.captionFont);
        HrtText(dc, 1500, c.bandTop * 100, colour, sves ? " SVESs" : " VESs");
    }
    if (const HRT2_TYPE* r = HrtComputed ? HrtRecord : nullptr) {
        UsePen(dc, SettingsColour(colour));
        for (int i = 0; i < r->entryCount; ++i)
            if (Marked(r->beats[static_cast<std::size_t>(i)], viewType)) {
                const int x = EntryX(c, *r, i);
                Line(dc, x, c.top, x, c.bottom);
            }
    }
    if (!c.paper) DrawSelection(dc, c, viewType);
    EndHrtChart(c);
}

void DrawNavigatorSelection(int viewType) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (!doc || doc->screenMode != 24) return;
    for (DRAW_WIN_TYPE* pane : doc->panes) {
        if (!pane || !pane->hwnd || pane->viewType != viewType || !plat::IsWindowVisible(pane->hwnd)) continue;
        plat::HDC dc = plat::GetDC(pane->hwnd);
        if (!dc) continue;
        DrawSelection(dc, ScreenPlot(pane->hwnd), viewType);
        plat::ReleaseDC(pane->hwnd, dc);
    }
}
