// The pane mouse handler and its marker lines.
//   HitTestRegion, StripSampleAt, CaliperMilliseconds, MinuteAtX, StripLineExtent,
//   CursorLineExtent, HandlePanelMouse (its cases by message: LeftDown, LeftUp, RightDown,
//   RightUp), and the lines drawn pixel by pixel over saved pixels
#include "holdrix/review/pane_mouse.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "holdrix/base/command_ids.h"
#include "holdrix/base/dispatch_state.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/toolbar.h"
#include "holdrix/review/chart_draw.h"
#include "holdrix/review/diagnosis_panes.h"
#include "holdrix/review/diagnosis_save.h"
#include "holdrix/review/mix_pages.h"
#include "holdrix/review/qt_analysis.h"
#include "holdrix/review/paint_dispatch.h"
#include "holdrix/review/review_services.h"
#include "holdrix/review/rr_strip.h"
#include "holdrix/review/view_readers.h"
#include "holdrix/review/view_services.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/window_paint.h"
#include "platform/gdi/text.h"
#include "platform/gdi/dc.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

namespace {

constexpr int kPerMinute = 7500;
constexpr int kAxisMinutes = 1500;

// One button message on one pane window.
struct CLICK {
    RECORD_DOC_TYPE* doc;
    plat::HWND window;
    int x, y;
    int width, height;  // the client rectangle (its left and top are 0)
    int mode;
    bool recordForm;
};

int AxisStartMinute(const RECORD_DOC_TYPE* doc) { return doc->recordingHeader[12]; }
int RecordMinutes(const RECORD_DOC_TYPE* doc) { return static_cast<int>(doc->recordingLength / 60); }

// The first pane of the window showing the view.
DRAW_WIN_TYPE* PaneOfView(const CLICK& c, int view) {
    for (DRAW_WIN_TYPE* p : c.doc->panes)
        if (p && p->hwnd == c.window && p->viewType == view) return p;
    return nullptr;
}
// The index of the message's pane, -1 when none.
int PaneIndex(const CLICK& c) {
    for (int k = 0; k < kDocPaneCount; ++k)
        if (c.doc->panes[k] && c.doc->panes[k]->hwnd == c.window) return k;
    return -1;
}
// Pane k when the message came from its window.
DRAW_WIN_TYPE* PaneIf(const CLICK& c, int k) {
    DRAW_WIN_TYPE* p = c.doc->panes[k];
    return p && p->hwnd == c.window ? p : nullptr;
}
DRAW_WIN_TYPE* PaneIf(const CLICK& c, int k, int view) {
    DRAW_WIN_TYPE* p = PaneIf(c, k);
    return p && p->viewType == view ? p : nullptr;
}

void Repaint(const RECORD_DOC_TYPE* doc, int k) {
    if (DRAW_WIN_TYPE* p = doc->panes[k]; p && p->hwnd) plat::InvalidateRect(p->hwnd, nullptr, true);
}
void Repaint(const DRAW_WIN_TYPE* p) {
    if (p && p->hwnd) plat::InvalidateRect(p->hwnd, nullptr, true);
}

void StopStepping() { EventStep.on = DisclosureStep.on = 0; }

// A jump: the pane shows the minute from p.
void JumpPane(DRAW_WIN_TYPE* p, long position) {
    if (!p) return;
    p->shownPos = static_cast<int>(position);
    p->firstShow = 1;
    p->shownEnd = static_cast<int>(position + kPerMinute);
}

long PositionOfMinute(const RECORD_DOC_TYPE* doc, int minute, int shift = 0) {
    const long p = static_cast<long>(minute - AxisStartMinute(doc) + shift) * kPerMinute;
    return p < 0 ? 0 : p;
}

// The marker lines: drawn pixel by pixel on the pane's window, the pixels under a saved
// line kept so that it can be taken away again.
void DrawLine(plat::HWND window, int x, LINE_EXTENT e, plat::COLORREF colour, plat::COLORREF* saved, int* top,
              int* bottom) {
    if (saved) e.bottom = std::min(e.bottom, e.top + kSavedLinePixels);
    plat::HDC dc = plat::GetDC(window);
    if (!dc) return;
    for (int y = e.top; y < e.bottom; ++y) {
        if (saved) saved[y - e.top] = plat::GetPixel(dc, x, y);
        plat::SetPixel(dc, x, y, colour);
    }
    plat::ReleaseDC(window, dc);
    if (top) *top = e.top;
    if (bottom) *bottom = e.bottom;
}
void RestoreLine(plat::HWND window, int x, int top, int bottom, const plat::COLORREF* saved) {
    plat::HDC dc = plat::GetDC(window);
    if (!dc) return;
    for (int y = top; y < bottom && y - top < kSavedLinePixels; ++y)
        if (saved[y - top] != plat::CLR_INVALID) plat::SetPixel(dc, x, y, saved[y - top]);
    plat::ReleaseDC(window, dc);
}
void Line1(DRAW_WIN_TYPE* p, int x, LINE_EXTENT e, plat::COLORREF colour) {
    p->line1X = x;
    DrawLine(p->hwnd, x, e, colour, p->line1Saved, &p->line1Top, &p->line1Bottom);
}
void Line2(DRAW_WIN_TYPE* p, int x, LINE_EXTENT e, plat::COLORREF colour) {
    p->line2X = x;
    DrawLine(p->hwnd, x, e, colour, p->line2Saved, &p->line2Top, &p->line2Bottom);
}
void TakeLine1(DRAW_WIN_TYPE* p) {
    if (p->line1Shown) RestoreLine(p->hwnd, p->line1X, p->line1Top, p->line1Bottom, p->line1Saved);
    p->line1Shown = 0;
}
void TakeLine2(DRAW_WIN_TYPE* p) {
    if (p->line2Shown) RestoreLine(p->hwnd, p->line2X, p->line2Top, p->line2Bottom, p->line2Saved);
    p->line2Shown = 0;
}
void Cursor(DRAW_WIN_TYPE* p, int x, LINE_EXTENT e, plat::COLORREF colour) {
    if (p->cursorShown) RestoreLine(p->hwnd, p->cursorX, p->cursorTop, p->cursorBottom, p->cursorSaved);
    p->cursorX = x;
    p->cursorShown = 1;
    DrawLine(p->hwnd, x, e, colour, p->cursorSaved, &p->cursorTop, &p->cursorBottom);
}
void Marker(plat::HWND window, int x, LINE_EXTENT e) {
    DrawLine(window, x, e, SettingsColour(16), nullptr, nullptr, nullptr);
}

// The caliper's "%d msec" at (4, 20): text colour 6 on 9, or all in 9 to take it away.
void CaliperLabel(plat::HWND window, int ms, bool erase) {
    plat::HDC dc = plat::GetDC(window);
    if (!dc) return;
    char text[32];
    std::snprintf(text, sizeof text, "%d msec", ms);
    UseFont(dc, 1);
    plat::SetBkMode(dc, plat::OPAQUE);
    plat::SetBkColor(dc, SettingsColour(9));
    plat::SetTextColor(dc, SettingsColour(erase ? 9 : 6));
    plat::TextOut(dc, 4, 20, text, static_cast<int>(std::strlen(text)));
    plat::ReleaseDC(window, dc);
}

bool MinuteOf(const CLICK& c, int left, int* minute) { return MinuteAtX(c.x, left, c.width, minute); }
// The x of a minute on the same axis (the inverse of MinuteAtX, rounded down).
int XOfMinute(int minute, int left, int width) { return left + minute * (width - left - 20) / kAxisMinutes; }

// The ST window of view 42 around pane 0's cursor: its first and last minute, the axis
// origin and the minute under x (x moved inside the window).
struct ST_WINDOW {
    int w0 = 0, w1 = 0, origin = 0;
};
bool StWindow(const CLICK& c, int* x, ST_WINDOW* s) {
    const int span = c.width - 76;
    if (span <= 0) return false;
    const DRAW_WIN_TYPE* first = c.doc->panes[0];
    const int cursor = (first ? first->trendCursor : 0) / kPerMinute + AxisStartMinute(c.doc);
    s->w0 = std::max(0, cursor - 30);
    s->w1 = std::min(s->w0 + 60, AxisStartMinute(c.doc) + RecordMinutes(c.doc));
    s->origin = s->w0 - s->w0 % 15;
    const int m = s->origin + (*x - 56) * 75 / span;
    if (m < s->w0) *x = 56 + (s->w0 - s->origin) * span / 75;
    if (m > s->w1) *x = 56 + (s->w1 - s->origin) * span / 75;
    return true;
}
long StWindowPosition(const CLICK& c, int x, const ST_WINDOW& s) {
    const long p = (static_cast<long>(x - 56) * 4500 / (c.width - 76) + static_cast<long>(s.origin - AxisStartMinute(c.doc)) * 60) * 125;
    return std::clamp(p, 0L, static_cast<long>(RecordMinutes(c.doc)) * kPerMinute);
}

// A bar of view 25 drawn at x (its stored x + 2), or null.
const BEAT_WINDOW_ENTRY* BarAt(const RECORD_DOC_TYPE* doc, int x) {
    for (std::size_t i = 0; i < doc->beatWindow.size() && i < doc->beatWindowCount; ++i)
        if (static_cast<int>(doc->beatWindow[i].index) == x - 2) return &doc->beatWindow[i];
    return nullptr;
}
long BarPosition(const BEAT_WINDOW_ENTRY& bar) {
    return static_cast<long>(bar.positionLow | (static_cast<std::uint32_t>(bar.positionHigh) << 16));
}
bool AnyBar(const RECORD_DOC_TYPE* doc) { return doc->beatWindowCount > 0 && !doc->beatWindow.empty(); }

// The full-disclosure row under a point: false outside the plot or without rows.
bool DisclosureSample(const CLICK& c, const DRAW_WIN_TYPE* p, long* sample, int* row, int* rowHeight) {
    if (c.x < 10 || c.x > c.width - 10 || c.y < 0 || c.y > c.height - 19) return false;
    const int rows = p->page.rows;
    if (rows <= 0 || p->page.pixelSpan <= 0) return false;
    const int rh = (c.height - 19) / rows;
    if (rh <= 0) return false;
    *row = std::min(c.y / rh, rows - 1);
    *rowHeight = rh;
    *sample = static_cast<long>((static_cast<long long>(c.width - 20) * *row - 10 + c.x) * p->page.samplesPerPage /
                                p->page.pixelSpan) +
              p->shownPos;
    return true;
}

// ---- left button down ----
int LeftDown(const CLICK& c) {
    DRAW_WIN_TYPE* p = nullptr;
    if (c.recordForm && ((p = PaneOfView(c, 1)) || (p = PaneOfView(c, 82)))) {
        if (p->line2Shown) {
            TakeLine2(p);
            CaliperLabel(c.window, p->caliperMs, true);
        }
        TakeLine1(p);
        Line1(p, c.x, StripLineExtent(c.height), SettingsColour(29));
        p->line1Shown = 1;
        return 1;
    }
    if (c.recordForm && c.mode == 28 && ((p = PaneIf(c, 5)) || (p = PaneIf(c, 6)) || (p = PaneIf(c, 7)))) {
        int minute = 0;
        const int x = std::clamp(c.x, 70, c.width - 20);
        if (!MinuteAtX(x, 70, c.width, &minute)) return 1;
        TakeLine2(p);
        TakeLine1(p);
        Line1(p, x, {5, c.height - 20}, SettingsColour(29));
        p->rangeStart = static_cast<int>(PositionOfMinute(c.doc, minute, 1));
        p->line1Shown = 1;
        for (int k : {5, 6, 7})
            if (c.doc->panes[k] != p) Repaint(c.doc, k);
        return 1;
    }
    if (c.recordForm && (p = PaneIf(c, 0, 24))) {
        TakeLine2(p);
        TakeLine1(p);
        Line1(p, c.x, StripLineExtent(c.height), SettingsColour(15));
        p->line1Shown = 1;
        return 1;
    }
    if (c.mode == 37) {
        const plat::POINT point{c.x, c.y};
        if ((p = PaneIf(c, 2))) PressMixImage1(p, point);
        else if ((p = PaneIf(c, 3))) PressMixImage2(p, point);
        else return 0;
        return 1;
    }
    return 0;
}

// ---- left button up ----
// The trend and table panes that jump to the ECG at their minute, and their left margins.
bool JumpView(int view) {
    static const int kViews[] = {5, 6, 10, 11, 12, 13, 14, 15, 17, 18, 27, 31, 32, 34, 35, 36, 53};
    return std::find(std::begin(kViews), std::end(kViews), view) != std::end(kViews);
}
int JumpLeftMargin(int mode) {
    switch (mode) {
    case 10: case 23: return 70;
    case 14: return 78;
    case 24: case 26: return 55;
    default: return 100;
    }
}

void JumpToDisclosure(RECORD_DOC_TYPE* doc, long position) {
    JumpPane(doc->panes[21], position);
    StopStepping();
    PostCommand(kCmdFullDisclosure);
}

// The diagnosis form's box, fields and buttons are windows over the emblem pane: a click on
// any of them is taken in the layout's coordinates. A field or button pane is its own field,
// wherever on it the click falls; over the emblem and the box the fields are hit strictly
// inside.
int LeftUpDiagnosis(const CLICK& c, int index) {
    RECORD_DOC_TYPE* doc = c.doc;
    const DRAW_WIN_TYPE* emblem = doc->panes[0];
    if (!emblem || !emblem->hwnd) return 0;
    plat::POINT at{c.x, c.y};
    if (c.window != emblem->hwnd && !(plat::ClientToScreen(c.window, &at) && plat::ScreenToClient(emblem->hwnd, &at)))
        return 0;
    const int px = doc->diagnosisOrigin[0] + at.x, py = doc->diagnosisOrigin[1] + at.y;
    for (int k = 0; k < 4; ++k) {
        const int* r = doc->diagnosisFieldRects[k];
        const bool own = index == 2 + k;
        if (!own && !(px > r[0] && px < r[2] && py > r[1] && py < r[3])) continue;
        if (k < 2) {
            const int dx = std::clamp(px - r[0], 0, std::max(r[2] - r[0] - 1, 0));
            const int dy = std::clamp(py - r[1], 0, std::max(r[3] - r[1] - 1, 0));
            const int column = dx / 8 + (dx % 8 > 4 ? 1 : 0);
            const int line = k == 0 ? dy / 18 : 0;
            doc->diagnosisField = k == 0 ? 1 : 0;
            doc->diagnosisLine = std::min(line, kDiagnosisLines - 1);
            doc->diagnosisColumn = std::min(column, k == 0 ? kDiagnosisColumns : kDiagnosisShortSize - 1);
            doc->diagnosisSelection[0] = doc->diagnosisField;
            // The caret goes where it is drawn, behind the text when clicked past it, so that
            // what is typed next lands there (a place past the doctor's text would leave a gap
            // that ends it).
            if (k == 0) {
                PlaceDiagnosisCaret(doc);
            } else {
                int end = 0;
                while (end < kDiagnosisShortSize && doc->diagnosisShort[end] && doc->diagnosisShort[end] != 13) ++end;
                doc->diagnosisColumn = std::min(doc->diagnosisColumn, end);
            }
            doc->diagnosisSelection[1] = doc->diagnosisLine;
            doc->diagnosisSelection[2] = doc->diagnosisColumn;
            // The keys go to the main window, which types into the form (a toolbar combo
            // used before would keep them otherwise).
            if (MainWindow && plat::GetFocus() != MainWindow) plat::SetFocus(MainWindow);
            Repaint(doc, 2);
            Repaint(doc, 3);
        } else {
            if (k == 2) {
                // OK writes what was typed into the recording on the disk; when the recording
                // does not take it the form stays open with it, so nothing typed is lost.
                if (!SaveDiagnosisForm(doc, MainWindow)) return 1;
            }
            PostCommand(kCmdLeaveDiagnosis);
        }
        return 1;
    }
    return 0;
}

// The class grid of modes 33 and 34: the click kept for its next paint, upper or lower.
int ClassGridPick(const CLICK& c, DRAW_WIN_TYPE* p, int message) {
    const int rows = p->gridRows + p->grid2Rows;
    if (rows <= 0) return 1;
    const int split = c.height * p->gridRows / rows;
    if (c.y > split + 1) {
        p->lowerPick = {c.x, c.y};
        p->lowerPickMessage = message;
    } else {
        p->upperPick = {c.x, c.y};
        p->upperPickMessage = message;
    }
    p->shownItem = 0;
    Repaint(c.doc, 0);
    Repaint(c.doc, 2);
    return 1;
}

void MixGridResult(const CLICK& c, int result, bool right) {
    if (result == 33) {
        for (int k : {0, 2, 3}) Repaint(c.doc, k);
        PickedBeatPosition = -1;
        Repaint(c.doc, 5);
    } else if (result == 44) {
        Repaint(c.doc, 0);
        if (right) {
            Repaint(c.doc, 2);
            Repaint(c.doc, 3);
        }
    }
}

// Mode 5's totals table: hour rows, then the minute rows of a half hour.
int TotalsTable(const CLICK& c, DRAW_WIN_TYPE* p) {
    const int top = p->painterValues[0], step = p->painterValues[1];
    auto rowAt = [&](int rows) {
        for (int k = 0; k < rows; ++k)
            if (top + k * step > c.y - 5) return k;
        return -1;
    };
    if (p->pageKind != 2) {
        const int k = rowAt(25);
        if (k >= 0) {
            p->pageIndex = 2 * k;
            p->pageKind = 2;
            Repaint(p);
        }
        return 1;
    }
    const int row = rowAt(30);
    if (row < 0) {
        p->pageIndex ^= 1;
        Repaint(p);
        return 1;
    }
    const int minute = p->pageIndex * 30 + row - 1 - AxisStartMinute(c.doc);
    JumpToDisclosure(c.doc, minute < 0 ? 0 : static_cast<long>(minute) * kPerMinute);
    return 1;
}

// The small extreme panes of mode 8 choose the big one's strip.
int ChooseGridStrip(const CLICK& c, int index) {
    RECORD_DOC_TYPE* doc = c.doc;
    doc->selectedGridPane = index;
    if (DRAW_WIN_TYPE* big = doc->panes[15]) {
        big->gridIndex = index;
        big->shownPos = 0;
        big->firstShow = 1;
        Repaint(big);
    }
    return 1;
}

// The ST window around the cursor.
int MoveStWindowCursor(const CLICK& c, DRAW_WIN_TYPE* p) {
    int x = c.x;
    ST_WINDOW s;
    if (!StWindow(c, &x, &s)) return 1;
    const LINE_EXTENT e = CursorLineExtent(c.height);
    Cursor(p, x, e, SettingsColour(33));
    p->trendCursor = static_cast<int>(StWindowPosition(c, x, s));
    p->firstShow = 0;
    Repaint(c.doc, 5);
    return 1;
}

// The ST trend's cursor, kept 30 minutes from either end.
int MoveStTrendCursor(const CLICK& c, DRAW_WIN_TYPE* p) {
    RECORD_DOC_TYPE* doc = c.doc;
    int minute = 0;
    if (!MinuteOf(c, 70, &minute)) return 1;
    int x = c.x;
    const int first = AxisStartMinute(doc), minutes = RecordMinutes(doc);
    if (minute - first > minutes - 30) x = XOfMinute(first + minutes - 30, 70, c.width);
    if (minute - first < 30) x = XOfMinute(first + 30, 70, c.width);
    MinuteAtX(x, 70, c.width, &minute);
    Cursor(p, x, CursorLineExtent(c.height), SettingsColour(29));
    p->trendCursor = static_cast<int>(PositionOfMinute(doc, minute));
    p->firstShow = 0;
    if (doc->panes[4]) doc->panes[4]->firstShow = 1;
    Repaint(doc, 4);
    Repaint(doc, 5);
    return 1;
}

// The turbulence range between two lines.
int EndTurbulenceRange(const CLICK& c, DRAW_WIN_TYPE* p) {
    RECORD_DOC_TYPE* doc = c.doc;
    if (!p->line1Shown) return 1;
    Line2(p, c.x, StripLineExtent(c.height), SettingsColour(15));
    p->line2Shown = 1;
    const int span = c.width - 100 - 20;
    if (DRAW_WIN_TYPE* range = doc->panes[1]; range && span > 0) {
        range->rangeStart = (p->line1X - 100) * kAxisMinutes / span * kPerMinute - AxisStartMinute(doc) * kPerMinute;
        range->rangeEnd = (p->line2X - 100) * kAxisMinutes / span * kPerMinute - AxisStartMinute(doc) * kPerMinute;
        range->firstShow = 0;
        PostCommand(kCmdRrVar);
    }
    return 1;
}

// The full-disclosure pages: the time bar jumps, a click in the rows moves the cursor.
int PickOnDisclosurePage(const CLICK& c, DRAW_WIN_TYPE* p) {
    RECORD_DOC_TYPE* doc = c.doc;
    if (c.y > c.height - 25) {
        int minute = 0;
        if (!MinuteOf(c, 40, &minute)) return 0;
        JumpToDisclosure(doc, PositionOfMinute(doc, minute, -1));
        return 0;
    }
    // The page's cursor moves to the click; the strip under the page follows it.
    doc->disclosureCursorFlag = 1;
    doc->disclosureCursor[2] = c.x;
    doc->disclosureCursor[3] = c.y;
    if (doc->panes[1]) doc->panes[1]->shownPos = -1;
    Repaint(p);
    RepaintAllPanes();
    return 1;
}

// Trends and tables jump to the ECG at their minute.
int JumpFromTrend(const CLICK& c) {
    RECORD_DOC_TYPE* doc = c.doc;
    const int mode = c.mode;
    int minute = 0;
    if (!MinuteOf(c, JumpLeftMargin(mode), &minute)) return 1;
    const long position = PositionOfMinute(doc, minute, -1);
    JumpPane(doc->panes[0], position);
    StopStepping();
    switch (mode) {
    case 11: Repaint(doc, 0); break;
    case 14: Repaint(doc, 10); break;
    case 21: PostCommand(kCmdSFib); break;
    case 22: PostCommand(kCmdArtefact); break;
    case 23: Repaint(doc, 3); break;
    case 24: Repaint(doc, 2); break;
    case 26: Repaint(doc, 4); break;
    default:
        JumpPane(doc->panes[21], position);
        PostCommand(kCmdFullDisclosure);
        break;
    }
    return 1;
}

// The RR bars: the first pane's region jumps to its minute, a bar to the ECG at its time.
int PickRrBar(const CLICK& c, DRAW_WIN_TYPE* p, int index) {
    RECORD_DOC_TYPE* doc = c.doc;
    if (index == 1 && c.mode != 21) {
        p->pickA = c.x;
        p->pickB = c.y;
        const long v = HitTestRegion({c.x, c.y});
        if (DRAW_WIN_TYPE* first = doc->panes[0]) {
            first->shownPos = static_cast<int>(v - kPerMinute);
            first->firstShow = 1;
            first->shownEnd = static_cast<int>(v);
        }
        StopStepping();
        PostCommand(kCmdFullDisclosure);
        return 1;
    }
    // A click beside every bar is left alone.
    const BEAT_WINDOW_ENTRY* bar = BarAt(doc, c.x);
    if (!bar) return 1;
    const long position = std::max(0L, BarPosition(*bar) / kPerMinute * kPerMinute - kPerMinute);
    JumpPane(doc->panes[index == 1 ? 0 : 21], position);
    StopStepping();
    PostCommand(index == 1 ? kCmdSFib : kCmdFullDisclosure);
    return 1;
}

// The event bar beside its table.
int PickOnEventBar(const CLICK& c, DRAW_WIN_TYPE* p) {
    RECORD_DOC_TYPE* doc = c.doc;
    p->pickA = c.x;
    p->pickB = c.y;
    int minute = 0;
    if (!MinuteOf(c, 100, &minute)) return 1;
    const long at = std::max(0L, static_cast<long>(minute - AxisStartMinute(doc)) * kPerMinute);
    JumpToEventAtPoint(doc, at, plat::POINT{c.x, c.y});
    Repaint(doc, 2);
    return 1;
}

// Mode 16's pick.
int PickMode16(const CLICK& c, DRAW_WIN_TYPE* p) {
    p->pickA = c.x;
    p->pickB = c.y;
    if (c.doc->panes[1]) c.doc->panes[1]->shownPos = -1;
    Repaint(c.doc, 1);
    return 1;
}

// The QRS-mix pages.
int ReleaseOnMixPage(const CLICK& c, DRAW_WIN_TYPE* p, int index) {
    const plat::POINT point{c.x, c.y};
    if (index == 2 || index == 3) {
        if (index == 2 ? ReleaseMixImage1(p, point) : ReleaseMixImage2(p, point))
            for (int k : {0, 2, 3}) Repaint(c.doc, k);
    } else if (index == 0) {
        MixGridResult(c, ClickMixGrid(point, plat::WM_LBUTTONUP), false);
    }
    return 1;
}

// The caliper's end; a click without moving sets the insertion cursor.
int EndCaliper(const CLICK& c, DRAW_WIN_TYPE* p) {
    RECORD_DOC_TYPE* doc = c.doc;
    if (!p->line1Shown) return 1;
    Line2(p, c.x, StripLineExtent(c.height), SettingsColour(29));
    p->line2Shown = 1;
    const long ms = CaliperMilliseconds(doc, p, p->line1X - c.x);
    p->caliperMs = static_cast<int>(ms);
    CaliperLabel(c.window, p->caliperMs, false);
    if (ms == 0 && p->viewType == 1) {
        const long sample = StripSampleAt(doc, p, c.x);
        if (sample >= 0) {
            p->rangeStart = static_cast<int>(sample);
            p->markB = 1;
            p->markC = 0;
            if (p->toolbar) {
                SetButtonState(p->toolbar, kCmdBeatInsert, kButtonUp);
                ShowToolbar(p->toolbar, true);
            }
        }
    }
    return 1;
}

// The QT trends' range.
int EndQtRange(const CLICK& c, DRAW_WIN_TYPE* p) {
    RECORD_DOC_TYPE* doc = c.doc;
    if (!p->line1Shown) return 1;
    const int x = std::clamp(c.x, 70, c.width - 20);
    int minute = 0;
    if (!MinuteAtX(x, 70, c.width, &minute)) return 1;
    Line2(p, x, {5, c.height - 20}, SettingsColour(29));
    p->line2Shown = 1;
    p->rangeEnd = static_cast<int>(PositionOfMinute(doc, minute, 1));
    if (p->rangeStart != p->rangeEnd) {
        BuildQtPartGrids(p->rangeStart, p->rangeEnd);
        Repaint(doc, 1);
    } else if (DRAW_WIN_TYPE* qt = doc->panes[4]) {
        qt->trendCursor = p->rangeEnd;
        Repaint(qt);
    }
    return 1;
}

// The release of the left button: the first pane rule that names the pane handles it.
int LeftUp(const CLICK& c) {
    const int mode = c.mode;
    const int index = PaneIndex(c);
    if (index < 0) return 0;
    DRAW_WIN_TYPE* p = c.doc->panes[index];
    const bool form = c.recordForm;
    const int view = p->viewType;
    if (form && index <= 12 && view == 4) return ChooseGridStrip(c, index);
    if (form && index == 4 && view == 42) return MoveStWindowCursor(c, p);
    if (form && index == 0 && view == 45) return MoveStTrendCursor(c, p);
    if (form && index == 0 && view == 24) return EndTurbulenceRange(c, p);
    if (form && view == 28 && (((mode == 21 || mode == 11) && index == 0) || (mode == 31 && index == 21)))
        return PickOnDisclosurePage(c, p);
    if (form && index <= 7 && JumpView(view)) return JumpFromTrend(c);
    if (form && view == 25 && ((index == 10 && mode == 14) || index == 1)) return PickRrBar(c, p, index);
    if (index == 0 && view == 26) return PickOnEventBar(c, p);
    if (mode == 16 && index == 0) return PickMode16(c, p);
    if (mode == 37) return ReleaseOnMixPage(c, p, index);
    if ((mode == 34 || mode == 33) && index == 0) return ClassGridPick(c, p, plat::WM_LBUTTONUP);
    if (form && mode == 5 && index == 0) return TotalsTable(c, p);
    if (form && (view == 1 || view == 82)) return EndCaliper(c, p);
    if (form && mode == 28 && (index == 5 || index == 6 || index == 7)) return EndQtRange(c, p);
    if (form && mode == 30 && index <= 5) return LeftUpDiagnosis(c, index);
    return 0;
}

// ---- right button: the range markers ----
// Where the first or second marker of a range goes on this pane: the pane, the line's
// rows and the marker's position; false when no rule names the pane.
struct MARKER {
    DRAW_WIN_TYPE* pane = nullptr;
    int x = 0;
    LINE_EXTENT extent;
    long position = 0;
};

bool RangeMarker(const CLICK& c, MARKER* m) {
    RECORD_DOC_TYPE* doc = c.doc;
    const int mode = c.mode;
    DRAW_WIN_TYPE* p = nullptr;
    if (!c.recordForm) return false;
    if (mode == 21 && (p = PaneIf(c, 1, 25))) {
        if (!AnyBar(doc)) return false;
        int x = std::clamp(c.x, 2, c.width - 20);
        const int bars = static_cast<int>(std::min<std::size_t>(doc->beatWindowCount, doc->beatWindow.size()));
        if (x >= bars) x = bars + 1;
        const BEAT_WINDOW_ENTRY* bar = BarAt(doc, x);
        *m = {p, x, {20, c.height - 5}, bar ? BarPosition(*bar) : -1};
        return true;
    }
    if (mode == 10 && (p = PaneIf(c, 0, 45))) {
        const int x = std::clamp(c.x, 70, c.width - 20);
        int minute = 0;
        if (!MinuteAtX(x, 70, c.width, &minute)) return false;
        *m = {p, x, {10, c.height - 20}, PositionOfMinute(doc, minute)};
        return true;
    }
    if (mode == 10 && (p = PaneIf(c, 4, 42))) {
        int x = c.x;
        ST_WINDOW s;
        if (!StWindow(c, &x, &s)) return false;
        *m = {p, x, {10, c.height - 20}, StWindowPosition(c, x, s)};
        return true;
    }
    if (mode == 21 && (p = PaneIf(c, 2, 27))) {
        const int x = std::clamp(c.x, 100, c.width - 20);
        int minute = 0;
        if (!MinuteAtX(x, 100, c.width, &minute)) return false;
        *m = {p, x, {5, c.height - 20}, PositionOfMinute(doc, minute)};
        return true;
    }
    if (((mode == 21 || mode == 11) && (p = PaneIf(c, 0, 28))) || (mode == 31 && (p = PaneIf(c, 21, 28)))) {
        long sample = 0;
        int row = 0, rh = 0;
        if (!DisclosureSample(c, p, &sample, &row, &rh)) return false;
        *m = {p, c.x, {row * rh + 2, (row + 1) * rh - 2}, sample};
        return true;
    }
    if (mode != 23 && mode != 11 && (p = PaneOfView(c, 1))) {
        const long sample = StripSampleAt(doc, p, c.x);
        if (sample < 0) return false;
        *m = {p, c.x, StripLineExtent(c.height), sample};
        return true;
    }
    return false;
}

int RightDown(const CLICK& c) {
    MARKER m;
    if (!RangeMarker(c, &m)) return 0;
    DRAW_WIN_TYPE* p = m.pane;
    p->line1Shown = p->line2Shown = 0;
    Marker(c.window, m.x, m.extent);
    // A bar pane takes the first marker only on a bar.
    if (m.position < 0) return 1;
    p->rangeStart = static_cast<int>(m.position);
    p->line1X = m.x;
    p->line1Shown = 1;
    return 1;
}

int RightUp(const CLICK& c) {
    RECORD_DOC_TYPE* doc = c.doc;
    MARKER m;
    if (RangeMarker(c, &m)) {
        DRAW_WIN_TYPE* p = m.pane;
        if (!p->line1Shown) return 1;
        Marker(c.window, m.x, m.extent);
        p->line2Shown = 1;
        p->line2X = m.x;
        p->rangeEnd = static_cast<int>(m.position < 0 ? p->rangeStart : m.position);
        if (p->rangeEnd == p->rangeStart) {
            p->line1Shown = p->line2Shown = 0;
            Repaint(p);
        } else {
            SetStripClassButtons(c.window);
            p->markA = 1;
        }
        return 1;
    }
    const int mode = c.mode;
    const int index = PaneIndex(c);
    if (index < 0) return 0;
    DRAW_WIN_TYPE* p = doc->panes[index];
    if (mode == 37) {
        if (index == 2 || index == 3) {
            if (ResetMixPreview()) {
                Repaint(doc, 2);
                Repaint(doc, 3);
            }
        } else if (index == 0) {
            MixGridResult(c, ClickMixGrid({c.x, c.y}, plat::WM_RBUTTONUP), true);
        }
        return 1;
    }
    if ((mode == 34 || mode == 33) && index == 0) return ClassGridPick(c, p, plat::WM_RBUTTONUP);
    if (c.recordForm && mode != 21 && index == 0 && p->viewType == 5) {
        int minute = 0;
        if (!MinuteOf(c, 100, &minute)) return 1;
        p->shownEnd = static_cast<int>(PositionOfMinute(doc, minute));
        PostCommand(kCmdTotalsJump);
        return 1;
    }
    if (mode == 5 && index == 0) {
        if (p->pageKind == 2) {
            p->pageKind = 0;
            p->pageIndex = 0;
            Repaint(p);
        }
        return 1;
    }
    if (c.recordForm && mode == 22 && ((index == 2 && p->viewType == 31) || (index == 3 && p->viewType == 32))) {
        const int span = c.height - 32;
        if (span <= 0 || c.y < 13 || c.y > c.height - 19) return 0;
        const int which = index == 2 ? 0 : 1;
        int percent = static_cast<int>((span - c.y + 13) * (100.0 / span));
        const int limit = doc->parameterTail[3 + which];
        if (percent > limit) percent = limit;
        if (percent < 2) percent = 2;
        doc->parameterTail[which] = static_cast<std::uint8_t>(percent);
        Repaint(doc, 0);
        Repaint(p);
        return 0;
    }
    return 0;
}

}  // namespace

int HitTestRegion(plat::POINT point) {
    const CLICK_REGION* t = CLICK_REGION_TAB;
    for (int i = 0; i < kClickRegions && t[i].x >= 0; ++i) {
        if (t[i].x > point.x && t[i].y > point.y) return t[i].value;
        const bool hasNext = i + 1 < kClickRegions;
        if (hasNext && t[i + 1].x >= 0 && t[i].y > point.y) {
            if (t[i + 1].y != t[i].y) return t[i].value;
            if (t[i].x <= point.x && point.x <= t[i + 1].x)
                return std::abs(point.x - t[i].x) < std::abs(point.x - t[i + 1].x) ? t[i].value : t[i + 1].value;
        }
        if (!hasNext || t[i + 1].x < 0) return t[i].value;
    }
    return 0;
}

long StripSampleAt(const RECORD_DOC_TYPE* doc, const DRAW_WIN_TYPE* pane, int x) {
    if (!doc || !pane || doc->paneWidth == 0 || doc->sampleRate <= 0 || pane->speed <= 0) return -1;
    const double pxPerSample = doc->screenWidth * pane->speed / doc->paneWidth / doc->sampleRate;
    if (pxPerSample <= 0) return -1;
    // The strip's first sample is where the beat pass of its last paint began.
    const long first = pane->windowFirst >= 0 ? pane->windowFirst : pane->shownPos;
    return first + static_cast<long>((x * 1024L) / (pxPerSample * 1024.0));
}

long CaliperMilliseconds(const RECORD_DOC_TYPE* doc, const DRAW_WIN_TYPE* pane, int pixels) {
    if (!doc || !pane || doc->paneWidth == 0 || doc->sampleRate <= 0 || pane->speed <= 0) return 0;
    const double pxPerSample = doc->screenWidth * pane->speed / doc->paneWidth / doc->sampleRate;
    if (pxPerSample <= 0) return 0;
    return static_cast<long>((std::abs(pixels) * 1024L) / (pxPerSample * 128.0));
}

bool MinuteAtX(int x, int left, int width, int* minute) {
    const int span = width - left - 20;
    if (span <= 0) return false;
    *minute = (x - left) * kAxisMinutes / span;
    return true;
}

LINE_EXTENT StripLineExtent(int h) {
    if (h - 20 < 201) return {10, h - 10};
    return {(h - 200) / 2, h - (h - 200) / 2 - 2};
}
LINE_EXTENT CursorLineExtent(int h) {
    if (h - 30 < 201) return {10, h - 20};
    return {(h - 200) / 2, h - (h - 200) / 2 - 2};
}

int HandlePanelMouse(plat::HWND window, plat::UINT message, plat::WPARAM, plat::LPARAM lParam) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (!doc || !window) return 0;
    if (message != plat::WM_LBUTTONDOWN && message != plat::WM_LBUTTONUP && message != plat::WM_RBUTTONDOWN &&
        message != plat::WM_RBUTTONUP)
        return 0;
    // Any button: the insertion cursors go; a marked range only goes (on a button down).
    DRAW_WIN_TYPE* marked = nullptr;
    for (DRAW_WIN_TYPE* p : doc->panes) {
        if (!p) continue;
        if (p->markA) marked = p;
        if (p->markB) {
            p->markB = p->markC = 0;
            if (p->toolbar) {
                SetButtonState(p->toolbar, kCmdBeatInsert, kButtonDisabled);
                ShowToolbar(p->toolbar, true);
            }
        }
    }
    if (marked) {
        if (message == plat::WM_LBUTTONDOWN || message == plat::WM_RBUTTONDOWN) {
            // An insertion armed on the range's cursor goes with the range.
            marked->markA = marked->markC = 0;
            marked->line1Shown = marked->line2Shown = 0;
            Repaint(marked);
        }
        return 1;
    }
    plat::RECT client{};
    plat::GetClientRect(window, &client);
    CLICK c{doc,
            window,
            static_cast<std::int16_t>(plat::LOWORD(static_cast<plat::WPARAM>(lParam))),
            static_cast<std::int16_t>(plat::HIWORD(static_cast<plat::WPARAM>(lParam))),
            client.right,
            client.bottom,
            doc->screenMode,
            doc->form == kDocFormX};
    switch (message) {
    case plat::WM_LBUTTONDOWN: return LeftDown(c);
    case plat::WM_LBUTTONUP: return LeftUp(c);
    case plat::WM_RBUTTONDOWN: return RightDown(c);
    default: return RightUp(c);
    }
}
