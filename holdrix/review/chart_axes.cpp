// The hour axes' pieces.
//   ChartBox, GridX, ValueY, DrawAxisLines, DrawHourTicks, TickLabelTop, AxisCaptionTop,
//   DrawDotRow, DrawValueLabel,
//   KeepValueLabelsClearOf, ClearOfKeptBoxes
#include "holdrix/review/chart_axes.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "holdrix/base/axis_labels.h"
#include "holdrix/review/chart_draw.h"
#include "holdrix/review/panel_geometry.h"
#include "platform/gdi/gdi.h"

// Turns a pane's rectangle into plot corners and draws axes, ticks, dots and labels at positions
// computed from them. The margins, tick length, text height and axis colour come from the shared
// PanelGeom, which must already suit the screen or page when a box is made and while it is drawn
// on. GridX and ValueY do the scaling in integers with the box's precision. The boxes that value
// labels avoid are kept between calls, so they have to be set before the labels are drawn and hold
// for later charts until replaced.
CHART_BOX ChartBox(int left, int top, int right, int bottom, long precision) {
    CHART_BOX box;
    box.x0 = left + PanelGeom.leftMargin;
    box.x1 = right - PanelGeom.rightMargin;
    box.y0 = top + PanelGeom.topMargin;
    box.y1 = bottom - PanelGeom.bottomMargin;
    box.precision = precision;
    return box;
}

int GridX(const CHART_BOX& box, long i, long n) {
    if (n <= 0) return box.x0;
    // The step is cut to 1/precision, so the last position can fall just short of x1: for a width
    // of 610, n = 25 and precision 1024 it is 24985, and i = 25 gives 609.
    const long step = static_cast<long>(box.x1 - box.x0) * box.precision / n;
    return box.x0 + static_cast<int>(i * step / box.precision);
}

int ValueY(const CHART_BOX& box, long v, long low, long high) {
    // An empty or reversed range lands on the time axis, which also avoids dividing by zero.
    // Values outside low..high are not clamped and fall outside the plot.
    if (high <= low) return box.y1;
    const long step = static_cast<long>(box.y1 - box.y0) * box.precision / (high - low);
    return box.y1 - static_cast<int>((v - low) * step / box.precision);
}

void DrawAxisLines(plat::HDC dc, const CHART_BOX& box) {
    UsePen(dc, PanelGeom.colour1);
    Line(dc, box.x0, box.y0, box.x0, box.y1);
    Line(dc, box.x0, box.y1, box.x1, box.y1);
}

namespace {

constexpr int kPaperLabelRise = 20;  // 0.2 mm

}  // namespace

int TickLabelTop(int tickEnd, bool paper) { return paper ? tickEnd - kPaperLabelRise : tickEnd; }

int AxisCaptionTop(int axisY, int tickEnd, bool paper) { return paper ? axisY : tickEnd; }

void DrawHourTicks(plat::HDC dc, const CHART_BOX& box, int startHour, bool paper) {
    const int tick = PanelGeom.tickLength;
    UsePen(dc, PanelGeom.colour1);
    char text[16];
    // A narrow chart labels every few hours only, so that the labels stay apart.
    const int step = AxisLabelStep(dc, (box.x1 - box.x0) / 25.0, "23");
    // The caption at the axis' end keeps the labels before it clear.
    const int captionLeft = box.x1 - LabelWidth(dc, "[hour]") / 2 - LabelWidth(dc, " ");
    // The 25th position carries the caption instead of a tick.
    for (int i = 1; i <= 24; ++i) {
        const int x = GridX(box, i, 25);
        Line(dc, x, box.y1 - tick + 1, x, box.y1 + tick);
        if (i % step != 0) continue;
        // Hours wrap at midnight: start hour 22 labels the third tick 1.
        std::snprintf(text, sizeof text, "%d", (startHour + i) % 24);
        if (x + (LabelWidth(dc, text) + 1) / 2 > captionLeft) continue;
        Label(dc, x, TickLabelTop(box.y1 + tick, paper), plat::TA_CENTER | plat::TA_TOP, text);
    }
    Label(dc, box.x1, AxisCaptionTop(box.y1, box.y1 + tick, paper), plat::TA_CENTER | plat::TA_TOP, "[hour]");
}

void DrawDotRow(plat::HDC dc, const CHART_BOX& box, int y, int stepsPerHour, plat::COLORREF colour) {
    const long n = 25L * stepsPerHour;
    for (long i = 0; i <= n; ++i) Dot(dc, GridX(box, i, n), y, colour);
}

namespace {

std::vector<plat::RECT>& KeptClear() {
    static std::vector<plat::RECT> boxes;
    return boxes;
}

}  // namespace

void KeepValueLabelsClearOf(std::vector<plat::RECT> boxes) { KeptClear() = std::move(boxes); }

bool ClearOfKeptBoxes(const plat::RECT& label) {
    for (const plat::RECT& k : KeptClear())
        if (label.left < k.right && k.left < label.right && label.top < k.bottom && k.top < label.bottom) return false;
    return true;
}

// Sets no pen, so the tick takes whichever one is selected.
void DrawValueLabel(plat::HDC dc, const CHART_BOX& box, int y, const char* text) {
    const int tick = PanelGeom.tickLength;
    Line(dc, box.x0 - tick, y, box.x0 + tick, y);
    if (!text || !*text) return;
    if (!KeptClear().empty()) {
        plat::TEXTMETRIC tm{};
        plat::GetTextMetrics(dc, &tm);
        // The same baseline as the Label call below; the box tested reaches from there up by the
        // font's ascent. The two must change together.
        const int base = y + PanelGeom.textHeight / 3;
        if (!ClearOfKeptBoxes(plat::RECT{box.x0 - tick - LabelWidth(dc, text), base - tm.tmAscent, box.x0 - tick, base}))
            return;
    }
    Label(dc, box.x0 - tick, y + PanelGeom.textHeight / 3, plat::TA_RIGHT | plat::TA_BASELINE, text);
}
