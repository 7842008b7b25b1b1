// The QT screen's panes (screen mode 28): the framed wrapper and what it hands over to.
//   view 78   the colour legend of the grids' counts
//   view 79   the "man+" scatter (the hand-made selection), only while a selection is valid
//   view 80   the "part" scatter (the time range chosen on the QT trends)
//   view 81   the "all" scatter
// Each scatter is the grid of the lead shown as a 248 x 180 density plot (RR row j at
// x = left + 2j, QT column k at y = bottom - k) in the record's palette on a log10 scale of
// counts, with its fitted line and the fit's figures.
//   DrawQtPaneFrame, DrawQtScatter, DrawQtLegend, QtScatterHeight
#include "holdrix/review/qt_plots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "holdrix/review/chart_draw.h"
#include "holdrix/review/panel_geometry.h"
#include "holdrix/review/qt_analysis.h"
#include "platform/gdi/gdi.h"

namespace {

constexpr int kPlotWidth = 248, kPlotHeight = 180;
constexpr int kLineRoom = 16;  // the figures' line above the plot
constexpr int kGLine = 16;     // the G fit's line below the plot, from its bottom
constexpr int kTextRoom = 14;  // a line of the pane's text
constexpr int kScreenTopMargin = 13;  // SetChartGeometry's top margin

struct QT_PLOT {
    int left = 0, top = 0, bottom = 0;
    int X(int row) const { return left + 2 * row; }
    int Y(int column) const { return bottom - column; }
};

QT_PLOT PlotIn(const plat::RECT& c) {
    QT_PLOT p;
    p.left = c.left + PanelGeom.leftMargin;
    p.top = c.top + PanelGeom.topMargin + kLineRoom;
    p.bottom = p.top + kPlotHeight;
    return p;
}

// Palette index of a count against the lead's scale L (log10 of points / 50, in 0.01 decades).
int PaletteIndex(std::uint32_t count, int scale) {
    if (scale <= 0 || count == 0) return 0;
    const double v = std::min(100 * std::log10(static_cast<double>(count)), static_cast<double>(scale));
    return std::clamp(static_cast<int>(v * 256 / scale), 0, 255);
}

void Axes(plat::HDC dc, const QT_PLOT& p, const char* caption) {
    UsePen(dc, PanelGeom.colour1);
    plat::MoveToEx(dc, p.left, p.top, nullptr);
    plat::LineTo(dc, p.left, p.bottom);
    plat::LineTo(dc, p.left + kPlotWidth, p.bottom);
    plat::SetBkMode(dc, plat::TRANSPARENT);
    plat::SetTextColor(dc, SettingsColour(6));
    char text[16];
    for (int ms = 400; ms <= 1200; ms += 200) {
        const int x = p.X(ms / 8 - 50);
        Line(dc, x, p.bottom, x, p.bottom + 3);
        std::snprintf(text, sizeof text, "%d", ms);
        Label(dc, x, p.bottom + 3, plat::TA_CENTER | plat::TA_TOP, text);
    }
    for (int ms = 200; ms <= 500; ms += 100) {
        const int y = p.Y(ms / 2 - 80);
        Line(dc, p.left - 3, y, p.left, y);
        std::snprintf(text, sizeof text, "%d", ms);
        Label(dc, p.left - 5, y - 6, plat::TA_RIGHT | plat::TA_TOP, text);
    }
    plat::SetTextColor(dc, SettingsColour(7));
    Label(dc, 6, 4, plat::TA_LEFT | plat::TA_TOP, caption);
}

void Cells(plat::HDC dc, const QT_PLOT& p, const std::uint32_t grid[kQtRows][kQtColumns], int scale) {
    for (int j = 0; j < kQtRows - 1; ++j)
        for (int k = 0; k < kQtColumns; ++k) {
            const std::uint32_t c = grid[j][k], next = grid[j + 1][k];
            if (c > 0) Dot(dc, p.X(j), p.Y(k), QtPalette[PaletteIndex(c, scale)]);
            if (c + next > 3) Dot(dc, p.X(j) + 1, p.Y(k), QtPalette[PaletteIndex((c + next) / 2, scale)]);
        }
}

// A line of a fit's figures from the plot's left; in a narrow pane (signs and long figures)
// it moves left as far as it must to end inside the pane.
void FigureLine(plat::HDC dc, const plat::RECT& c, int x, int y, const char* text) {
    std::size_t shown = std::strlen(text);
    while (shown > 0 && text[shown - 1] == ' ') --shown;
    plat::SIZE size{};
    plat::GetTextExtentPoint32(dc, text, static_cast<int>(shown), &size);
    x = std::max(std::min<int>(x, c.right - 2 - size.cx), c.left + 2);
    Label(dc, x, y, plat::TA_LEFT | plat::TA_TOP, text);
}

void FittedLine(plat::HDC dc, const QT_PLOT& p, const QT_FIT& fit) {
    if (!fit.lined) return;
    UsePen(dc, SettingsColour(5));
    bool drawing = false;
    for (int j = 0; j < kQtRows - 1; ++j) {
        const int k = fit.line[j];
        if (k < 0 || k >= kQtColumns) {
            drawing = false;
            continue;
        }
        if (drawing) plat::LineTo(dc, p.X(j), p.Y(k));
        else plat::MoveToEx(dc, p.X(j), p.Y(k), nullptr);
        drawing = true;
    }
}

// A set's grid without a qualified beat has no fit: its figures are no value.
bool GridHoldsBeats(const std::uint32_t grid[kQtRows][kQtColumns]) {
    for (int j = 0; j < kQtRows; ++j)
        for (int k = 0; k < kQtColumns; ++k)
            if (grid[j][k] > 0) return true;
    return false;
}

}  // namespace

int QtScaleOf(std::uint32_t points) {
    if (points == 0) return 0;
    return static_cast<int>(100 * std::log10(static_cast<double>(points) / 50));
}

void DrawQtScatter(plat::HDC dc, const plat::RECT& c, int set) {
    static const char* const kCaptions[kQtSets] = {"all [ms]", "part [ms]", "man+ [ms]"};
    const QT_PLOT p = PlotIn(c);
    Axes(dc, p, kCaptions[set]);
    const QTA_TYPE* q = QtAnalysis;
    if (!q) return;
    if (set == kQtManual && !q->selectionValid) return;
    const int lead = QtLeadShown();
    Cells(dc, p, q->grids[set][lead], QtScaleOf(QtPointCount[lead]));
    const QT_FIT& fit = q->fits[set][lead];
    FittedLine(dc, p, fit);
    const QT_G_FIT& g = q->gFits[set][lead];
    char text[120];
    plat::SetTextColor(dc, SettingsColour(6));
    // A grid without a qualified beat has no fit; one whose beats all lie in one RR row has
    // no line (its slope is no value) and no exponent: their figures are no value either.
    const bool beats = GridHoldsBeats(q->grids[set][lead]);
    if (beats && fit.lined)
        std::snprintf(text, sizeof text, "L: r=%.2f  slp=%.2f  err=%.2f  QTc=%.0f    ", fit.r, fit.slope, fit.error,
                      fit.qtc);
    else
        std::snprintf(text, sizeof text, "L: r=-  slp=-  err=-  QTc=-    ");
    FigureLine(dc, c, p.left, p.top - kLineRoom + 2, text);
    if (beats && g.fitted)
        std::snprintf(text, sizeof text, "G: r_min=%.5f  a=%.3f  err=%.2f  QTc=%.0f    ", g.rMin, g.a, g.error, g.qtc);
    else
        std::snprintf(text, sizeof text, "G: r_min=-  a=-  err=-  QTc=-    ");
    FigureLine(dc, c, p.left, p.bottom + kGLine, text);
}

int QtScatterHeight() { return kScreenTopMargin + kLineRoom + kPlotHeight + kGLine + kTextRoom; }

void DrawQtLegend(plat::HDC dc, const plat::RECT& c) {
    const int bottom = c.bottom - PanelGeom.bottomMargin, top = c.top + PanelGeom.topMargin;
    const double perDecade = (bottom - top) / std::log10(200000.0);
    const std::uint32_t points = QtAnalysis ? QtPointCount[QtLeadShown()] : 0;
    const double decades = points > 50 ? std::log10(points / 50.0) : 0;
    DrawLogColourBar(dc, c.left + 6, bottom, 19, perDecade, decades, QtPalette, top);
}

int DrawQtPaneFrame(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc) {
    if (!pane) return 0;
    const plat::RECT c = BeginWrappedPane(window, dc, 1);
    switch (pane->viewType) {
    case 78: DrawQtLegend(dc, c); break;
    case 79: DrawQtScatter(dc, c, kQtManual); break;
    case 80: DrawQtScatter(dc, c, kQtPart); break;
    case 81: DrawQtScatter(dc, c, kQtAll); break;
    default: break;
    }
    return 0;
}
