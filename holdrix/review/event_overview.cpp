// The event overview panes. Views: 26 (rows, captions and event ticks), 52, 87, 88, 104,
// 105 (rows and captions).
//   OverviewRows, OverviewRowOfKind, OverviewMinuteX, PaintEventOverviewPane,
//   PaintEventOverviewPane2, DrawEventOverviewRows, DrawEventOverviewMarks, MoveOverviewCursor
#include "holdrix/review/event_overview.h"

#include <cstring>
#include <string>

#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/settings.h"
#include "holdrix/review/hrt_charts.h"
#include "holdrix/review/panel_geometry.h"
#include "holdrix/review/strip_painter.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/window_paint.h"
#include "platform/kernel/byte_order.h"
#include "platform/ui/window.h"

namespace {

// The marks' time axis is the one a click on the overview picks its minute on (x 100 to the
// right edge - 20), and the one its shaded bands span: from x 50 the first hours' marks stood
// on the rows' captions, and a click on a mark picked another minute.
constexpr int kPlotLeft = 100;
constexpr int kPlotRightGap = 20;
// 25 hours: a 24-hour recording that starts at minute 59 of its hour ends at 59 + 1440 = 1499 and
// still fits the axis.
constexpr int kMinutes = 1500;

plat::COLORREF Colour(int k) { return SettingsColor(9 + k); }
void UsePen(plat::HDC dc, plat::COLORREF c) {
    if (plat::HPEN pen = GetPenByColor(c)) plat::SelectObject(dc, pen);
}
void Line(plat::HDC dc, int x1, int y1, int x2, int y2) {
    plat::MoveToEx(dc, x1, y1, nullptr);
    plat::LineTo(dc, x2, y2);
}

// Pixels per minute in 1/1024 steps, because a minute is often narrower than a pixel. Width 1220
// gives 1100 * 1024 / 1500 = 750, about 0.73 pixel.
int XStep(int width) { return ((width - kPlotLeft - kPlotRightGap) * 1024) / kMinutes; }

int StartMinuteOfHour(const RECORD_DOC_TYPE* doc) {
    return doc->form == kDocFormX ? doc->recordingHeader[12] : doc->dHeader[6];
}

// No rows give 0 instead of a division by zero. Height 163 with 7 rows gives (163 - 23) / 7 = 20;
// a pane lower than 23 pixels can give a negative height, so callers that draw marks test for it.
int RowHeight(int height, int rows) { return rows > 0 ? (height - 23) / rows : 0; }

// The modes for which OverviewRows sets a range of kinds. Mode 23 has a row too but no kinds, so
// it gets neither marks nor a cursor.
bool OverviewMode(int mode) { return mode >= 17 && mode <= 20; }

// The row count and the last-row flag of the screen go into the document (the event-bar
// click reads them).
OVERVIEW_ROWS RowsOfDocument(RECORD_DOC_TYPE* doc) {
    OVERVIEW_ROWS rows = OverviewRows(doc->screenMode, doc->form == kDocFormX);
    doc->barRowCount = static_cast<int>(rows.captionIds.size());
    doc->barHasLastKindRow = rows.userRow ? 1 : 0;
    return rows;
}

}  // namespace

// Row order is the patient row, the kinds in rising order, then the user row; OverviewRowOfKind
// relies on it. Mode 18 in the X form gives captions 26, 33 to 40 and 163, ten rows; in the other
// form only the eight kinds remain.
OVERVIEW_ROWS OverviewRows(int mode, bool xForm) {
    OVERVIEW_ROWS r;
    switch (mode) {
    case 17: r.firstKind = 1; r.lastKind = 6; break;
    case 18: r.firstKind = 7; r.lastKind = 14; break;
    case 19: r.firstKind = 15; r.lastKind = 17; break;
    case 20: r.firstKind = 18; r.lastKind = 19; break;
    case 23: r.captionIds = {0}; return r;
    default: return r;
    }
    r.patientRow = xForm;
    r.userRow = xForm && mode == 18;
    if (r.patientRow) r.captionIds.push_back(26);
    for (int k = r.firstKind; k <= r.lastKind; ++k) r.captionIds.push_back(26 + k);
    if (r.userRow) r.captionIds.push_back(163);
    return r;
}

// The inverse of the order built in OverviewRows; -1 means the kind has no row on this screen. In
// mode 18 of the X form kind 9 is in row 9 - 7 + 1 = 3 and kind 20 in the last row, 9.
int OverviewRowOfKind(const OVERVIEW_ROWS& rows, int kind) {
    if (kind == 0) return rows.patientRow ? 0 : -1;
    if (kind == 20) return rows.userRow ? static_cast<int>(rows.captionIds.size()) - 1 : -1;
    if (kind < rows.firstKind || kind > rows.lastKind) return -1;
    return kind - rows.firstKind + (rows.patientRow ? 1 : 0);
}

// The start minute shifts the axis so that it begins on a full hour. With width 1220 (step 750),
// start minute 30 and minute 600, x is 100 + 21 + 439 = 560. Nothing is clamped: a minute beyond
// the axis lands right of the plot.
int OverviewMinuteX(const RECORD_DOC_TYPE* doc, int width, int minute) {
    const int step = XStep(width);
    return kPlotLeft + (StartMinuteOfHour(doc) * step) / 1024 + (minute * step) / 1024;
}

void DrawEventOverviewRows(plat::HDC dc, const plat::RECT& rect) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (!doc) return;
    plat::SetTextColor(dc, Colour(6));
    plat::SetBkMode(dc, plat::TRANSPARENT);
    UsePen(dc, Colour(5));
    if (plat::HFONT font = GetFontById(1)) plat::SelectObject(dc, font);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // This screen returns before RowsOfDocument, so the two values the event-bar click reads are
    // set here by hand.
    if (doc->screenMode == 23) {
        doc->barRowCount = 1;
        doc->barHasLastKindRow = 0;
        Line(dc, 70, 13, width - 20, 13);
        plat::TextOut(dc, rect.left + 5, 15, " VPBs", 5);
        return;
    }
    const OVERVIEW_ROWS rows = RowsOfDocument(doc);
    const int count = static_cast<int>(rows.captionIds.size());
    const int rh = RowHeight(height, count);
    plat::HBRUSH shade = GetBrushByColor(Colour(8));
    for (int r = 0; r < count; ++r) {
        const int y0 = 4 + r * rh, y1 = 4 + (r + 1) * rh;
        // The shading forms a checkerboard: even rows are shaded in the plot, odd rows under their
        // caption. Both halves meet at x 100, the value of kPlotLeft, and must move with it.
        const plat::RECT band = r % 2 == 0 ? plat::RECT{100, y0, width - 20, y1}
                                           : plat::RECT{ScreenLeftMargin, y0, 100, y1};
        if (shade && band.right > band.left) plat::FillRect(dc, &band, shade);
        Line(dc, rect.left + 2, y1, width - 20, y1);
        const std::string caption = LoadLangString(rows.captionIds[r]);
        plat::TextOut(dc, rect.left + 5, y0 + (rh - PanelGeom.textHeight) / 2, caption.c_str(),
                      static_cast<int>(caption.size()));
    }
    plat::SetBkColor(dc, Colour(9));
}

void DrawEventOverviewMarks(DRAW_WIN_TYPE*, plat::HDC dc, const plat::RECT& rect) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (!doc || !OverviewMode(doc->screenMode)) return;
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // Called for its side effect as well: it refreshes barRowCount, from which the row height
    // below is taken.
    const OVERVIEW_ROWS rows = RowsOfDocument(doc);
    const int h = RowHeight(height, doc->barRowCount);
    if (h <= 0) return;
    // Single-file records: a tick in the first row for every minute holding an S beat
    // (mode 17) or a V beat (mode 18).
    const int wanted = doc->screenMode == 17 ? 2 : doc->screenMode == 18 ? 3 : 0;
    if (doc->form == kDocFormD && wanted) {
        UsePen(dc, Colour(12));
        int lastX = -1;
        // Beat positions of this form run at 15000 to the minute, twice the 7500 of the event
        // positions further down.
        long minuteEnd = 15000;
        long minute = 0;
        bool held = false;
        for (std::uint32_t b = 0; b < doc->markBlockCount; ++b) {
            const std::uint8_t* block = doc->markBlocks.data() + b * kMarkBlockSize;
            // Each block carries its own start position, so the distances are summed only within a
            // block. The first mark stands at that start, and its distance is not added.
            long position = static_cast<long>(GetU32(block));
            for (int i = 0; i < kMarksPerBlock; ++i) {
                const std::uint16_t mark = GetU16(block + 4 + 2 * i);
                // This value ends the used marks of the block; the outer loop goes on with the
                // next one.
                if (mark == 65535) break;
                if (i > 0) position += mark & 0x7FF;
                // Closes each minute the beat has passed, empty ones included. A beat at 30001
                // closes minutes 0 and 1 and belongs to minute 2, while one at exactly 15000 still
                // belongs to minute 0.
                while (position > minuteEnd) {
                    if (held) {
                        const int x = OverviewMinuteX(doc, width, static_cast<int>(minute));
                        // Neighbouring minutes often share a pixel column, which then needs only
                        // one line.
                        if (x != lastX) Line(dc, x, h / 2 + 4, x, h + 2);
                        lastX = x;
                    }
                    held = false;
                    ++minute;
                    minuteEnd += 15000;
                }
                // The top two bits of a mark hold the beat's class, the low 11 bits its distance
                // from the beat before.
                if ((mark >> 14) == wanted) held = true;
            }
        }
    }
    for (std::uint32_t i = 0; i < doc->eventCount; ++i) {
        const EVENT_ITEM& e = doc->events[i];
        if (e.kind != 2) continue;
        // The copied bytes hold a 24-bit position, low byte first, followed by the kind. Position
        // 4500000 is minute 600.
        const int kind = e.copied[3];
        const int r = OverviewRowOfKind(rows, kind);
        if (r < 0) continue;
        const std::uint32_t position = GetU16(e.copied) | (static_cast<std::uint32_t>(e.copied[2]) << 16);
        const int x = OverviewMinuteX(doc, width, static_cast<int>(position / 7500));
        UsePen(dc, Colour(kind == 20 ? 32 : 14));
        // The tick stays 2 pixels inside its band, which runs from 4 + r * h to 4 + (r + 1) * h.
        Line(dc, x, r * h + 6, x, r * h + h + 2);
    }
}

// The order matters: the rows' shading would cover the marks, and the cursor's XOR must act on the
// finished picture to be undone later.
int PaintEventOverviewPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc) {
    plat::RECT rect{};
    if (window) plat::GetClientRect(window, &rect);
    DrawPanelFrame(dc, rect.left, rect.top, rect.right, rect.bottom);
    DrawEventOverviewRows(dc, rect);
    DrawEventOverviewMarks(pane, dc, rect);
    // The cursor line stands where it stood: the next move's XOR takes it away.
    if (pane && pane->overviewCursorX > 0 && RecordDoc && OverviewMode(RecordDoc->screenMode)) {
        const int rh = RowHeight(rect.bottom - rect.top, RecordDoc->barRowCount);
        const int old = plat::SetROP2(dc, plat::R2_XORPEN);
        UsePen(dc, Colour(15));
        // Pen, x and both ends must equal those in MoveOverviewCursor; a line of another length
        // would leave a remnant when XORed away.
        Line(dc, pane->overviewCursorX, 6, pane->overviewCursorX, RecordDoc->barRowCount * rh + 2);
        plat::SetROP2(dc, old);
    }
    return 0;
}

int PaintEventOverviewPane2(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc) {
    // Tested before the panel frame is drawn, since the navigators paint the pane themselves.
    if (pane && RecordDoc && RecordDoc->screenMode == 24) {  // the turbulence navigators
        DrawHrtNavigator(window, dc, pane->viewType);
        return 0;
    }
    plat::RECT rect{};
    if (window) plat::GetClientRect(window, &rect);
    DrawPanelFrame(dc, rect.left, rect.top, rect.right, rect.bottom);
    DrawEventOverviewRows(dc, rect);
    return 0;
}

// Draws straight onto pane 0 without a repaint. Drawing the same XOR line twice restores the
// pixels, so the old line is erased first and overviewCursorX must always tell where a line now
// stands.
void MoveOverviewCursor(int position) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (!doc || !OverviewMode(doc->screenMode)) return;
    DRAW_WIN_TYPE* first = doc->panes[0];
    if (!first || !first->hwnd) return;
    plat::RECT rect{};
    plat::GetClientRect(first->hwnd, &rect);
    // Refreshes barRowCount for the current mode, so that the line's length matches the one the
    // painter draws.
    RowsOfDocument(doc);
    const int rh = RowHeight(rect.bottom, doc->barRowCount);
    const int bottom = doc->barRowCount * rh + 2;
    plat::HDC dc = plat::GetDC(first->hwnd);
    if (!dc) return;
    plat::SetROP2(dc, plat::R2_XORPEN);
    UsePen(dc, Colour(15));
    if (first->overviewCursorX > 0) Line(dc, first->overviewCursorX, 6, first->overviewCursorX, bottom);
    const int x = OverviewMinuteX(doc, rect.right, position / 7500);
    // An x of 0 in the pane means no line, so a position left of the pane is recorded as 0 and
    // nothing is drawn.
    if (x < 1) {
        first->overviewCursorX = 0;
    } else {
        Line(dc, x, 6, x, bottom);
        first->overviewCursorX = x;
    }
    plat::ReleaseDC(first->hwnd, dc);
}
