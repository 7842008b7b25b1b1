// The trend panes that the trend plotter does not draw alone, and the captions of every
// trend pane: QT trends (views 13-15, 83, 84), the event screens' heart rate (27), the
// artefact shares (31, 32), the pacemaker spikes (53), the single-file form's trends, the
// compact hour axis of the overview panes.
//   DrawTrendCaption, DrawQtCaption, DrawArtefactCaption, DrawHrCaption,
//   DrawPercentHourAxis, DrawQtHourAxis, DrawEventHrAxis, DrawCompactHourAxis,
//   PlotSingleFileTrend, PlotSpikeTrend, PlotArtefactShare,
//   PaintQtTrendPane, PaintEventHrPane, PaintArtefactPane, PaintHourTrendPane
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "holdrix/base/axis_labels.h"
#include "holdrix/review/chart_axes.h"
#include "holdrix/review/chart_draw.h"
#include "holdrix/review/panel_geometry.h"
#include "holdrix/review/trend_painters.h"
#include "holdrix/review/view_readers.h"
#include "platform/gdi/gdi.h"

namespace {

// Paints trend panes that need their own axes, curves or captions, and supplies captions for the
// other trend panes. A pane painter sets the chart geometry, draws the axis, chooses the curve
// colours, plots the series and writes the caption on top. PanelGeom is shared state: the scales
// take margins from it and the axes and some curves take colours, so the order of these steps
// matters. Some painters first measure the caption boxes and have the axis labels keep clear of
// them. Captions come mostly from one table keyed by view, which both the drawing and the
// measuring read.
struct CAPTION {
    int x, y;
    // Not owned: a text built in a local buffer has to live until Caption has drawn it.
    const char* text;
    int colour;  // settings colour
};

// Settings colour numbers of caption titles and units, not the colours themselves.
constexpr int kTitle = 7, kUnit = 6;

// Writes one line with its top left corner at the offset from the pane's corner. TrendCaptionBoxes
// builds its rectangles on the same alignment, so the two must change together.
void Caption(plat::HWND window, plat::HDC dc, int left, int top, const CAPTION& c) {
    if (!c.text) return;
    plat::SetTextColor(dc, SettingsColour(c.colour));
    Label(dc, left + c.x, top + c.y, plat::TA_LEFT | plat::TA_TOP, c.text);
    (void)window;
}

// On screen the text gets an opaque background in settings colour 9, which covers the curve
// beneath it; print leaves the background alone. The callers set the mode back to opaque when they
// finish.
void CaptionStart(plat::HWND window, plat::HDC dc, int font) {
    UseFont(dc, font);
    if (ChartPrinting(window)) {
        plat::SetBkMode(dc, plat::TRANSPARENT);
    } else {
        plat::SetBkMode(dc, plat::OPAQUE);
        plat::SetBkColor(dc, SettingsColour(9));
    }
}

struct CAPTION_SET {
    int view;
    std::vector<CAPTION> lines;  // y below 0 counts from the bottom
};

// Searched by view number, and a view without an entry gets no lines. Views 5 and 27 are absent
// because their lines depend on the pane height or the screen mode; they are spelled out both
// where they are drawn and in TrendCaptionBoxes, and the two places have to agree.
const CAPTION_SET kCaptions[] = {
    {6, {{10, 10, "HR", kTitle}, {10, 26, "[BPM]", kUnit}}},
    {10, {{10, 10, "ST1 trend", kTitle}, {10, 26, "[uV]", kUnit}}},
    {11, {{10, 10, "ST2 trend", kTitle}, {10, 26, "[uV]", kUnit}}},
    {12, {{10, 10, "ST3 trend", kTitle}, {10, 26, "[uV]", kUnit}}},
    {42, {{10, 10, "ST", kTitle}, {10, 26, "[uV]", kUnit}}},
    {45, {{10, 10, "ST", kTitle}, {10, 26, "[uV]", kUnit}}},
    {46, {{10, 10, "Asc.", kTitle}, {10, 26, "[mV/s]", kUnit}, {10, 42, "Desc.", kTitle}}},
    {47, {{10, 10, "ST", kTitle}, {10, 26, "norm.", kTitle}, {10, 42, "[uV]", kUnit}}},
    {48, {{10, 10, "R-R", kTitle}, {10, 26, "[ms]", kUnit}, {10, -30, "man.", kTitle}}},
    {49, {{10, 10, "R-R", kTitle}, {10, 26, "[ms]", kUnit}, {10, -30, "+man.", kTitle}}},
    {50, {{10, 10, "R-R", kTitle}, {10, 26, "[ms]", kUnit}, {10, -30, "part", kTitle}}},
    {51, {{10, 10, "R-R", kTitle}, {10, 26, "[ms]", kUnit}, {10, -30, "all", kTitle}}},
    {53, {{10, 10, "HR-avr.", 50}, {10, 26, "V-spike", 31}, {10, 42, "A-spike", 32}, {10, 58, "?-spike", 34},
          {10, 74, "artef.", 30}}},
    {13, {{10, 10, "QT1 trend", kTitle}, {10, 26, "[ms]", kUnit}}},
    {14, {{10, 10, "QT2 trend", kTitle}, {10, 26, "[ms]", kUnit}}},
    {15, {{10, 10, "QT3 trend", kTitle}, {10, 26, "[ms]", kUnit}}},
    {83, {{10, 10, "Slope", kTitle}}},
    {84, {{10, 10, "QT", kTitle}, {10, 26, "[ms]", kUnit}}},
};

void DrawCaptionSet(plat::HWND window, plat::HDC dc, int view, int left, int top, int bottom) {
    for (const CAPTION_SET& set : kCaptions) {
        if (set.view != view) continue;
        // Taken by copy, because y is rewritten below and the table is shared by all panes.
        for (CAPTION c : set.lines) {
            // In a pane 200 high, a y of -30 becomes 170.
            if (c.y < 0) c.y = bottom - top + c.y;
            Caption(window, dc, left, top, c);
        }
    }
}

// View 5: heart rate, the VES trend and the recording's start time.
void DrawHrTrendCaption(plat::HWND window, plat::HDC dc, int left, int top, int bottom) {
    // The two VES lines hang from the bottom edge, so their offsets are worked out from the pane
    // height here.
    const int b = bottom - top;
    for (const CAPTION& c : {CAPTION{10, 10, "HR", kTitle}, CAPTION{10, 26, "[BPM]", kUnit},
                             CAPTION{10, b - 36, "VES trend", kUnit}, CAPTION{10, b - 20, "[BPM]", kUnit}})
        Caption(window, dc, left, top, c);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", StartHour(RecordDoc), StartMinute(RecordDoc),
                  StartSecond(RecordDoc));
    Caption(window, dc, left, top, {10, 42, text, kUnit});
}

// Grid rows and labels of a plain value range on the 25-hour axis.
void DrawRangeAxis(plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom, int low, int high,
                   int rowStep, int denseStep, int labelStep, const char* format) {
    // Draws the axis lines and hour ticks, then the grid rows, then the labels. Rows and labels
    // have separate loops because their steps differ. ChartBox supplies the box, so the geometry
    // has to be set beforehand.
    const bool print = ChartPrinting(window);
    CHART_BOX box = ChartBox(left, top, right, bottom, print ? 128 : 1024);
    if (!print) plat::SetBkColor(dc, SettingsColour(9));
    plat::SetTextColor(dc, SettingsColour(6));
    DrawAxisLines(dc, box);
    DrawHourTicks(dc, box, StartHour(RecordDoc), print);
    // Rows on a multiple of denseStep above low are emphasised with colour1. On the QT axis, from
    // 250 in steps of 25 with a denseStep of 50, 300 is emphasised and 275 is not.
    for (int v = low; v <= high; v += rowStep) {
        const int y = ValueY(box, v, low, high);
        if ((v - low) % denseStep == 0) DrawDotRow(dc, box, y, 4, PanelGeom.colour1);
        else DrawDotRow(dc, box, y, 1, SettingsColour(5));
    }
    UsePen(dc, PanelGeom.colour1);
    char text[24];
    // Measures the pixel distance of two neighbouring labels and asks for the step that the
    // current font allows, so the font must be selected before. On the percent axis a step of 2
    // keeps 0, 40 and 80; the values between pass a null text.
    const int every = AxisRowStep(dc, ValueY(box, low, low, high) - ValueY(box, low + labelStep, low, high));
    for (int v = low, k = 0; v <= high; v += labelStep, ++k) {
        std::snprintf(text, sizeof text, format, v);
        DrawValueLabel(dc, box, ValueY(box, v, low, high), k % every == 0 ? text : nullptr);
    }
}

// Maps a minute and a value to pixels with factors that carry ten fractional bits. The margins are
// read from PanelGeom at each call, so they must not change between ScaleOf and the last point
// plotted.
struct SCALE {
    int left, top, bottom;
    long hscale, vscale;
    int X(int t) const { return left + PanelGeom.leftMargin + static_cast<int>(t * hscale / 1024); }
    int Y(long v) const { return bottom - static_cast<int>(v * vscale / 1024) - PanelGeom.bottomMargin; }
};

// Spreads kTrendMinutes over the width and fullScale over the height inside the margins. With 200
// pixels of plot height and a full scale of 100, vscale is 2048 and the value 50 lies 100 pixels
// above the lower margin. fullScale must not be 0.
SCALE ScaleOf(int left, int top, int right, int bottom, int fullScale) {
    SCALE s{left, top, bottom, 0, 0};
    s.hscale = static_cast<long>(right - left - PanelGeom.leftMargin - PanelGeom.rightMargin) * 1024 / kTrendMinutes;
    s.vscale = static_cast<long>(bottom - top - PanelGeom.topMargin - PanelGeom.bottomMargin) * 1024 / fullScale;
    return s;
}

using Series = std::unique_ptr<std::uint8_t[]>;

// Joins the minutes from up to, but not including, to; an empty range draws nothing. lift raises
// the whole line by that many pixels.
void Polyline(plat::HDC dc, const SCALE& s, const std::uint8_t* v, int from, int to, int lift) {
    for (int t = from; t < to; ++t) {
        const int x = s.X(t), y = s.Y(v[t]) - lift;
        if (t == from) plat::MoveToEx(dc, x, y, nullptr);
        else plat::LineTo(dc, x, y);
    }
}

void ChartPaneGeometry() { SetChartGeometry(ScreenLeftMargin); }

}  // namespace

// Repeats the line choice of the caption routines without drawing, so that axis labels can avoid
// the text. It leaves the caption font selected in dc, and the painters therefore select their
// axis font afterwards.
std::vector<plat::RECT> TrendCaptionBoxes(const DRAW_WIN_TYPE* pane, plat::HDC dc, int left, int top, int bottom) {
    std::vector<plat::RECT> boxes;
    if (!pane || !dc) return boxes;
    std::vector<CAPTION> lines;
    const int b = bottom - top;
    int font = 1;
    if (pane->viewType == 5) {
        // The time line is measured with zeros, which have the same hh:mm:ss form as the start
        // time that is drawn.
        lines = {CAPTION{10, 10, "HR", kTitle}, CAPTION{10, 26, "[BPM]", kUnit}, CAPTION{10, 42, "00:00:00", kUnit},
                 CAPTION{10, b - 36, "VES trend", kUnit}, CAPTION{10, b - 20, "[BPM]", kUnit}};
    } else if (pane->viewType == 27) {
        // DrawHrCaption: moved left and in font 2 on the turbulence and event overview screens.
        const int mode = RecordDoc ? RecordDoc->screenMode : 0;
        // Modes 24 and 26 use the smaller indent of 5 and font 2; the same test in DrawHrCaption
        // has to match it.
        const bool moved = mode == 24 || mode == 26;
        font = moved ? 2 : 1;
        lines = {CAPTION{moved ? 5 : 10, 10, "HR", kTitle}, CAPTION{moved ? 5 : 10, 26, "[BPM]", kUnit}};
        if (mode == 17) lines.push_back(CAPTION{10, 150, "SVES", kTitle});
        if (mode == 18) lines.push_back(CAPTION{10, 150, "VES", kTitle});
    } else {
        for (const CAPTION_SET& set : kCaptions)
            if (set.view == pane->viewType) lines = set.lines;
    }
    UseFont(dc, font);
    for (CAPTION c : lines) {
        // Applies the rule of DrawCaptionSet for offsets counted from the bottom.
        if (c.y < 0) c.y = b + c.y;
        plat::SIZE size{};
        // The extent depends on the selected font, which is why the font is chosen before this
        // loop.
        plat::GetTextExtentPoint32(dc, c.text, static_cast<int>(std::strlen(c.text)), &size);
        boxes.push_back(plat::RECT{left + c.x, top + c.y, left + c.x + size.cx, top + c.y + size.cy});
    }
    return boxes;
}

void DrawTrendCaption(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int, int bottom) {
    if (!pane || !dc) return;
    CaptionStart(window, dc, 1);
    // View 5 goes its own way because it shows the recording's start time, which the table cannot
    // hold.
    if (pane->viewType == 5) DrawHrTrendCaption(window, dc, left, top, bottom);
    else DrawCaptionSet(window, dc, pane->viewType, left, top, bottom);
    plat::SetBkMode(dc, plat::OPAQUE);
}

void DrawQtCaption(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom) {
    if (!pane || !dc) return;
    // View 5 has no QT lines and is passed on to the general caption.
    if (pane->viewType == 5) {
        DrawTrendCaption(pane, window, dc, left, top, right, bottom);
        return;
    }
    CaptionStart(window, dc, 1);
    DrawCaptionSet(window, dc, pane->viewType, left, top, bottom);
    // View 84 gets a further line in font 2 below its two table lines; its colour 31 is separate
    // from the title colour.
    if (pane->viewType == 84) {
        UseFont(dc, 2);
        Caption(window, dc, left, top, {8, 68, "QTc", 31});
    }
    plat::SetBkMode(dc, plat::OPAQUE);
}

void DrawArtefactCaption(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int, int) {
    if (!pane || !dc) return;
    // View 32 stands for the second channel and the other artefact view for the first. The same
    // test selects the series in PlotArtefactShare.
    const bool second = pane->viewType == 32;
    CaptionStart(window, dc, 1);
    const std::uint8_t* tail = RecordDoc ? RecordDoc->parameterTail : nullptr;
    char first[16] = "", other[16] = "";
    if (tail) {
        // Two percentages per channel come from the parameter tail: bytes 0 and 3 for CH1, bytes 1
        // and 4 for CH2. The %% prints a single percent sign.
        std::snprintf(first, sizeof first, "%d%%", tail[second ? 1 : 0]);
        std::snprintf(other, sizeof other, "%d%%", tail[second ? 4 : 3]);
    }
    for (const CAPTION& c : {CAPTION{10, 10, "Artefact", kTitle}, CAPTION{10, 26, second ? "CH2" : "CH1", kTitle},
                             CAPTION{10, 42, first, kUnit}, CAPTION{10, 58, other, 30}})
        Caption(window, dc, left, top, c);
    plat::SetBkMode(dc, plat::OPAQUE);
}

void DrawHrCaption(plat::HWND window, plat::HDC dc, int left, int top, int, int) {
    if (!dc) return;
    const int mode = RecordDoc ? RecordDoc->screenMode : 0;
    const bool moved = mode == 24 || mode == 26;
    // The moved form skips CaptionStart and writes with a transparent background even on screen.
    if (moved) {
        UseFont(dc, 2);
        plat::SetBkMode(dc, plat::TRANSPARENT);
    } else {
        CaptionStart(window, dc, 1);
    }
    const int x = moved ? 5 : 10;
    Caption(window, dc, left, top, {x, 10, "HR", kTitle});
    Caption(window, dc, left, top, {x, 26, "[BPM]", kUnit});
    // Modes 17 and 18 name the event kind further down the pane, at the normal indent in either
    // case.
    if (mode == 17) Caption(window, dc, left, top, {10, 150, "SVES", kTitle});
    if (mode == 18) Caption(window, dc, left, top, {10, 150, "VES", kTitle});
    plat::SetBkMode(dc, plat::OPAQUE);
}

void DrawPercentHourAxis(plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom) {
    // Rows every 5 percent, emphasised every 10, labels every 20. The 0 to 100 range has to match
    // the full scale in PlotArtefactShare.
    if (dc) DrawRangeAxis(window, dc, left, top, right, bottom, 0, 100, 5, 10, 20, "%d%%");
}

void DrawQtHourAxis(plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom) {
    // The range is 250 to 500 in rows of 25, each of which may carry a label; every second row is
    // emphasised.
    if (dc) DrawRangeAxis(window, dc, left, top, right, bottom, 250, 500, 25, 50, 25, "%d");
}

// Draws a 0 to 200 axis with its own label placement, because each label is tested against the
// caption boxes registered by PaintEventHrPane.
void DrawEventHrAxis(plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom) {
    if (!dc) return;
    const bool print = ChartPrinting(window);
    CHART_BOX box = ChartBox(left, top, right, bottom, print ? 128 : 1024);
    plat::SetTextColor(dc, SettingsColour(6));
    DrawAxisLines(dc, box);
    DrawHourTicks(dc, box, StartHour(RecordDoc), print);
    const int mode = RecordDoc ? RecordDoc->screenMode : 0;
    // These screen modes get rows 40 apart, 0, 40 up to 200; the others get rows every 20.
    const bool wide = mode == 21 || mode == 22 || mode == 23 || mode == 24 || mode == 26 || mode == 28;
    const int step = wide ? 40 : 20;
    plat::SetBkMode(dc, plat::TRANSPARENT);
    char text[16];
    for (int v = 0; v <= 200; v += step) {
        const int y = ValueY(box, v, 0, 200);
        DrawDotRow(dc, box, y, 1, SettingsColour(5));
        UsePen(dc, PanelGeom.colour1);
        Line(dc, box.x0 - 3, y, box.x0 + 3, y);
        // The label's left end is reckoned at 6 pixels per character, ending 4 before the axis:
        // 120 has three characters and starts 22 pixels left of it.
        const int n = std::snprintf(text, sizeof text, "%d", v);
        // A label under a caption of the pane is left out (its tick stays).
        if (!ClearOfKeptBoxes(plat::RECT{box.x0 - 6 * n - 4, y - 6 + 3, box.x0 - 4, y + 6})) continue;
        Label(dc, box.x0 - 6 * n - 4, y - 6, plat::TA_LEFT | plat::TA_TOP, text);
    }
    plat::SetBkMode(dc, plat::OPAQUE);
}

// Runs from ScreenLeftMargin to 20 pixels before the right edge and ignores left and top. It does
// not use the PanelGeom margins, so it needs no geometry set beforehand.
void DrawCompactHourAxis(plat::HWND window, plat::HDC dc, int, int, int right, int bottom) {
    if (!dc) return;
    UseFont(dc, 2);
    UsePen(dc, SettingsColour(5));
    plat::SetTextColor(dc, SettingsColour(6));
    if (!ChartPrinting(window)) plat::SetBkColor(dc, SettingsColour(9));
    const int x0 = ScreenLeftMargin, x1 = right - 20;
    Line(dc, x0, bottom - 16, x1, bottom - 16);
    const int hour = StartHour(RecordDoc);
    char text[8];
    // Thins the labels to what the width of one hour allows, judged by a two-digit text in the
    // font selected above.
    const int step = AxisLabelStep(dc, (x1 - x0) / 25.0, "23");
    for (int i = 0; i <= 25; ++i) {
        // Each tick is computed from its index rather than from the tick before, so rounding does
        // not add up and tick 25 falls exactly on x1.
        const int x = x0 + i * (x1 - x0) / 25;
        Line(dc, x, bottom - 18, x, bottom - 13);
        if (i % step != 0) continue;
        // Hours wrap at 24: a start at 22 labels the third tick 0. Two-digit labels are shifted 6
        // pixels left and one-digit labels 2, to sit about centred on the tick.
        const int n = std::snprintf(text, sizeof text, "%d", (hour + i) % 24);
        Label(dc, n == 2 ? x - 6 : x - 2, bottom - 13, plat::TA_LEFT | plat::TA_TOP, text);
    }
}

void PlotSingleFileTrend(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right,
                         int bottom) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (!pane || !doc || !dc) return;
    const int view = pane->viewType;
    // Each section block holds rows of 60 minute bytes from byte 78. View 5 draws rows 0 and 1 as
    // two curves, view 10 row 2 and view 11 row 3; row 2, for example, starts at byte 198. Other
    // views draw nothing.
    int rows[2] = {0, 1}, count = 2;
    if (view == 10) rows[0] = 2, count = 1;
    else if (view == 11) rows[0] = 3, count = 1;
    else if (view != 5) return;
    const bool st = view != 5;
    std::unique_ptr<std::uint8_t[]> records(new (std::nothrow) std::uint8_t[25 * kSectionBlockBytes]);
    if (!records) return;
    // Reading stops at the first block that fails, so the blocks used below are contiguous from
    // the start.
    int read = 0;
    while (read < 25 && ReadSectionBlock(doc, read, records.get() + read * kSectionBlockBytes)) ++read;
    // ST bytes are mapped to 0..256 before plotting, while the heart rate rows go in unchanged
    // against 200.
    const SCALE s = ScaleOf(left, top, right, bottom, st ? 256 : 200);
    const long span = doc->stValueSpan;
    for (int k = 0; k < count; ++k) {
        UsePen(dc, ChartPrinting(window) ? SettingsColour(77) : k == 0 ? PanelGeom.colour1 : PanelGeom.colour2);
        bool started = false;
        int lastX = -1;
        for (int r = 0; r < read; ++r) {
            const std::uint8_t* rec = records.get() + r * kSectionBlockBytes;
            // Limited to 60, the length of a row, so that a larger count cannot run into the next
            // row.
            const int n = std::min<int>(rec[2], 60);
            for (int j = 0; j < n; ++j) {
                // The first section is set against the end of its hour: with 20 minutes it fills
                // minutes 40 to 59, and the second section follows at 60 without a gap.
                const int minute = r == 0 ? 60 - n + j : 60 * r + j;
                const int x = s.X(minute);
                // When several minutes fall on one pixel column, the first of them is drawn and
                // the rest are skipped.
                if (x == lastX) continue;
                lastX = x;
                const std::uint8_t b = rec[78 + 60 * rows[k] + j];
                long v = b;
                if (st) {
                    // The signed byte is scaled by 10.92 and shifted so that zero lies mid-scale.
                    // With a span of 400, a byte of 10 gives 109 and then 309 * 256 / 400 = 197. A
                    // byte of 20 gives 218, beyond half the span, and is plotted at 0. The span
                    // divides here, so it must be set before; StTrendPane stores at least 400.
                    const long u = static_cast<long>(static_cast<std::int8_t>(b)) * 1092 / 100;
                    v = u < -span / 2 || u > span / 2 ? 0 : (span / 2 + u) * 256 / span;
                }
                if (!started) plat::MoveToEx(dc, x, s.Y(v), nullptr);
                else plat::LineTo(dc, x, s.Y(v));
                // Set once per curve and not per section, so the line runs on across section
                // borders.
                started = true;
            }
        }
    }
}

// Fills the bands between neighbouring spike series with vertical lines, minute by minute, and
// draws the series of kind 0 as a line over them.
void PlotSpikeTrend(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (!pane || !doc || !dc) return;
    // The order is significant: each of the first three series is joined to the next one in the
    // list, and kind 0 comes last so that its line lies on top. The pens run parallel to the kinds
    // and match the caption colours of view 53.
    const int kinds[] = {23, 24, 25, 26, 0};
    const int pens[] = {31, 32, 34, 30, 50};
    Series series[5];
    // The array from the reader is owned here and released on return; a null result leaves the
    // slot empty and is skipped below.
    for (int i = 0; i < 5; ++i) series[i].reset(ReadTrendSeries(doc, kinds[i]));
    int first = 0, count = 0;
    RecordingMinutes(doc, &first, &count);
    const SCALE s = ScaleOf(left, top, right, bottom, 200);
    const bool print = ChartPrinting(window);
    for (int i = 0; i < 5; ++i) {
        if (!series[i]) continue;
        UsePen(dc, SettingsColour(print ? 77 : pens[i]));
        const std::uint8_t* v = series[i].get();
        if (i < 3) {
            // A band needs both of its edges. If kind 24 is missing, the bands from 23 to 24 and
            // from 24 to 25 are both left out.
            if (!series[i + 1]) continue;
            for (int t = first; t < first + count; ++t) Line(dc, s.X(t), s.Y(v[t]), s.X(t), s.Y(series[i + 1][t]));
        } else if (i == 3) {
            // The lowest band runs down to one pixel above the zero line, the same pixel of lift
            // that the line of kind 0 gets.
            for (int t = first; t < first + count; ++t) Line(dc, s.X(t), s.Y(v[t]), s.X(t), s.Y(0) - 1);
        } else {
            Polyline(dc, s, v, first, first + count, 1);
        }
    }
}

void PlotArtefactShare(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right,
                       int bottom) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (!pane || !doc || !dc) return;
    // Each channel has four consecutive series: 101 to 104 for the first, 105 to 108 for view 32.
    const int base = pane->viewType == 32 ? 105 : 101;
    // The first three pens are whatever PanelGeom holds at this moment, so the painter must set
    // them before the call. The fourth is colour 30, which the second percentage in the caption
    // also uses.
    const plat::COLORREF pens[] = {PanelGeom.colour1, PanelGeom.colour2, PanelGeom.colour3, SettingsColour(30)};
    int first = 0, count = 0;
    RecordingMinutes(doc, &first, &count);
    const SCALE s = ScaleOf(left, top, right, bottom, 100);
    for (int i = 0; i < 4; ++i) {
        // Held for one pass of the loop, so at most one series is in memory. A missing one leaves
        // the others unaffected.
        Series v(ReadTrendSeries(doc, base + i));
        if (!v) continue;
        UsePen(dc, ChartPrinting(window) ? SettingsColour(77) : pens[i]);
        Polyline(dc, s, v.get(), first, first + count, 0);
    }
}

// Paints a QT trend pane from axis to caption; the caption comes last so that it covers the curve
// where they meet.
int PaintQtTrendPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc) {
    if (!pane) return 0;
    const plat::RECT c = ClientSize(window);
    ChartPaneGeometry();
    // The value labels leave the captions written over the axis' left side free.
    if (!ChartPrinting(window)) KeepValueLabelsClearOf(TrendCaptionBoxes(pane, dc, c.left, c.top, c.bottom));
    // Selected after the caption boxes are measured, because measuring leaves the caption font in
    // dc.
    UseFont(dc, 2);
    DrawQtHourAxis(window, dc, c.left, c.top, c.right, c.bottom);
    // The kept boxes outlast the call that sets them, so they are emptied before another chart
    // draws its labels.
    KeepValueLabelsClearOf({});
    // Changed only after the axis is drawn: the axis uses colour1 for its rows and lines, and
    // would otherwise take on the curve's colour.
    PanelGeom.colour1 = SettingsColour(52);
    PanelGeom.colour2 = SettingsColour(51);
    PanelGeom.colour3 = SettingsColour(50);
    PanelGeom.colour4 = SettingsColour(51);
    PlotTrend(pane, window, dc, c.left, c.top, c.right, c.bottom);
    DrawChartFrame(window, dc);
    DrawQtCaption(pane, window, dc, c.left, c.top, c.right, c.bottom);
    return 0;
}

int PaintEventHrPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (!pane || !doc) return 0;
    const plat::RECT c = ClientSize(window);
    ChartPaneGeometry();
    PanelGeom.textHeight = 0;
    // The value labels leave the captions written over the axis' left side free.
    if (!ChartPrinting(window)) KeepValueLabelsClearOf(TrendCaptionBoxes(pane, dc, c.left, c.top, c.bottom));
    UseFont(dc, 2);
    DrawEventHrAxis(window, dc, c.left, c.top, c.right, c.bottom);
    KeepValueLabelsClearOf({});
    PanelGeom.colour1 = SettingsColour(52);
    PanelGeom.colour2 = SettingsColour(51);
    // The form of the document decides where the heart rate comes from: the mark blocks or the
    // general trend plotter. Both draw on the axis and colours set up above.
    if (IsDForm(doc)) DrawMarkHrTrend(window, dc, c.left, c.top, c.right, c.bottom);
    else PlotTrend(pane, window, dc, c.left, c.top, c.right, c.bottom);
    DrawChartFrame(window, dc);
    DrawHrCaption(window, dc, c.left, c.top, c.right, c.bottom);
    return 0;
}

int PaintArtefactPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc) {
    if (!pane) return 0;
    const plat::RECT c = ClientSize(window);
    ChartPaneGeometry();
    UseFont(dc, 2);
    DrawPercentHourAxis(window, dc, c.left, c.top, c.right, c.bottom);
    // PlotArtefactShare reads colours 1 to 3 for its pens, so they are set here, after the axis
    // has used the previous colour1.
    PanelGeom.colour1 = SettingsColour(52);
    PanelGeom.colour2 = SettingsColour(51);
    PanelGeom.colour3 = SettingsColour(50);
    PanelGeom.colour4 = SettingsColour(51);
    PlotArtefactShare(pane, window, dc, c.left, c.top, c.right, c.bottom);
    DrawChartFrame(window, dc);
    DrawArtefactCaption(pane, window, dc, c.left, c.top, c.right, c.bottom);
    return 0;
}

// Combines the general hour axis with the spike bands. PlotSpikeTrend takes its pens from the
// settings, so no PanelGeom colours are set here.
int PaintHourTrendPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc) {
    if (!pane) return 0;
    const plat::RECT c = ClientSize(window);
    ChartPaneGeometry();
    // The value labels leave the captions written over the axis' left side free.
    if (!ChartPrinting(window)) KeepValueLabelsClearOf(TrendCaptionBoxes(pane, dc, c.left, c.top, c.bottom));
    UseFont(dc, 2);
    DrawHourAxis(pane, window, dc, c.left, c.top, c.right, c.bottom);
    // Emptied directly after the axis, for the same reason as in PaintQtTrendPane.
    KeepValueLabelsClearOf({});
    PlotSpikeTrend(pane, window, dc, c.left, c.top, c.right, c.bottom);
    DrawTrendCaption(pane, window, dc, c.left, c.top, c.right, c.bottom);
    return 0;
}
