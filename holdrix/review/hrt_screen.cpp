// The turbulence screen's interaction (screen mode 24): the SVES/VES switch of the
// tachograms, the navigators' press (select the nearest qualifying beat) and release (choose
// the part between the selected beat and the one released on, move the strip to the
// selected beat), and the forward and backward steps of the strip and the navigators.
//   SetHrtPaneMode, HandleHrtPaneMouse, StepHrtCursor
#include "holdrix/review/hrt_screen.h"

#include <algorithm>

#include "holdrix/analysis/rhythm/hrt.h"
#include "holdrix/analysis/rhythm/view_stages.h"
#include "holdrix/base/command_ids.h"
#include "holdrix/base/dispatch_state.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/review/draw_pane.h"
#include "holdrix/review/hrt_charts.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

namespace {

constexpr long kMinuteTicks = 7500;
constexpr long kStripStep = 30000;  // four minutes
constexpr int kNavigatorMargins = 75;

DRAW_WIN_TYPE* PaneOfWindow(plat::HWND window) {
    if (!RecordDoc || !window) return nullptr;
    for (DRAW_WIN_TYPE* pane : RecordDoc->panes)
        if (pane && pane->hwnd == window) return pane;
    return nullptr;
}

void Repaint(int index) {
    if (!RecordDoc || index < 0 || index >= kDocPaneCount) return;
    if (DRAW_WIN_TYPE* pane = RecordDoc->panes[index]; pane && pane->hwnd) plat::InvalidateRect(pane->hwnd, nullptr, true);
}

bool Marked(const HRT2_TYPE& r, int entry, int viewType) {
    const HRTT2& e = r.beats[static_cast<std::size_t>(entry)];
    return viewType == 87 ? e.svesMark != 0 : e.vesMark != 0;
}

// The nearest marked entry from `start`, counted in entries: forward and backward probes in
// turn, the forward one first at each distance; the backward probe stops before entry 0.
int NearestMarked(const HRT2_TYPE& r, int start, int viewType) {
    for (int d = 0;; ++d) {
        const int f = start + d, b = start - d;
        if (f < r.entryCount && Marked(r, f, viewType)) return f;
        if (b >= 1 && Marked(r, b, viewType)) return b;
        if (f >= r.entryCount && b < 1) return -1;
    }
}

// The first entry at or after the time under x; -1 when there is none.
int EntryUnder(const HRT2_TYPE& r, plat::HWND window, int x) {
    plat::RECT c{};
    plat::GetClientRect(window, &c);
    const long width = c.right - c.left;
    if (width <= kNavigatorMargins) return -1;
    const long minute = (3L * x - 165) * 500 / (width - kNavigatorMargins);
    const long time = (minute - (HrtStartTime & 0xFF)) * kMinuteTicks;
    const auto at = std::lower_bound(r.beats.begin(), r.beats.begin() + r.entryCount, time,
                                     [](const HRTT2& e, long t) { return e.time < t; });
    return at == r.beats.begin() + r.entryCount ? -1 : static_cast<int>(at - r.beats.begin());
}

void SelectEntry(HRT2_TYPE* r, int viewType, int entry) {
    const bool sves = viewType == 87;
    (sves ? r->svesSelected : r->vesSelected) = 1;
    (sves ? r->svesSelectedEntry : r->vesSelectedEntry) = entry;
    (sves ? r->vesSelected : r->svesSelected) = 0;
}

void RepaintOverlays() {
    DrawNavigatorSelection(87);
    DrawNavigatorSelection(88);
}

// Pane 0's strip position (and its shown end) moves to two minutes before the entry's
// minute, the ECG strip to four seconds before it; the automatic stepping stops.
void MoveStripTo(const HRT2_TYPE& r, int entry) {
    DRAW_WIN_TYPE* first = RecordDoc ? RecordDoc->panes[0] : nullptr;
    if (!first) return;
    const long time = r.beats[static_cast<std::size_t>(entry)].time;
    first->firstShow = 1;
    first->shownPos = static_cast<int>(std::max(0L, (time / kMinuteTicks - 2) * kMinuteTicks));
    first->shownEnd = first->shownPos;
    EventStep.on = DisclosureStep.on = 0;
    first->nextPos = static_cast<int>(time - 500);
}

// The part's count and tachogram sums over the marked entries between its two ends.
void SumPart(HRT2_TYPE* r, int viewType, int from, int to) {
    const bool sves = viewType == 87;
    std::int32_t& count = sves ? r->svesPartCount : r->vesPartCount;
    std::int32_t* sums = sves ? r->svesPartSums : r->vesPartSums;
    count = 0;
    std::fill(sums, sums + kHrtSums, 0);
    for (int j = std::min(from, to); j <= std::max(from, to); ++j) {
        if (!Marked(*r, j, viewType) || j < 10 || j + 19 >= r->entryCount) continue;
        ++count;
        for (int k = 0; k < kHrtSums; ++k) sums[k] += r->beats[static_cast<std::size_t>(j - 10 + k)].word & 0x7FF;
    }
}

void Release(HRT2_TYPE* r, plat::HWND window, int viewType, int x) {
    const bool sves = viewType == 87;
    const int start = EntryUnder(*r, window, x);
    const int e = start < 0 ? -1 : NearestMarked(*r, start, viewType);
    std::int32_t& partSet = sves ? r->svesPartSet : r->vesPartSet;
    if (e < 0) {
        partSet = 0;
        RepaintOverlays();
        return;
    }
    // Without a selection on this navigator the release selects the beat it found.
    if (!(sves ? r->svesSelected : r->vesSelected)) SelectEntry(r, viewType, e);
    const int s = sves ? r->svesSelectedEntry : r->vesSelectedEntry;
    if (e != s) {
        partSet = 1;
        (sves ? r->svesPartFrom : r->vesPartFrom) = s;
        (sves ? r->svesPartTo : r->vesPartTo) = e;
        RepaintOverlays();
        SumPart(r, viewType, s, e);
        Repaint(0);
    }
    MoveStripTo(*r, s);
    const int ownMode = sves ? 1 : 7;
    if (HrtPaneMode == ownMode) {
        Repaint(2);
        Repaint(6);
    } else {
        PostCommand(sves ? kCmdHrtPane1 : kCmdHrtPane7);
    }
}

}  // namespace

void SetHrtPaneMode(int mode) { HrtPaneMode = mode; }

int HandleHrtPaneMouse(plat::HWND window, plat::UINT message, plat::WPARAM, plat::LPARAM lParam) {
    if (message != plat::WM_LBUTTONDOWN && message != plat::WM_LBUTTONUP) return 0;
    if (!RecordDoc || RecordDoc->screenMode != 24) return 0;
    const DRAW_WIN_TYPE* pane = PaneOfWindow(window);
    if (!pane || (pane->viewType != 87 && pane->viewType != 88)) return 0;
    HRT2_TYPE* r = HrtComputed ? HrtRecord : nullptr;
    if (!r || r->entryCount <= 0) return 1;
    const int x = static_cast<std::int16_t>(lParam & 0xFFFF);
    if (message == plat::WM_LBUTTONUP) {
        Release(r, window, pane->viewType, x);
        return 1;
    }
    const int start = EntryUnder(*r, window, x);
    const int e = start < 0 ? -1 : NearestMarked(*r, start, pane->viewType);
    if (e < 0) return 1;
    SelectEntry(r, pane->viewType, e);
    RepaintOverlays();
    return 1;
}

void StepHrtCursor(int command, plat::HWND window) {
    const DRAW_WIN_TYPE* pane = PaneOfWindow(window);
    HRT2_TYPE* r = HrtComputed ? HrtRecord : nullptr;
    if (!pane || !r || !RecordDoc->panes[0]) return;
    const bool forward = command == kCmdMoveForward;
    if (pane->viewType == 25) {
        long s = r->stripStart;
        const long end = HrtRecordSeconds * 125;
        if (forward && s < end)
            s = std::max(0L, std::min(s + kStripStep, (HrtRecordSeconds - 240) * 125));
        else if (!forward && s > 0)
            s = std::max(0L, s - kStripStep);
        else
            return;
        RecordDoc->panes[0]->shownPos = static_cast<int>(s);
        Repaint(2);
        return;
    }
    if (pane->viewType != 87 && pane->viewType != 88) return;
    const bool sves = pane->viewType == 87;
    if (!(sves ? r->svesSelected : r->vesSelected)) return;
    const int selected = sves ? r->svesSelectedEntry : r->vesSelectedEntry;
    int found = -1;
    if (forward) {
        for (int i = selected + 1; i < r->entryCount && found < 0; ++i)
            if (Marked(*r, i, pane->viewType)) found = i;
    } else {
        for (int i = selected - 1; i >= 1 && found < 0; --i)
            if (Marked(*r, i, pane->viewType)) found = i;
    }
    if (found < 0) return;
    SelectEntry(r, pane->viewType, found);
    DrawNavigatorSelection(pane->viewType);
    MoveStripTo(*r, found);
    Repaint(2);
    Repaint(6);
}
