// The hourly event table, the ST episode table, the ST trend panes, the averaged ST complex,
// the J-ST pane, the HRV time-domain table and the framed script panes. Every cell is
// written right-aligned on its baseline through DrawTextCell.
//   DrawHourlyTable, DrawHourlyTableX, DrawStEpisodeTable, StAxisRange, DrawStTrendPane,
//   DrawStTrendPaneB, DrawStTrendPaneC, DrawStTrendPaneD, DrawStTemplate, DrawJStPane,
//   DrawHrvTimeTable, DrawScriptPaneFrame, StMicrovolts
#include "holdrix/review/table_panes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <new>

#include "holdrix/base/lang_strings.h"
#include "holdrix/recordings/doc_stored.h"
#include "holdrix/review/chart_draw.h"
#include "holdrix/review/panel_geometry.h"
#include "holdrix/review/script_hooks.h"
#include "holdrix/review/trend_painters.h"
#include "holdrix/review/view_readers.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/byte_order.h"

namespace {

// Draws tables and ST panes from the shared RecordDoc into a device context. The tables write
// their headings first, so a pane without a document or ST data still shows its grid of titles,
// then read one record or counter per cell and place it by fixed column positions. The ST trend
// panes set the document's value span and the chart margins before the axis and the curve are
// drawn. The averaged complex takes its samples from the stored template or from a single beat,
// and fits them to the rectangle it is given, on screen or in print.
constexpr unsigned kCell = plat::TA_RIGHT | plat::TA_BASELINE;
// ST byte of a minute record that means no value; the table writes a dash for it instead of
// converting it.
constexpr std::uint8_t kNoSt = 126;

// A cell of one line, x its right end: the anchor is (x, y + 3).
template <typename... ARGS>
void Cell(plat::HDC dc, int x, int y, const char* format, ARGS... args) {
    DrawTextCell(dc, x, y, x, y + 6, kCell, format, args...);
}

// A rectangle one pixel inside the client area in settings colour 2.
void PanelFrame(plat::HWND window, plat::HDC dc) { DrawInsetFrame(window, dc, 1, 1, 2, 2, SettingsColour(2)); }

struct COLUMN {
    int x;
    const char* heading;
};

// The order matters as much as the positions: both hourly tables put total, min, avr and max at
// index 1 to 4 and the eleven event counters at index 5 to 15, so a column inserted here shifts
// the values under the wrong headings.
const COLUMN kHourlyColumns[] = {
    {50, "TIME"}, {100, "TOTAL"}, {150, "min"}, {180, "avr"}, {210, "max"}, {260, "brd"}, {290, "asy"},
    {320, "lng"}, {370, "tot"},   {400, "iso"}, {430, "coup"}, {460, "run"}, {510, "tot"}, {540, "iso"},
    {570, "coup"}, {600, "run"},
};
// Index 0 is pm and index 1 to 3 are the ST columns; DrawHourlyTableX adds 1 to its ST channel to
// find the column.
const COLUMN kXColumns[] = {{650, "pm"}, {700, "ST1"}, {730, "ST2"}, {760, "ST3"}};

// Group titles stand on the baseline at 20 and column titles at 33, above the first data row at
// 51. Font 1 and the text colour chosen here stay selected for the rows.
void HourlyHeadings(plat::HDC dc, bool xForm) {
    UseFont(dc, 1);
    plat::SetTextColor(dc, SettingsColour(6));
    Cell(dc, 190, 20, "HRATE");
    Cell(dc, 415, 20, "VES");
    Cell(dc, 560, 20, "SVES");
    if (xForm) Cell(dc, 725, 20, "ST");
    for (const COLUMN& c : kHourlyColumns) Cell(dc, c.x, 33, "%s", c.heading);
    if (xForm)
        for (const COLUMN& c : kXColumns) Cell(dc, c.x, 33, "%s", c.heading);
}

constexpr int kFirstRow = 51, kRowStep = 13;

}  // namespace

long StMicrovolts(const RECORD_DOC_TYPE* doc, int stByte) {
    // A zero scale would divide by zero below, so it yields 0, as does a missing document.
    if (!doc || doc->amplitudeScale == 0) return 0;
    // The 1000000.0 keeps the whole product in floating point, and the cast cuts towards zero.
    // With calibration 1 and amplitudeScale 1000, a byte of 10 gives 4.88 and so 4, and -10 gives
    // -4.
    return static_cast<long>(stByte * 1000000.0 * doc->calibration / 2048 / doc->amplitudeScale);
}

// Draws the section-block form of the table and hands a document of the other form to
// DrawHourlyTableX. Rows end at the first block that cannot be read or that starts with 255, so
// later blocks are not looked at.
int DrawHourlyTable(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (doc && !IsDForm(doc)) return DrawHourlyTableX(pane, window, dc);
    HourlyHeadings(dc, false);
    if (!doc) return 0;
    std::uint8_t rec[kSectionBlockBytes];
    for (int r = 0; r < 25; ++r) {
        if (!ReadSectionBlock(doc, r, rec) || rec[0] == 255) break;
        const int y = kFirstRow + kRowStep * r;
        const int beats = GetU16(rec + 50), shortest = GetU16(rec + 52), longest = GetU16(rec + 54);
        // Intervals turn into rates by inversion, so the longest gives min and the shortest max: a
        // longest of 50 gives 7500 / 100 = 75. The average divides the beats by the minutes in
        // rec[2], 4200 / 60 = 70. Each divisor is tested first, and a zero one shows 0.
        const int values[] = {beats,
                              longest ? 7500 / (longest * 2) : 0,
                              rec[2] ? beats / rec[2] : 0,
                              shortest ? 7500 / (shortest * 2) : 0};
        Cell(dc, 50, y, "%d:%02d", rec[1], rec[0]);
        for (int i = 0; i < 4; ++i) Cell(dc, kHourlyColumns[1 + i].x, y, "%d", values[i]);
        // The eleven counters are 16-bit words at bytes 56 to 77, just ahead of the minute rows
        // that PlotSingleFileTrend reads from byte 78.
        for (int i = 0; i < 11; ++i) Cell(dc, kHourlyColumns[5 + i].x, y, "%d", GetU16(rec + 56 + 2 * i));
    }
    return 0;
}

// Draws either 25 hourly rows or, for pageKind 2, one page of 30 minute rows, from the same record
// layout. The page shown is written back to the pane and the document.
int DrawHourlyTableX(DRAW_WIN_TYPE* pane, plat::HWND, plat::HDC dc) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    HourlyHeadings(dc, true);
    if (!doc || !pane) return 0;
    const bool minutes = pane->pageKind == 2;
    const int rows = minutes ? 30 : 25;
    int page = std::max(pane->pageIndex, 0);
    std::uint8_t rec[kMinuteRecordSize];
    // Page 0 is probed row by row until one record reads. If none does, the table moves on to page
    // 1, and the stored pageIndex follows, so page 0 cannot stay selected while it is empty.
    if (minutes && page == 0) {
        bool any = false;
        for (int i = 0; i < 30 && !any; ++i) any = ReadMinuteRecord(doc, 2, 0, i, rec) != 0;
        if (!any) page = 1;
    }
    pane->pageIndex = page;
    // -1 tells readers of the document that no minute page is on show.
    doc->minuteTablePage = minutes ? page : -1;
    // Two pages make an hour: page 5 starts two hours after the start hour, at minute 30. Minute
    // pages count from the full hour, while the hourly table starts at the recording's own minute.
    int hour = StartHour(doc) + (minutes ? page / 2 : 0);
    if (hour >= 24) hour -= 24;
    int minute = minutes ? (page % 2) * 30 : StartMinute(doc);
    // The row layout is left on the pane for code outside this function, so it has to follow the
    // positions used in the loop below.
    pane->painterValues[0] = kFirstRow;
    pane->painterValues[1] = kRowStep;
    for (int r = 0; r < rows; ++r) {
        const int y = kFirstRow + kRowStep * r;
        const bool read = minutes ? ReadMinuteRecord(doc, 2, page, r, rec) != 0 : ReadMinuteRecord(doc, 1, 0, r, rec) != 0;
        // A row that cannot be read stays blank, but the clock below still advances, so the rows
        // after it keep their proper times.
        if (read) {
            Cell(dc, 50, y, "%d:%02d", hour, minute);
            // The words are picked out of storage order to suit the columns: bytes 6, 4 and 2
            // supply min, avr and max.
            const int values[] = {GetU16(rec), GetU16(rec + 6), GetU16(rec + 4), GetU16(rec + 2)};
            for (int i = 0; i < 4; ++i) Cell(dc, kHourlyColumns[1 + i].x, y, "%d", values[i]);
            for (int i = 0; i < 11; ++i) Cell(dc, kHourlyColumns[5 + i].x, y, "%d", GetU16(rec + 8 + 2 * i));
            Cell(dc, 650, y, "%d", GetU16(rec + 30));
            for (int k = 0; k < 2; ++k) {
                // The marker is compared on the raw byte; after that the byte is taken as signed,
                // so 246 becomes -10.
                if (rec[32 + k] == kNoSt) Cell(dc, kXColumns[1 + k].x, y, "-");
                else Cell(dc, kXColumns[1 + k].x, y, "%ld", StMicrovolts(doc, static_cast<std::int8_t>(rec[32 + k])));
            }
            Cell(dc, 760, y, "-");
        }
        // Minute rows carry into the next hour at 60. Hourly rows drop the start minute after the
        // first one: a start at 10:25 gives 10:25, 11:00, 12:00.
        if (minutes) {
            if (++minute == 60) minute = 0, ++hour;
        } else {
            ++hour;
            minute = 0;
        }
        if (hour == 24) hour = 0;
    }
    return 0;
}

int DrawStEpisodeTable(DRAW_WIN_TYPE*, plat::HWND window, plat::HDC dc) {
    PanelFrame(window, dc);
    UseFont(dc, 1);
    plat::SetTextColor(dc, SettingsColour(6));
    Cell(dc, 60, 20, "%s", LoadLangString(227));
    Cell(dc, 60, 33, "[uV]");
    // The last row stands 26 below the third instead of 20, which sets it apart; its null name
    // selects language string 234.
    const int rowY[] = {59, 79, 99, 125};
    const char* rowNames[] = {"100-199", "200-299", "300+", nullptr};
    for (int r = 0; r < 4; ++r) Cell(dc, 60, rowY[r], "%s", rowNames[r] ? rowNames[r] : LoadLangString(234));
    // A second of -1 selects the fixed unit [min] in place of a language string for the lower
    // heading line.
    const struct {
        int x, first, second;
    } columns[] = {{132, 228, -1}, {204, 229, 230}, {276, 231, 230}, {348, 232, 230}, {420, 233, 230}};
    for (const auto& c : columns) {
        Cell(dc, c.x, 20, "%s", LoadLangString(c.first));
        if (c.second < 0) Cell(dc, c.x, 33, "[min]");
        else Cell(dc, c.x, 33, "%s", LoadLangString(c.second));
    }
    const ST_TREND_TYPE* st = RecordDoc ? RecordDoc->stTrend : nullptr;
    if (!st) return 0;
    // The counters are stored column by column, four to a column: column 2, row 1 is index 9.
    for (int col = 0; col < 5; ++col)
        for (int r = 0; r < 4; ++r) Cell(dc, columns[col].x, rowY[r], "%d", st->episodeCounters[4 * col + r]);
    return 0;
}

// Rounds twice the largest ST magnitude up to the next step of 200, within 400 to 1400. View 46, a
// missing ST trend and a zero scale get the minimum.
int StAxisRange(const RECORD_DOC_TYPE* doc, int view) {
    if (view == 46 || !doc || !doc->stTrend || doc->amplitudeScale == 0) return 400;
    // 48828.125 is 100000000 / 2048, so k is a hundred times the microvolts of one step, negated;
    // the -2 below restores the sign and doubles. With calibration 1, scale 100 and an extreme of
    // 100, k is -488, the product 97600, m becomes 4 and the span 1000.
    const auto k = static_cast<std::int32_t>(doc->calibration * -48828.125 / doc->amplitudeScale);
    // Multiplied in 64 bits, so the intermediate product is not limited to 32.
    std::int32_t m = static_cast<std::int32_t>(static_cast<std::int64_t>(std::abs(doc->stTrend->stExtreme)) * k * -2);
    m /= 200;
    m /= 100;
    return std::clamp(200 + 200 * m, 400, 1400);
}

namespace {

// Common body of the four ST trend entry points; the pane's viewType makes the difference between
// them. The caption comes last so that it lies over the curve and the frame.
int StTrendPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (!pane || !doc) return 0;
    const int view = pane->viewType;
    // Stored before any drawing because curve code such as PlotSingleFileTrend scales ST values by
    // the document's span, not by a parameter.
    doc->stValueSpan = StAxisRange(doc, view);
    DRAW_WIN_TYPE* first = doc->panes[0];
    // On its first show the fifth pane takes over the first pane's cursor, limited to whole
    // recorded minutes at 7500 positions each: a recordingLength of 3650 allows 60 * 7500 =
    // 450000. Clearing firstShow keeps later repaints from moving the cursor again.
    if (view == 42 && doc->panes[4] && doc->panes[4]->firstShow && first) {
        DRAW_WIN_TYPE* fifth = doc->panes[4];
        fifth->trendCursor = std::min(first->trendCursor, static_cast<int>(doc->recordingLength / 60) * 7500);
        fifth->cursorShown = 0;
        fifth->firstShow = 0;
    }
    if (view == 45 && first && first->firstShow) {
        first->trendCursor = 225000;
        first->cursorShown = 1;
        first->firstShow = 0;
    }
    const plat::RECT c = ClientSize(window);
    SetChartGeometry(view == 42 ? 56 : ScreenLeftMargin);
    UseFont(dc, 2);
    DrawHourAxis(pane, window, dc, c.left, c.top, c.right, c.bottom);
    PlotTrend(pane, window, dc, c.left, c.top, c.right, c.bottom);
    PanelFrame(window, dc);
    DrawTrendCaption(pane, window, dc, c.left, c.top, c.right, c.bottom);
    return 0;
}

}  // namespace

int DrawStTrendPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc) { return StTrendPane(pane, window, dc); }
int DrawStTrendPaneB(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc) { return StTrendPane(pane, window, dc); }
int DrawStTrendPaneC(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc) { return StTrendPane(pane, window, dc); }
int DrawStTrendPaneD(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc) { return StTrendPane(pane, window, dc); }

// Draws the 50-point complex with its S, J and ST markers, and returns 1 once it is drawn.
// ChartPrinting decides on margins, marker heights and pens.
int DrawStTemplate(plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    const ST_TREND_TYPE* st = doc ? doc->stTrend : nullptr;
    if (!st || !dc) return 0;
    const bool print = ChartPrinting(window);
    // The stored template (base 512), else the complex of the current beat of the trend's
    // lead (base 256): the beat at the ST trend's cursor.
    std::uint16_t values[50];
    // The base is both the sample value on the middle line and the divisor of the vertical scale,
    // so a deviation of half the base reaches the edge for either source.
    int base = 512;
    std::int16_t S = 0, J = 0;
    if (st->templateValid) {
        std::copy(std::begin(st->stTemplate), std::end(st->stTemplate), values);
        // Marker positions are in milliseconds from the left end. Template points lie 8 ms apart
        // with point 25 at 200 ms: stPoints[1] = 5 and stPoints[2] = 0 put J at 240.
        S = static_cast<std::int16_t>(st->templatePos1 - 8 * static_cast<int>(st->stPoints[0]) + 200);
        J = static_cast<std::int16_t>(8 * (static_cast<int>(st->stPoints[1]) + 25) + static_cast<int>(st->stPoints[2]));
    } else {
        const DRAW_WIN_TYPE* first = doc->panes[0];
        BEAT_COMPLEX beat;
        // The lead is limited to 1..3 and then made zero-based, and a negative cursor counts as 0.
        // If the beat cannot be read, nothing has been drawn yet.
        if (!ReadBeatComplex(doc, std::clamp(st->lead, 1, 3) - 1, first ? std::max(0, first->trendCursor) : 0, &beat))
            return 0;
        std::copy(std::begin(beat.values), std::end(beat.values), values);
        base = 256;
        // A beat's onset and width count in 4 ms steps: onset 40 and width 25 with stPoints[2] = 0
        // put J at 260.
        S = static_cast<std::int16_t>(4 * beat.onset - 32 + st->templatePos1);
        J = static_cast<std::int16_t>(4 * (beat.onset + beat.width) + static_cast<int>(st->stPoints[2]));
    }
    const int distance = st->templatePos2 + 80;
    const auto T = static_cast<std::int16_t>(J + distance);
    const int x1 = print ? left + 1200 : left + 40, x2 = print ? right - 1200 : right - 60;
    // Scales carry ten fractional bits. 50 points and 400 ms span the same width, so for 400
    // pixels a point takes 8 and a millisecond 1, and point 25 meets the marker at 200 ms.
    const long perPoint = static_cast<long>(x2 - x1) * 1024 / 50, perMs = static_cast<long>(x2 - x1) * 1024 / 400;
    long vscale = static_cast<long>(bottom - top) * 1024 / base;
    const int m = (top + bottom) / 2;
    // A complex taller than the pane or the page's box (an R peak far above the base, a deep
    // S wave) is drawn smaller so that it stays whole, rather than flattened at the edge.
    {
        long up = 0, down = 0;
        for (std::uint16_t v : values) {
            up = std::max(up, static_cast<long>(v) - base);
            down = std::max(down, static_cast<long>(base) - v);
        }
        // For a height of 200 and base 256 the scale is 800. A peak 256 above the base would rise
        // 200 pixels where 100 are free, so the scale falls to 100 * 1024 / 256 = 400. The lower
        // side can only reduce it further.
        if (up > 0 && (up * vscale >> 10) > m - top) vscale = std::min(vscale, static_cast<long>(m - top) * 1024 / up);
        if (down > 0 && (down * vscale >> 10) > bottom - m)
            vscale = std::min(vscale, static_cast<long>(bottom - m) * 1024 / down);
    }
    UsePen(dc, SettingsColour(print ? 77 : 18));
    for (int i = 0; i < 50; ++i) {
        const int x = static_cast<int>(i * perPoint >> 10) + x1;
        const int y = std::clamp(m - static_cast<int>((static_cast<long>(values[i]) - base) * vscale >> 10), top, bottom);
        if (i == 0) plat::MoveToEx(dc, x, y, nullptr);
        else plat::LineTo(dc, x, y);
    }
    auto marker = [&](int ms, int height, int colour) {
        const int x = static_cast<int>(ms * perMs >> 10) + x1;
        UsePen(dc, SettingsColour(print ? 77 : colour));
        Line(dc, x, m - height / 2, x, m + height / 2);
    };
    const int full = print ? 1600 : 60, small = print ? 1000 : 40;
    marker(S, full, 19);
    marker(J, full, 40);
    // Drawn before the 60-pixel line at the same place, so on screen colour 31 shows only at the
    // two ends that stick out.
    if (!print) marker(T, 80, 31);
    marker(T, full, 32);
    // Four shorter markers 20 and 40 ms to either side of the ST point.
    const int offsets[] = {-40, -20, 20, 40};
    const int colours[] = {35, 33, 25, 26};
    for (int i = 0; i < 4; ++i) marker(T + offsets[i], small, colours[i]);
    return 1;
}

// The label and frame are drawn even when DrawStTemplate finds no complex.
int DrawJStPane(DRAW_WIN_TYPE*, plat::HWND window, plat::HDC dc) {
    const plat::RECT c = ClientSize(window);
    DrawStTemplate(window, dc, c.left, c.top, c.right, c.bottom);
    UseFont(dc, 1);
    const ST_TREND_TYPE* st = RecordDoc ? RecordDoc->stTrend : nullptr;
    char text[64];
    // Must use the same sum as the distance in DrawStTemplate, so that the text agrees with the
    // markers; without ST data it reads 80.
    std::snprintf(text, sizeof text, "J <-> ST : %d msec", (st ? st->templatePos2 : 0) + 80);
    plat::SetTextColor(dc, SettingsColour(6));
    Label(dc, c.left + 10, c.bottom - 22, plat::TA_LEFT | plat::TA_TOP, text);
    PanelFrame(window, dc);
    return 0;
}

int DrawHrvTimeTable(DRAW_WIN_TYPE*, plat::HWND window, plat::HDC dc) {
    PanelFrame(window, dc);
    UseFont(dc, 1);
    plat::SetTextColor(dc, SettingsColour(6));
    // The units are passed as the format string itself, hence the doubled percent sign in the
    // pNN50 unit.
    const struct {
        int x;
        const char *name, *unit;
    } columns[] = {{56, "TIME", "[hh:mm]"}, {102, "Normal", "[#]"}, {159, "MeanRR", "[ms]"}, {216, "SDNN", "[ms]"},
                   {273, "SDANN", "[ms]"},  {330, "ASDNN", "[ms]"}, {387, "NN50", "[#]"},    {444, "pNN50", "[%%]"},
                   {501, "rMSSD", "[ms]"}};
    for (const auto& c : columns) {
        DrawTextCell(dc, c.x, 14, c.x, 20, kCell, "%s", c.name);
        DrawTextCell(dc, c.x, 27, c.x, 33, kCell, c.unit);
    }
    // Too large a buffer to put on the stack; if the allocation fails, the pane keeps just its
    // headings.
    std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[127846]);
    if (!block || !RecordDoc) return 0;
    ReadHrvTimeBlock(RecordDoc, block.get());
    auto word = [&](int i) { return static_cast<std::int32_t>(GetU32(block.get() + 4 * i)); };
    // The first word is the number of hourly rows, and -1 ends the drawing without even the 24
    // Hour line.
    const std::int32_t rows = word(0);
    if (rows == -1) return 0;
    // Limited to 25 because each value has a group of 26 words: the total first, then 25 rows. A
    // larger count would read into the next group.
    const int count = std::clamp(rows, 0, 25);
    UseFont(dc, 2);
    int hour = StartHour(RecordDoc), minute = StartMinute(RecordDoc);
    auto valueRow = [&](int y, int index) {
        for (int g = 0; g < 8; ++g) {
            // Groups follow the leading count word: group 2, row index 3 is word 1 + 52 + 3 = 56.
            // A stored -1 is written as a dash.
            const std::int32_t v = word(1 + 26 * g + index);
            if (v == -1) DrawTextCell(dc, columns[1 + g].x, y, columns[1 + g].x, y + 6, kCell, "-");
            else DrawTextCell(dc, columns[1 + g].x, y, columns[1 + g].x, y + 6, kCell, "%d", v);
        }
    };
    int y = 42;
    for (int r = 0; r < count; ++r, y += 12) {
        DrawTextCell(dc, 56, y, 56, y + 6, kCell, "%d:%02d", hour, minute);
        valueRow(y, 1 + r);
        hour = (hour + 1) % 24;
        minute = 0;
    }
    UseFont(dc, 1);
    // The total line follows the last row with 5 extra pixels: after 24 rows it stands at 42 + 288
    // + 5 = 335.
    y += 5;
    DrawTextCell(dc, 56, y, 56, y + 6, kCell, "24 Hour");
    valueRow(y, 0);
    return 0;
}

int DrawScriptPaneFrame(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc) {
    if (!pane) return 0;
    // The frame step returns the rectangle that the script contents are then drawn into, so it has
    // to come first.
    const plat::RECT c = BeginWrappedPane(window, dc, 2);
    DrawScriptPaneContents(pane, dc, c);
    return 0;
}
