// The heart-rate-variability charts: NRR trend (view 34), pNN50 and rMSSD bars (35, 36),
// RR histograms (37, 38), Lorenz plots (39, 40), the SDNN bars and pieces of the SDNN pane,
// and the spectrum axes of the frequency panes.
//   DrawRrHistogramAxes, DrawRrHistogram, RrHistogramScale, DrawLorenzAxes, DrawLorenzPoints,
//   DrawSdnnBars, DrawPnn50Bars, DrawRmssdBars, DrawSpectrumAxes, DrawSdnnCaption,
//   PlotSingleFileSdnn, PaintHrvTrendPane, PaintPnn50Pane, PaintRmssdPane,
//   PaintRrHistogramPane, PaintLorenzPane
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "holdrix/review/chart_axes.h"
#include "holdrix/review/chart_draw.h"
#include "holdrix/review/panel_geometry.h"
#include "holdrix/review/trend_painters.h"
#include "holdrix/review/view_readers.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/byte_order.h"

namespace {

// A time label centred under its tick. On the screen the last one, at the axis' end, would
// pass the pane's edge (the right margin is narrower than half of "2000"): it ends at the edge.
// On paper the label stands 0.2 mm higher (TickLabelTop) and ends at most 1.8 mm past the
// plot's right edge, clear of the chart's frame 2 mm past it.
void TimeLabel(plat::HDC dc, int x, int y, int right, bool print, const char* text) {
    plat::SIZE size{};
    plat::GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &size);
    const int last = print ? right + 180 : right;
    y = TickLabelTop(y, print);
    // Half the width is rounded up, so a label 31 wide needs 16 to the right of its tick. Where
    // that passes the limit, the label is right-aligned at the limit instead of centred.
    if (x + (size.cx + 1) / 2 > last)
        Label(dc, last, y, plat::TA_RIGHT | plat::TA_TOP, text);
    else
        Label(dc, x, y, plat::TA_CENTER | plat::TA_TOP, text);
}

// The last word the charts read is the final cell of the second Lorenz grid, 16334 + 125 * 125 - 1
// = 31958. It ends at byte 127836 and so fits. ReadHrvTimeBlock is handed the pointer without this
// size, so the constant has to cover whatever it writes.
constexpr std::size_t kHrvBufferSize = 127846;
constexpr int kHourlyRows = 25;
// Table starts in the block, counted in 32-bit words. From rMSSD on they follow each other without
// a gap: 184 + 25 hours = 209, 209 + 250 bins = 459, 459 + 250 = 709, 709 + 125 * 125 cells =
// 16334. A changed row, bin or cell count therefore needs the later starts moved too, or one table
// is read into the next.
constexpr int kSdnnWord = 54, kPnn50Word = 158, kRmssdWord = 184;
constexpr int kRrBins = 250, kAllBinsWord = 209, kNormalBinsWord = 459;
constexpr int kLorenzCells = 125, kAllGridWord = 709, kNormalGridWord = 16334;

// The HRV block read into a buffer of the chart's own; null when it cannot be had.
struct HRV_BLOCK {
    // Null when the allocation failed. Word and Empty read through it without a test, so callers
    // check it first.
    std::unique_ptr<std::uint8_t[]> bytes;
    // There is no bounds check on i. The cast keeps the sign, so a stored 0xFFFFFFFF reads as -1,
    // which in word 0 marks a block without results; otherwise DrawBars takes word 0 as the number
    // of hourly rows.
    std::int32_t Word(int i) const { return static_cast<std::int32_t>(GetU32(bytes.get() + 4 * i)); }
    bool Empty() const { return Word(0) == -1; }
};

// The allocation gives null instead of throwing, so a chart that cannot get its buffer returns
// from painting without an exception. Each call reads the block anew; nothing is kept between
// charts.
HRV_BLOCK ReadHrv() {
    HRV_BLOCK block;
    block.bytes.reset(new (std::nothrow) std::uint8_t[kHrvBufferSize]);
    if (block.bytes) ReadHrvTimeBlock(RecordDoc, block.bytes.get());
    return block;
}

// True for a reversed box as well as an empty one, as when the margins are larger than the pane.
bool PlotTooSmall(const CHART_BOX& box) { return box.x1 <= box.x0 || box.y1 <= box.y0; }

// Goes back to the starting corner because LineTo leaves out its end pixel. The colour1 pen stays
// selected, and the axis functions draw their first ticks with it.
void ClosedBox(plat::HDC dc, const CHART_BOX& box) {
    UsePen(dc, PanelGeom.colour1);
    plat::MoveToEx(dc, box.x0, box.y0, nullptr);
    plat::LineTo(dc, box.x1, box.y0);
    plat::LineTo(dc, box.x1, box.y1);
    plat::LineTo(dc, box.x0, box.y1);
    plat::LineTo(dc, box.x0, box.y0);
}

// x of a value 0..range along the plot, y likewise.
int AlongX(const CHART_BOX& box, long v, long range) { return GridX(box, v, range); }

void AxisText(plat::HWND window, plat::HDC dc) {
    if (!ChartPrinting(window)) plat::SetBkColor(dc, SettingsColour(9));
    plat::SetTextColor(dc, SettingsColour(6));
}

void Caption(plat::HWND window, plat::HDC dc, int x, int y, const char* text, int colour, int font) {
    UseFont(dc, font);
    if (!ChartPrinting(window)) plat::SetBkColor(dc, SettingsColour(9));
    plat::SetTextColor(dc, SettingsColour(colour));
    Label(dc, x, y, plat::TA_LEFT | plat::TA_TOP, text);
}

// The boxes that the captions at the left edge of the pane being painted take (screen only):
// a value label that would run into one is left out.
std::vector<plat::RECT> KeptClear;

// Measures with the text, position and font that the later Caption call uses; the two calls must
// be changed together. It leaves its font selected, so the caller selects the value labels' font
// again before drawing axes.
void KeepClearOf(plat::HDC dc, int x, int y, const char* text, int font) {
    UseFont(dc, font);
    plat::SIZE size{};
    plat::GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &size);
    KeptClear.push_back(plat::RECT{x, y, x + size.cx, y + size.cy});
}

// A value label right-aligned at x on the baseline y, unless it would run into a caption.
void ValueLabel(plat::HDC dc, int x, int y, const char* text) {
    // Measured in the font selected at the time. The box reaches from the ascent above the
    // baseline to the descent below it, and boxes that merely touch do not count as a collision.
    // With KeptClear empty, each label is drawn.
    plat::SIZE size{};
    plat::GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &size);
    plat::TEXTMETRIC tm{};
    plat::GetTextMetrics(dc, &tm);
    const plat::RECT box{x - size.cx, y - tm.tmAscent, x, y + tm.tmDescent};
    for (const plat::RECT& k : KeptClear)
        if (box.left < k.right && k.left < box.right && box.top < k.bottom && k.top < box.bottom) return;
    Label(dc, x, y, plat::TA_RIGHT | plat::TA_BASELINE, text);
}

enum class BarKind { kSdnn, kPnn50, kRmssd };

// Draws one mark per hour from the block's table for the kind. Row p stands at minute p * 60 of
// the time axis. Scales are kept in 1/1024 units, so that whole-number division does not lose the
// fraction of a pixel per minute or per value.
void DrawBars(plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom, BarKind kind) {
    HRV_BLOCK block = ReadHrv();
    if (!block.bytes || block.Empty()) return;
    // The stored count is capped at the table length; a larger one would read on into the
    // following table.
    const int count = std::min(block.Word(0), kHourlyRows);
    if (count < 1) return;
    const bool print = ChartPrinting(window);
    const CHART_BOX box = ChartBox(left, top, right, bottom, 1024);
    if (PlotTooSmall(box)) return;
    const long hscale = static_cast<long>(box.x1 - box.x0) * 1024 / kTrendMinutes;
    const int word = kind == BarKind::kSdnn ? kSdnnWord : kind == BarKind::kPnn50 ? kPnn50Word : kRmssdWord;
    // The value at the top of the plot. For SDNN it belongs to the logarithmic scale below, where
    // 240 stands for 1000 ms; for the other two it is the value itself, 100 % and 150 ms.
    const long full = kind == BarKind::kSdnn ? 240 : kind == BarKind::kPnn50 ? 100 : 150;
    const long vscale = static_cast<long>(box.y1 - box.y0) * 1024 / full;
    const plat::COLORREF pen = SettingsColour(print ? 77 : kind == BarKind::kSdnn ? 42 : 38);
    const plat::COLORREF brush =
        SettingsColour(print ? 77 : kind == BarKind::kSdnn ? 42 : kind == BarKind::kPnn50 ? 43 : 44);
    UsePen(dc, pen);
    UseBrush(dc, brush);
    const int width = print ? 200 : 10;
    for (int p = 0; p < count; ++p) {
        const std::int32_t v = block.Word(word + p);
        // An hour without a positive value gets no mark, which also keeps zero and negative
        // numbers away from the logarithm.
        if (v <= 0) continue;
        const int x = box.x0 + static_cast<int>(p * 60L * hscale / 1024);
        if (kind == BarKind::kSdnn) {
            // 80 units a decade: 10 ms is plotted at 80, 100 ms at 160 and 1000 ms at 240. SDNN is
            // shown as a thin block with its top at the value, not as a bar standing on the axis.
            const long plotted = static_cast<long>(80 * std::log10(static_cast<double>(v)));
            const int yTop = box.y1 - static_cast<int>(plotted * vscale / 1024);
            // A block lower than its height above the axis is cut off at the axis.
            const int yBottom = std::min(yTop + (print ? 40 : 4), box.y1);
            plat::Rectangle(dc, x, yTop, x + width, yBottom);
        } else {
            // A value above the full scale is drawn at full height, so an rMSSD of 180 looks the
            // same as one of 150.
            const int yTop = box.y1 - static_cast<int>(std::min<long>(v, full) * vscale / 1024);
            plat::Rectangle(dc, x, yTop, x + width, box.y1);
        }
    }
}

// Handles pNN50 and rMSSD; a kind other than kPnn50 is drawn as rMSSD. The captions come last so
// that the bars cannot cover them.
void HourlyBarPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, BarKind kind, const char* title,
                   const char* unit) {
    const plat::RECT c = ClientSize(window);
    SetChartGeometry(ScreenLeftMargin);
    UseFont(dc, 2);
    DrawHourAxis(pane, window, dc, c.left, c.top, c.right, c.bottom);
    PanelGeom.colour1 = PanelGeom.colour2 = SettingsColour(52);
    if (kind == BarKind::kPnn50) DrawPnn50Bars(window, dc, c.left, c.top, c.right, c.bottom);
    else DrawRmssdBars(window, dc, c.left, c.top, c.right, c.bottom);
    DrawChartFrame(window, dc);
    Caption(window, dc, 10, 10, title, 7, 1);
    Caption(window, dc, 10, 26, unit, 6, 1);
}

// Used by the histogram and Lorenz panes. It writes the shared PanelGeom, so it has to run before
// anything is measured or drawn: HistogramNameTop and the axis functions read these margins, the
// tick length, the text height and colour1.
void HistogramGeometry() {
    PanelGeom.leftMargin = 60;
    PanelGeom.bottomMargin = 16;
    PanelGeom.rightMargin = 10;
    PanelGeom.topMargin = 10;
    PanelGeom.textHeight = 14;
    PanelGeom.tickLength = 3;
    PanelGeom.colour1 = SettingsColour(4);
}

}  // namespace

namespace {

// The y of the count num / den on a histogram's scale: 1/1024 of a unit per count, the same
// for its bars and for its value rows and labels.
int HistogramY(const CHART_BOX& box, long long num, long long den, int fullScale) {
    // fullScale must not be 0; callers test it or take it from RrHistogramScale. With a plot 500
    // high and a scale of 400, vscale is 1280. A count of 100 (den 1) rises 100 * 1280 / 1024 =
    // 125, and grid row 10 of 40, passed as 4000 / 40, rises the same 125, so bars and rows meet
    // exactly.
    const long long vscale = static_cast<long long>(box.y1 - box.y0) * 1024 / fullScale;
    return box.y1 - static_cast<int>(num * vscale / (den * 1024));
}

}  // namespace

// Gives the next multiple of 200 above the largest bin: 0 and 199 give 200, 200 gives 400, 950
// gives 1000. The result is at least 200, which keeps it usable as a divisor, and the tallest bar
// stays below the top edge.
int RrHistogramScale(int largestBin) { return (std::max(largestBin, 0) / 200 + 1) * 200; }

// Selects no font itself: labels are measured and drawn in the one the caller has selected. Value
// labels that would hit a box in KeptClear are dropped, so a pane fills that list before the call.
// A plot that is too small or a scale of 0 leaves just the frame.
void DrawRrHistogramAxes(plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom, int fullScale) {
    if (!dc) return;
    const bool print = ChartPrinting(window);
    const CHART_BOX box = ChartBox(left, top, right, bottom, print ? 16 : 1024);
    AxisText(window, dc);
    ClosedBox(dc, box);
    if (PlotTooSmall(box) || fullScale <= 0) return;
    const int tick = PanelGeom.tickLength;
    char text[16];
    for (int ms = 0; ms <= 2000; ms += 200) {
        const int x = AlongX(box, ms, 2000);
        Line(dc, x, box.y1 - tick, x, box.y1 + tick);
        if (ms % 400 == 0) {
            std::snprintf(text, sizeof text, "%d", ms);
            TimeLabel(dc, x, box.y1 + tick, right, print, text);
        }
    }
    // Row i of 10 k stands for i tenths of a k-th of the full scale, at that value on the
    // bars' own scale (a truncated step would set every row, and the labels, too low).
    const int k = print ? 8 : 4;
    // 40 rows on the screen and 80 on paper. Each k-th row is a major one, which makes ten of
    // them, each a tenth of the full scale.
    const int rows = 10 * k;
    for (int i = 1; i <= rows; ++i) {
        const int y = HistogramY(box, static_cast<long long>(i) * fullScale, rows, fullScale);
        const bool major = i % k == 0;
        if (major) Line(dc, box.x0 - tick, y, box.x0, y);
        // Major rows are dotted every 50 ms on the screen and every 25 ms on paper, minor rows
        // every 200 ms, under the time ticks.
        const int dotStep = major ? 200 / k : 200;
        for (int ms = 0; ms <= 2000; ms += dotStep) Dot(dc, AlongX(box, ms, 2000), y, major ? PanelGeom.colour1 : SettingsColour(5));
    }
    // The six labels stand at fifths of the scale. A scale from RrHistogramScale is a multiple of
    // 200, so they are whole counts: 1000 gives 0, 200, 400, 600, 800 and 1000.
    for (int j = 0; j <= 5; ++j) {
        const long long v = static_cast<long long>(j) * fullScale / 5;
        std::snprintf(text, sizeof text, "%lld", v);
        // The baseline lies a third of the text height under the row, which centres the digits on
        // it roughly. HistogramNameTop repeats this formula to find the top label's lower edge, so
        // both must change together.
        ValueLabel(dc, box.x0 - tick, HistogramY(box, static_cast<long long>(j) * fullScale, 5, fullScale) + PanelGeom.textHeight / 3,
                   text);
    }
}

// Draws one vertical line per bin. The 250 bins span the 0 to 2000 ms of the axes, so a bin is 8
// ms wide and bin 125 stands at 1000 ms. fullScale must be the value given to the axes, or the
// bars no longer agree with the labels.
void DrawRrHistogram(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom,
                     int fullScale) {
    if (!dc || fullScale <= 0) return;
    HRV_BLOCK block = ReadHrv();
    if (!block.bytes || block.Empty()) return;
    const CHART_BOX box = ChartBox(left, top, right, bottom, 1024);
    if (PlotTooSmall(box)) return;
    // View 37 shows the first bin table; other views, and a missing pane, get the second.
    const int first = pane && pane->viewType == 37 ? kAllBinsWord : kNormalBinsWord;
    const long hscale = static_cast<long>(box.x1 - box.x0) * 1024 / kRrBins;
    UsePen(dc, SettingsColour(ChartPrinting(window) ? 77 : 12));
    for (int b = 0; b < kRrBins; ++b) {
        const std::int32_t n = block.Word(first + b);
        if (n <= 0) continue;
        const int x = box.x0 + static_cast<int>(b * hscale / 1024);
        // A bin above the scale is cut at the plot's top edge.
        Line(dc, x, box.y1, x, HistogramY(box, std::min(n, fullScale), 1, fullScale));
    }
}

// Both axes run from 0 to 2000 ms, and the diagonal marks where the two intervals are equal. As
// with the histogram, the caller selects the font and fills KeptClear beforehand.
void DrawLorenzAxes(plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom) {
    if (!dc) return;
    const bool print = ChartPrinting(window);
    const CHART_BOX box = ChartBox(left, top, right, bottom, print ? 16 : 1024);
    AxisText(window, dc);
    ClosedBox(dc, box);
    Line(dc, box.x0, box.y1, box.x1, box.y0);
    if (PlotTooSmall(box)) return;
    const int tick = PanelGeom.tickLength;
    char text[16];
    for (int ms = 0; ms <= 2000; ms += 200) {
        const int x = AlongX(box, ms, 2000), y = ValueY(box, ms, 0, 2000);
        Line(dc, x, box.y1 - tick, x, box.y1 + tick);
        Line(dc, box.x0 - tick, y, box.x0 + tick, y);
        for (int at = 0; at <= 2000; at += 200) {
            Dot(dc, x, ValueY(box, at, 0, 2000), PanelGeom.colour1);
            Dot(dc, AlongX(box, at, 2000), y, PanelGeom.colour1);
        }
        if (ms % 400 == 0) {
            std::snprintf(text, sizeof text, "%d", ms);
            TimeLabel(dc, x, box.y1 + tick, right, print, text);
            ValueLabel(dc, box.x0 - tick, y + PanelGeom.textHeight / 3, text);
        }
    }
}

// Plots a 125 by 125 grid of counts, each cell 16 ms wide and high on the 2000 ms axes. Cells fall
// into three classes by their share of all counts, told apart by colour on the screen and by mark
// size on paper.
void DrawLorenzPoints(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom) {
    if (!dc) return;
    HRV_BLOCK block = ReadHrv();
    if (!block.bytes || block.Empty()) return;
    const CHART_BOX box = ChartBox(left, top, right, bottom, 1024);
    if (PlotTooSmall(box)) return;
    const int first = pane && pane->viewType == 39 ? kAllGridWord : kNormalGridWord;
    std::int64_t total = 0;
    // Summed in 64 bits, since 15625 counts of 32 bits can pass the 32-bit range. Negative counts
    // add nothing, in line with the drawing loop, which skips them.
    for (int c = 0; c < kLorenzCells * kLorenzCells; ++c) total += std::max(block.Word(first + c), 0);
    if (total == 0) return;
    // The class limits grow with the total. For 90,000 counts low is 11 and high is 110: a cell
    // with 10 is in class 0, 11 to 110 in class 1, 111 and more in class 2. The added 2 and 20
    // keep limits usable for small totals, so a single count stays in the lowest class.
    const std::int64_t low = total / 10000 + 2, high = total / 1000 + 20;
    const bool print = ChartPrinting(window);
    if (print) {
        UsePen(dc, SettingsColour(77));
        UseBrush(dc, SettingsColour(77));
    }
    // No class is -1, so the first drawn cell selects a pen and brush; after that they change when
    // the class changes.
    int shown = -1;
    for (int i = 0; i < kLorenzCells; ++i) {
        // Multiplying before dividing spreads the rounding over the plot instead of adding it up
        // from cell to cell. The first grid index runs to the right, the second upwards.
        const int x = box.x0 + i * (box.x1 - box.x0) / kLorenzCells;
        for (int j = 0; j < kLorenzCells; ++j) {
            const std::int32_t n = block.Word(first + kLorenzCells * i + j);
            if (n < 1) continue;
            const int y = box.y1 - j * (box.y1 - box.y0) / kLorenzCells;
            const int cls = n < low ? 0 : n <= high ? 1 : 2;
            if (print) {
                if (cls == 0) Dot(dc, x, y, SettingsColour(77));
                else if (cls == 1) plat::Rectangle(dc, x - 8, y - 8, x + 8, y + 8);
                else plat::Rectangle(dc, x - 12, y - 12, x + 12, y + 12);
                continue;
            }
            if (cls != shown) {
                const plat::COLORREF colour = SettingsColour(cls == 0 ? 47 : cls == 1 ? 46 : 45);
                UsePen(dc, colour);
                UseBrush(dc, colour);
                shown = cls;
            }
            // Rectangle leaves out its right and bottom edges, so the mark is 2 by 2 pixels.
            plat::Rectangle(dc, x, y - 1, x + 2, y + 1);
        }
    }
}

void DrawSdnnBars(plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom) {
    if (dc) DrawBars(window, dc, left, top, right, bottom, BarKind::kSdnn);
}

void DrawPnn50Bars(plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom) {
    if (dc) DrawBars(window, dc, left, top, right, bottom, BarKind::kPnn50);
}

void DrawRmssdBars(plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom) {
    if (dc) DrawBars(window, dc, left, top, right, bottom, BarKind::kRmssd);
}

// Draws the frame, grid and labels for 0 to 500 mHz, labelled in Hz. fullScale is in hundredths of
// the value the labels show: 1000 gives the labels 0, 2, 4, 6, 8 and 10. The font is the caller's.
void DrawSpectrumAxes(plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom, int fullScale) {
    if (!dc) return;
    const bool print = ChartPrinting(window);
    const CHART_BOX box = ChartBox(left, top, right, bottom, print ? 64 : 1024);
    AxisText(window, dc);
    ClosedBox(dc, box);
    // A scale of 0 leaves the frame alone: no row step, nothing to divide by.
    if (PlotTooSmall(box) || fullScale <= 0) return;
    const int tick = PanelGeom.tickLength;
    const int f = fullScale;
    for (int mhz = 0; mhz <= 500; mhz += 50) {
        const int x = AlongX(box, mhz, 500);
        Line(dc, x, box.y1, x, box.y1 + tick);
    }
    // For a scale of 1000 the rows are 20 apart and each fifth one is a major row. The lower limit
    // of 1 matters for small scales: 30 / 50 would be a step of 0 and the loop would not end, and
    // a tenth of 0 would be a division by zero.
    const int rowStep = std::max(1, f / 50), tenth = std::max(1, f / 10);
    for (int v = 0; v <= f; v += rowStep) {
        const int y = ValueY(box, v, 0, f);
        if (v % tenth == 0) {
            UsePen(dc, PanelGeom.colour1);
            Line(dc, box.x0 - tick, y, box.x0, y);
            for (int mhz = 0; mhz <= 500; mhz += 10) Dot(dc, AlongX(box, mhz, 500), y, PanelGeom.colour1);
        } else {
            for (int mhz = 0; mhz <= 500; mhz += 50) Dot(dc, AlongX(box, mhz, 500), y, SettingsColour(5));
        }
    }
    const int bandStep = std::max(1, f / 100);
    // Dotted verticals at 0.04, 0.15 and 0.40 Hz, the customary limits of the low and high
    // frequency bands in heart-rate variability.
    for (int border : {40, 150, 400}) {
        const int x = AlongX(box, border, 500);
        for (int v = 0; v <= f; v += bandStep) Dot(dc, x, ValueY(box, v, 0, f), PanelGeom.colour1);
    }
    char text[24];
    for (int mhz = 0; mhz <= 500; mhz += 100) {
        std::snprintf(text, sizeof text, mhz == 0 ? "%1.0f" : "%1.1f", mhz * 0.001);
        Label(dc, AlongX(box, mhz, 500), TickLabelTop(box.y1 + tick, print), plat::TA_CENTER | plat::TA_TOP, text);
    }
    const int labelStep = std::max(1, f / 5);
    for (int v = 0; v <= f; v += labelStep) {
        std::snprintf(text, sizeof text, "%2.0f", v / 100.0);
        Label(dc, box.x0 - tick, ValueY(box, v, 0, f) + PanelGeom.textHeight / 3, plat::TA_RIGHT | plat::TA_BASELINE,
              text);
    }
}

void DrawSdnnCaption(plat::HWND window, plat::HDC dc, int left, int top) {
    if (!dc) return;
    Caption(window, dc, left + 10, top + 10, "SDNN", 7, 1);
    Caption(window, dc, left + 10, top + 26, "[msec]", 6, 1);
}

// Plots the number of beats in each minute, counted from the document's mark blocks, not an SDNN
// value; the pane is not used. Nothing is drawn unless markBlocks holds the full size that the
// block count calls for.
void PlotSingleFileSdnn(DRAW_WIN_TYPE*, plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (!doc || !dc || doc->markBlockCount == 0 || doc->markBlocks.size() < doc->markBlockCount * kMarkBlockSize)
        return;
    // Beats per minute from the mark blocks (15,000 position units a minute).
    std::vector<int> beats(kTrendMinutes, 0);
    const int start = StartMinute(doc);
    for (std::uint32_t b = 0; b < doc->markBlockCount; ++b) {
        const std::uint8_t* block = doc->markBlocks.data() + b * kMarkBlockSize;
        // These two bytes are part of the block's 32-bit start position; 65535 there means that
        // the block is passed over.
        if (GetU16(block + 2) == 65535) continue;
        long position = static_cast<long>(GetU32(block));
        for (int i = 0; i < kMarksPerBlock; ++i) {
            const std::uint16_t mark = GetU16(block + 4 + 2 * i);
            if (mark == 65535) break;
            // The low 11 bits of a mark are its distance from the beat before, in steps of 4 ms;
            // the upper bits are masked off. The distance is added before the beat is counted, so
            // the first beat lies one step after the block's position.
            position += mark & 0x7FF;
            const long minute = position / 15000 + start;
            // Beats outside the time axis are dropped; without the test they would write past the
            // vector.
            if (minute >= 0 && minute < kTrendMinutes) ++beats[static_cast<std::size_t>(minute)];
        }
    }
    const CHART_BOX box = ChartBox(left, top, right, bottom, 1024);
    if (PlotTooSmall(box)) return;
    const long hscale = static_cast<long>(box.x1 - box.x0) * 1024 / kTrendMinutes;
    const long vscale = static_cast<long>(box.y1 - box.y0) * 1024 / 240;
    UsePen(dc, SettingsColour(ChartPrinting(window) ? 77 : 52));
    const bool polyline = PanelGeom.lineMode & 1;
    bool started = false;
    for (int m = 0; m < kTrendMinutes; ++m) {
        if (beats[static_cast<std::size_t>(m)] == 0) continue;
        // The logarithmic scale of the SDNN bars, raised by 1 so that a single beat still stands
        // off the axis. 75 beats give 80 * log10(75) = 150, plotted at 151 of 240.
        const long v = static_cast<long>(80 * std::log10(static_cast<double>(beats[static_cast<std::size_t>(m)]))) + 1;
        const int x = box.x0 + static_cast<int>(m * hscale / 1024);
        const int y = box.y1 - static_cast<int>(v * vscale / 1024);
        // Points this close to the lower edge are left out. Like minutes without beats they do not
        // lift the pen, so the polyline runs straight on to the next point drawn.
        if (y > bottom - 30) continue;
        if (!polyline) {
            // Without the polyline bit each minute is a line from the plot's top edge down to its
            // value.
            Line(dc, x, box.y0, x, y);
        } else if (!started) {
            plat::MoveToEx(dc, x, y, nullptr);
            started = true;
        } else {
            plat::LineTo(dc, x, y);
        }
    }
}

int PaintHrvTrendPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc) {
    if (!pane) return 0;
    const plat::RECT c = ClientSize(window);
    SetChartGeometry(ScreenLeftMargin);
    UseFont(dc, 2);
    DrawHourAxis(pane, window, dc, c.left, c.top, c.right, c.bottom);
    PanelGeom.colour1 = PanelGeom.colour2 = SettingsColour(52);
    PlotTrend(pane, window, dc, c.left, c.top, c.right, c.bottom);
    DrawChartFrame(window, dc);
    Caption(window, dc, 10, 10, "NRR", 7, 1);
    Caption(window, dc, 10, 26, "[msec]", 6, 1);
    return 0;
}

int PaintPnn50Pane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc) {
    if (pane) HourlyBarPane(pane, window, dc, BarKind::kPnn50, "pNN50", "[%]");
    return 0;
}

int PaintRmssdPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc) {
    if (pane) HourlyBarPane(pane, window, dc, BarKind::kRmssd, "rMSSD", "[msec]");
    return 0;
}

namespace {

// The width depends on the font selected in dc, so callers select it first.
int TextWidth(plat::HDC dc, const char* text) {
    plat::SIZE size{};
    plat::GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &size);
    return size.cx;
}

// The top of a histogram pane's name (its unit 14 pixels lower). It stands left of the top
// value label (the full scale); where it would run into a wide label (a day's five-digit
// counts), it goes under that label, its unit under it, as on paper. Takes the histogram's
// geometry as set (HistogramGeometry) and leaves the value labels' font selected.
int HistogramNameTop(plat::HDC dc, const plat::RECT& c, const char* name, int fullScale) {
    constexpr int kNameLeft = 6, kNameTop = 12, kGap = 2;
    char text[16];
    std::snprintf(text, sizeof text, "%d", fullScale);
    UseFont(dc, 2);
    // The label is right-aligned at 60 - 3 = 57. If it is 35 wide it starts at 22, and the name
    // fits beside it up to a width of 22 - 6 - 2 = 14. The label is measured in font 2 and the
    // name in font 1, as they are drawn.
    const int labelLeft = PanelGeom.leftMargin - PanelGeom.tickLength - TextWidth(dc, text);
    plat::TEXTMETRIC tm{};
    plat::GetTextMetrics(dc, &tm);
    // The top label stands where DrawRrHistogramAxes sets it: its baseline a third of the text
    // height under the full scale's row.
    const CHART_BOX box = ChartBox(c.left, c.top, c.right, c.bottom, 1024);
    const int labelBottom =
        HistogramY(box, 5LL * fullScale, 5, fullScale) + PanelGeom.textHeight / 3 + tm.tmDescent;
    UseFont(dc, 1);
    const bool beside = kNameLeft + TextWidth(dc, name) + kGap <= c.left + labelLeft;
    UseFont(dc, 2);
    return beside ? kNameTop : labelBottom + 1;
}

}  // namespace

// Works in two passes: the largest bin gives the scale, then axes and bars are drawn with it. An
// empty block still gets axes, with a scale of 200 and no bars; a failed allocation ends before
// anything is drawn.
int PaintRrHistogramPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc) {
    if (!pane) return 0;
    const plat::RECT c = ClientSize(window);
    HistogramGeometry();
    UseFont(dc, 2);
    int largest = 0;
    {
        // The inner scope frees this buffer before DrawRrHistogram allocates and reads its own.
        HRV_BLOCK block = ReadHrv();
        if (!block.bytes) return 0;
        const int first = pane->viewType == 37 ? kAllBinsWord : kNormalBinsWord;
        if (!block.Empty())
            for (int b = 0; b < kRrBins; ++b) largest = std::max(largest, block.Word(first + b));
    }
    const int full = RrHistogramScale(largest);
    const char* name = pane->viewType == 37 ? "RR" : "NRR";
    const int nameTop = HistogramNameTop(dc, c, name, full);
    // The list is shared by the charts here, so it is emptied before filling and again after the
    // axes. Boxes left in it would suppress value labels in the next chart.
    KeptClear.clear();
    KeepClearOf(dc, 6, nameTop, name, 1);
    KeepClearOf(dc, 6, c.bottom - 32, name, 1);
    KeepClearOf(dc, 6, nameTop + 14, "[#]", 2);
    KeepClearOf(dc, 6, c.bottom - 18, "[ms]", 2);
    UseFont(dc, 2);
    DrawRrHistogramAxes(window, dc, c.left, c.top, c.right, c.bottom, full);
    KeptClear.clear();
    // Must follow the axes, which draw their frame and major rows in the colour1 set by
    // HistogramGeometry.
    PanelGeom.colour1 = PanelGeom.colour2 = SettingsColour(52);
    DrawRrHistogram(pane, window, dc, c.left, c.top, c.right, c.bottom, full);
    DrawChartFrame(window, dc);
    Caption(window, dc, 6, nameTop, name, 7, 1);
    Caption(window, dc, 6, c.bottom - 32, name, 7, 1);
    Caption(window, dc, 6, nameTop + 14, "[#]", 6, 2);
    Caption(window, dc, 6, c.bottom - 18, "[ms]", 6, 2);
    return 0;
}

int PaintLorenzPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc) {
    if (!pane) return 0;
    const plat::RECT c = ClientSize(window);
    HistogramGeometry();
    UseFont(dc, 2);
    const bool all = pane->viewType == 39;
    KeptClear.clear();
    KeepClearOf(dc, 6, 4, all ? "RRn-1" : "NRRn-1", 1);
    KeepClearOf(dc, 6, c.bottom - 32, all ? "RRn" : "NRRn", 1);
    // The last KeepClearOf left font 1 selected, while the axis labels are to be measured and
    // drawn in font 2.
    UseFont(dc, 2);
    DrawLorenzAxes(window, dc, c.left, c.top, c.right, c.bottom);
    KeptClear.clear();
    PanelGeom.colour1 = PanelGeom.colour2 = SettingsColour(52);
    DrawLorenzPoints(pane, window, dc, c.left, c.top, c.right, c.bottom);
    DrawChartFrame(window, dc);
    Caption(window, dc, 6, 4, all ? "RRn-1" : "NRRn-1", 7, 1);
    Caption(window, dc, 6, c.bottom - 32, all ? "RRn" : "NRRn", 7, 1);
    return 0;
}
