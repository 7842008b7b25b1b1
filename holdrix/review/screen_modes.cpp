// Entering a screen mode.
//   SetViewMode, HideAllPanes, ModeLeftMargin, ModeViewTypes
#include "holdrix/review/screen_modes.h"

#include <initializer_list>
#include <utility>

#include "holdrix/analysis/rhythm/hrt.h"
#include "holdrix/base/hover_labels.h"
#include "holdrix/review/doc_panes.h"
#include "holdrix/review/hrt_charts.h"
#include "holdrix/review/pane_toolbar_states.h"
#include "holdrix/review/panel_geometry.h"
#include "holdrix/review/review_services.h"
#include "holdrix/review/script_hooks.h"
#include "holdrix/review/view_services.h"

namespace {

using PaneView = std::pair<int, int>;

// Switches the document from one screen mode to another by giving its panes the view types a table
// holds for the mode. SetViewMode first lets LeaveMode close what the old mode holds, then clears
// the panes, records the new mode and fills in left margin, views and selected pane. The order
// matters: the old mode and the old selection must be used before they are overwritten. Placing
// the panes is left to LayoutPanes.
struct MODE_VIEWS {
    int mode;
    std::initializer_list<PaneView> views;
    int selected;
};

// Mode 34 names pane 0 (the class grid, view 30) and pane 2 (the class's strip, view 1)
// beside its three class-page panes.
const MODE_VIEWS kModeViews[] = {
    {5, {{0, 2}, {20, 58}}, 0},
    {6, {{0, 1}, {1, 1}, {2, 1}, {20, 58}}, 0},
    {7, {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}}, 0},
    {8, {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}, {7, 4}, {8, 4}, {9, 4}, {10, 4}, {11, 4}, {12, 4},
         {13, 4}, {15, 1}}, 0},
    {9, {{0, 5}, {1, 10}, {2, 11}, {3, 12}}, 0},
    {10, {{0, 45}, {1, 46}, {2, 47}, {3, 6}, {4, 42}, {5, 44}, {17, 43}, {18, 41}}, 0},
    {11, {{0, 28}, {1, 53}, {2, 1}}, 0},
    {12, {{0, 5}, {1, 13}, {2, 14}, {3, 15}}, 0},
    {13, {{0, 5}, {1, 10}, {2, 11}, {3, 13}, {4, 14}, {5, 18}, {6, 24}, {16, 16}}, 0},
    {14, {{0, 6}, {1, 34}, {2, 18}, {3, 35}, {4, 36}, {5, 33}, {6, 37}, {7, 38}, {8, 39}, {9, 40}, {10, 25}}, 0},
    {15, {{0, 24}, {1, 6}, {2, 23}, {3, 19}, {4, 20}, {5, 21}}, 0},
    {16, {{0, 18}, {1, 25}}, 0},
    {17, {{0, 26}, {1, 27}, {2, 1}}, 2},
    {18, {{0, 26}, {1, 27}, {2, 1}}, 2},
    {19, {{0, 26}, {1, 27}, {2, 1}}, 2},
    {20, {{0, 26}, {1, 27}, {2, 1}}, 2},
    {21, {{0, 28}, {1, 25}, {2, 27}, {3, 1}}, 0},
    {22, {{0, 28}, {1, 27}, {2, 31}, {3, 32}}, 0},
    {24, {{0, 50}, {1, 51}, {2, 25}, {3, 87}, {4, 88}, {5, 27}, {6, 1}, {7, 89}, {8, 90}, {9, 91}, {10, 92}, {11, 93},
          {24, 86}}, 0},
    {25, {{0, 94}, {1, 95}}, 0},
    {28, {{0, 78}, {1, 80}, {2, 79}, {3, 81}, {4, 82}, {5, 83}, {6, 84}, {7, 27}, {23, 85}}, 0},
    {29, {{0, 106}, {1, 107}, {2, 108}, {3, 109}, {4, 110}, {5, 111}, {29, 112}}, 0},
    {30, {{0, 64}, {1, 65}, {2, 66}, {3, 67}, {4, 68}, {5, 69}}, 0},
    {31, {{21, 28}, {2, 1}}, 2},
    {34, {{0, 30}, {1, 59}, {2, 1}, {3, 60}, {4, 61}}, 0},
    {37, {{0, 74}, {1, 71}, {2, 72}, {3, 73}, {4, 75}, {5, 1}, {6, 77}, {22, 76}}, 0},
};

// SetViewMode calls this twice: up for the pane that loses the selection, down for the one that
// gains it. A selection out of range, an empty slot or a pane without a toolbar is passed over.
void SelectButton(RECORD_DOC_TYPE* doc, int state) {
    if (doc->selectedPane < 0 || doc->selectedPane >= kDocPaneCount) return;
    if (DRAW_WIN_TYPE* pane = doc->panes[doc->selectedPane])
        if (pane->toolbar) SetButtonState(pane->toolbar, 4049, state);
}

// What the mode being left holds is saved or freed. A stateful mode entered again from
// itself keeps the state its command has just built for it.
void LeaveMode(RECORD_DOC_TYPE* doc, int mode) {
    // Must run while screenMode still names the old mode. Mode 36 leaves that value in place, so
    // the next change to another mode makes the same closing call again.
    const int leaving = doc->screenMode;
    if (leaving == mode) return;
    if (leaving == 37) CloseQrsMix();
    if (leaving == 28 && RecordDoc) FreeQtAnalysis();
    if (leaving == 24 && RecordDoc) FreeHrt2();
    if (leaving == 29 && RecordDoc) CloseScriptProgram();
    // The reference screen says a missing "hrt.__d" once each time it is entered.
    if (mode == 25) ResetHrtdMessage();
}

}  // namespace

// The result goes into ScreenLeftMargin, which the chart painters pass to SetChartGeometry.
int ModeLeftMargin(int mode) {
    switch (mode) {
    case 7: return 50;
    case 10: case 23: case 28: return 70;
    case 14: return 78;
    case 24: case 25: return 55;
    case 29: return 40;
    default: return 100;
    }
}

// Panes the table does not name get view 0. A mode without an entry, such as 23, gives view 0 to
// all panes and selects pane 0.
int ModeViewTypes(int mode, bool thirdChannel, int views[kDocPaneCount]) {
    for (int i = 0; i < kDocPaneCount; ++i) views[i] = 0;
    for (const MODE_VIEWS& m : kModeViews) {
        if (m.mode != mode) continue;
        for (const PaneView& pv : m.views) {
            // Pane 3 would show view 12 in mode 9 and view 15 in mode 12; without a third channel
            // it stays at 0.
            if ((mode == 9 || mode == 12) && pv.first == 3 && !thirdChannel) continue;
            views[pv.first] = pv.second;
        }
        return m.selected;
    }
    return 0;
}

int SetViewMode(RECORD_DOC_TYPE* doc, int mode) {
    if (!doc) return 1;
    LeaveMode(doc, mode);
    // screenMode, views and selection stay as they were, so the mode left can still be laid out
    // again.
    if (mode == 36) return 1;
    for (DRAW_WIN_TYPE* pane : doc->panes) {
        if (!pane) continue;
        pane->viewType = 0;
        pane->markA = pane->markB = pane->markC = 0;
        if (pane->toolbar) {
            // captions is an array the toolbar owns; setting it to null keeps the next mode change
            // from freeing it twice.
            delete[] pane->toolbar->captions;
            pane->toolbar->captions = nullptr;
            ClearButtonOffsets(pane->toolbar);
        }
        ApplyPanePreset(pane, kShowNavigationButtons);
        ApplyPanePreset(pane, kResetClassButtons);
    }
    // Kept aside because mode 10 asks below whether it was entered from another mode.
    const int previous = doc->screenMode;
    doc->previousScreenMode = previous;
    doc->screenMode = mode;
    // A hover label shown now stands over the screen being left: what it saved is not put back.
    DropHoverLabel();
    ScreenLeftMargin = ModeLeftMargin(mode);
    // Needs the old selectedPane, so it comes before the new one is assigned.
    SelectButton(doc, kButtonUp);
    doc->selectedPane = 0;

    int views[kDocPaneCount];
    doc->selectedPane = ModeViewTypes(mode, DocHasThirdChannel(doc), views);
    for (int i = 0; i < kDocPaneCount; ++i)
        if (doc->panes[i]) doc->panes[i]->viewType = views[i];
    auto pane = [doc](int i) { return doc->panes[i]; };
    // Mode 10 entered again from itself is not a first show; mode 15 below sets the mark on each
    // entry.
    if (mode == 10 && previous != 10)
        for (int i : {0, 4})
            if (pane(i)) pane(i)->firstShow = 1;
    if (mode == 15 && pane(2)) pane(2)->firstShow = 1;
    // Pane 0 holds view 28 in these modes, as pane 21 does in mode 31; picks left from before are
    // cleared.
    if ((mode == 11 || mode == 21 || mode == 22) && pane(0)) pane(0)->pickA = pane(0)->pickB = 0;
    if (mode == 31 && pane(21)) pane(21)->pickA = pane(21)->pickB = 0;
    SelectButton(doc, kButtonDown);
    // The pane shown selected is the one the menu's print, zoom and the beat edits act on.
    if (doc->selectedPane >= 0 && doc->selectedPane < kDocPaneCount) doc->focusedPane = doc->selectedPane;
    return 1;
}

// screenMode and the view types are not touched. Empty slots reach ShowPane as null.
void HideAllPanes(RECORD_DOC_TYPE* doc) {
    if (!doc) return;
    for (DRAW_WIN_TYPE* pane : doc->panes) ShowPane(pane, 0, 0);
}
