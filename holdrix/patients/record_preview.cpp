// The preview graphs of the record browser: items 1370 (heart rate), 1372 (ST), 1373 (SVES),
// 1374 (VES) and 1378 to 1381 (QRS classes of the groups N and Nb, S, V and F, P).
//   ReadPreviewSource, DrawRecordPreview, DrawPreviewItem, ForgetRecordPreview, KeptPreviewSource,
//   DrawPreviewFrame, DrawHeartRatePreview, DrawCountTrendPreview, DrawStPreview,
//   DrawQrsClassPreview, ClearPreviewFrame, DrawTrendCurve, DrawTrendBars, DrawStCurve,
//   DrawTrendTicks, PickQrsClasses, PreviewStFactor, PreviewMinuteX
#include "holdrix/patients/record_preview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "holdrix/base/axis_labels.h"
#include "holdrix/base/file_layer.h"
#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/message_box.h"
#include "holdrix/base/settings.h"
#include "holdrix/recordings/info_block.h"
#include "holdrix/recordings/record_file.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/gdi/window_paint.h"
#include "platform/kernel/byte_order.h"
#include "platform/ui/window.h"

namespace {

// Colours: indices into the settings record's 80 colours.
constexpr int kBackColor = 15, kTextColor = 6, kFrameColor = 12, kGridColor = 5;
constexpr int kMarkedStColor = 29;
// The pool's font of the settings' display text (settings font 89): the charts' texts look
// the same on the item's own device context and on the one a WM_DRAWITEM hands over, which
// holds the dialog's font.
constexpr int kTextFont = 1;
constexpr int kLeft = 34, kRightGap = 10, kTop = 14, kBottomGap = 17;
// The QRS panels' bottom row, where the beat counts stand under the shapes.
constexpr int kCountRow = 16;
// The items this code draws itself. DrawPreviewItem checks against this table because
// DrawPreviewFrame treats an unknown item as a QRS panel.
constexpr int kItems[] = {IDC_PREVIEW_HR,    IDC_PREVIEW_ST,    IDC_PREVIEW_SVES,  IDC_PREVIEW_VES,
                          IDC_PREVIEW_QRS_N, IDC_PREVIEW_QRS_S, IDC_PREVIEW_QRS_V, IDC_PREVIEW_QRS_P};
constexpr std::uint16_t kLabelN = 0x0002, kLabelS = 0x0004, kLabelV = 0x0008, kLabelB = 0x0010, kLabelF = 0x0020,
                        kLabelP = 0x0040;

// Owns the last recording read successfully. Repaints draw from it, and it is null before the
// first choice and after ForgetRecordPreview.
std::unique_ptr<PREVIEW_SOURCE> g_kept;

COLORREF Colour(int index) { return SettingsColor(kFirstColorId + index); }

// Without a pen from the pool, the pen already selected stays in use. The pen is not deleted here,
// so callers need not clean it up.
void UsePen(plat::HDC dc, int colorIndex) {
    if (plat::HPEN pen = GetPenByColor(Colour(colorIndex))) plat::SelectObject(dc, pen);
}

// LineTo leaves out the end point, so a line from y 20 to y 26 colours the six pixels 20 to 25.
void Line(plat::HDC dc, int x0, int y0, int x1, int y1) {
    plat::MoveToEx(dc, x0, y0, nullptr);
    plat::LineTo(dc, x1, y1);
}

void Text(plat::HDC dc, int x, int y, const char* text) { plat::TextOut(dc, x, y, text, static_cast<int>(std::strlen(text))); }

// The slot readers below compute addresses without checking them, so this test has to come before
// any access to the block.
bool HasBlock(const PREVIEW_SOURCE& s) { return s.header.size() >= kRecordHeaderSize && s.block.size() == kInfoBlockSize; }

const std::uint8_t* Slot(const PREVIEW_SOURCE& s, int series) {
    return s.block.data() + kIbTrendSlots + static_cast<std::size_t>(series) * kTrendSlotSize;
}
// A slot whose first four bytes are zero counts as absent. HasBlock stands first so that an empty
// block is not read.
bool SlotPresent(const PREVIEW_SOURCE& s, int series) { return HasBlock(s) && GetU32(Slot(s, series)) != 0; }
std::uint8_t SlotNoValue(const PREVIEW_SOURCE& s, int series) { return Slot(s, series)[4]; }
// The first minute is a single byte, so a series starts at minute 0 to 255.
int SlotFirstMinute(const PREVIEW_SOURCE& s, int series) { return Slot(s, series)[12]; }
// Values are indexed by the minute of the chart, not by the distance from the slot's first minute;
// the bytes before the first minute are simply skipped by the loops.
std::uint8_t SlotValue(const PREVIEW_SOURCE& s, int series, int minute) { return Slot(s, series)[15 + minute]; }

int PlotBottom(int h) { return h - kBottomGap; }
// y of a value on a chart of 0..range, clamped to the plot.
int ValueY(int h, int value, int range) {
    // With h 131 the plot is 100 pixels high and its bottom is y 114, so 50 on a range of 200
    // lands at 114 - 25 = 89. The range must not be zero.
    value = std::clamp(value, 0, range);
    return PlotBottom(h) - value * (h - kTop - kBottomGap) / range;
}

// The frame of every trend chart: background, outline, axes, hour ticks from the start hour.
void ChartFrame(plat::HDC dc, int w, int h, const PREVIEW_SOURCE& s, const char* unit) {
    ClearPreviewFrame(dc, w, h);
    UsePen(dc, kFrameColor);
    Line(dc, kLeft, kTop, kLeft, PlotBottom(h));
    Line(dc, kLeft, PlotBottom(h), w - kRightGap, PlotBottom(h));
    plat::SetBkMode(dc, plat::TRANSPARENT);
    plat::SetTextColor(dc, Colour(kTextColor));
    if (plat::HFONT font = GetFontById(kTextFont)) plat::SelectObject(dc, font);
    plat::SetTextAlign(dc, plat::TA_LEFT | plat::TA_TOP);
    Text(dc, 2, 1, unit);
    // The recording's start hour shifts only the labels, not the curves: with start hour 22 the
    // ticks count 22, 23, 0, 1 and so on.
    const int startHour = s.header.size() > 13 ? s.header[13] % 24 : 0;
    plat::SetTextAlign(dc, plat::TA_CENTER | plat::TA_TOP);
    // The small charts label every few hours only, so that the labels stay apart.
    const int step = AxisLabelStep(dc, (PreviewMinuteX(w, 24 * 60) - PreviewMinuteX(w, 0)) / 24.0, "23");
    // The caption at the axis' end keeps the labels before it clear.
    const int captionLeft = w - 2 - LabelWidth(dc, "[h]") - LabelWidth(dc, " ");
    // Hours 0 to 24 give 25 ticks, the last at minute 1,440. The plot itself runs on to minute
    // 1,500, an hour further.
    for (int hour = 0; hour < 25; ++hour) {
        const int x = PreviewMinuteX(w, hour * 60);
        UsePen(dc, kFrameColor);
        Line(dc, x, PlotBottom(h), x, PlotBottom(h) + 4);
        char label[8];
        std::snprintf(label, sizeof label, "%d", (startHour + hour) % 24);
        if (hour % step == 0 && x + (LabelWidth(dc, label) + 1) / 2 <= captionLeft) Text(dc, x, PlotBottom(h) + 4, label);
    }
    plat::SetTextAlign(dc, plat::TA_RIGHT | plat::TA_TOP);
    Text(dc, w - 2, PlotBottom(h) + 4, "[h]");
}

// Value labels and a dotted grid row at each value of `rows`, labels at `labels`.
void ValueAxis(plat::HDC dc, int w, int h, int low, int high, int gridStep, const int* labels, int labelCount) {
    const COLORREF grid = Colour(kGridColor);
    // ValueY expects a distance from the bottom of the scale, hence v - low. Both ends are left
    // out: -600 to 600 in steps of 200 gives rows at -400, -200, 0, 200 and 400.
    for (int v = low + gridStep; v < high; v += gridStep) {
        const int y = ValueY(h, v - low, high - low);
        for (int x = kLeft + 4; x < w - kRightGap; x += 4) plat::SetPixel(dc, x, y, grid);
    }
    plat::SetTextAlign(dc, plat::TA_RIGHT | plat::TA_TOP);
    // A label that would run into the unit caption above it (drawn at 2, 1) is left out.
    plat::TEXTMETRIC tm{};
    plat::GetTextMetrics(dc, &tm);
    const int captionBottom = 1 + tm.tmHeight - tm.tmDescent;
    for (int i = 0; i < labelCount; ++i) {
        char text[12];
        std::snprintf(text, sizeof text, "%d", labels[i]);
        // Text is placed by its top edge, so it is raised by 6 pixels to stand beside its grid row
        // rather than below it.
        const int y = ValueY(h, labels[i] - low, high - low) - 6;
        if (y + tm.tmInternalLeading < captionBottom) continue;
        Text(dc, kLeft - 3, y, text);
    }
}

// The points of a series, a value equal to `noValue` (or 0 when `zeroBreaks`) breaking the line.
template <typename Y, typename Pen>
void Curve(plat::HDC dc, int w, const PREVIEW_SOURCE& s, int series, bool zeroBreaks, Y y, Pen pen) {
    // The caller must have checked SlotPresent. The function y turns a stored byte into a pixel
    // row, and pen is called with the minute at which the coming segment ends.
    const std::uint8_t noValue = SlotNoValue(s, series);
    bool drawing = false;
    for (int m = SlotFirstMinute(s, series); m < kTrendMinutes; ++m) {
        const std::uint8_t v = SlotValue(s, series, m);
        if (v == noValue || (zeroBreaks && v == 0)) {
            // The next valid minute starts a new stretch with MoveToEx, so no line bridges the
            // gap. A single valid minute between two gaps therefore leaves no mark.
            drawing = false;
            continue;
        }
        const int x = PreviewMinuteX(w, m), yy = y(v);
        if (drawing) {
            // The pen is chosen just before its segment is drawn; selecting another pen keeps the
            // current position, so the curve stays joined where the colour changes.
            pen(m);
            plat::LineTo(dc, x, yy);
        } else {
            plat::MoveToEx(dc, x, yy, nullptr);
            drawing = true;
        }
    }
}

// The groups may overlap, except that the S bit keeps a class out of the N panel: label 0x0006
// shows under S only, while 0x000A shows under both N and V.
bool InGroup(int item, std::uint16_t label) {
    switch (item) {
    case IDC_PREVIEW_QRS_N: return (label & (kLabelN | kLabelB)) && !(label & kLabelS);
    case IDC_PREVIEW_QRS_S: return (label & kLabelS) != 0;
    case IDC_PREVIEW_QRS_V: return (label & (kLabelV | kLabelF)) != 0;
    case IDC_PREVIEW_QRS_P: return (label & kLabelP) != 0;
    default: return false;
    }
}

// Paints straight onto the item's window without waiting for a repaint message. An item the dialog
// does not have is skipped.
void DrawItemNow(plat::HWND dialog, int item, const PREVIEW_SOURCE* source) {
    plat::HWND window = plat::GetDlgItem(dialog, item);
    if (!window) return;
    plat::RECT r{};
    plat::GetClientRect(window, &r);
    plat::HDC dc = plat::GetDC(window);
    if (!dc) return;
    // Restoring the saved state takes the pool's pens and fonts out of the DC before it is
    // released.
    const int saved = plat::SaveDC(dc);
    DrawPreviewFrame(dc, item, r.right - r.left, r.bottom - r.top, source);
    plat::RestoreDC(dc, saved);
    plat::ReleaseDC(window, dc);
}

}  // namespace

int PreviewMinuteX(int w, int minute) {
    // The 44 is kLeft + kRightGap and must change with them. For w 344 the step is 300 * 1024 /
    // 1500 = 204, so minute 60 lies at 34 + 11 = 45. An item narrower than 44 puts every minute at
    // x 34.
    const long step = static_cast<long>(std::max(w - 44, 0)) * 1024 / kTrendMinutes;
    return kLeft + static_cast<int>(minute * step / 1024);
}

int PreviewStFactor(const PREVIEW_SOURCE& s) {
    // Word 22 ends at byte 23, so 24 bytes are the least that can be read here.
    if (s.header.size() < 24) return 0;
    const std::uint16_t w18 = GetU16(s.header.data() + 18), w22 = GetU16(s.header.data() + 22);
    // A header without its scale (word 18 zero) has no ST scale: no curve rather than a division by 0.
    if (w18 == 0) return 0;
    // Words of 200 (at 22) and 100 (at 18) give 97.66, rounded to 98. DrawStCurve divides by 100
    // again, so the factor acts as a percentage.
    return static_cast<int>(std::lround(w22 * 48.828125 / w18));
}

int ReadPreviewSource(const char* path, PREVIEW_SOURCE* source) {
    // Both parts are emptied first, so every early return leaves a source that HasBlock rejects.
    source->header.clear();
    source->block.clear();
    if (!path || !*path) return 0;
    FileHandle f = FileOpen(path, "rb");
    if (!f) return 0;
    std::uint8_t header[kRecordHeaderSize] = {};
    const bool headerRead = FileRead(header, sizeof header, 1, f) == 1;
    if (!headerRead) {
        FileClose(f);
        return 0;
    }
    source->header.assign(header, header + sizeof header);
    // Only recordings with a zero word at offset 10 have their info block read. The others still
    // return 1, so that the caller replaces the old graphs with cleared frames.
    if (GetU16(header + 10) != 0) {
        FileClose(f);
        return 1;  // an older layout: cleared frames
    }
    try {
        source->block.resize(kInfoBlockSize);
    } catch (const std::bad_alloc&) {
        FileClose(f);
        ShowMessageBox(nullptr, "ih_ptr malloc error (32)!", "ERROR", 0);
        // The header is dropped too, so a failed allocation does not leave a half-filled source.
        source->header.clear();
        return -1;
    }
    // A recording cut inside its info block has no graphs to show.
    if (FileSeek(f, kInfoBlockOffset, 0) != 0 || FileRead(source->block.data(), kInfoBlockSize, 1, f) != 1)
        source->block.clear();
    FileClose(f);
    // A block that could not be read also ends here with 1 and an empty block: the frames are
    // cleared instead of keeping the previous recording's graphs.
    return 1;
}

void ClearPreviewFrame(plat::HDC dc, int w, int h) {
    const plat::RECT r{0, 0, w, h};
    if (plat::HBRUSH back = GetBrushByColor(Colour(kBackColor))) plat::FillRect(dc, &r, back);
    if (plat::HBRUSH frame = GetBrushByColor(Colour(kFrameColor))) plat::FrameRect(dc, &r, frame);
}

void DrawTrendCurve(plat::HDC dc, int w, int h, const PREVIEW_SOURCE& s, int series, int colorIndex) {
    if (!SlotPresent(s, series)) return;
    UsePen(dc, colorIndex);
    // The scale is fixed at 0 to 200 and higher values run along the top edge. Zero breaks the
    // curve, so missing readings do not pull it down to the axis.
    Curve(dc, w, s, series, true, [h](int v) { return ValueY(h, v, 200); }, [](int) {});
}

void DrawTrendBars(plat::HDC dc, int w, int h, const PREVIEW_SOURCE& s, int series, int colorIndex) {
    if (!SlotPresent(s, series)) return;
    UsePen(dc, colorIndex);
    const std::uint8_t noValue = SlotNoValue(s, series);
    for (int m = SlotFirstMinute(s, series); m < kTrendMinutes; ++m) {
        const std::uint8_t v = SlotValue(s, series, m);
        // Both the slot's own no-value byte and a count of zero leave the minute without a bar.
        if (v == noValue || v == 0) continue;
        const int x = PreviewMinuteX(w, m);
        Line(dc, x, PlotBottom(h), x, ValueY(h, std::min<int>(v, 100), 100));
    }
}

void DrawStCurve(plat::HDC dc, int w, int h, const PREVIEW_SOURCE& s, int series, int markerSeries, int colorIndex) {
    const int factor = PreviewStFactor(s);
    if (!SlotPresent(s, series) || factor == 0) return;
    int current = -1;
    auto level = [&](int v) {
        // The stored byte is signed: 0xF6 is -10, which with factor 98 gives -980 / 100 = -9. The
        // clamp keeps extreme readings on the axis of -600 to 600.
        const int uv = std::clamp(static_cast<std::int8_t>(v) * factor / 100, -600, 600);
        // The level is first reduced to 256 steps: 0 becomes 600 * 256 / 1200 = 128, the middle of
        // the plot.
        const int step = (uv + 600) * 256 / 1200;
        return PlotBottom(h) - step * (h - kTop - kBottomGap) / 256;
    };
    auto pen = [&](int minute) {
        // The top bit of the marker series at the same minute switches the segment to the marked
        // colour. Without a marker slot the curve keeps its own colour throughout.
        const bool marked = SlotPresent(s, markerSeries) && (SlotValue(s, markerSeries, minute) & 0x80);
        const int wanted = marked ? kMarkedStColor : colorIndex;
        // The last colour is remembered so that a pen is selected only when the colour changes,
        // not for each of up to 1,500 minutes.
        if (wanted != current) UsePen(dc, current = wanted);
    };
    UsePen(dc, current = colorIndex);
    // Zero does not break this curve, unlike the heart-rate ones, because 0 is a valid ST level.
    Curve(dc, w, s, series, false, level, pen);
}

// Only the exact value 1 draws a tick. The ticks stand in a fixed band just below the top of the
// plot, whatever the chart's scale.
void DrawTrendTicks(plat::HDC dc, int w, int, const PREVIEW_SOURCE& s, int series, int colorIndex) {
    if (!SlotPresent(s, series)) return;
    UsePen(dc, colorIndex);
    for (int m = SlotFirstMinute(s, series); m < kTrendMinutes; ++m)
        if (SlotValue(s, series, m) == 1) {
            const int x = PreviewMinuteX(w, m);
            Line(dc, x, kTop + 6, x, kTop + 12);
        }
}

void DrawHeartRatePreview(plat::HDC dc, int w, int h, const PREVIEW_SOURCE& s) {
    ChartFrame(dc, w, h, s, "[BPM]");
    const int labels[] = {20, 60, 100, 140, 180};
    ValueAxis(dc, w, h, 0, 200, 10, labels, 5);
    const struct {
        int series, colour;
    } lines[] = {{kSeriesHrMax, 31}, {kSeriesHrMean, 6}, {kSeriesHrMin, 33}, {kSeriesAberrant, 29}, {kSeriesPacemaker, 22}};
    // Later series are painted over earlier ones, so the order of the table decides which colour
    // shows where curves meet. An absent series is skipped without affecting the rest.
    for (const auto& l : lines) DrawTrendCurve(dc, w, h, s, l.series, l.colour);
    DrawTrendTicks(dc, w, h, s, kSeriesAfib, 23);
}

void DrawCountTrendPreview(plat::HDC dc, int item, int w, int h, const PREVIEW_SOURCE& s) {
    ChartFrame(dc, w, h, s, "[BPM]");
    const int labels[] = {20, 60, 100};
    ValueAxis(dc, w, h, 0, 100, 20, labels, 3);
    // Any item other than the SVES one draws the VES series.
    if (item == IDC_PREVIEW_SVES)
        DrawTrendBars(dc, w, h, s, kSeriesSves, 32);
    else
        DrawTrendBars(dc, w, h, s, kSeriesVes, 31);
}

void DrawStPreview(plat::HDC dc, int w, int h, const PREVIEW_SOURCE& s) {
    ChartFrame(dc, w, h, s, "[\xC2\xB5V]");
    const int labels[] = {-400, 0, 400};
    ValueAxis(dc, w, h, -600, 600, 200, labels, 3);
    const int colours[] = {17, 18, 19};
    // The channels are reached by adding c, so the three ST series and their three marker series
    // must each stay consecutively numbered: 4 to 6 and 10 to 12.
    for (int c = 0; c < 3; ++c) DrawStCurve(dc, w, h, s, kSeriesSt1 + c, kSeriesStMark1 + c, colours[c]);
}

// Only the returned number of entries in classes and beats is filled; the rest stay untouched, so
// callers must not read past it.
int PickQrsClasses(const PREVIEW_SOURCE& s, int item, int classes[3], std::uint32_t beats[3]) {
    if (!HasBlock(s)) return 0;
    std::uint32_t counts[kClassSummaryCount];
    for (int k = 0; k < kClassSummaryCount; ++k) {
        const std::uint8_t* r = s.block.data() + kIbClassSummaries + static_cast<std::size_t>(k) * kClassSummarySize;
        // A class outside the panel's group counts as having no beats, which keeps it out of the
        // choice below.
        counts[k] = InGroup(item, GetU16(r)) ? GetU32(r + 2) : 0;
    }
    int chosen = 0;
    for (; chosen < 3; ++chosen) {
        int best = -1;
        // Strictly larger: a tie keeps the lower class number.
        for (int k = 0; k < kClassSummaryCount; ++k)
            if (counts[k] > 0 && (best < 0 || counts[k] > counts[best])) best = k;
        if (best < 0) break;
        classes[chosen] = best;
        beats[chosen] = counts[best];
        // Clearing the count takes the class out of the next round. With 40, 90 and 90 beats in
        // classes 3, 5 and 9 the choice is 5, 9, 3.
        counts[best] = 0;
    }
    return chosen;
}

void DrawQrsClassPreview(plat::HDC dc, int item, int w, int h, const PREVIEW_SOURCE& s) {
    ClearPreviewFrame(dc, w, h);
    int classes[3];
    std::uint32_t beats[3];
    const int n = PickQrsClasses(s, item, classes, beats);
    plat::SetBkMode(dc, plat::TRANSPARENT);
    plat::SetTextColor(dc, Colour(kTextColor));
    if (plat::HFONT font = GetFontById(kTextFont)) plat::SelectObject(dc, font);
    plat::SetTextAlign(dc, plat::TA_CENTER | plat::TA_TOP);
    // At least one row remains, so the upper limit of the clamp below does not fall under its
    // lower limit on a very low item.
    const int shapeHeight = std::max(h - kCountRow, 1);
    for (int i = 0; i < n; ++i) {
        const std::uint8_t* r = s.block.data() + kIbClassSummaries + static_cast<std::size_t>(classes[i]) * kClassSummarySize;
        // Each class gets a third of the width with its 50 points centred: for w 300 the shapes
        // start at x 25, 125 and 225. In a third narrower than 50 the shape starts at the left
        // edge and runs over.
        const int third = w / 3, x0 = i * third + std::max(third - 50, 0) / 2;
        // The averaged shape, a 256-unit range centred in the panel above the row of the
        // counts; points beyond that area are drawn at its edge, so no count covers a shape.
        for (int channel = 0; channel < 2; ++channel) {
            UsePen(dc, channel == 0 ? 17 : 18);
            for (int p = 0; p < 50; ++p) {
                // Each channel holds 50 four-byte sums, 200 bytes, so the second channel's sums
                // start at 216, right behind the first's at 16.
                const std::uint32_t sum = GetU32(r + (channel == 0 ? 16 : 216) + 4 * p);
                // The sum over all beats divided by their number gives the average. The divisor is
                // not zero, because PickQrsClasses chooses only classes with beats.
                const int value = static_cast<int>(std::min<std::uint64_t>(sum / beats[i], 255));
                // Value 128 lies in the middle and larger values higher up: with 100 rows, a sum
                // of 1,600 over 10 beats gives 160 and y 50 + 128 - 160 = 18.
                const int y = std::clamp(shapeHeight / 2 + 128 - value, 0, shapeHeight - 1);
                if (p == 0)
                    plat::MoveToEx(dc, x0, y, nullptr);
                else
                    plat::LineTo(dc, x0 + p, y);
            }
        }
        char count[16];
        std::snprintf(count, sizeof count, "%u", beats[i]);
        Text(dc, i * third + third / 2, h - kCountRow + 2, count);
    }
}

// Both the direct drawing and the owner-draw repaint come through here. The frame is drawn from 0,
// 0, so the caller must place the DC's origin at the item's corner.
void DrawPreviewFrame(plat::HDC dc, int item, int w, int h, const PREVIEW_SOURCE* source) {
    if (!source || !HasBlock(*source)) {
        ClearPreviewFrame(dc, w, h);
        return;
    }
    switch (item) {
    case IDC_PREVIEW_HR: DrawHeartRatePreview(dc, w, h, *source); break;
    case IDC_PREVIEW_ST: DrawStPreview(dc, w, h, *source); break;
    case IDC_PREVIEW_SVES:
    case IDC_PREVIEW_VES: DrawCountTrendPreview(dc, item, w, h, *source); break;
    default: DrawQrsClassPreview(dc, item, w, h, *source); break;
    }
}

void DrawRecordPreview(plat::HWND dialog, const char* path) {
    if (!path || !*path) return;
    auto source = std::make_unique<PREVIEW_SOURCE>();
    // The new recording is read into its own source, so after a failed read the kept data and the
    // graphs on screen stay as they were.
    if (ReadPreviewSource(path, source.get()) != 1) return;
    // Kept for the frames' repaints while the browser is open (a covered dialog redraws them).
    g_kept = std::move(source);
    for (int item : kItems) DrawItemNow(dialog, item, g_kept.get());
}

void DrawPreviewItem(plat::HWND, int controlId, const plat::DRAWITEMSTRUCT* item) {
    if (!item || !item->hDC || std::find(std::begin(kItems), std::end(kItems), controlId) == std::end(kItems)) return;
    const plat::RECT& r = item->rcItem;
    const int saved = plat::SaveDC(static_cast<plat::HDC>(item->hDC));
    // The DC handed over may cover more than the item, so its origin is moved to the item's
    // corner; RestoreDC puts it back afterwards.
    plat::SetViewportOrgEx(static_cast<plat::HDC>(item->hDC), r.left, r.top, nullptr);
    DrawPreviewFrame(static_cast<plat::HDC>(item->hDC), controlId, r.right - r.left, r.bottom - r.top, g_kept.get());
    plat::RestoreDC(static_cast<plat::HDC>(item->hDC), saved);
}

// Frames repainted after this come out cleared, since DrawPreviewFrame then gets a null source.
void ForgetRecordPreview() { g_kept.reset(); }

// The pointer stays owned here and becomes invalid with the next successful DrawRecordPreview or
// with ForgetRecordPreview.
const PREVIEW_SOURCE* KeptPreviewSource() { return g_kept.get(); }
