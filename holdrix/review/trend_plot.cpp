// The trend plotter and its hour axis: views 5-15, 18, 27, 34, 42, 45-47, 53-57, 83, 84 (the
// axis also of 24, 35 and 36), and the trend pane painter of views 5, 6, 10, 11 and 12.
//   DrawHourAxis, PlotTrend, StTrendSpan, PaintTrendPane
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "holdrix/base/axis_labels.h"
#include "holdrix/recordings/block_index.h"
#include "holdrix/review/chart_axes.h"
#include "holdrix/review/chart_draw.h"
#include "holdrix/review/doc_panes.h"
#include "holdrix/review/panel_geometry.h"
#include "holdrix/review/trend_painters.h"
#include "holdrix/review/view_readers.h"
#include "platform/gdi/gdi.h"

namespace {

// Full scales: heart rate, ST, QT, (unused), SDNN on its log scale, RR-based values.
constexpr std::uint16_t kFullScales[] = {200, 256, 250, 100, 240, 240};
// ST bytes are signed, so 126 is a positive value taken out of the range to mean none; it has to
// be tested before the byte is converted or compared.
constexpr std::uint8_t kNoSt = 126;
constexpr int kStFlagRow = 18000;

// The curve, ST, QT, lifted QT and log styles are joined into lines by the default branch of
// PlotTrend, which asks HasValue and Plotted. The remaining styles draw separate marks and have
// their own cases there.
enum class Style {
    kCurve,       // 0 = no value
    kCurveAll,    // every value, above 200 drawn at 200
    kColumns,     // from the axis, 1 drawn as 2, 0 = none
    kTicks,       // top + 4 .. top + 10 where the value is 1
    kHrMarks,     // view 6's marks at minutes whose value is 1
    kSt,          // signed ST bytes, 126 = none
    kQt,          // value - 30, 254 = none
    kQtLifted,    // as kQt, one pixel higher where it meets the first series
    kQtTick,      // top + 4 .. top + 7 at minutes with a value
    kLog,         // 254 = none
    kEventMarks,  // low four bits 1..5
};

// data is what the plotter reads. It points either into owned or into a row that the document
// keeps, in which case owned stays empty. Moving a SERIES leaves data valid, because the heap
// block itself does not move.
struct SERIES {
    const std::uint8_t* data = nullptr;
    std::unique_ptr<std::uint8_t[]> owned;
    Style style = Style::kCurve;
    plat::COLORREF pen = 0;
};

// The order of the series is the drawing order, so later ones lie over earlier ones, and some
// styles and the bars address a series by its index. flags owns nothing: it points into one of the
// series or into the document's ST table.
struct PLAN {
    std::vector<SERIES> series;
    const std::uint8_t* flags = nullptr;  // per-minute sign marks of the ST pens
    int fullScale = 200;
    bool bars = false;                    // view 34: a bar from series 0 to series 1
};

plat::COLORREF S(int k) { return SettingsColour(k); }

// Takes ownership of the array that ReadTrendSeries returns. A null result adds no entry, so the
// indexes of later series move down; code that uses a fixed index must check the count first.
void AddKind(PLAN& plan, RECORD_DOC_TYPE* doc, int kind, Style style, plat::COLORREF pen) {
    SERIES s;
    s.owned.reset(ReadTrendSeries(doc, kind));
    s.data = s.owned.get();
    s.style = style;
    s.pen = pen;
    if (s.data) plan.series.push_back(std::move(s));
}

void AddOwned(PLAN& plan, std::uint8_t* data, Style style, plat::COLORREF pen) {
    SERIES s;
    s.owned.reset(data);
    s.data = data;
    s.style = style;
    s.pen = pen;
    if (data) plan.series.push_back(std::move(s));
}

// Returns a borrowed row, valid only while the document keeps its ST table unchanged. The size
// test needs a whole row of kTrendMinutes bytes after the offset, so a short table gives null
// instead of a read past its end.
const std::uint8_t* StRow(RECORD_DOC_TYPE* doc, int offset) {
    const ST_TREND_TYPE* st = doc ? doc->stTrend : nullptr;
    if (!st || st->STT.size() < static_cast<std::size_t>(offset + kTrendMinutes)) return nullptr;
    return st->STT.data() + offset;
}

void AddStRow(PLAN& plan, RECORD_DOC_TYPE* doc, int offset, Style style, plat::COLORREF pen) {
    SERIES s;
    s.data = StRow(doc, offset);
    s.style = style;
    s.pen = pen;
    if (s.data) plan.series.push_back(std::move(s));
}

// The series of the view, as the pen and style tables give them.
PLAN PlanSeries(RECORD_DOC_TYPE* doc, int view, bool print) {
    PLAN plan;
    const int level = DocAnalysisLevel(doc);
    const bool extended = level >= 5;
    const int mode = doc->screenMode;
    const plat::COLORREF c1 = PanelGeom.colour1, c2 = PanelGeom.colour2, c3 = PanelGeom.colour3;
    switch (view) {
    case 5:
        if (extended) {
            AddKind(plan, doc, 1, Style::kCurve, c1);
            AddKind(plan, doc, 2, Style::kCurve, c2);
            AddKind(plan, doc, 0, Style::kCurve, c3);
            AddKind(plan, doc, 9, Style::kColumns, c2);
            AddKind(plan, doc, 19, Style::kTicks, S(23));
            AddKind(plan, doc, 16, Style::kCurve, S(22));
        } else {
            AddKind(plan, doc, 0, Style::kCurve, c1);
            AddKind(plan, doc, 9, Style::kColumns, c2);
        }
        break;
    case 6:
        if (extended) {
            AddKind(plan, doc, 1, Style::kCurve, c1);
            AddKind(plan, doc, 2, Style::kCurve, c2);
            AddKind(plan, doc, 0, Style::kCurve, c3);
            AddKind(plan, doc, 19, Style::kHrMarks, S(23));
        } else {
            AddKind(plan, doc, 0, Style::kCurve, c1);
        }
        break;
    case 7: AddKind(plan, doc, 9, Style::kColumns, c1); break;
    case 8: AddKind(plan, doc, 18, Style::kColumns, c1); break;
    case 9:
        if (doc->channelFlags[kFlagPacer] && extended) AddKind(plan, doc, 16, Style::kCurve, c1);
        break;
    case 10:
    case 11:
    case 12: {
        // View 12 is left without series only when both channel numbers are at most two. PlotTrend
        // then returns at once and the pane keeps its empty axis.
        if (view == 12 && doc->channels <= 2 && doc->channelCount <= 2) break;
        plan.fullScale = kFullScales[1];
        // The three kinds from base upwards belong to one view: 3 to 5, 6 to 8 or 12 to 14.
        // StTrendSpan scans these same nine kinds, so a change here has to be made there too.
        const int base = view == 10 ? 3 : view == 11 ? 6 : 12;
        if (extended) {
            AddKind(plan, doc, base + 2, Style::kSt, S(26));
            AddKind(plan, doc, base + 1, Style::kSt, S(32));
            AddKind(plan, doc, base, Style::kSt, S(33));
            AddKind(plan, doc, 20 + (view - 10), Style::kEventMarks, S(31));
            // Index 3 is the event series only if all four were added. With one absent, flags
            // stays null and the ST curves keep their own pens.
            if (plan.series.size() == 4) plan.flags = plan.series[3].data;
        } else {
            AddKind(plan, doc, base + 1, Style::kSt, S(26));
        }
        break;
    }
    case 13:
    case 14:
    case 15:
        plan.fullScale = kFullScales[2];
        AddKind(plan, doc, view == 13 ? 10 : view == 14 ? 11 : 15, Style::kQt, S(32));
        break;
    case 18:
        plan.fullScale = kFullScales[4];
        AddOwned(plan, ReadLogTrend(doc), Style::kLog, S(33));
        break;
    case 27: {
        AddKind(plan, doc, 1, Style::kCurve, c1);
        AddKind(plan, doc, 2, Style::kCurve, c2);
        AddKind(plan, doc, mode == 21 ? 109 : 19, Style::kTicks, S(23));
        // The screen mode chooses the column series; -1 means that the mode has none and only the
        // two curves and the ticks are drawn.
        int fourth = -1;
        plat::COLORREF pen = S(32);
        if (mode == 17) fourth = 18;
        if (mode == 18 || mode == 23 || mode == 24 || mode == 26) fourth = 9, pen = c2;
        if (mode == 22) fourth = 28, pen = S(29);
        if (fourth >= 0) AddKind(plan, doc, fourth, Style::kColumns, pen);
        break;
    }
    case 34:
        plan.fullScale = kFullScales[5];
        plan.bars = true;
        AddOwned(plan, ReadScaledTrend(doc, 0), Style::kCurve, S(32));
        AddOwned(plan, ReadScaledTrend(doc, 1), Style::kCurve, S(32));
        // The bars read series 0 and 1 by index, so one series without the other is dropped as
        // well.
        if (plan.series.size() != 2) plan.series.clear();
        break;
    case 42:
    case 45: {
        plan.fullScale = kFullScales[1];
        // Pens and rows are paired by index. On screen the rows run from 7500 down to 0; in print
        // they run upwards and stop at 6000. The pens count on screen only, since printing
        // replaces them all at the end.
        const plat::COLORREF pens[] = {S(31), S(26), S(25), S(32), S(33), S(35)};
        const int printRows[] = {0, 1500, 3000, 4500, 6000};
        const int screenRows[] = {7500, 6000, 4500, 3000, 1500, 0};
        const int count = print ? 5 : 6;
        for (int i = 0; i < count; ++i)
            AddStRow(plan, doc, print ? printRows[i] : screenRows[i], Style::kSt, pens[i]);
        AddStRow(plan, doc, kStFlagRow, Style::kEventMarks, S(35));
        // The row just added for the event marks is read a second time for its sign bit. If the
        // table is too short the pointer is null and the curves keep one colour.
        if (view == 42 || extended) plan.flags = StRow(doc, kStFlagRow);
        break;
    }
    case 46:
        plan.fullScale = kFullScales[1];
        AddStRow(plan, doc, 16500, Style::kSt, S(19));
        if (extended) plan.flags = StRow(doc, kStFlagRow);
        break;
    case 47: {
        plan.fullScale = kFullScales[1];
        const plat::COLORREF pens[] = {S(26), S(25), S(32), S(33), S(35)};
        for (int i = 0; i < 5; ++i) AddStRow(plan, doc, 15000 - 1500 * i, Style::kSt, pens[i]);
        if (extended) plan.flags = StRow(doc, kStFlagRow);
        break;
    }
    case 54:
    case 55:
    case 56:
    case 57: AddKind(plan, doc, 23 + (view - 54), Style::kCurveAll, c1); break;
    case 83:
        plan.fullScale = kFullScales[2];
        AddOwned(plan, QtTrendSeries(doc, 1), Style::kQt, S(35));
        AddOwned(plan, QtTrendSeries(doc, 2), Style::kQt, S(32));
        AddOwned(plan, QtTrendSeries(doc, 3), Style::kQt, S(31));
        break;
    case 84:
        plan.fullScale = kFullScales[2];
        // This series has to be added first: the lifted style of the next one compares its bytes
        // with series 0.
        AddOwned(plan, QtTrendSeries(doc, 5), Style::kQt, S(31));
        AddOwned(plan, QtTrendSeries(doc, 0), print ? Style::kQt : Style::kQtLifted, S(33));
        AddOwned(plan, QtTrendSeries(doc, 4), print ? Style::kQt : Style::kQtTick, S(32));
        break;
    default: break;
    }
    // Printing uses one colour for all the series, so what tells them apart on paper is their
    // shape and position.
    if (print)
        for (SERIES& s : plan.series) s.pen = S(77);
    return plan;
}

// Turns minutes and values into pixels with scales held in 1024ths, which keeps the arithmetic in
// integers. With a plot 750 pixels wide for 75 minutes, hscale is 10240, and a minute 10 after the
// origin lies 10 * 10240 / 1024 = 100 pixels right of the value axis.
struct MAPPING {
    int left = 0, top = 0, bottom = 0;
    long hscale = 0, vscale = 0;
    int origin = 0;  // the minute at the value axis
    int X(int t) const { return left + PanelGeom.leftMargin + static_cast<int>((t - origin) * hscale / 1024); }
    int Y(long v) const { return bottom - static_cast<int>(v * vscale / 1024) - PanelGeom.bottomMargin; }
};

// The ST conversion factor of the document's calibration (truncated).
long StFactor(const RECORD_DOC_TYPE* doc) {
    // A zero scale would be a division by zero; the factor 0 puts each ST value on the zero level
    // instead. The cast drops the fraction: calibration 1 and scale 1000 give 48.83, used as 48.
    if (!doc || doc->amplitudeScale == 0) return 0;
    return static_cast<long>(doc->calibration * 48828.125 / doc->amplitudeScale);
}

// An ST byte on the 0..255 scale of the span; beyond half the span it lies on the axis.
long StPlotted(std::uint8_t b, long factor, long span) {
    // The byte is read as signed, so 0xF6 is -10. With factor 500 that is -50, and with span 1200
    // it is plotted at (600 - 50) * 256 / 1200 = 117, just below the zero level at 128. The upper
    // limit 600 gives 256, the full scale of the ST views.
    const long u = static_cast<long>(static_cast<std::int8_t>(b)) * factor / 100;
    if (span <= 0 || u < -span / 2 || u > span / 2) return 0;
    return (span / 2 + u) * 256 / span;
}

// Decides where a joined curve breaks. kCurveAll has no empty value, so a zero pulls its line down
// to the axis instead of opening a gap. The mark styles do not come here, and the default answer
// false covers them.
bool HasValue(Style style, std::uint8_t v) {
    switch (style) {
    case Style::kCurve: return v != 0;
    case Style::kCurveAll: return true;
    case Style::kSt: return v != kNoSt;
    case Style::kQt:
    case Style::kQtLifted:
    case Style::kLog: return v != kNoTrendValue;
    default: return false;
    }
}

// Expects a byte that has passed HasValue. QT bytes are lowered by 30, so 130 is plotted at 100
// and 30 lies on the axis.
long Plotted(Style style, std::uint8_t v, long factor, long span) {
    switch (style) {
    case Style::kCurveAll: return std::min<long>(v, 200);
    case Style::kSt: return StPlotted(v, factor, span);
    case Style::kQt:
    case Style::kQtLifted: return static_cast<long>(v) - 30;
    default: return v;
    }
}

void DrawEventMark(plat::HDC dc, int x, int top, int code, int width, bool above) {
    // The higher bits are dropped because PlotTrend uses the top bit of the same byte for the ST
    // pen. For example 0x83 gives mark 3 here and a negative sign there.
    code &= 0x0F;
    if (code < 1 || code > 5) return;
    // The printed form stands wholly above the plot and has no colours: a short stroke for each
    // code, made longer upwards for 2 and 3 and downwards for 4 and 5.
    if (above) {
        UsePen(dc, SettingsColour(77));
        Line(dc, x, top - 95, x, top - 105);
        if (code == 2 || code == 3) Line(dc, x, top - 105, x, top - 170);
        if (code == 4 || code == 5) Line(dc, x, top - 30, x, top - 95);
        return;
    }
    // On screen the mark is repeated width pixels to the right. The stroke gives the direction and
    // the dot, drawn last, the colour: code 3 is an upper stroke in colour 32 with a dot in colour
    // 22, code 2 the same stroke with a dot in colour 5.
    for (int dx = 0; dx < width; ++dx) {
        const int at = x + dx;
        if (code == 2 || code == 3) {
            UsePen(dc, SettingsColour(32));
            Line(dc, at, top + 3, at, top + 7);
        } else if (code == 4 || code == 5) {
            UsePen(dc, SettingsColour(31));
            Line(dc, at, top + 7, at, top + 12);
        }
        const bool red = code == 1 || code == 3 || code == 5;
        Dot(dc, at, top + 7, SettingsColour(red ? 22 : 5));
    }
}

// The cursor column of views 42 and 45: the pixels under it are kept in the pane's backup.
void PaintCursorColumn(DRAW_WIN_TYPE* pane, plat::HDC dc, int x, int yFrom, int yTo, plat::COLORREF colour,
                       bool restoreFirst) {
    // The backup array holds kSavedLinePixels entries, so a taller column is cut off at that
    // length, and a negative height becomes zero rows.
    const int rows = std::clamp(yTo - yFrom + 1, 0, kSavedLinePixels);
    // The old column must be put back before the new one is saved. If both lie at the same x, the
    // backup would otherwise take the cursor's own colour and the chart beneath it would be lost.
    // CLR_INVALID marks pixels that could not be read, for instance outside the clipping region.
    if (restoreFirst && pane->cursorShown)
        for (int r = 0; r < rows; ++r)
            if (pane->cursorSaved[r] != plat::CLR_INVALID) Dot(dc, pane->cursorX, yFrom + r, pane->cursorSaved[r]);
    for (int r = 0; r < rows; ++r) {
        pane->cursorSaved[r] = plat::GetPixel(dc, x, yFrom + r);
        Dot(dc, x, yFrom + r, colour);
    }
    pane->cursorX = x;
    pane->cursorShown = 1;
}

}  // namespace

// Plans the series, sets up the mapping, then draws the curves and marks, the bars and last the
// cursor lines. It relies on the margins and the three curve colours in PanelGeom, which the
// caller has to set beforehand.
void PlotTrend(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (!pane || !doc || !dc) return;
    const int view = pane->viewType;
    const bool print = ChartPrinting(window);
    PLAN plan = PlanSeries(doc, view, print);
    if (plan.series.empty()) return;

    int first = 0, count = 0;
    RecordingMinutes(doc, &first, &count);
    int from = first, to = first + count;  // minutes [from, to)
    MAPPING map;
    map.left = left;
    map.top = top;
    map.bottom = bottom;
    const int plotWidth = right - left - PanelGeom.leftMargin - PanelGeom.rightMargin;
    const int plotHeight = bottom - top - PanelGeom.topMargin - PanelGeom.bottomMargin;
    map.hscale = static_cast<long>(plotWidth) * 1024 / kTrendMinutes;
    map.vscale = static_cast<long>(plotHeight) * 1024 / plan.fullScale;
    int cursorMinute = 0, windowStart = 0;
    // View 42 shows an hour around the cursor, on an axis of 75 minutes that begins at a full
    // quarter. With the cursor at minute 100 the window is 70 to 130 and the origin 60. The window
    // starts at most 14 minutes after the origin, so it ends by minute 74 of the axis and always
    // fits.
    if (view == 42) {
        // One minute is 7500 cursor units: a cursor of 75000 in a recording that starts at minute
        // 5 gives minute 15.
        cursorMinute = pane->trendCursor / 7500 + first;
        windowStart = std::max(0, cursorMinute - 30);
        from = std::max(windowStart, first);
        to = std::min(windowStart + 60, first + count);
        map.origin = windowStart - windowStart % 15;
        map.hscale = static_cast<long>(plotWidth) * 1024 / 75;
    }
    const long factor = StFactor(doc);
    const long span = doc->stValueSpan;
    const bool marksAbove = print && (view == 10 || view == 11 || view == 12 || view == 45);

    for (std::size_t si = 0; si < plan.series.size(); ++si) {
        const SERIES& s = plan.series[si];
        const std::uint8_t* v = s.data;
        UsePen(dc, s.pen);
        // The first value after a gap only moves the pen position, and the next one draws the
        // first segment. A single value between two gaps therefore leaves no trace.
        bool inPiece = false;
        // Zero is neither of the two signs, so the first ST value of each series sets the pen by
        // its flag.
        int lastSign = 0;
        for (int t = from; t < to; ++t) {
            const int x = map.X(t);
            switch (s.style) {
            case Style::kColumns:
                if (v[t]) Line(dc, x, map.Y(0), x, map.Y(v[t] == 1 ? 2 : v[t]));
                break;
            case Style::kTicks:
                if (v[t] == 1) Line(dc, x, top + 4, x, top + 10);
                break;
            case Style::kHrMarks:
                if (v[t] != 1) break;
                // Screen modes 10, 14 and 15 place the marks inside the plot; the other modes and
                // printing place them above its upper edge.
                if (!print && (doc->screenMode == 10 || doc->screenMode == 14 || doc->screenMode == 15))
                    Line(dc, x, top + 4, x, top + 10);
                else
                    Line(dc, x, top - 40, x, top - 100);
                break;
            case Style::kQtTick:
                if (v[t] != kNoTrendValue) Line(dc, x, top + 4, x, top + 7);
                break;
            case Style::kEventMarks:
                DrawEventMark(dc, x, top, v[t], view == 42 ? 3 : 1, marksAbove);
                break;
            default: {
                if (!HasValue(s.style, v[t])) {
                    inPiece = false;
                    break;
                }
                int y = map.Y(Plotted(s.style, v[t], factor, span));
                // Equal bytes would put this curve exactly over series 0 and hide it, so it goes
                // up by one pixel at those minutes.
                if (s.style == Style::kQtLifted && plan.series[0].data[t] == v[t]) y -= 1;
                if (plan.flags && s.style == Style::kSt && !print) {
                    const int sign = static_cast<std::int8_t>(plan.flags[t]) < 0 ? 1 : 2;
                    if (sign != lastSign) {
                        // The pen changes before the segment is drawn, so the piece that leads to
                        // minute t already has the colour of minute t.
                        UsePen(dc, sign == 1 ? SettingsColour(29) : s.pen);
                        lastSign = sign;
                    }
                }
                if (inPiece) {
                    plat::LineTo(dc, x, y);
                } else {
                    plat::MoveToEx(dc, x, y, nullptr);
                }
                inPiece = true;
                break;
            }
            }
        }
        if (plan.bars && si == 0) break;
    }
    if (plan.bars) {
        const std::uint8_t* a = plan.series[0].data;
        const std::uint8_t* b = plan.series[1].data;
        UsePen(dc, plan.series[0].pen);
        if (print) UseBrush(dc, SettingsColour(77));
        for (int t = from; t < to; ++t) {
            // A bar needs both of its ends, so a minute with either one absent is left out.
            if (a[t] == kNoTrendValue || b[t] == kNoTrendValue) continue;
            const int x = map.X(t);
            if (print)
                plat::Rectangle(dc, x - 6, map.Y(b[t]), x + 6, map.Y(a[t]));
            else
                Line(dc, x, map.Y(a[t]), x, map.Y(b[t]));
        }
    }

    if (view == 42 || (view == 45 && !print && pane->cursorShown)) {
        const int height = bottom - top;
        // A pane of more than 230 pixels starts the line lower, so that the space above stays
        // free: a height of 430 starts it 115 pixels below the top, a low pane 10 pixels below.
        const int yFrom = height > 230 ? top + (height - 200) / 2 : top + 10;
        const int yTo = bottom - 20;
        if (view == 42) {
            // This line marks the middle of the hour and coincides with the cursor from minute 30
            // on. Earlier the window cannot move further left, so a cursor at minute 10 stands to
            // the left of it. It is drawn first, so the cursor's backup includes it where they
            // meet.
            const int mid = map.X(windowStart + 30);
            for (int y = yFrom; y <= yTo; ++y) Dot(dc, mid, y, SettingsColour(29));
            if (!print) PaintCursorColumn(pane, dc, map.X(cursorMinute), yFrom, yTo, SettingsColour(33), true);
        } else {
            PaintCursorColumn(pane, dc, map.X(pane->trendCursor / 7500 + first), yFrom, yTo, SettingsColour(29),
                              false);
        }
    }
}

namespace {

struct GRID {
    int low, high, rowStep, labelStep;
};

// The value rows of the heart-rate, ST and other ranges of DrawHourAxis.
void DrawValueGrid(plat::HDC dc, const CHART_BOX& box, int view, bool print, int labelStep) {
    const plat::COLORREF c1 = PanelGeom.colour1, c5 = SettingsColour(5);
    char text[24];
    const bool st = view == 10 || view == 11 || view == 12 || view == 42 || view == 45 || view == 46 || view == 47;
    const int span = RecordDoc ? RecordDoc->stValueSpan : 1200;
    // The default range serves the views not named below. The step passed by the caller matters
    // for these only, since the other ranges bring their own.
    GRID g{0, 200, 5, labelStep};
    if (view == 24) g = {0, 500, 25, 100};
    if (view == 34) g = {0, 2000, 250, 500};
    if (view == 35) g = {0, 100, 10, 20};
    if (view == 36) g = {0, 150, 25, 50};
    if (st) g = {-span / 2, span / 2, 50, 200};
    const bool hr = !st && g.high == 200 && g.rowStep == 5;
    auto row = [&](int y, int perHour, plat::COLORREF colour) {
        // The 75 minutes of view 42 are five quarters of an hour, so the dots are spaced by
        // quarters: 4 gives 20 gaps and 21 dots, both ends included.
        if (view == 42) {
            const long n = static_cast<long>(perHour) * 5;
            for (long i = 0; i <= n; ++i) Dot(dc, GridX(box, i, n), y, colour);
        } else {
            DrawDotRow(dc, box, y, perHour, colour);
        }
    };
    for (int v = g.low; v <= g.high; v += g.rowStep) {
        const int y = ValueY(box, v, g.low, g.high);
        if (hr) {
            if (v == 60 || v == 100) row(y, 8, c1);
            else if (v % 20 == 0) row(y, 4, c1);
            else row(y, 1, c5);
        } else if (st) {
            // The order of the tests matters: 0 and 100 are also multiples of 100 and would
            // otherwise get the plain row.
            if (view == 46) row(y, 1, c5);
            else if (v == 0) row(y, 12, print ? c1 : SettingsColour(48));
            else if (v == 100 || v == -100) row(y, 12, SettingsColour(49));
            else if (v % 100 == 0) row(y, 4, c1);
            else row(y, 1, c5);
        } else {
            if (v % g.labelStep == 0) row(y, 4, c1);
            else row(y, 1, c5);
        }
    }
    UsePen(dc, c1);
    // Finds the first multiple of the label step at or above the lower end. For low -500 and step
    // 200 the remainder is -100, which gives an offset of 100 and a first label at -400; for -600
    // the offset is 0.
    const int first = st ? g.low + ((g.labelStep - g.low % g.labelStep) % g.labelStep) : g.low;
    // A low pane labels every few ticks only, so that the labels stay apart.
    const int every = AxisRowStep(dc, ValueY(box, first, g.low, g.high) - ValueY(box, first + g.labelStep, g.low, g.high));
    for (int v = first, k = 0; v <= g.high; v += g.labelStep, ++k) {
        if (st && v % g.labelStep != 0) continue;
        const int y = ValueY(box, v, g.low, g.high);
        if (view == 24) std::snprintf(text, sizeof text, "%1.1f", v * 0.001);
        else if (view == 46) std::snprintf(text, sizeof text, "%d", v / 100);
        else std::snprintf(text, sizeof text, "%d", v);
        // Skipped ticks are still passed on, with a null text, so that k counts ticks and not
        // labels.
        DrawValueLabel(dc, box, y, k % every == 0 ? text : nullptr);
    }
}

}  // namespace

// Draws the axis lines, the time labels and the value grid, and works without a document for the
// screen mode. The margins in PanelGeom must be set first.
void DrawHourAxis(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom) {
    if (!pane || !dc) return;
    const bool print = ChartPrinting(window);
    const int view = pane->viewType;
    RECORD_DOC_TYPE* doc = RecordDoc;
    CHART_BOX box = ChartBox(left, top, right, bottom, print ? 128 : 1024);
    if (!print) plat::SetBkColor(dc, SettingsColour(9));
    plat::SetTextColor(dc, SettingsColour(6));
    DrawAxisLines(dc, box);
    const int startHour = StartHour(doc);
    if (view == 42) {
        int first = 0, count = 0;
        RecordingMinutes(doc, &first, &count);
        // Cursor, window start and origin are computed as in PlotTrend. The two have to stay
        // equal, or the labels would name other minutes than those plotted.
        const int cursor = pane->trendCursor / 7500 + first;
        const int w0 = std::max(0, cursor - 30);
        const int origin = w0 - w0 % 15;
        const int tick = PanelGeom.tickLength;
        char text[24];
        // Only the four inner quarter marks get a time, since the right end carries the unit. With
        // start hour 22 and origin 60, the fourth mark is minute 120 and reads 0:00, as the hour
        // wraps at 24.
        for (int i = 1; i <= 4; ++i) {
            const int x = GridX(box, i, 5);
            Line(dc, x, box.y1 - tick + 1, x, box.y1 + tick);
            const int minutes = origin + 15 * i;
            std::snprintf(text, sizeof text, "%d:%02d", (startHour + minutes / 60) % 24, minutes % 60);
            Label(dc, x, box.y1 + tick, plat::TA_CENTER | plat::TA_TOP, text);
        }
        Label(dc, box.x1, box.y1 + tick, plat::TA_CENTER | plat::TA_TOP, "[h:m]");
    } else {
        DrawHourTicks(dc, box, startHour, print);
    }
    const int mode = doc ? doc->screenMode : 0;
    const bool wide = mode == 10 || mode == 14 || mode == 23 || mode == 24 || mode == 26;
    DrawValueGrid(dc, box, view, print, wide ? 40 : 20);
}

// All nine kinds are scanned whichever view is shown, so views 10, 11 and 12 share one scale and
// can be compared.
int StTrendSpan(RECORD_DOC_TYPE* doc) {
    // The axis reaches the next multiple of 100 above the largest ST magnitude.
    int largest = 0;
    for (int kind : {3, 4, 5, 6, 7, 8, 12, 13, 14}) {
        std::unique_ptr<std::uint8_t[]> s(ReadTrendSeries(doc, kind));
        if (!s) continue;
        for (int t = 0; t < kTrendPlaces; ++t)
            if (s[t] != kNoSt) largest = std::max(largest, std::abs(static_cast<int>(static_cast<std::int8_t>(s[t]))));
    }
    // The same factor and division as in StPlotted. A largest byte of 40 with factor 500 gives
    // 200, so the span is 600 and the axis runs from -300 to 300. The span is a multiple of 200,
    // which keeps 0 and 100 on the grid rows. Values beyond the limit of 1400 are plotted on the
    // axis.
    const long u = largest * StFactor(doc) / 100;
    return static_cast<int>(std::clamp(200 * (u / 100) + 200, 400L, 1400L));
}

int PaintTrendPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (!pane || !doc) return 0;
    const int view = pane->viewType;
    const plat::RECT c = ClientSize(window);
    // The span has to be stored before the axis and the curves are drawn, because both read it
    // from the document. The other ST views use the span that is already there.
    if (view == 10 || view == 11 || view == 12) doc->stValueSpan = StTrendSpan(doc);
    SetChartGeometry(ScreenLeftMargin);
    // The value labels leave the captions written over the axis' left side free.
    if (!ChartPrinting(window)) KeepValueLabelsClearOf(TrendCaptionBoxes(pane, dc, c.left, c.top, c.bottom));
    UseFont(dc, 2);
    DrawHourAxis(pane, window, dc, c.left, c.top, c.right, c.bottom);
    // The kept boxes belong to this pane's captions, so they are cleared as soon as the axis is
    // done and do not affect the next axis drawn.
    KeepValueLabelsClearOf({});
    // Set only after the axis, whose grid uses colour1 as it was before; PlanSeries then takes the
    // curve colours from here.
    PanelGeom.colour1 = SettingsColour(52);
    PanelGeom.colour2 = SettingsColour(51);
    PanelGeom.colour3 = SettingsColour(50);
    PanelGeom.colour4 = SettingsColour(51);
    if (IsDForm(doc))
        PlotSingleFileTrend(pane, window, dc, c.left, c.top, c.right, c.bottom);
    else
        PlotTrend(pane, window, dc, c.left, c.top, c.right, c.bottom);
    DrawChartFrame(window, dc);
    DrawTrendCaption(pane, window, dc, c.left, c.top, c.right, c.bottom);
    return 0;
}
