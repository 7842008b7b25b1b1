// The turbulence screen's RR strip (view 25 in screen mode 24): from pane 0's position one
// pixel column a beat, the RR interval as a bar up from the lower base line and the RR of
// the spectra's cleaning up from the upper one, coloured by the beat's kind, with a clock
// mark at each new minute; it ends after the fifth mark. The range it drew is stored in the
// turbulence record for the screen's stepping.
//   DrawHrtRrStrip
#include <cstdio>

#include "holdrix/analysis/rhythm/hrt.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/review/chart_draw.h"
#include "holdrix/review/hrt_chart_frame.h"
#include "holdrix/review/hrt_charts.h"
#include "holdrix/review/panel_geometry.h"
#include "platform/gdi/gdi.h"

namespace {

constexpr long kMinuteTicks = 7500;
constexpr int kMarks = 5;

int BeatColour(const HRTT2& e) {
    if (e.label & (0x1000 | 0x0001)) return 30;
    if (e.label & 0x0008) return e.vesMark ? 31 : 19;
    if (e.label & 0x0004) return 32;
    return e.word & 0x2000 ? 23 : 33;
}

void MinuteMark(plat::HDC dc, int x, int top, long clock) {
    char text[8];
    std::snprintf(text, sizeof text, "%02ld:%02ld", (clock / kMinuteTicks / 60) % 24, (clock / kMinuteTicks) % 60);
    HrtText(dc, x + 4, top + 4, 32, text);
    UsePen(dc, SettingsColour(32));
    Line(dc, x, top + 4, x, top + 19);
    Line(dc, x, top + 19, x - 3, top + 16);
    Line(dc, x, top + 19, x + 3, top + 16);
}

}  // namespace

void DrawHrtRrStrip(plat::HWND window, plat::HDC dc) {
    if (!dc) return;
    const HRT_CHART c = BeginHrtChart(window, dc, 0, 0, 12, 13);
    PanelGeom.stripRows = 1;
    PanelGeom.rrDivisor = 3;
    PanelGeom.lineMode = 1;
    UseFont(dc, 1);
    HRT2_TYPE* r = HrtComputed ? HrtRecord : nullptr;
    if (!r || !RecordDoc || !RecordDoc->panes[0]) return;
    const int top = 0, h = (c.height - 13) / PanelGeom.stripRows;
    const int y1 = top + h + 10, y2 = top + h / 2 + 10;
    const long offset = ((HrtStartTime >> 8) * 60L + (HrtStartTime & 0xFF)) * kMinuteTicks;
    const long position = RecordDoc->panes[0]->shownPos;
    r->stripStart = static_cast<std::int32_t>(position);
    r->stripFirstX = 2;
    r->stripEntryCount = 0;
    int first = 0;
    while (first < r->entryCount && r->beats[static_cast<std::size_t>(first)].time < position) ++first;
    r->stripFirstEntry = first;
    if (first >= r->entryCount) return;
    long due = (r->beats[static_cast<std::size_t>(first)].time / kMinuteTicks + 1) * kMinuteTicks;
    int marks = 0, x = 2, drawn = 0;
    for (int i = first; i < r->entryCount && x < c.width - 2; ++i, ++x) {
        const HRTT2& e = r->beats[static_cast<std::size_t>(i)];
        const int colour = BeatColour(e);
        const int rr = ((e.word >> 1) & 0x3FF) / PanelGeom.rrDivisor;
        UsePen(dc, SettingsColour(colour));
        Line(dc, x, y1, x, y1 - rr);
        Line(dc, x, y2, x, y2 - ((e.edited >> 1) & 0x3FF) / PanelGeom.rrDivisor);
        if (colour == 23) Dot(dc, x, y1 - rr, SettingsColour(33));
        ++drawn;
        if (e.time >= due) {
            MinuteMark(dc, x, top, e.time + offset);
            due = (e.time / kMinuteTicks + 1) * kMinuteTicks;
            if (++marks == kMarks) break;
        }
    }
    r->stripEntryCount = drawn;
}
