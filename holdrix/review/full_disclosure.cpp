// The full-disclosure view. Views: 28.
//   FullDisclosureLayout, PaintFullDisclosurePane, DrawFullDisclosurePage,
//   DrawFullDisclosureFrame, DrawDayNavigatorBar
#include "holdrix/review/full_disclosure.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "holdrix/base/axis_labels.h"
#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/settings.h"
#include "holdrix/recordings/doc_strips.h"
#include "holdrix/recordings/ecg_samples.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/review/doc_panes.h"
#include "holdrix/review/pane_toolbar_states.h"
#include "holdrix/review/panel_geometry.h"
#include "holdrix/review/strip_painter.h"
#include "holdrix/review/view_services.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/window.h"

namespace {

constexpr int kRowAreaInset = 10;
constexpr int kBarHeight = 19;
constexpr int kCursorSamples = 1000;
constexpr int kBeatWindow = 16;
constexpr int kRowLabels = 61;
constexpr int kPaperNameStep = 300;  // page units between the channel names on paper
// On paper a channel name begins 400 units left of its row, or further left where it would
// reach the row: it ends this far before the row's first trace.
constexpr int kPaperNameLeft = 400, kPaperNameGap = 50;
constexpr int kPaperDot = 4;         // page units a trace may stray from its level
constexpr int kSamplesPerMinute = 7500;
constexpr std::uint16_t kZeroLineSample = 510;  // the stored zero line 255 as the samples give it
constexpr const char* kNoDataText = "no data";
constexpr int kOffTheZeroLine = 2;  // samples of a minute without signal that may lie off its zero line

plat::COLORREF Colour(int k) { return SettingsColor(9 + k); }
void UsePen(plat::HDC dc, plat::COLORREF c) {
    if (plat::HPEN pen = GetPenByColor(c)) plat::SelectObject(dc, pen);
}
void UseFont(plat::HDC dc, int id) {
    if (plat::HFONT font = GetFontById(id)) plat::SelectObject(dc, font);
}
void Line(plat::HDC dc, int x1, int y1, int x2, int y2) {
    plat::MoveToEx(dc, x1, y1, nullptr);
    plat::LineTo(dc, x2, y2);
}

plat::COLORREF ChannelColour(int channel) {
    return channel == 0 ? PanelGeom.colour1 : channel == 1 ? PanelGeom.colour2 : PanelGeom.colour3;
}

// The smallest and largest sample of [from, to) and which came first; an empty range
// gives the sample at from twice.
struct COLUMN {
    int first, second;
};
COLUMN Decimate(const std::uint16_t* s, int from, int to) {
    int mn = s[from], mx = s[from], mnAt = 0, mxAt = 0;
    for (int k = from + 1; k < to; ++k) {
        if (s[k] < mn) {
            mn = s[k];
            mnAt = k - from;
        }
        if (s[k] > mx) {
            mx = s[k];
            mxAt = k - from;
        }
    }
    if (mnAt < mxAt) return {mn, mx};
    if (mnAt > mxAt) return {mx, mn};
    return {mx, mx};
}

// The colour a beat's label gives the trace near it (-1: the pen stays).
int BeatColour(const RECORD_DOC_TYPE* doc, const PANE_SIGNAL& beats, int b, int channel) {
    const std::uint16_t L = beats.label[b];
    if (doc->screenMode == 22) {
        const bool a = beats.flagA[b] == 1, c = beats.flagB[b] == 1;
        if (channel < 2 && a && c) return 30;
        if ((channel == 0 && a) || (channel == 1 && c)) return 29;
        if (channel >= 2) return -1;
        if (L & 4) return 32;
        if ((L & 0xFF) == 8) return 31;
        return -1;
    }
    if ((L & 0xFF) == 2) return -1;
    if (L & 0x1001) return 29;
    if (DocAnalysisLevel(doc) > 4) {
        if (L & 4) return 32;
        if ((L & 0xFF) == 8) return 31;
    }
    return -1;
}

bool Spiked(const PANE_SIGNAL& beats, int b) {
    for (int k = 0; k < beats.spikeCount; ++k)
        if (beats.spikePosition[k] + 30 >= beats.position[b] && beats.spikePosition[k] <= beats.position[b]) return true;
    return false;
}

// The samples of a page from the shown position; the reader fills what lies past the
// recording with its pattern, so a page counts only up to the end of the recorded signal
// (the recording's length by its beats where the signal's own end is not known). The beats
// end some seconds before the signal: the last of it is shown all the same.
int PageSamples(const RECORD_DOC_TYPE* doc, int channel, std::uint16_t* buffer, int shown, int count) {
    const int read = ReadEcgSamples(doc->recordingPath, channel, buffer, shown, static_cast<long>(shown) + count);
    long end = RecordedSamples(doc->recordingPath);
    if (end < 0 && doc->recordingLength != 0) end = static_cast<long>(doc->recordingLength) * 125;
    if (end < 0) return read;
    return static_cast<int>(std::max(0L, std::min<long>(read, end - shown)));
}

// The rows a page draws of the samples read: all of a whole page, else every row that
// holds signal, the last one as far as the signal goes.
int RowsHolding(const FULL_DISCLOSURE_PAGE& page, int read) {
    if (read >= page.samplesPerPage) return page.rows;
    const int perRow = page.samplesPerPage / page.rows;
    return perRow > 0 ? std::min(page.rows, (read + perRow - 1) / perRow) : 0;
}

void RowLabels(RECORD_DOC_TYPE* doc, DRAW_WIN_TYPE* pane, int top, int h, int rows) {
    TOOLBAR_TYPE* toolbar = pane->toolbar;
    if (!toolbar) return;
    if (!toolbar->captions) toolbar->captions = new (std::nothrow) TOOLBAR_CAPTION[kRowLabels]{};
    if (!toolbar->captions) return;
    for (int r = 0; r <= rows && r < kRowLabels; ++r) toolbar->captions[r].x = -1;
    const FULL_DISCLOSURE_PAGE& page = pane->page;
    for (int r = 0; r < rows && r < kRowLabels - 1; ++r) {
        const long t = ((static_cast<long>(page.samplesPerPage) * r) / rows + pane->shownPos) / 125 +
                       static_cast<long>(DocStartMinuteOfDay(doc)) * 60;
        TOOLBAR_CAPTION& c = toolbar->captions[r];
        c.x = 33;
        c.y = top + r * h + h / 2;
        c.fontId = 2;
        std::snprintf(c.text, sizeof c.text, "%02d:%02d.%02d", static_cast<int>((t / 3600) % 24),
                      static_cast<int>((t % 3600) / 60), static_cast<int>(t % 60));
    }
}

// A row's trace on paper, leaving out the points that add nothing to the line: a point where
// the line already is, and the inner points of a level run, level to within a printer's dot
// (a 600-dpi dot is 4.2 page units). A day's pages hold millions of points; on paper the
// line looks the same.
class PaperTrace {
public:
    explicit PaperTrace(plat::HDC dc) : dc_(dc) {}
    void Start(int x, int y) {
        Flush();
        plat::MoveToEx(dc_, x, y, nullptr);
        last_ = {x, y};
    }
    void To(int x, int y) {
        if (std::abs(y - last_.y) < kPaperDot) y = last_.y;
        if (holding_ && y != held_.y) Flush();
        if (holding_) {
            held_.x = x;
        } else if (y == last_.y) {
            if (x != last_.x) {
                held_ = {x, y};
                holding_ = true;
            }
        } else {
            plat::LineTo(dc_, x, y);
            last_ = {x, y};
        }
    }
    void Flush() {
        if (!holding_) return;
        plat::LineTo(dc_, held_.x, held_.y);
        last_ = held_;
        holding_ = false;
    }

private:
    plat::HDC dc_;
    plat::POINT last_{}, held_{};
    bool holding_ = false;
};

// The minutes of a page (by the recording's clock, from the page's first minute) whose samples
// lie on the zero line in every channel drawn: minutes without signal, as an import keeps a
// damaged minute (the reader may give the last sample before the next minute another level).
// A minute of which nothing was read (past the signal) is not one.
std::vector<bool> MinutesWithoutSignal(const std::vector<std::vector<std::uint16_t>>& samples,
                                       const std::vector<int>& reads, int shown, int count) {
    const int first = shown / kSamplesPerMinute;
    std::vector<bool> silent(static_cast<std::size_t>((shown + count) / kSamplesPerMinute - first + 1), false);
    for (std::size_t m = 0; m < silent.size(); ++m) {
        const int from = std::max(0, (first + static_cast<int>(m)) * kSamplesPerMinute - shown);
        const int to = (first + static_cast<int>(m) + 1) * kSamplesPerMinute - shown;
        bool flat = !samples.empty();
        for (std::size_t k = 0; k < samples.size() && flat; ++k) {
            const int end = std::min(to, reads[k]);
            const auto off = std::count_if(samples[k].begin() + std::min(from, end), samples[k].begin() + end,
                                           [](std::uint16_t v) { return v != kZeroLineSample; });
            flat = end - from > kOffTheZeroLine && off <= kOffTheZeroLine;
        }
        silent[m] = flat;
    }
    return silent;
}

// "no data" over the columns [fromX, toX] of a row that lie in a minute without signal.
void NoDataText(plat::HDC dc, int fromX, int toX, int rowMiddle) {
    plat::SetTextAlign(dc, plat::TA_CENTER | plat::TA_BASELINE);
    plat::TextOut(dc, (fromX + toX) / 2, rowMiddle, kNoDataText, static_cast<int>(std::strlen(kNoDataText)));
    plat::SetTextAlign(dc, 0);
}

// The sample a column of a printed row begins with: `column` page units into row r of
// rows `width` units wide. Whole numbers of the page's samples and span, so that row r
// begins at r rows' worth of samples exactly, its time.
long SampleAt(const FULL_DISCLOSURE_PAGE& page, int width, int r, int column) {
    return static_cast<long>((static_cast<long long>(width) * r + column) * page.samplesPerPage / page.pixelSpan);
}

// The print form: one pen, no colours, cursor or spike lines. It leaves the screen's panes
// alone: a report is drawn by the print worker too, which must not wait on the screen. A
// minute without signal is left without a trace and says "no data" in its rows.
void DrawPrintPage(RECORD_DOC_TYPE* doc, DRAW_WIN_TYPE* pane, plat::HDC dc, int left, int top, int right, int bottom,
                   const std::vector<int>& channels) {
    const FULL_DISCLOSURE_PAGE& page = pane->page;
    // Below 1,000 units of span there is no page of paper to draw on.
    if (page.pixelSpan < 1000 || page.rows <= 0 || page.samplesPerPage < 1000) return;
    plat::SetBkColor(dc, Colour(20));
    UsePen(dc, Colour(77));
    const int rh = (bottom - top) / page.rows;
    const int width = right - left;
    const int b = doc->paneHeight ? static_cast<int>(doc->screenHeight * PanelGeom.pointStep / doc->paneHeight) * 15 /
                                        page.rows
                                  : 0;
    std::vector<int> offsets;
    if (channels.size() == 3)
        offsets = {-b / 2 - b, -b / 2, b / 2};
    else
        offsets = {-b, b};
    std::vector<std::vector<std::uint16_t>> samples(channels.size());
    std::vector<int> reads(channels.size());
    for (std::size_t k = 0; k < channels.size(); ++k) {
        samples[k].resize(static_cast<std::size_t>(page.samplesPerPage) + 100);
        reads[k] = PageSamples(doc, channels[k], samples[k].data(), pane->shownPos, page.samplesPerPage);
    }
    const std::vector<bool> silent = MinutesWithoutSignal(samples, reads, pane->shownPos, page.samplesPerPage);
    const int firstMinute = pane->shownPos / kSamplesPerMinute;
    auto silentAt = [&](int i) { return silent[static_cast<std::size_t>((pane->shownPos + i) / kSamplesPerMinute - firstMinute)]; };
    const int half = static_cast<int>(doc->amplitudeRange / 2);
    static const char* const kNames[] = {"Ch1", "Ch2", "Ch3"};
    int nameY = top;
    PaperTrace trace(dc);
    for (std::size_t k = 0; k < channels.size(); ++k) {
        const int read = reads[k];
        if (read <= 0) continue;
        const int rows = RowsHolding(page, read);
        const int offset = k < offsets.size() ? offsets[k] : 0;
        for (int r = 0; r < rows; ++r) {
            const int rowTop = top + r * rh;
            // The labels are written in the font the page chose: the screen's fonts would be
            // a tenth of a millimetre high on paper. The time stands on a base line 125 units
            // above the row's foot; the channel names stand once, beside the first row, in the
            // traces' order and at least a line of text apart, clear of the row's traces.
            plat::SetTextAlign(dc, plat::TA_BASELINE);
            if (k == 0) {
                char text[16];
                const long t = ((static_cast<long>(page.samplesPerPage) * r) / page.rows + pane->shownPos) / 125 +
                               static_cast<long>(DocStartMinuteOfDay(doc)) * 60;
                std::snprintf(text, sizeof text, "%02d:%02d.%02d", static_cast<int>((t / 3600) % 24),
                              static_cast<int>((t % 3600) / 60), static_cast<int>(t % 60));
                plat::TextOut(dc, left - 1800, rowTop + rh - 125, text, static_cast<int>(std::strlen(text)));
            }
            if (r == 0) {
                nameY = k == 0 ? rowTop + rh / 2 + offset : std::max(rowTop + rh / 2 + offset, nameY + kPaperNameStep);
                plat::SIZE name{};
                plat::GetTextExtentPoint32(dc, kNames[channels[k]], 3, &name);
                plat::TextOut(dc, left - std::max(kPaperNameLeft, static_cast<int>(name.cx) + kPaperNameGap), nameY,
                              kNames[channels[k]], 3);
            }
            plat::SetTextAlign(dc, 0);
            // A row ends with the signal: past it a column would only repeat the last sample.
            // A row holds the samples [rowStart, rowEnd) its time names, each once: a column
            // holds those from its own x up to the next column's, the last one up to the row's end.
            bool lineOpen = false;
            int gapFrom = -1, gapTo = -1;  // the columns of the row in a minute without signal
            const long rowStart = SampleAt(page, width, r, 0);
            const long rowEnd = SampleAt(page, width, r + 1, 0);
            for (int x = left; x < right && rowStart < read; x += std::max(1, page.xStep)) {
                const int from = static_cast<int>(std::min<long>(SampleAt(page, width, r, x - left), read - 1));
                const long next = x + std::max(1, page.xStep) < right
                                      ? SampleAt(page, width, r, x + std::max(1, page.xStep) - left)
                                      : rowEnd;
                const int to = static_cast<int>(std::min<long>(read, std::max<long>(next, from + 1)));
                if (silentAt(from) && silentAt(to - 1)) {
                    if (gapFrom < 0) gapFrom = x;
                    gapTo = x;
                    lineOpen = false;
                    continue;
                }
                if (k == 0 && gapFrom >= 0) NoDataText(dc, gapFrom, gapTo, rowTop + rh / 2);
                gapFrom = -1;
                const COLUMN c = Decimate(samples[k].data(), from, to);
                const int y1 = rowTop + rh / 2 - ((c.first - half) * page.gain / 1024) + offset;
                const int y2 = rowTop + rh / 2 - ((c.second - half) * page.gain / 1024) + offset;
                if (!lineOpen)
                    trace.Start(x, y1);
                else
                    trace.To(x, y1);
                lineOpen = true;
                trace.To(x, y2);
                if (to >= read) break;
            }
            trace.Flush();
            if (k == 0 && gapFrom >= 0) NoDataText(dc, gapFrom, gapTo, rowTop + rh / 2);
        }
    }
}

}  // namespace

DISCLOSURE_LAYOUT FullDisclosureLayout(int mode, bool doubled) {
    if (doubled) return {6, 3, 4};
    if (mode == 11 || mode == 21 || mode == 22) return {6, 6, 3};
    return {10, 10, 3};
}

void DrawFullDisclosureFrame(plat::HDC dc, const plat::RECT& rect, int rows) {
    UsePen(dc, Colour(0));
    plat::MoveToEx(dc, rect.left, rect.top, nullptr);
    plat::LineTo(dc, rect.right - 1, rect.top);
    plat::LineTo(dc, rect.right - 1, rect.bottom - 1);
    plat::LineTo(dc, rect.left, rect.bottom - 1);
    plat::LineTo(dc, rect.left, rect.top);
    if (rows <= 0) return;
    UsePen(dc, Colour(3));
    const int h = (rect.bottom - rect.top - kBarHeight) / rows;
    for (int k = 1; k <= rows; ++k) Line(dc, 4, k * h, rect.right - 4, k * h);
}

void DrawDayNavigatorBar(DRAW_WIN_TYPE* pane, int, plat::HDC dc, const plat::RECT& rect) {
    const RECORD_DOC_TYPE* doc = RecordDoc;
    if (!doc) return;
    const int left = rect.left + 40, right = rect.right - 40;
    const int w = right - left;
    if (w <= 0) return;
    // The hour labels stand under the base line and end above the pane's bottom edge; the
    // page's span sits on the line above them.
    UseFont(dc, 2);
    plat::TEXTMETRIC tm{};
    plat::GetTextMetrics(dc, &tm);
    const int base = std::max(rect.bottom - kBarHeight + 5, static_cast<int>(rect.bottom - 2 - tm.tmHeight));
    const long m0 = pane ? pane->shownPos / 7500 : 0;
    const long x0 = left + static_cast<long>(w) * m0 / 1500;
    const long x1 = left + static_cast<long>(w) * (m0 + doc->disclosurePageSeconds / 60) / 1500;
    const plat::RECT bar{static_cast<int>(x0), base - 5, static_cast<int>(std::max(x1, x0 + 1)), base};
    if (plat::HBRUSH brush = GetBrushByColor(Colour(14))) plat::FillRect(dc, &bar, brush);
    UsePen(dc, PanelGeom.colour1);
    Line(dc, left, base, right, base);
    plat::SetBkMode(dc, plat::TRANSPARENT);
    plat::SetTextColor(dc, PanelGeom.colour1);
    const int startHour = DocStartMinuteOfDay(doc) / 60;
    const int step = AxisLabelStep(dc, w / 25.0, "23");
    for (int k = 0; k <= 25; ++k) {
        const int x = left + k * w / 25;
        Line(dc, x, base, x, base + 3);
        if (k % step != 0) continue;
        char text[8];
        std::snprintf(text, sizeof text, "%d", (startHour + k) % 24);
        plat::SetTextAlign(dc, plat::TA_CENTER);
        plat::TextOut(dc, x, base + 1, text, static_cast<int>(std::strlen(text)));
    }
    plat::SetTextAlign(dc, 0);
}

int PaintFullDisclosurePane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (!doc || !pane) return 0;
    plat::RECT client{};
    if (window) plat::GetClientRect(window, &client);
    PanelGeom.leftMargin = PanelGeom.bottomMargin = 0;
    PanelGeom.textHeight = 14;
    PanelGeom.tickLength = 3;
    PanelGeom.pointStep = 1;
    PanelGeom.colour1 = Colour(17);
    PanelGeom.colour2 = Colour(18);
    PanelGeom.colour3 = Colour(19);
    const DISCLOSURE_LAYOUT layout = FullDisclosureLayout(doc->screenMode, pane->doubled != 0);
    FULL_DISCLOSURE_PAGE& page = pane->page;
    page.rows = layout.rows;
    page.minutes = layout.minutes;
    page.scale = layout.scale;
    page.samplesPerPage = static_cast<int>(doc->sampleRate) * layout.minutes * 60;
    page.pixelSpan = (client.right - kRowAreaInset - (client.left + kRowAreaInset)) * layout.rows;
    const double vertical = doc->paneHeight ? static_cast<double>(doc->screenHeight) / doc->paneHeight : 0;
    page.gain = doc->amplitudeRange && doc->amplitudeScale > 0
                    ? static_cast<int>(layout.scale * doc->calibration * 1000 / doc->amplitudeRange /
                                       doc->amplitudeScale * vertical * 1024)
                    : 0;
    page.baseline = page.gain > 0 ? static_cast<int>(doc->amplitudeRange / 2) -
                                        (((client.bottom - kBarHeight) / layout.rows) / 2 * 1024) / page.gain
                                  : 0;
    page.xStep = 1;
    pane->trendStep = page.samplesPerPage;
    doc->disclosurePageSeconds = doc->sampleRate > 0 ? static_cast<int>(page.samplesPerPage / doc->sampleRate) : 0;
    DrawFullDisclosureFrame(dc, client, layout.rows);
    UseFont(dc, 1);
    DrawFullDisclosurePage(pane, 1, dc, client.left + kRowAreaInset, client.top, client.right - kRowAreaInset,
                           client.bottom, 1, 1, 0);
    UseFont(dc, 2);
    DrawDayNavigatorBar(pane, 1, dc, client);
    UpdateStepButtons(pane, pane->shownPos);
    return 0;
}

namespace {

// The rows of a page on the screen: their edges, their height, the step between columns
// and the sample index under a column of a row.
struct PAGE_FRAME {
    const FULL_DISCLOSURE_PAGE& page;
    int left, top, right;
    int width, h, step;
    int IndexAt(int r, int x) const {
        return static_cast<int>(((static_cast<long long>(width) * r - left + x) * page.samplesPerPage) / page.pixelSpan);
    }
};

// Pacemaker spike lines and the part of the page without analysed beats.
void DrawSpikeLines(plat::HDC dc, const PAGE_FRAME& f, const PANE_SIGNAL& beats) {
    const int lastBeat = beats.beatCount > 0 ? static_cast<int>(beats.position[beats.beatCount - 1]) : -1;
    int b = 0;
    bool spiked = false;
    for (int r = 0; r < f.page.rows; ++r) {
        for (int x = f.left; x < f.right; x += f.step) {
            const int i = f.IndexAt(r, x);
            while (b < beats.beatCount && static_cast<int>(beats.position[b]) - 30 <= i) spiked = Spiked(beats, b++);
            if (i > lastBeat) {
                UsePen(dc, Colour(21));
                Line(dc, x, f.top + r * f.h, x, f.top + (r + 1) * f.h);
            } else if (spiked) {
                UsePen(dc, Colour(24));
                Line(dc, x, f.top + r * f.h, x, f.top + (r + 1) * f.h);
            }
        }
    }
}

// The cursor's memory in the document and its 1,000 samples, run on into the next row at
// the right edge.
void MarkDisclosureCursor(RECORD_DOC_TYPE* doc, DRAW_WIN_TYPE* pane, plat::HDC dc, const PAGE_FRAME& f, int cursorX,
                          int cursorY) {
    FULL_DISCLOSURE_PAGE& page = pane->page;
    const int cursorRow = f.h > 0 ? (cursorY - f.top) / f.h : -1;
    if (cursorRow < 0 || cursorRow >= page.rows) return;
    doc->disclosureCursorFlag = 1;
    doc->disclosureCursor[0] = PaneIndexOf(pane);
    doc->disclosureCursor[1] = pane->shownPos;
    doc->disclosureCursor[2] = cursorX;
    doc->disclosureCursor[3] = cursorY;
    const int columnX = cursorX / 2 * 2;
    page.endPosition = pane->shownPos + f.IndexAt(cursorRow, columnX);
    if (doc->screenMode == 22) return;
    int length = static_cast<int>((static_cast<long long>(page.pixelSpan) * kCursorSamples) / page.samplesPerPage);
    int x = columnX, r = cursorRow;
    plat::HBRUSH brush = GetBrushByColor(Colour(22));
    while (length > 0 && r < page.rows && brush) {
        const int end = std::min(f.right, x + length);
        const plat::RECT mark{x, f.top + r * f.h + 1, end, f.top + r * f.h + 4};
        plat::FillRect(dc, &mark, brush);
        length -= end - x;
        x = f.left;
        ++r;
    }
}

// The rows of one channel (the k-th switched on): its samples decimated to the columns, in
// the colours of the beats.
void DrawChannelRows(RECORD_DOC_TYPE* doc, DRAW_WIN_TYPE* pane, plat::HDC dc, const PAGE_FRAME& f, std::size_t k,
                     int channel, int offset, std::uint16_t* samples, const PANE_SIGNAL& beats) {
    FULL_DISCLOSURE_PAGE& page = pane->page;
    const int half = static_cast<int>(doc->amplitudeRange / 2);
    const int read = PageSamples(doc, channel, samples, pane->shownPos, page.samplesPerPage);
    // The rows' times stand whether or not the recording reaches them.
    if (k == 0) RowLabels(doc, pane, f.top, f.h, page.rows);
    if (read <= 0) return;
    const int rows = RowsHolding(page, read);
    if (k == 0) page.rowsDrawn = rows;
    const plat::COLORREF own = ChannelColour(channel);
    UsePen(dc, own);
    int b = 0;
    bool armed = true;
    int p = 0;
    for (int r = 0; r < rows; ++r) {
        const int middle = f.top + r * f.h + f.h / 2 + offset;
        for (int x = f.left; x < f.right && p < read; x += f.step) {
            const int i = std::min(f.IndexAt(r, x), read);
            // Beat colours.
            if (b < beats.beatCount) {
                const int beat = static_cast<int>(beats.position[b]);
                if (i > beat + kBeatWindow) {
                    while (b < beats.beatCount && static_cast<int>(beats.position[b]) <= i) ++b;
                    armed = true;
                    UsePen(dc, b < beats.beatCount && (beats.label[b] & 0x1001) ? Colour(29) : own);
                } else if (armed && i >= beat - kBeatWindow) {
                    armed = false;
                    const int colour = BeatColour(doc, beats, b, channel);
                    if (colour >= 0) UsePen(dc, Colour(colour));
                }
            }
            const COLUMN c = Decimate(samples, std::min(p, read - 1), std::max(i, std::min(p, read - 1) + 1));
            p = i;
            const int y1 = middle - ((c.first - half) * page.gain / 1024);
            const int y2 = middle - ((c.second - half) * page.gain / 1024);
            if (x == f.left)
                plat::MoveToEx(dc, x, y1, nullptr);
            else
                plat::LineTo(dc, x, y1);
            plat::LineTo(dc, x, y2);
        }
    }
}

}  // namespace

void DrawFullDisclosurePage(DRAW_WIN_TYPE* pane, int, plat::HDC dc, int left, int top, int right, int bottom,
                            int channel1, int channel2, int channel3) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (!doc || !pane) return;
    std::vector<int> channels;
    const int on[3] = {channel1, channel2, channel3};
    for (int c = 0; c < 3; ++c)
        if (on[c] && c < static_cast<int>(doc->channelCount)) channels.push_back(c);
    if (doc->previewState != 0) {
        DrawPrintPage(doc, pane, dc, left, top, right, bottom, channels);
        return;
    }
    FULL_DISCLOSURE_PAGE& page = pane->page;
    page.rowsDrawn = 0;
    if (page.rows <= 0 || page.samplesPerPage <= 0 || page.pixelSpan <= 0) return;
    const int mode = doc->screenMode;
    // The cursor point: the document's memory, else (0, 60); within the row area.
    int cursorX = 0, cursorY = 60;
    if (doc->disclosureCursorFlag == 1) {
        cursorX = doc->disclosureCursor[2];
        cursorY = doc->disclosureCursor[3];
    }
    cursorX = std::clamp(cursorX, left, std::max(left, right - 1));
    cursorY = std::clamp(cursorY, top, std::max(top, bottom - 10));
    page.cursorX = cursorX;
    page.cursorY = cursorY;
    plat::SetBkColor(dc, Colour(9));
    std::unique_ptr<std::uint16_t[]> samples(new (std::nothrow) std::uint16_t[page.samplesPerPage + 100]);
    std::unique_ptr<PANE_SIGNAL> beats(new (std::nothrow) PANE_SIGNAL);
    if (!samples || !beats) return;
    page.endPosition = pane->shownPos;
    if (mode != 11 && mode != 22 && pane->hwnd) {
        if (pane->markA == 1)
            SetStripClassButtons(pane->hwnd);
        else
            DisableStripClassButtons(pane->hwnd);
    }
    const std::uint32_t shown = static_cast<std::uint32_t>(std::max(0, pane->shownPos));
    LoadPaneSignal(doc, beats.get(), shown * 8u, (shown + static_cast<std::uint32_t>(page.samplesPerPage)) * 8u);
    const int rowAreaBottom = bottom - kBarHeight;
    const PAGE_FRAME frame{page, left, top, right, right - left, (rowAreaBottom - top) / page.rows, std::max(1, page.xStep)};
    if (DocAnalysisLevel(doc) > 4) DrawSpikeLines(dc, frame, *beats);
    const int a = ((rowAreaBottom - top) / page.rows) / 16;
    std::vector<int> offsets = channels.size() == 3 ? std::vector<int>{-5 * a, 0, 5 * a} : std::vector<int>{-3 * a, 4 * a};
    MarkDisclosureCursor(doc, pane, dc, frame, cursorX, cursorY);
    // The large beats of the last row stop at the row area: under it stand the hour bar's labels.
    plat::SaveDC(dc);
    plat::IntersectClipRect(dc, left, top, right, rowAreaBottom);
    for (std::size_t k = 0; k < channels.size(); ++k)
        DrawChannelRows(doc, pane, dc, frame, k, channels[k], k < offsets.size() ? offsets[k] : 0, samples.get(), *beats);
    plat::RestoreDC(dc, -1);
    if (!channels.empty() && page.rowsDrawn == 0) {
        // The page lies past the recorded signal.
        plat::SetBkMode(dc, plat::TRANSPARENT);
        plat::SetTextColor(dc, Colour(38));
        plat::SetTextAlign(dc, plat::TA_CENTER | plat::TA_TOP);
        plat::TextOut(dc, (left + right) / 2, (top + rowAreaBottom) / 2, kNoSignalText,
                      static_cast<int>(std::strlen(kNoSignalText)));
        plat::SetTextAlign(dc, plat::TA_LEFT | plat::TA_TOP);
    }
    if (mode == 21) {
        if (doc->panes[1]) doc->panes[1]->shownPos = -1;
        RepaintPane(1);
        RepaintPane(3);
    } else if (mode == 11 || mode == 31) {
        RepaintPane(2);
    }
}
