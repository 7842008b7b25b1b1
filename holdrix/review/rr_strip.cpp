// The RR strip: every beat a bar as high as its RR interval, coloured by its type, in rows
// across the pane, with an "hh:mm" tick at each whole minute stored as a click region; the
// one-row strip from the beat window; the 25-hour axes with a logarithmic value axis and
// the SDNN pane drawn on them.
//   CLICK_REGION_TAB, PaintRrStripPane, DrawRrStrip, DrawRrStripRow, DrawLogHourAxes,
//   PaintLogTrendPane, PaintLogTrendPane2
#include "holdrix/review/rr_strip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "holdrix/base/axis_labels.h"
#include "holdrix/review/chart_axes.h"
#include "holdrix/review/chart_draw.h"
#include "holdrix/review/hrt_charts.h"
#include "holdrix/review/panel_geometry.h"
#include "holdrix/review/trend_painters.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/byte_order.h"

// Draws the RR intervals of the open record as vertical bars, and the SDNN trend on a logarithmic
// value axis. PaintRrStripPane sets up the shared PanelGeom for the screen mode and hands over to
// DrawRrStrip, which walks the packed mark blocks, or to DrawRrStripRow, which reads the decoded
// beat window. Both count in positions, shifted by DayStart so that minute ticks show clock time.
// DrawRrStrip also leaves results behind: the tick places in CLICK_REGION_TAB and the pane's
// nextPos. The drawing functions read margins, divisors and zoom from PanelGeom, so it must be
// filled before they run.
CLICK_REGION CLICK_REGION_TAB[kClickRegions] = {{-1, 0, 0}};

namespace {

// Positions run at 125 a second, so 60 seconds make 7500. The RR in a mark counts half positions,
// 4 ms each.
constexpr int kPerMinute = 7500;
// 25 hours of positions: the width of the 24-hour overview's axis.
constexpr long kOverviewPositions = 11250000;
// The last slot is kept for the terminator, so that a search through the table ends at x = -1 even
// with 98 ticks stored.
constexpr int kMaxClickMarks = kClickRegions - 1;

// One mark's class bits in a form common to both mark layouts.
struct BEAT_MARK {
    int type;
    bool flagA, flagB;
};

// The d form packs the class into the top four bits: 0x60C8 gives k = 6, so flagA is set and type
// is 2. The other form has flagA in bit 11, flagB in bit 13 and the type in the top two bits, to
// which flagB adds 4: 0xA0C8 gives type 2 + 4 = 6 with flagB set. The RR in the low 11 bits is
// left to the caller.
BEAT_MARK DecodeMark(std::uint16_t mark, bool dForm) {
    BEAT_MARK b{};
    if (dForm) {
        const int k = mark >> 12;
        b.type = (k & 4) ? (k & 11) : k;
        b.flagA = k & 4;
        b.flagB = k & 8;
    } else {
        b.flagA = mark & 0x0800;
        b.flagB = mark & 0x2000;
        b.type = (mark >> 14) & 3;
        if (b.flagB) b.type += 4;
    }
    return b;
}

// Later tests override earlier ones: flagA wins over flagB, and both win over the type. A beat of
// type 2 with flagA set gets colour 30, not 32.
int BarColour(const BEAT_MARK& b) {
    int colour = 33;
    if (b.type == 2) colour = 32;
    if (b.type == 3) colour = 31;
    if (b.flagB) colour = 22;
    if (b.flagA) colour = 30;
    return colour;
}

// position counts from midnight of the start day, so hours past the first day wrap: 11,250,000 /
// 7500 = 1500 minutes prints as 01:00. The last two lines form the arrow head at the tick's foot.
void MinuteTick(plat::HDC dc, int x, int rowTop, long position) {
    char text[8];
    std::snprintf(text, sizeof text, "%02ld:%02ld", (position / kPerMinute / 60) % 24, (position / kPerMinute) % 60);
    Label(dc, x + PanelGeom.labelOffset, rowTop + 4, plat::TA_LEFT | plat::TA_TOP, text);
    const int foot = PanelGeom.tickFoot;
    Line(dc, x, rowTop + 4, x, rowTop + 4 + PanelGeom.stripTick);
    Line(dc, x, rowTop + 4 + PanelGeom.stripTick, x + foot, rowTop + 1 + PanelGeom.stripTick);
    Line(dc, x, rowTop + 4 + PanelGeom.stripTick, x - foot, rowTop + 1 + PanelGeom.stripTick);
}

// Fractions are in 1024ths, so 512 halves a length; with zoom off the value passes unchanged.
int Zoomed(int v, int fraction) { return PanelGeom.zoom ? static_cast<int>(static_cast<long>(v) * fraction / 1024) : v; }

// The start's hour and minute as positions since midnight: 08:30 gives 510 * 7500 = 3,825,000.
long DayStart(const RECORD_DOC_TYPE* doc) {
    return static_cast<long>(StartMinute(doc) + StartHour(doc) * 60) * kPerMinute;
}

// Where a strip that follows a click on the 24-hour overview (pane 0: 25 hours across its
// axis, which spans its client width less the margins the strip has too) starts: the clicked
// place in positions from the recording's start, 0 left of the axis or before the start.
long OverviewClickPosition(const RECORD_DOC_TYPE* doc) {
    const DRAW_WIN_TYPE* overview = doc->panes[0];
    if (!overview || !overview->hwnd) return 0;
    const plat::RECT r = ClientSize(overview->hwnd);
    const int axisLeft = r.left + PanelGeom.leftMargin;
    const long width = r.right - PanelGeom.rightMargin - axisLeft;
    if (width <= 0 || overview->pickA < axisLeft) return 0;
    const long hourPart = (static_cast<long>(StartSecond(doc)) + StartMinute(doc) * 60L) * 125;
    // The overview's axis begins on the full hour, so the time between that hour and the start is
    // taken off. With a start at 08:30:20, a click at mid-axis gives 5,625,000 - 1820 * 125 =
    // 5,397,500.
    return std::max(0L, (overview->pickA - axisLeft) * kOverviewPositions / width - hourPart);
}

}  // namespace

// Walks the blocks from the first beat even when the strip starts later, since a beat's position
// is known only as its block's start plus the RRs up to it. Beats before shownPos are added up but
// not drawn.
void DrawRrStrip(DRAW_WIN_TYPE* pane, bool erase, plat::HDC dc, int left, int top, int right, int bottom) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    // Emptied ahead of the early returns, so that a strip that cannot be drawn leaves no click
    // places of the one before.
    CLICK_REGION_TAB[0] = {-1, 0, 0};
    PanelGeom.beatsDrawn = 0;
    if (!pane || !doc || !dc) return;
    if (erase) plat::SetBkColor(dc, SettingsColour(9));
    const int rows = std::max(PanelGeom.stripRows, 1);
    const int divisor = std::max(PanelGeom.rrDivisor, 1);
    const int h = Zoomed((bottom - top - PanelGeom.bottomMargin - PanelGeom.topMargin) / rows, PanelGeom.zoomHeight);
    const int w = Zoomed(right - left - PanelGeom.rightMargin - 5, PanelGeom.zoomWidth);
    const long s0 = DayStart(doc);
    // -1 asks for the place clicked on the overview; the answer is stored back, so later paints
    // start from the same place.
    if (pane->shownPos == -1) pane->shownPos = static_cast<int>(OverviewClickPosition(doc));
    // The size test covers the whole walk below: no block is read past the end of markBlocks.
    if (doc->markBlockCount == 0 || doc->markBlocks.size() < doc->markBlockCount * kMarkBlockSize || w <= 0) return;
    const bool dForm = IsDForm(doc);
    int baseline = top + h + PanelGeom.bottomMargin;
    int row = 1, offset = 0, lastX = -1, marks = 0;
    const long firstPosition = static_cast<long>(GetU32(doc->markBlocks.data())) / 2 + s0;
    long nextMinute = (firstPosition / kPerMinute + 1) * kPerMinute;
    int pen = -1;
    for (std::uint32_t b = 0; b < doc->markBlockCount; ++b) {
        const std::uint8_t* block = doc->markBlocks.data() + b * kMarkBlockSize;
        // Each block carries its own start, so the halves dropped by rr / 2 on odd RRs do not add
        // up beyond one block.
        long p = static_cast<long>(GetU32(block)) / 2 + s0;
        for (int i = 0; i < kMarksPerBlock; ++i) {
            const std::uint16_t mark = GetU16(block + 4 + 2 * i);
            // An empty place, skipped before decoding so that its low bits add no RR to the
            // position.
            if (mark == 65535) continue;
            const BEAT_MARK beat = DecodeMark(mark, dForm);
            const int rr = mark & 0x7FF;
            p += rr / 2;
            // A tick stands at the bar drawn before, hence the test of lastX. nextMinute does not
            // move while beats are skipped, so a strip starting past the first full minute gets a
            // tick at its first bar as soon as the second beat comes. This runs before the row
            // change below, which keeps the tick in the row of its bar.
            if (lastX >= 0 && p >= nextMinute) {
                if (marks < kMaxClickMarks) {
                    // The value is the position from the recording's start, without the clock
                    // offset. The terminator then moves one slot on.
                    CLICK_REGION_TAB[marks] = {lastX, baseline, static_cast<std::int32_t>(p - s0)};
                    CLICK_REGION_TAB[++marks] = {-1, 0, 0};
                }
                UsePen(dc, SettingsColour(33));
                pen = 33;
                MinuteTick(dc, lastX, baseline - h, p);
                nextMinute = (p / kPerMinute + 1) * kPerMinute;
            }
            if (p - s0 < pane->shownPos) continue;
            // Set before the row test: when the strip is full, nextPos holds the first beat that
            // found no room, and a strip whose shownPos is set to it begins there.
            pane->nextPos = static_cast<int>(p - s0);
            if (offset >= w) {
                baseline += h;
                offset = 0;
                if (++row > rows) return;
            }
            const int x = left + Zoomed(5, PanelGeom.zoomWidth) + offset;
            offset += std::max(PanelGeom.pointStep, 1);
            const int colour = BarColour(beat);
            if (colour != pen) {
                UsePen(dc, SettingsColour(colour));
                pen = colour;
            }
            // With a divisor of 8, an RR of 200 (800 ms) makes a bar 25 pixels high before zoom.
            const int y = baseline - Zoomed(rr / divisor, PanelGeom.zoomHeight);
            // Bit 0 of lineMode joins the bar tips into a curve; the first point only sets where
            // it begins.
            if (PanelGeom.lineMode & 1) {
                if (lastX < 0) plat::MoveToEx(dc, x, y, nullptr);
                else plat::LineTo(dc, x, y);
            } else {
                Line(dc, x, baseline, x, y);
            }
            lastX = x;
            ++PanelGeom.beatsDrawn;
        }
    }
}

// Draws a single row, one pixel to a beat, until the pane's right edge, the loaded count or the
// end of the window is reached. It neither fills nor empties CLICK_REGION_TAB.
void DrawRrStripRow(DRAW_WIN_TYPE* pane, bool erase, plat::HDC dc, int left, int top, int right, int bottom) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (!pane || !doc || !dc) return;
    if (erase) plat::SetBkColor(dc, SettingsColour(9));
    const int rows = std::max(PanelGeom.stripRows, 1), divisor = std::max(PanelGeom.rrDivisor, 1);
    const int rowHeight = (bottom - top - 6) / rows;
    const int baseline = top + rowHeight + 2;
    int from = pane->shownPos;
    // In mode 14 the strip follows pane 0 instead of its own start; a start still at -1 is read as
    // the beginning.
    if (doc->screenMode == 14 && doc->panes[0]) from = doc->panes[0]->shownPos;
    if (from < 0) from = 0;
    const int count = LoadBeatWindow(doc, static_cast<std::uint32_t>(from));
    const long s0 = DayStart(doc);
    int x = left + 2, shown = -1;
    long nextMinute = -1;
    for (int i = 0; i < count && i < static_cast<int>(doc->beatWindow.size()) && x < right; ++i, ++x) {
        const BEAT_WINDOW_ENTRY& e = doc->beatWindow[static_cast<std::size_t>(i)];
        // The position comes in two 16-bit halves: low 4096 and high 2 give 4096 + 131,072 =
        // 135,168.
        const long p = static_cast<long>(e.positionLow) + (static_cast<long>(e.positionHigh) << 16) + s0;
        if (nextMinute < 0) nextMinute = (p / kPerMinute + 1) * kPerMinute;
        if (p >= nextMinute) {
            UsePen(dc, SettingsColour(33));
            // The tick has changed the pen, so the next bar must choose its own again.
            shown = -1;
            MinuteTick(dc, x, baseline - rowHeight, p);
            nextMinute = (p / kPerMinute + 1) * kPerMinute;
        }
        // The first matching test wins, so the order ranks the labels: 0x0804 holds both 4 and
        // 0x800 and gives class 2. The class indexes the colours below, where place 0 is unused.
        const int cls = (e.label & 0x1001) ? 5 : (e.label & 8) ? 3 : (e.label & 4) ? 2 : (e.label & 0x800) ? 4 : 1;
        if (cls != shown) {
            const int colours[] = {0, 33, 32, 31, 22, 30};
            UsePen(dc, SettingsColour(colours[cls]));
            shown = cls;
        }
        const int top_ = baseline - (e.rr & 0x7FF) / divisor;
        Line(dc, x, baseline, x, top_);
        if (cls == 4) Dot(dc, x, top_, SettingsColour(33));
    }
}

// Lays 25 hours across the width and the values 1 to 1000 up the height, as three decades of equal
// size. The two axis lines are drawn even when no plot area is left.
void DrawLogHourAxes(bool erase, plat::HDC dc, int left, int top, int right, int bottom) {
    if (!dc) return;
    if (erase) plat::SetBkColor(dc, SettingsColour(9));
    const int x0 = left + PanelGeom.leftMargin, x1 = right - PanelGeom.rightMargin;
    const int y0 = top + PanelGeom.topMargin, y1 = bottom - PanelGeom.bottomMargin;
    const int width = x1 - x0, height = y1 - y0;
    plat::SetTextColor(dc, SettingsColour(6));
    UsePen(dc, PanelGeom.colour1);
    Line(dc, x0, y0, x0, y1);
    Line(dc, x0, y1, x1, y1);
    if (width <= 0 || height <= 0) return;
    const int tick = PanelGeom.tickLength;
    const int hour = StartHour(RecordDoc);
    char text[16];
    const int step = AxisLabelStep(dc, width / 25.0, "23");
    // The caption at the axis' end keeps the labels before it clear.
    const int captionLeft = x1 - LabelWidth(dc, "[hour]") / 2 - LabelWidth(dc, " ");
    // The 25th hour gets no number because the caption stands there. With a start hour of 8, i =
    // 16 is labelled 0.
    for (int i = 1; i <= 24; ++i) {
        const int x = x0 + i * width / 25;
        Line(dc, x, y1, x, y1 + tick);
        if (i % step != 0) continue;
        std::snprintf(text, sizeof text, "%d", (hour + i) % 24);
        if (x + (LabelWidth(dc, text) + 1) / 2 > captionLeft) continue;
        Label(dc, x, TickLabelTop(y1 + tick, !erase), plat::TA_CENTER | plat::TA_TOP, text);
    }
    Label(dc, x1, AxisCaptionTop(y1, y1 + tick, !erase), plat::TA_CENTER | plat::TA_TOP, "[hour]");
    int grid[201];
    for (int k = 0; k <= 200; ++k) grid[k] = x0 + k * width / 200;
    const long full = static_cast<long>(std::trunc(1024 * std::log10(1000.0)));
    // v must be at least 1, where the logarithm is 0 and the line falls on the axis. 100 gives
    // 2048 of 3072, so in a plot 300 pixels high it lies 200 above the base.
    auto y = [&](int v) { return y1 - static_cast<int>(height * static_cast<long>(std::trunc(1024 * std::log10(v))) / full); };
    const int labelled[] = {1000, 500, 200, 100, 50, 20, 10, 5, 2, 1};
    const bool alternate = RecordDoc && RecordDoc->screenMode == 13;
    for (int n = 0; n < 10; ++n) {
        const int v = labelled[n];
        Line(dc, x0 - tick, y(v), x0, y(v));
        // Mode 13 labels only 1000, 200, 50, 10 and 2; the ticks in between stay.
        if (alternate && n % 2) continue;
        std::snprintf(text, sizeof text, "%d", v);
        Label(dc, x0 - tick - 1, y(v) + PanelGeom.textHeight / 3, plat::TA_RIGHT | plat::TA_BASELINE, text);
    }
    auto dots = [&](int v, bool full201) {
        for (int k = 0; k <= 200; k += full201 ? 1 : 8) Dot(dc, grid[k], y(v), PanelGeom.colour1);
    };
    // The lines at 10 and 100 get all 201 dots, the others every eighth, 26 in all.
    dots(10, true);
    dots(100, true);
    for (int v : {1000, 500, 200, 50, 20, 5, 2}) dots(v, false);
    // 2 and 5 of each decade were dotted just above, so this adds only 3, 4, 6, 7, 8 and 9.
    for (int decade : {100, 10, 1})
        for (int m = 2; m <= 9; ++m)
            if (m != 5 && m != 2) dots(decade * m, false);
}

namespace {

void LogPaneGeometry(plat::HDC dc) {
    SetChartGeometry(ScreenLeftMargin);
    PanelGeom.lineMode = 0;
    PanelGeom.colour1 = SettingsColour(5);
    UseFont(dc, 2);
}

// The SDNN pane on the log hour axes: the bars and the trend of the record form, or the
// curve of the single-file form from its mark blocks.
int LogTrendPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, bool singleFile) {
    if (!pane) return 0;
    const plat::RECT c = ClientSize(window);
    LogPaneGeometry(dc);
    DrawLogHourAxes(!ChartPrinting(window), dc, c.left, c.top, c.right, c.bottom);
    UseFont(dc, 1);
    // The axes take colour1 as LogPaneGeometry set it, so the change to the data's colours has to
    // wait until they are drawn.
    PanelGeom.colour1 = SettingsColour(12);
    PanelGeom.colour2 = SettingsColour(13);
    if (singleFile) {
        PlotSingleFileSdnn(pane, window, dc, c.left, c.top, c.right, c.bottom);
    } else {
        DrawSdnnBars(window, dc, c.left, c.top, c.right, c.bottom);
        PlotTrend(pane, window, dc, c.left, c.top, c.right, c.bottom);
    }
    PanelGeom.colour1 = SettingsColour(6);
    DrawSdnnCaption(window, dc, c.left, c.top);
    DrawChartFrame(window, dc);
    return 0;
}

}  // namespace

int PaintLogTrendPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc) { return LogTrendPane(pane, window, dc, false); }

int PaintLogTrendPane2(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc) { return LogTrendPane(pane, window, dc, true); }

int PaintRrStripPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (!pane || !doc) return 0;
    const int mode = doc->screenMode;
    if (mode == 24) {  // the turbulence screen's own strip
        DrawHrtRrStrip(window, dc);
        return 0;
    }
    const plat::RECT c = ClientSize(window);
    SetChartGeometry(ScreenLeftMargin);
    PanelGeom.lineMode = 0;
    // Zoom is switched off here, so a zoom left in the shared geometry does not scale this strip.
    PanelGeom.zoom = 0;
    PanelGeom.stripRows = mode == 14 || mode == 21 || mode == 23 ? 1 : 3;
    PanelGeom.rrDivisor = mode == 23 ? 3 : 8;
    PanelGeom.stripTick = 20;
    PanelGeom.tickFoot = 3;
    PanelGeom.labelOffset = 4;
    PanelGeom.pointStep = 1;
    UseFont(dc, 2);
    UseFont(dc, 1);
    PanelGeom.colour1 = SettingsColour(12);
    PanelGeom.colour2 = SettingsColour(13);
    const bool erase = !ChartPrinting(window);
    // Mode 23 matches neither branch and gets the frame without a strip.
    if (mode == 14 || mode == 21) DrawRrStripRow(pane, erase, dc, c.left, c.top, c.right, c.bottom);
    else if (mode != 23) DrawRrStrip(pane, erase, dc, c.left, c.top, c.right, c.bottom);
    DrawChartFrame(window, dc);
    return 0;
}
