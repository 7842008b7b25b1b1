// Paging through the events and the pane buttons: find next and previous, the step and zoom
// buttons of a pane, the event-kind buttons and the event-bar click.
//   StepPanes, StepPanesForward, StepPanesBack, SelectEventKind, ScrollPaneByButton,
//   SetPaneDoubleScale, JumpToEventAtPoint,
//   ResetPanePositions, EventKindOrder
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "holdrix/base/frame_hooks.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/message_box.h"
#include "holdrix/recordings/doc_stored.h"
#include "holdrix/review/beat_marks.h"
#include "holdrix/review/doc_panes.h"
#include "holdrix/review/pane_toolbar_states.h"
#include "holdrix/review/review_services.h"
#include "holdrix/review/view_services.h"
#include "platform/kernel/byte_order.h"
#include "platform/ui/window.h"

namespace {

// Accepts a null pane, so callers can pass the result of DocPane straight in.
void Repaint(DRAW_WIN_TYPE* pane) {
    if (pane && pane->hwnd) plat::InvalidateRect(pane->hwnd, nullptr, true);
}

// A pane without an entry: nothing to show, its step buttons greyed, print released.
void Empty(DRAW_WIN_TYPE* pane) {
    // -1 lies below any event index; StepPanes reads a negative reference pane as "the last page
    // is already shown" and doesn't step forward from it.
    pane->eventShown = -1;
    if (TOOLBAR_TYPE* t = pane->toolbar) {
        SetButtonState(t, 4015, kButtonUp);
        SetButtonState(t, 4013, kButtonDisabled);
        SetButtonState(t, 4014, kButtonDisabled);
    }
}

// Shown positions equal array positions in the X form and run backwards otherwise: with 10 events,
// shown 0 is array entry 9. The mapping is its own inverse, and JumpToEventAtPoint uses the same
// formula to get from an array entry to a shown position.
int ArrayIndex(const RECORD_DOC_TYPE* doc, int shown) {
    return doc->form == kDocFormX ? shown : static_cast<int>(doc->eventCount) - shown - 1;
}

// The position takes three bytes, the third supplying bits 16 to 23. The fourth, copied[3], is the
// event kind and must stay out of the sum.
std::uint32_t ItemPosition(const EVENT_ITEM& e) {
    return GetU16(e.copied) | (static_cast<std::uint32_t>(e.copied[2]) << 16);
}

// Missing panes are skipped, so the group can be shorter than last - first + 1. StepPanes takes
// the group's size as its page length.
std::vector<DRAW_WIN_TYPE*> Group(RECORD_DOC_TYPE* doc, int first, int last) {
    std::vector<DRAW_WIN_TYPE*> group;
    for (int i = first; i <= last; ++i)
        if (DRAW_WIN_TYPE* p = DocPane(doc, i)) group.push_back(p);
    return group;
}

// The pane of a window: the last of the 30 with it.
DRAW_WIN_TYPE* LastPaneOf(RECORD_DOC_TYPE* doc, plat::HWND window) {
    DRAW_WIN_TYPE* found = nullptr;
    // The loop runs on after a match, so a later slot wins when panes share a window. Testing
    // window as well keeps a null handle from matching panes that have no window yet.
    for (DRAW_WIN_TYPE* p : doc->panes)
        if (p && window && p->hwnd == window) found = p;
    return found;
}

// Panes 0 to 5 get the fixed entries 1, 0, 2, 3, 4, 5; paging changes pageOffset instead.
// Direction 0 returns to offset 0, and stepping back stops there.
int Mode7(RECORD_DOC_TYPE* doc, int direction) {
    for (int k = 0; k < 6; ++k) {
        DRAW_WIN_TYPE* p = DocPane(doc, k);
        if (!p) continue;
        p->eventShown = k == 0 ? 1 : k == 1 ? 0 : k;
        if (direction > 0)
            ++p->pageOffset;
        else if (direction < 0) {
            if (p->pageOffset != 0) --p->pageOffset;
        } else {
            p->pageOffset = 0;
        }
        Repaint(p);
    }
    return 1;
}

}  // namespace

// Lists the shown positions, in ascending order, of the kind 2 entries whose copied[3] is the
// shown event kind. Outside the X form, with 5 events and matches at array entries 1 and 4, the
// result is 0, 3. StepPanes relies on the ascending order for its searches.
std::vector<int> EventKindOrder(const RECORD_DOC_TYPE* doc) {
    std::vector<int> order;
    const int count = static_cast<int>(doc->eventCount);
    for (int shown = 0; shown < count; ++shown) {
        const EVENT_ITEM& e = doc->events[static_cast<std::size_t>(ArrayIndex(doc, shown))];
        if (e.kind == 2 && e.copied[3] == doc->shownEventKind) order.push_back(shown);
    }
    return order;
}

// A positive direction pages forward, a negative one back, and 0 fills the panes again from the
// reference. Several modes are finished inside the switch; the others choose a group of panes
// there and share the event search below it.
int StepPanes(RECORD_DOC_TYPE* doc, int direction) {
    if (!doc) return 0;
    const bool xForm = doc->form == kDocFormX;
    // The reference is the event at the edge of the page being left: the first pane when going
    // back, the last one when going forward. It stays 0 when that pane doesn't exist.
    int ref = 0;
    if (direction < 0) {
        if (DRAW_WIN_TYPE* p = DocPane(doc, 0)) ref = p->eventShown;
    } else if (direction > 0) {
        if (DRAW_WIN_TYPE* p = DocPane(doc, xForm ? 2 : 29)) ref = p->eventShown;
    }
    std::vector<DRAW_WIN_TYPE*> group;
    switch (doc->screenMode) {
    case 5:
        if (DRAW_WIN_TYPE* p = DocPane(doc, 0)) {
            // Two entries alternate here, so forward and back do the same.
            if (direction != 0) p->eventShown = p->eventShown == 0 ? 1 : 0;
            Repaint(p);
        }
        return 1;
    case 6:
        group = xForm ? Group(doc, 0, 2) : Group(doc, 0, 29);
        break;
    case 7:
        return Mode7(doc, direction);
    case 14: {
        // Five minutes on; the window steps back to 0 at most.
        DRAW_WIN_TYPE* p = DocPane(doc, 10);
        if (!p) return 0;
        // 37500 is 300 seconds at 125 samples a second. Comparing before subtracting keeps the
        // position from going below 0: 30000 becomes 0.
        if (direction > 0)
            p->shownPos += 37500;
        else
            p->shownPos = p->shownPos < 37500 ? 0 : p->shownPos - 37500;
        Repaint(p);
        return 1;
    }
    case 16: {
        DRAW_WIN_TYPE* p = DocPane(doc, 1);
        if (!p) return 0;
        // Forward takes the position already held in nextPos. The other branch doesn't go back one
        // page but sets -1 and clears pickA in pane 0.
        if (direction > 0) {
            p->shownPos = p->nextPos;
        } else {
            p->shownPos = -1;
            if (DRAW_WIN_TYPE* first = DocPane(doc, 0)) first->pickA = 0;
        }
        Repaint(p);
        return 1;
    }
    case 17: case 18: case 19: case 20: case 31: {
        // A single strip is stepped, so its own event replaces the reference taken from pane 0, 2
        // or 29 above.
        group = Group(doc, 2, 2);
        if (group.empty()) return 0;
        if (direction == 0)
            group[0]->shownPos = 0;
        else
            ref = group[0]->eventShown;
        break;
    }
    // There is nothing to step in these modes: a nonzero direction just reports success, and 0
    // puts panes 0 and 2 on entry 0.
    case 34: case 37:
        if (direction != 0) return 1;
        for (int i : {0, 2})
            if (DRAW_WIN_TYPE* p = DocPane(doc, i)) p->eventShown = 0;
        return 1;
    default:
        group = Group(doc, 0, 29);
        break;
    }
    // Has to follow the switch, where some modes set ref themselves.
    if (doc->stepFromStart) ref = 0;
    const std::vector<int> order = EventKindOrder(doc);
    if (order.empty()) {
        for (DRAW_WIN_TYPE* p : group) {
            Empty(p);
            Repaint(p);
        }
        return 0;
    }
    // Takes the first listed event after ref, or at ref for direction 0, and fills the panes from
    // there. With events 2, 5, 9, 12, three panes and ref 5, the panes get 9 and 12 and the third
    // is emptied.
    if (direction >= 0) {
        if (ref < 0) return 0;
        const int from = direction > 0 ? ref + 1 : ref;
        std::size_t next = 0;
        while (next < order.size() && order[next] < from) ++next;
        if (next >= order.size()) return 0;  // the page stays at the last events
        for (DRAW_WIN_TYPE* p : group) {
            if (next < order.size()) {
                p->eventShown = order[next++];
            } else {
                Empty(p);
            }
            Repaint(p);
        }
        return 1;
    }
    // Back: pages of the group's size from the first event; the one before the page that
    // starts at or after ref, or the last page when none does.
    const std::size_t size = group.size();
    // An empty group would keep the loop below from advancing and make the later division one by
    // zero.
    if (size == 0) return 1;
    std::size_t page = 0;
    bool found = false;
    // With events 1, 4, 6, 8, 11, 15, 20 and three panes, the pages start at 1, 8 and 20. Ref 8
    // stops at page 1 and shows page 0; ref 21 finds no page, so (7 - 1) / 3 = 2 shows the last
    // one, with 20 and two emptied panes.
    for (std::size_t start = 0; start < order.size(); start += size, ++page) {
        if (order[start] >= ref) {
            found = true;
            break;
        }
    }
    std::size_t shownPage;
    if (!found) {
        shownPage = (order.size() - 1) / size;
    } else {
        // Already on the first page: the panes stay as they are and the call still counts as done.
        if (page == 0) return 1;
        shownPage = page - 1;
    }
    for (std::size_t k = 0; k < size; ++k) {
        const std::size_t at = shownPage * size + k;
        if (at < order.size())
            group[k]->eventShown = order[at];
        else
            Empty(group[k]);
        Repaint(group[k]);
    }
    return 1;
}

int StepPanesForward() { return RecordDoc ? StepPanes(RecordDoc, 1) : 0; }
int StepPanesBack() { return RecordDoc ? StepPanes(RecordDoc, -1) : 0; }

// Sets chosenEventKind alone; EventKindOrder filters by shownEventKind, so stepping doesn't change
// through this call.
void SelectEventKind(RECORD_DOC_TYPE* doc, int kind) {
    if (doc) doc->chosenEventKind = kind;
}

// The button id is the low 16 bits of command. 1 is returned when something moved, 0 for other
// ids, unknown windows, other view types and at either end.
int ScrollPaneByButton(RECORD_DOC_TYPE* doc, int command, plat::HWND window) {
    if (!doc) return 0;
    const int id = command & 0xFFFF;
    if (id != 4013 && id != 4014) return 0;
    const bool forward = id == 4013;
    DRAW_WIN_TYPE* pane = FindPaneByWindow(window);
    if (!pane) return 0;
    const long recordEnd = static_cast<long>(doc->recordingLength) * 125;
    switch (pane->viewType) {
    case 1:
    case 3: {
        const int bound = doc->screenMode == 24 ? 2500 : 875;
        // The limit is tested before the step is added. From 0 in steps of 125, forward therefore
        // ends exactly at 875, or at 2500 in mode 24.
        if (forward && pane->shownPos < bound)
            pane->shownPos += 125;
        else if (!forward && pane->shownPos >= 1)
            pane->shownPos -= 125;
        else
            return 0;
        Repaint(pane);
        return 1;
    }
    case 28: {
        int s = pane->trendStep;
        // A step above 7500 counts without its 7500, so 8750 moves by 1250. UpdateStepButtons does
        // the same subtraction, and the two must agree for its greying to fit the movement.
        if (s > 7500) s -= 7500;
        // Both window bounds move by the same amount as shownPos, and return to 0 with it when
        // less than a full step is left.
        int* w = doc->trendWindow;
        if (forward) {
            if (pane->shownPos >= recordEnd) return 0;
            w[0] += s;
            w[1] += s;
            pane->shownPos += s;
        } else if (pane->shownPos <= s) {
            w[0] = w[1] = 0;
            pane->shownPos = 0;
        } else {
            w[0] -= s;
            w[1] -= s;
            pane->shownPos -= s;
        }
        w[2] = 0;
        w[3] = 60;
        Repaint(pane);
        return 1;
    }
    case 44:
    case 82: {
        // The cursor belongs to pane 4 whichever pane's button was pressed. It moves 1250 samples,
        // 10 seconds, and is held between 0 and the end of the record.
        DRAW_WIN_TYPE* cursor = DocPane(doc, 4);
        if (!cursor) return 0;
        if (forward) {
            if (cursor->trendCursor >= recordEnd) return 0;
            cursor->trendCursor = static_cast<int>(std::min<long>(cursor->trendCursor + 1250L, recordEnd));
        } else {
            if (cursor->trendCursor < 1) return 0;
            cursor->trendCursor = cursor->trendCursor < 1250 ? 0 : cursor->trendCursor - 1250;
        }
        if (pane->viewType == 44) Repaint(DocPane(doc, 5));
        Repaint(cursor);
        return 1;
    }
    default:
        return 0;
    }
}

int SetPaneDoubleScale(RECORD_DOC_TYPE* doc, plat::WPARAM command, plat::HWND window) {
    if (!doc) return 0;
    DRAW_WIN_TYPE* pane = LastPaneOf(doc, window);
    if (!pane) return 0;
    // A nonzero high word of command asks for the doubled scale.
    return ApplyPaneScale(pane, ((command >> 16) & 0xFFFF) != 0 ? 1 : 0);
}

int JumpToEventAtPoint(RECORD_DOC_TYPE* doc, long time, plat::POINT point) {
    if (!doc || doc->barRowCount <= 0) return 0;
    DRAW_WIN_TYPE* bar = DocPane(doc, 0);
    plat::RECT client{};
    if (bar && bar->hwnd) plat::GetClientRect(bar->hwnd, &client);
    // With a client height of 223 and 10 rows, a row is 20 pixels, and a click at y 45 gives (45 -
    // 4) / 20 + 1 = row 3. Without a bar window the height comes out at 0 or less and the click is
    // refused.
    const int rowHeight = (client.bottom - 23) / doc->barRowCount;
    if (rowHeight <= 0 || point.y < 4) return 0;
    const int row = (point.y - 4) / rowHeight + 1;
    if (row > doc->barRowCount) return 0;
    const bool xForm = doc->form == kDocFormX;
    int kind = -1;
    // Tested first, because this row would otherwise be counted among the kinds of the screen
    // mode.
    if (row == doc->barRowCount && doc->barHasLastKindRow) {
        kind = 20;
    } else if (xForm && row == 1) {
        kind = 0;
    } else {
        // Rows of the screen's kinds: the record-file form has the patient-marker row first.
        struct RANGE {
            int mode, first, count;
        };
        static const RANGE kRanges[] = {{17, 1, 6}, {18, 7, 8}, {19, 15, 3}, {20, 18, 2}};
        for (const RANGE& r : kRanges) {
            if (r.mode != doc->screenMode) continue;
            // In mode 18, row 3 of the X form and row 2 of the other form both give k = 2 and so
            // kind 8. Rows beyond the range leave kind at -1.
            const int k = row - (xForm ? 1 : 0);
            if (k >= 1 && k <= r.count) kind = r.first + k - 1;
        }
    }
    if (kind < 0) return 0;
    // Runs before the search, so the kind is switched even when it has no events and 0 is
    // returned.
    ShowEventKind(kind);
    int best = -1;
    long bestDistance = 0;
    for (std::uint32_t i = 0; i < doc->eventCount; ++i) {
        const EVENT_ITEM& e = doc->events[i];
        if (e.kind != 2 || e.copied[3] != kind) continue;
        // True just for the first match, so the combo is set once, and not at all when the kind
        // has no events.
        if (best < 0)
            if (TOOLBAR_TYPE* toolbar = FrameMainToolbar()) SetToolbarComboSel(toolbar, 1, kind);
        const long distance = std::labs(static_cast<long>(ItemPosition(e)) - time);
        // The strict comparison keeps the earlier array entry when two events are equally far from
        // time.
        if (best < 0 || distance < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    if (best < 0) return 0;
    if (DRAW_WIN_TYPE* strip = DocPane(doc, 2)) {
        strip->eventShown = xForm ? best : static_cast<int>(doc->eventCount) - best - 1;
        Repaint(strip);
    }
    return 1;
}

int ResetPanePositions() {
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (!doc || doc->screenMode == 14 || doc->screenMode == 16) return 0;
    for (DRAW_WIN_TYPE* p : doc->panes) {
        if (!p) continue;
        // A pane's first reset spends the flag and keeps shownPos; later resets set it to 0.
        if (p->firstShow)
            p->firstShow = 0;
        else
            p->shownPos = 0;
        ApplyPaneScale(p, 0);
        // Setting a state on a hidden button would bring it back, so hidden ones are passed over.
        if (p->toolbar && GetButtonState(p->toolbar, 4020) != kButtonHidden) SetButtonState(p->toolbar, 4020, kButtonUp);
    }
    // Must follow the loop above: in these modes it overrides shownPos for first-shown panes too.
    // 250 is two seconds of samples.
    if (doc->screenMode == 6 || doc->screenMode == 7)
        for (DRAW_WIN_TYPE* p : doc->panes)
            if (p) p->shownPos = doc->form == kDocFormX ? 0 : 250;
    return 1;
}
