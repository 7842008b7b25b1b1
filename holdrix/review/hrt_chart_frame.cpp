// The turbulence charts' frame, plot area and hour axis, on screen and on paper.
//   HrtPaperLayout, BeginHrtChart, EndHrtChart, HrtMinuteX, DrawHrtHourAxis, HrtText,
//   HrtRecordMinutes
#include "holdrix/review/hrt_chart_frame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "holdrix/analysis/rhythm/hrt.h"
#include "holdrix/base/axis_labels.h"
#include "holdrix/base/page_primitives.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/review/chart_axes.h"
#include "holdrix/review/chart_draw.h"
#include "holdrix/review/hrt_charts.h"
#include "holdrix/review/panel_geometry.h"
#include "platform/gdi/gdi.h"

// Shared by the charts of a page: neither BeginHrtChart nor EndHrtChart sets positionMm back to
// the top.
HRT_PAPER_LAYOUT HrtPaperLayout;

namespace {

// 25 hours of 60 minutes are the 1,500 that HrtMinuteX and HrtRecordMinutes write out, so they
// change together.
constexpr int kHours = 25;

}  // namespace

// Fills the returned chart and also resets the shared PanelGeom. The screen ignores band and
// advance; paper ignores both colours.
HRT_CHART BeginHrtChart(plat::HWND window, plat::HDC dc, int band, int advance, int colour1, int colour2) {
    HRT_CHART c;
    c.paper = ChartPrinting(window);
    if (!c.paper) {
        const plat::RECT r = ClientSize(window);
        c.width = r.right;
        c.height = r.bottom;
        PanelGeom = PANEL_GEOM_TAB{};
        PanelGeom.leftMargin = 55;
        PanelGeom.bottomMargin = 19;
        PanelGeom.rightMargin = 20;
        PanelGeom.topMargin = 13;
        PanelGeom.textHeight = 14;
        PanelGeom.tickLength = 3;
        PanelGeom.colour1 = SettingsColour(colour1);
        PanelGeom.colour2 = SettingsColour(colour2);
        UsePen(dc, SettingsColour(10));
        plat::MoveToEx(dc, 2, 1, nullptr);
        plat::LineTo(dc, c.width - 2, 1);
        plat::LineTo(dc, c.width - 2, c.height - 1);
        plat::LineTo(dc, 2, c.height - 1);
        plat::LineTo(dc, 2, 1);
        c.left = PanelGeom.leftMargin;
        c.top = PanelGeom.topMargin;
        // EntryUnder in hrt_screen.cpp inverts this layout with 55 and 75 (55 + 20) written out,
        // and ScreenPlot repeats the margins; changing one alone makes clicks or marks miss their
        // beats. A pane 800 wide has its plot from 55 to 780.
        c.right = c.width - PanelGeom.rightMargin;
        c.bottom = c.height - PanelGeom.bottomMargin;
        UseFont(dc, 2);
        return c;
    }
    const int y = HrtPaperLayout.positionMm;
    c.band = band;
    c.advance = advance;
    c.bandTop = y;
    UsePen(dc, SettingsColour(5));
    DrawFrameRect(dc, 14, y, 194, y + band);
    DrawFrameRect(dc, 34, y + 2, 190, y + band - 3);
    int l = 34, t = y + 2, r = 190, b = y + band - 3;
    // The frames were drawn in mm, but the plot area is returned in page units. A band of 10 at 28
    // has its plot from 30 to 35 mm.
    MmToPageUnits(&l, &t, &r, &b);
    c.left = l;
    c.top = t;
    c.right = r;
    c.bottom = b;
    // Paper sets no text height of its own, so the current one is carried over the reset.
    const int textHeight = PanelGeom.textHeight;
    PanelGeom = PANEL_GEOM_TAB{};
    PanelGeom.textHeight = textHeight;
    PanelGeom.tickLength = 100;
    PanelGeom.colour1 = SettingsColour(75);
    PanelGeom.colour2 = SettingsColour(76);
    if (RecordDoc && RecordDoc->panes[0]) RecordDoc->panes[0]->viewType = 90;
    UseFont(dc, HrtPaperLayout.axisFont);
    return c;
}

void EndHrtChart(const HRT_CHART& chart) {
    // The navigator's band of 10 with an advance of 12 leaves a 2 mm gap.
    if (chart.paper) HrtPaperLayout.positionMm += chart.advance;
}

int HrtMinuteX(const HRT_CHART& chart, long minuteIndex) {
    // Multiplying first keeps the precision: minute 750 of a 725 wide plot is 362 from the left,
    // where dividing first gives 0.
    return chart.left + static_cast<int>(minuteIndex * chart.Width() / 1500);
}

void DrawHrtHourAxis(plat::HDC dc, const HRT_CHART& chart, int y) {
    // The hour is above the low byte, which holds the minute.
    const int startHour = HrtStartTime >> 8;
    const int tick = chart.paper ? 100 : 3;
    UsePen(dc, SettingsColour(5));
    Line(dc, chart.left, y, chart.right, y);
    plat::SetBkMode(dc, plat::TRANSPARENT);
    plat::SetTextColor(dc, SettingsColour(6));
    char text[8];
    const int step = AxisLabelStep(dc, (HrtMinuteX(chart, 60L * (kHours - 1)) - HrtMinuteX(chart, 0)) / double(kHours - 1),
                                   "23");
    for (int i = 0; i < kHours; ++i) {
        const int x = HrtMinuteX(chart, 60L * i);
        Line(dc, x, y, x, y + tick);
        // Hour 0 keeps its tick but gets no label.
        if (i == 0 || i % step != 0) continue;
        std::snprintf(text, sizeof text, "%d", (startHour + i) % 24);
        Label(dc, x, TickLabelTop(y + tick, chart.paper), plat::TA_CENTER | plat::TA_TOP, text);
    }
    Label(dc, chart.right + (chart.paper ? 50 : 3), AxisCaptionTop(y, y + tick, chart.paper), plat::TA_LEFT | plat::TA_TOP,
          "[h]");
}

// Leaves the text alignment as the caller set it; DrawSlopeLfChart relies on this to right-align
// its caption.
void HrtText(plat::HDC dc, int x, int y, int colour, const char* text) {
    plat::SetBkMode(dc, plat::TRANSPARENT);
    plat::SetTextColor(dc, SettingsColour(colour));
    plat::TextOut(dc, x, y, text, static_cast<int>(std::strlen(text)));
}

// Index 0 is the full hour, so a start at 08:40 gives first 40, and a 25-hour record is cut from
// 1,500 to 1,460 minutes to stay on the axis.
void HrtRecordMinutes(int* first, int* count) {
    *first = HrtStartTime & 0xFF;
    *count = static_cast<int>(std::clamp(HrtRecordSeconds / 60, 0L, static_cast<long>(1500 - *first)));
}
