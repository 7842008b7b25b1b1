// The HRV time-domain page (page kind 8): RR and normal-RR histograms, the two Lorenz plots,
// the hour-by-hour variability table and five trend and bar panels.
//   HistogramScale / DrawHrvTimePage
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "holdrix/base/page_primitives.h"
#include "holdrix/reports/report_page_parts.h"
#include "holdrix/reports/report_pages.h"
#include "holdrix/review/panel_geometry.h"
#include "holdrix/review/rr_strip.h"
#include "holdrix/review/trend_painters.h"
#include "holdrix/review/view_readers.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/text.h"
#include "platform/kernel/byte_order.h"

namespace {

constexpr std::size_t kWorkBuffer = 127846;
constexpr int kStrHrvTime = 167;
constexpr int kRrHistogramWord = 209;
constexpr int kNrrHistogramWord = 459;
constexpr int kHourRows = 25;

std::unique_ptr<std::uint8_t[]> ReadBlock(RECORD_DOC_TYPE* doc) {
    std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[kWorkBuffer]);
    if (block) ReadHrvTimeBlock(doc, block.get());
    return block;
}

std::uint32_t Word(const std::uint8_t* block, int word) { return GetU32(block + 4 * word); }

struct CHART {
    int boxLeft, boxRight, plotLeft, plotRight;
    int viewType;
    int histogramWord;  // 0: a Lorenz plot
    const char* captions[4];
};
const CHART kCharts[] = {
    {14, 57, 26, 55, 37, kRrHistogramWord, {"RR", "RR", "[#]", "[msec]"}},
    {59, 103, 71, 101, 38, kNrrHistogramWord, {"NRR", "NRR", "[#]", "[msec]"}},
    {105, 148, 117, 146, 39, 0, {"RRn-1", "RRn", "[msec]", "[msec]"}},
    {150, 194, 162, 192, 40, 0, {"NRRn-1", "NRRn", "[msec]", "[msec]"}},
};
constexpr int kChartTop = 27, kChartBottom = 57, kPlotTop = 29, kPlotBottom = 54;
// Page units between a histogram's name and its top value label; millimetres its name and
// unit go down where they would meet: the name's letters (2 mm) into the middle of the 3.3 mm
// between the top label's digits (on the plot's top) and the next label's, 5 mm lower; the
// unit, narrower than the margin beside the labels, under it.
constexpr int kCaptionGap = 50;
constexpr double kBelowTopLabel = 1.25;

int TextWidthAt(plat::HDC dc, int font, const char* text) {
    SelectPoolFont(dc, font);
    plat::SIZE size{};
    plat::GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &size);
    return size.cx;
}

void Chart(plat::HDC dc, BorrowedPane& pane, const CHART& c, const std::uint8_t* block) {
    // Texts on paper leave what lies under them: a value label's background would cut the
    // box's frame below it, a unit's the foot off the name above it.
    const int mode = plat::SetBkMode(dc, plat::TRANSPARENT);
    DrawFrameRect(dc, c.boxLeft, kChartTop, c.boxRight, kChartBottom);
    SetPaperGeometry(1);
    pane->viewType = c.viewType;
    SelectPoolFont(dc, kFontPrnHead2);
    const int l = c.plotLeft * 100, t = kPlotTop * 100, r = c.plotRight * 100, b = kPlotBottom * 100;
    bool captionBelowTopLabel = false;
    if (c.histogramWord) {
        const int scale = HistogramScale(block + 4 * c.histogramWord);
        // A histogram's name stands left of its top value label; a wide name beside a label
        // of four digits (a day's counts) would run into it.
        captionBelowTopLabel = TextWidthAt(dc, kFontPrnHead1, c.captions[0]) + kCaptionGap >
                               l - PanelGeom.tickLength - TextWidthAt(dc, kFontPrnHead2, std::to_string(scale).c_str()) -
                                   (c.boxLeft + 1) * 100;
        SelectPoolFont(dc, kFontPrnHead2);
        DrawRrHistogramAxes(nullptr, dc, l, t, r, b, scale);
        DrawRrHistogram(pane.get(), nullptr, dc, l, t, r, b, scale);
    } else {
        DrawLorenzAxes(nullptr, dc, l, t, r, b);
        DrawLorenzPoints(pane.get(), nullptr, dc, l, t, r, b);
    }
    // The Lorenz plots' names are wider than the margin left of their value labels: their
    // upper caption goes into the gaps under the 2000 and the 1600 label.
    const double x = c.boxLeft + 1;
    const bool lorenz = c.histogramWord == 0;
    // Such a histogram name goes into the gap under the top label, its unit under it.
    const double down = captionBelowTopLabel ? kBelowTopLabel : 0;
    DrawCaption(dc, kFontPrnHead1, x, lorenz ? kPlotTop + 0.8 : kPlotTop - 0.4 + down, c.captions[0]);
    DrawCaption(dc, kFontPrnHead1, x, kPlotBottom - 2, c.captions[1]);
    DrawCaption(dc, kFontPrnHead2, x, lorenz ? kPlotTop + 5.9 : kPlotTop + 2 + down, c.captions[2]);
    DrawCaption(dc, kFontPrnHead2, x, kPlotBottom + 0.4, c.captions[3]);
    plat::SetBkMode(dc, mode);
}

// The table's columns: right edge, heads, and what a row prints (a block word group's first
// hour word, or an hour-row field).
struct COLUMN {
    int x;
    const char* head;
    const char* unit;
    int hourWord;    // word of hour 0, 0 when the column is not from the block
    int rowField;    // byte of the hour row, -1 when not from it
    int wholeWord;   // the whole recording's word on the totals line, 0 none
};
const COLUMN kColumns[] = {
    {42, "Total", "[#]", 0, 0, 0},         {52, "Normal", "[#]", 2, -1, 1},
    {66, "HRmin", "[BPM]", 0, 6, 0},       {76, "HRavr", "[BPM]", 0, 4, 0},
    {86, "HRmax", "[BPM]", 0, 2, 0},       {100, "MeanRR", "[msec]", 28, -1, 27},
    {114, "SDNN", "[msec]", 54, -1, 53},   {128, "SDANN", "[msec]", 80, -1, 79},
    {142, "ASDNN", "[msec]", 106, -1, 105}, {156, "NN50", "[#]", 132, -1, 131},
    {170, "pNN50", "[%%]", 158, -1, 157},  {184, "rMSSD", "[msec]", 184, -1, 183},
};

void WordCell(plat::HDC dc, int x, int y, std::uint32_t word) {
    if (IsNoWord(word))
        DrawBoxTextFUnits(dc, x * 100, y, x * 100, y, kRightBaseline, "%s", "-");
    else
        DrawBoxTextFUnits(dc, x * 100, y, x * 100, y, kRightBaseline, "%u", word);
}

void HourTable(plat::HDC dc, RECORD_DOC_TYPE* doc, const std::uint8_t* block) {
    DrawFrameRect(dc, 14, 59, 194, 125);
    SelectPoolFont(dc, kFontPrnHead1);
    // The heads leave what lies under them: a unit line's background would cut the foot off
    // the name above it. The names stand 2.7 mm above their units, so that a descender
    // ("pNN50") stays clear of the brackets under it.
    const int mode = plat::SetBkMode(dc, plat::TRANSPARENT);
    DrawBoxTextFUnits(dc, 3200, 6203, 3200, 6203, kRightBaseline, "TIME");
    DrawBoxTextFUnits(dc, 3200, 6473, 3200, 6473, kRightBaseline, "[hh:mm]");
    for (const COLUMN& c : kColumns) {
        DrawBoxTextFUnits(dc, c.x * 100, 6203, c.x * 100, 6203, kRightBaseline, "%s", c.head);
        DrawBoxTextFUnits(dc, c.x * 100, 6473, c.x * 100, 6473, kRightBaseline, c.unit);
    }
    plat::SetBkMode(dc, mode);
    SelectPoolFont(dc, kFontPrnEe);
    int hour = RecordStartHour(doc), minute = RecordStartMinute(doc);
    std::uint32_t totalBeats = 0;
    int r = 0;
    for (; r < kHourRows; ++r) {
        std::uint8_t row[kMinuteRecordSize] = {};
        if (ReadMinuteRecord(doc, 1, 0, r, row) < 1) break;
        const int y = 6793 + 220 * r;
        DrawBoxTextFUnits(dc, 3200, y, 3200, y, kRightBaseline, "%d:%02d", hour, minute);
        for (const COLUMN& c : kColumns) {
            if (c.rowField >= 0)
                DrawBoxTextFUnits(dc, c.x * 100, y, c.x * 100, y, kRightBaseline, "%d", GetU16(row + c.rowField));
            else
                WordCell(dc, c.x, y, Word(block, c.hourWord + r));
        }
        totalBeats += GetU16(row);
        hour = hour + 1 == 24 ? 0 : hour + 1;
        minute = 0;
    }
    // The totals line 1 mm below where the next row would stand.
    SelectPoolFont(dc, kFontPrnHead1);
    const int y = 6793 + 220 * r + 100;
    DrawBoxTextFUnits(dc, 3200, y, 3200, y, kRightBaseline, "24 Hour");
    DrawBoxTextFUnits(dc, 4200, y, 4200, y, kRightBaseline, "%u", totalBeats);
    for (const COLUMN& c : kColumns)
        if (c.wholeWord) WordCell(dc, c.x, y, Word(block, c.wholeWord));
}

struct PANEL {
    TREND_PANEL panel;
    int bars;  // 0 none, 1 SDNN, 2 pNN50, 3 rMSSD
    const char* caption;
    const char* unit;
};
const PANEL kPanels[] = {
    {{127, 152, 30, 129, 190, 149, 6, false}, 0, "HR", "[BPM]"},
    {{154, 180, 30, 156, 190, 177, 34, false}, 0, "NRR", "[msec]"},
    {{182, 213, 30, 184, 190, 210, 18, true}, 1, "SDNN", "[msec]"},
    {{215, 236, 30, 217, 190, 233, 35, false}, 2, "pNN50", "[%]"},
    {{238, 259, 30, 240, 190, 256, 36, false}, 3, "rMSSD", "[msec]"},
};

void Panel(plat::HDC dc, BorrowedPane& pane, const PANEL& p) {
    // Texts on paper leave what lies under them: an hour label's background would cut the
    // frame below it, the unit's the foot off the name above it ("pNN50").
    const int mode = plat::SetBkMode(dc, plat::TRANSPARENT);
    const TREND_PANEL& t = p.panel;
    const int l = t.plotLeft * 100, top = t.plotTop * 100, r = t.plotRight * 100, b = t.plotBottom * 100;
    if (p.bars == 0) {
        DrawTrendPanel(dc, pane, t);
    } else {
        DrawFrameRect(dc, 14, t.outerTop, 194, t.outerBottom);
        DrawFrameRect(dc, t.plotLeft, t.plotTop, t.plotRight, t.plotBottom);
        SetPaperGeometry(1);
        pane->viewType = t.viewType;
        SelectPoolFont(dc, kFontPrnHead2);
        if (p.bars == 1) {
            DrawLogHourAxes(false, dc, l, top, r, b);
            DrawSdnnBars(nullptr, dc, l, top, r, b);
            PlotTrend(pane.get(), nullptr, dc, l, top, r, b);
        } else {
            DrawHourAxis(pane.get(), nullptr, dc, l, top, r, b);
            if (p.bars == 2)
                DrawPnn50Bars(nullptr, dc, l, top, r, b);
            else
                DrawRmssdBars(nullptr, dc, l, top, r, b);
        }
    }
    DrawCaption(dc, kFontPrnHead1, 16, t.plotTop, p.caption);
    DrawCaption(dc, kFontPrnEe, 16, t.plotTop + 2.8, p.unit);
    plat::SetBkMode(dc, mode);
}

}  // namespace

int HistogramScale(const std::uint8_t* bins) {
    std::uint32_t largest = 0;
    for (int b = 0; b < 250; ++b) {
        const std::uint32_t v = GetU32(bins + 4 * b);
        if (!IsNoWord(v) && v > largest) largest = v;
    }
    const std::uint64_t scale = (static_cast<std::uint64_t>(largest) / 200 + 1) * 200;
    return scale > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(scale);
}

int DrawHrvTimePage(PRINT_PAGE_TYPE* page, plat::HWND, plat::HDC dc) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    DrawBodyHeader(page, dc);
    DrawTitleBox(dc, 19, kStrHrvTime);
    BorrowedPane pane;
    {
        std::unique_ptr<std::uint8_t[]> block = ReadBlock(doc);
        if (!block) return 0;
        for (const CHART& c : kCharts) Chart(dc, pane, c, block.get());
    }
    {
        std::unique_ptr<std::uint8_t[]> block = ReadBlock(doc);
        if (!block) return 0;
        HourTable(dc, doc, block.get());
    }
    for (const PANEL& p : kPanels) Panel(dc, pane, p);
    return 1;
}
