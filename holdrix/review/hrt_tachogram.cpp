// The averaged tachograms of the turbulence screen: 30 RR intervals around the qualifying
// premature beats (ten before, the coupling interval, the pause, eighteen after), averaged
// over the part chosen on a navigator (view 50) or over the whole recording (view 51), of
// the class the screen shows (SVES or VES), with their onset and slope.
//   DrawTurbulenceTachogram, DrawTurbulencePane
#include <algorithm>
#include <cstdio>

#include "holdrix/analysis/rhythm/hrt.h"
#include "holdrix/base/gdi_pool.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/review/chart_draw.h"
#include "holdrix/review/hrt_chart_frame.h"
#include "holdrix/review/hrt_charts.h"
#include "holdrix/review/panel_geometry.h"
#include "platform/gdi/gdi.h"

namespace {

constexpr int kSpanX = 300;  // the x axis: 10 units a beat

struct TACHOGRAM_SCALE {
    int lower = 500, span = 500;
};

// The scale of the mean intervals (ms) leaving out the coupling interval and the pause.
TACHOGRAM_SCALE ScaleOf(int count, const std::int32_t* sums) {
    TACHOGRAM_SCALE s;
    if (count <= 0) return s;
    int largest = 0, smallest = 100000;
    for (int k = 0; k < kHrtSums; ++k) {
        if (k == 10 || k == 11) continue;
        const int v = sums[k] * 4 / count;
        largest = std::max(largest, v);
        smallest = std::min(smallest, v);
    }
    s.lower = smallest / 100 * 100 - 100;
    s.span = (largest / 100 + 2) * 100 - s.lower;
    return s;
}

int ValueY(const HRT_CHART& c, const TACHOGRAM_SCALE& s, int v) {
    return c.bottom - static_cast<int>(static_cast<long>(v - s.lower) * c.Height() / s.span);
}

int AxisX(const HRT_CHART& c, int x) { return c.left + x * c.Width() / kSpanX; }

void DrawTachogramAxes(plat::HDC dc, const HRT_CHART& c, const TACHOGRAM_SCALE& s) {
    UsePen(dc, PanelGeom.colour1);
    plat::MoveToEx(dc, c.left, c.top, nullptr);
    plat::LineTo(dc, c.left, c.bottom);
    plat::LineTo(dc, c.right, c.bottom);
    plat::LineTo(dc, c.right, c.top);
    plat::LineTo(dc, c.left, c.top);
    const plat::COLORREF grid = SettingsColour(5);
    plat::SetBkMode(dc, plat::TRANSPARENT);
    plat::SetTextColor(dc, SettingsColour(6));
    char text[16];
    for (int x = 0; x <= kSpanX; x += 50) {
        const int px = AxisX(c, x);
        for (int y = c.top; y < c.bottom; y += 3) Dot(dc, px, y, grid);
        std::snprintf(text, sizeof text, "%d", (x - 100) / 10);
        // On the screen the first label starts at the axis: centred there it would run into the
        // value label of the bottom row, left of the axis.
        if (x == 0 && !c.paper) Label(dc, px - 2, c.bottom + 3, plat::TA_LEFT | plat::TA_TOP, text);
        else Label(dc, px, c.bottom + 3, plat::TA_CENTER | plat::TA_TOP, text);
    }
    for (int i = 0; i <= s.span; i += 12) {
        const int v = s.lower + i, y = ValueY(c, s, v);
        if (v % 50 < 12) {
            for (int x = c.left; x < c.right; x += 3) Dot(dc, x, y, grid);
            UsePen(dc, grid);
            Line(dc, c.left - PanelGeom.tickLength, y, c.left, y);
        } else {
            for (int x = 0; x <= kSpanX; x += 50) Dot(dc, AxisX(c, x), y, grid);
        }
    }
    for (int i = 0; i <= s.span; i += 100) {
        std::snprintf(text, sizeof text, "%d", s.lower + i);
        Label(dc, c.left - 5, ValueY(c, s, s.lower + i) - 6, plat::TA_RIGHT | plat::TA_TOP, text);
    }
}

void DrawTachogramBars(plat::HDC dc, const HRT_CHART& c, const TACHOGRAM_SCALE& s, int count, const std::int32_t* sums,
                       plat::COLORREF colour) {
    if (count <= 0) return;
    plat::HBRUSH brush = GetBrushByColor(colour);
    if (!brush) return;
    for (int k = 0; k < kHrtSums; ++k) {
        const int v = std::clamp(static_cast<int>(sums[k] * 4 / count), s.lower, s.lower + s.span);
        const int x = c.left + k * c.Width() / kHrtSums;
        const plat::RECT bar{x, ValueY(c, s, v), x + c.Width() / kHrtSums + 1, c.bottom};
        plat::FillRect(dc, &bar, brush);
    }
}

}  // namespace

void DrawTurbulenceTachogram(plat::HWND window, plat::HDC dc, int viewType) {
    if (!dc) return;
    const HRT_CHART c = BeginHrtChart(window, dc, 0, 0, 4, 4);
    const bool part = viewType % 2 == 0;  // 50 (48, 100) the part; 51 (49, 101) all
    const bool ves = HrtPaneMode == 7;
    int count = 0;
    const std::int32_t* sums = nullptr;
    if (const HRT2_TYPE* r = HrtComputed ? HrtRecord : nullptr) {
        count = part ? (ves ? r->vesPartCount : r->svesPartCount) : (ves ? r->vesCount : r->svesCount);
        sums = part ? (ves ? r->vesPartSums : r->svesPartSums) : (ves ? r->vesSums : r->svesSums);
    }
    const TACHOGRAM_SCALE s = sums ? ScaleOf(count, sums) : TACHOGRAM_SCALE{};
    DrawTachogramAxes(dc, c, s);
    if (sums)
        DrawTachogramBars(dc, c, s, count, sums,
                          SettingsColour(c.paper ? 77 : part ? 39 : ves ? 31 : 32));
    UseFont(dc, 1);
    HrtText(dc, 5, 10, 7, "R-R");
    HrtText(dc, 5, 26, 6, "[ms]");
    HrtText(dc, 5, c.height - 30, 7, part ? "part" : "all");
    if (sums && count >= 1) {
        float slope = 0, onset = 0;
        ComputeOnsetSlope(count, sums, &slope, &onset);
        UseFont(dc, 2);
        char text[40];
        std::snprintf(text, sizeof text, "n: %d", count);
        HrtText(dc, c.right - 70, c.top + 15, 6, text);
        std::snprintf(text, sizeof text, "onset: %1.1f%%", static_cast<double>(onset));
        HrtText(dc, c.right - 91, c.top + 27, 6, text);
        std::snprintf(text, sizeof text, "slope: %1.1f", static_cast<double>(slope));
        HrtText(dc, c.right - 91, c.top + 39, 6, text);
    }
    EndHrtChart(c);
}

int DrawTurbulencePane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc) {
    if (!pane || !RecordDoc || RecordDoc->screenMode != 24) return 0;
    DrawTurbulenceTachogram(window, dc, pane->viewType);
    return 0;
}
