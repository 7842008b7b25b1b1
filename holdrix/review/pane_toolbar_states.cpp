// The pane toolbars' states and placement.
//   ApplyPanePreset and the presets by window, SetStripClassButtons, PanelToolbarWidth,
//   SetPanelToolbar, SetPrintButtonDown, UpdateStepButtons, ApplyPaneScale
#include "holdrix/review/pane_toolbar_states.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

#include "holdrix/recordings/record_doc.h"
#include "holdrix/review/doc_panes.h"
#include "holdrix/review/panel_geometry.h"
#include "holdrix/review/view_services.h"
#include "platform/ui/window.h"

namespace {

// One entry for each event kind 0 to 20; the buttons 2400 to 2420 and the document's eventCounts
// are indexed by the same number.
constexpr int kEventKindCount = 21;
// One entry more than there are kinds. The extra one keeps x at 0, while the label entries have x
// 60.
constexpr int kLabelEntries = 22;

struct STATE_GROUP {
    std::vector<int> ids;
    int state;
};
// What a preset does to a toolbar: its groups are applied in order, then the image set if there is
// one.
struct PRESET {
    std::vector<STATE_GROUP> groups;
    int imageSet;  // for 2370, 2372, 2371; -1 leaves them
};

const std::vector<int> kClassAll = {2370, 2371, 2372, 2373, 2374, 2375, 2377};
const std::vector<int> kNavigation = {4110, 4109, 4014, 4013, 4015, 4020, 4049};

// The preset's value is the index into the table, so the rows must stay in the order of the
// PANE_PRESET values, and a new preset needs its row at the matching place. The table is built
// once, so the returned reference stays valid.
const PRESET& Preset(PANE_PRESET p) {
    static const PRESET kPresets[kPresetCount] = {
        {{{kClassAll, 2}}, 0},
        {{{{2370, 2372, 2371}, 2}, {{2373, 2374, 2375, 2377}, 5}}, 2},
        {{{kClassAll, 5}}, -1},
        {{{{2370, 2372}, 2}, {{2371, 2373, 2374, 2375, 2377}, 5}}, 1},
        {{{kNavigation, 3}}, -1},
        {{{kNavigation, 5}}, -1},
        {{{{4110, 4109}, 5}, {{4014, 4013}, 3}, {{4015, 4020, 4049}, 5}}, -1},
        {{{{4110, 4109}, 3}, {{4014, 4013, 4015, 4020, 4049}, 5}}, -1},
        {{{{4110, 4109, 4014, 4013}, 3}, {{4015, 4020, 4049}, 5}}, -1},
        {{{{4014, 4013, 4015}, 3}, {{4049}, 5}}, -1},
        {{{{2370, 2372}, 2}}, -1},  // the rest of DisableStripClassButtons depends on the mode
    };
    return kPresets[p];
}

// The shared path of the by-window presets below. It gives 0 when no pane has the window, or when
// the pane has no toolbar.
int ByWindow(plat::HWND window, PANE_PRESET preset) {
    DRAW_WIN_TYPE* pane = FindPaneByWindow(window, true);
    return pane ? ApplyPanePreset(pane, preset) : 0;
}

void SetStates(TOOLBAR_TYPE* toolbar, const std::vector<int>& ids, int state) {
    for (int id : ids) SetButtonState(toolbar, id, state);
}

// One row of the (mode, view type) table: the strip width and what differs from the reset
// that the mode switch made.
struct OFFSET_GROUP {
    std::vector<int> ids;
    int dx, dy;
};
// SetPanelToolbar applies hidden, then greyed, then offsets, so an id in both lists ends up
// greyed.
struct TOOLBAR_ROW {
    std::vector<int> modes;
    std::vector<int> views;  // empty: every other view type of these modes
    // Normally the width of the strip at the left of the pane; kNotPlaced and kTopBand are special
    // values that SetPanelToolbar handles before using it as a width.
    int width;
    std::vector<int> hidden;
    std::vector<int> greyed;
    std::vector<OFFSET_GROUP> offsets;
    // Set for view 77 of mode 37, whose toolbar is shown as soon as its states are in place.
    bool showAtOnce = false;
};

const std::vector<int> kStripNav = {4014, 4013, 4015, 4020};
const std::vector<int> kClassColumn = {2370, 2372, 2371, 2373, 2374, 2375, 2377, 2434};
const std::vector<int> kClassSeven = {2370, 2372, 2371, 2373, 2374, 2375, 2377};
// Shared by view 59 of mode 34 and view 75 of mode 37. 2371 has no offset here because both rows
// hide it.
const std::vector<OFFSET_GROUP> kClassPageOffsets = {{{2370, 2372}, -23, 0}, {{2373, 2374, 2375, 2377}, -23, -14}};

// FindRow takes the first match, so a row with no views has to stand after the specific rows of
// its modes. Mode 22 shows this: view 28 is caught by the row shared with mode 11 and gets width
// 78, while its other views fall through to the later row with width 0.
const std::vector<TOOLBAR_ROW>& Rows() {
    static const std::vector<TOOLBAR_ROW> rows = {
        {{5}, {58}, 30, {2400, 2401, 2402, 2403, 2404, 2405, 2406, 2407, 2408, 2409, 2410, 2411, 2412, 2413, 2414,
                        2415, 2416, 2417, 2418, 2419, 2420, 2348, 2349, 2350}, {}, {}},
        {{5}, {}, 0, {}, {}, {}},
        {{6, 17, 18, 19, 20}, {1}, 32, {4110, 4109}, {2434}, {{kStripNav, 0, -28}, {kClassColumn, -23, 72}}},
        {{6}, {58}, 100, {}, {}, {}},
        {{6}, {}, 0, {}, {}, {}},
        {{8}, {1}, 54, {4110, 4109}, {2434}, {{kStripNav, 0, -28}}},
        {{8}, {}, 0, {}, {}, {}},
        {{10}, {42, 45}, 44, {}, {}, {{{2370, 2372, 2371}, -23, 0}}},
        {{10}, {43}, kTopBand, {}, {}, {}},
        {{10}, {44}, 44, {4110, 4109}, {}, {{kStripNav, 0, -28}}},
        {{10}, {}, 44, {}, {}, {}},
        {{11}, {1}, 78, {4110, 4109}, {}, {{kStripNav, 0, -28}}},
        {{11, 22}, {28}, 78, {4014, 4013}, {}, {{{4015, 4020}, 0, -24}}},
        {{11}, {}, 78, {}, {}, {}},
        {{17, 18, 19, 20}, {26}, 32, {4110, 4109, 4015, 4020, 2370, 2372, 2371, 2373, 2374, 2375, 2377}, {},
         {{{4014, 4013}, 0, -28}}},
        {{17, 18, 19, 20}, {27}, 32, {4110, 4109, 4014, 4013, 4015, 4020, 2370, 2372, 2371, 2373, 2374, 2375, 2377},
         {}, {}},
        {{17, 18, 19, 20}, {}, 32, {}, {}, {}},
        {{21}, {1}, 78, {4110, 4109}, {}, {{kStripNav, 0, -28}, {{2370, 2372}, -23, 72}}},
        {{21}, {25, 27}, 78, {}, {}, {{{2370, 2372}, -23, 0}}},
        {{21}, {28}, 78, {4014, 4013}, {}, {{{4015, 4020}, 0, -24}, {{2370, 2372}, -23, 76}}},
        {{21}, {}, 78, {}, {}, {}},
        {{22}, {}, 0, {}, {}, {}},
        {{23, 24}, {1}, 40, {4110, 4109}, {}, {{kStripNav, 0, -28}}},
        {{23}, {25, 52}, 40, {}, {}, {{{4014, 4013}, 0, -28}}},
        {{23}, {27, 48}, 40, {}, {}, {}},
        {{24}, {25, 87, 88}, 40, {}, {}, {{{4014, 4013}, 0, -28}}},
        {{24}, {27, 86}, 40, {}, {}, {}},
        {{23, 24}, {}, 0, {}, {}, {}},
        {{26}, {}, kNotPlaced, {}, {}, {}},
        {{28}, {82}, 40, {4110, 4109}, {}, {{kStripNav, 0, -28}}},
        {{28}, {27, 83, 84, 85}, 40, {}, {}, {}},
        {{28}, {}, 0, {}, {}, {}},
        {{29}, {106, 107, 108, 109, 111}, 30, {}, {}, {}},
        {{29}, {110}, 30, {}, {}, {{{4014, 4013}, 0, -28}}},
        {{29}, {112}, 60, {}, {}, {}},
        {{29}, {}, 0, {}, {}, {}},
        {{31}, {1}, 78, {4110, 4109, 2348, 2349, 2350}, {2434}, {{kStripNav, 0, -28}, {kClassColumn, -23, 72}}},
        {{31}, {28}, 78, {4014, 4013}, {},
         {{{4015, 4020}, 0, -24}, {kClassSeven, -23, 76}, {{2348, 2349, 2350}, -23, 86}}},
        {{31}, {}, 0, {}, {}, {}},
        {{34}, {1}, 64, {}, {2434}, {}},
        {{34}, {59}, 32, {2371}, {2370, 2372, 2373, 2374, 2375, 2377}, kClassPageOffsets},
        {{34}, {60, 61}, 32, {}, {}, {{{4014, 4013}, 0, -28}}},
        {{34}, {}, 0, {}, {}, {}},
        {{37}, {1}, 64, {4110, 4109}, {2434}, {{kStripNav, 0, -24}, {kClassColumn, 4, 4}}},
        {{37}, {75}, 32, {2371}, {2370, 2372, 2373, 2374, 2375, 2377}, kClassPageOffsets},
        {{37}, {76}, 32, {}, {4014, 4013, 2433, 2432}, {}},
        {{37}, {77}, 32, {}, {4014, 4013}, {{{4014, 4013}, 0, -28}}, true},
        {{37}, {}, 0, {}, {}, {}},
    };
    return rows;
}

bool Has(const std::vector<int>& list, int v) { return std::find(list.begin(), list.end(), v) != list.end(); }

// Each mode in the table ends with a row for its remaining views, so null means that the mode
// isn't in the table. PanelToolbarWidth then falls back to its generic rule.
const TOOLBAR_ROW* FindRow(int mode, int view) {
    for (const TOOLBAR_ROW& row : Rows()) {
        if (!Has(row.modes, mode)) continue;
        // Mode 34 shows view 59 and mode 37 view 75 through one shared row.
        if (row.views.empty() || Has(row.views, view)) return &row;
    }
    return nullptr;
}

// Mode 6's event-kind toolbar: states by the counts and the count labels beside the buttons.
void EventKindToolbar(TOOLBAR_TYPE* toolbar) {
    // Without a document the counts are taken as 0, which greys the buttons and blanks the labels.
    const RECORD_DOC_TYPE* doc = RecordDoc;
    for (int k = 0; k < kEventKindCount; ++k) {
        const int count = doc ? doc->eventCounts[k] : 0;
        // A zero count is tested first, so the shown kind is greyed rather than pressed when it
        // has no events.
        const int state = count == 0 ? kButtonDisabled : (doc && k == doc->shownEventKind ? kButtonDown : kButtonUp);
        SetButtonState(toolbar, 2400 + k, state);
    }
    // The toolbar owns this array, so the previous one is freed before it is replaced. If the
    // allocation fails, captions is left null and the button states set above still hold.
    delete[] toolbar->captions;
    toolbar->captions = new (std::nothrow) TOOLBAR_CAPTION[kLabelEntries]{};
    if (!toolbar->captions) return;
    toolbar->captions[kLabelEntries - 1].x = 0;
    for (int k = 0; k < kEventKindCount; ++k) {
        TOOLBAR_CAPTION& c = toolbar->captions[k];
        const int count = doc ? doc->eventCounts[k] : 0;
        c.x = 60;
        // Labels are 19 pixels apart: kind 0 is at y 126 and kind 20 at 126 + 380 = 506.
        c.y = 126 + 19 * k;
        c.fontId = 2;
        // A kind without events gets a blank instead of a 0. Other counts are padded to six
        // characters, so 42 has four spaces before it.
        if (count == 0)
            std::snprintf(c.text, sizeof c.text, " ");
        else
            std::snprintf(c.text, sizeof c.text, "%6d", count);
    }
}

// Widths and heights below zero become zero: a client area too small for the layout.
int NonNegative(int v) { return v < 0 ? 0 : v; }

}  // namespace

// Sets the states from the table, then the mode-dependent ones, then the images, and shows the
// toolbar last. Returns 0 without touching anything when the pane or its toolbar is missing.
int ApplyPanePreset(DRAW_WIN_TYPE* pane, PANE_PRESET preset) {
    if (!pane || !pane->toolbar) return 0;
    TOOLBAR_TYPE* toolbar = pane->toolbar;
    const PRESET& p = Preset(preset);
    for (const STATE_GROUP& g : p.groups) SetStates(toolbar, g.ids, g.state);
    // The table row for this preset covers just 2370 and 2372. Mode 21 leaves the other five
    // buttons as they were; in other modes, or with no document, they are greyed.
    if (preset == kDisableStripClassButtons && !(RecordDoc && RecordDoc->screenMode == 21))
        SetStates(toolbar, {2371, 2373, 2374, 2375, 2377}, kButtonDisabled);
    // -1 means that the preset keeps the current images.
    if (p.imageSet >= 0)
        for (int id : {2370, 2372, 2371}) SetButtonImageSet(toolbar, id, p.imageSet);
    ShowToolbar(toolbar, true);
    return 1;
}

// This and the ten functions after it name one preset each and leave the pane lookup and the
// result to ByWindow.
int ResetClassButtons(plat::HWND w) { return ByWindow(w, kResetClassButtons); }
int PresetClassButtonsNBS(plat::HWND w) { return ByWindow(w, kPresetClassButtonsNBS); }
int HideClassButtons(plat::HWND w) { return ByWindow(w, kHideClassButtons); }
int PresetClassButtonsNB(plat::HWND w) { return ByWindow(w, kPresetClassButtonsNB); }
int ShowNavigationButtons(plat::HWND w) { return ByWindow(w, kShowNavigationButtons); }
int HideNavigationButtons(plat::HWND w) { return ByWindow(w, kHideNavigationButtons); }
int PresetMoveButtons(plat::HWND w) { return ByWindow(w, kPresetMoveButtons); }
int PresetFindButtons(plat::HWND w) { return ByWindow(w, kPresetFindButtons); }
int PresetFindMoveButtons(plat::HWND w) { return ByWindow(w, kPresetFindMoveButtons); }
int PresetMovePrintButtons(plat::HWND w) { return ByWindow(w, kPresetMovePrintButtons); }
int DisableStripClassButtons(plat::HWND w) { return ByWindow(w, kDisableStripClassButtons); }

// Raises the class buttons that the current mode and analysis level allow. RecordDoc must be set
// before the call, because the mode is read from it.
int SetStripClassButtons(plat::HWND window) {
    DRAW_WIN_TYPE* pane = FindPaneByWindow(window, true);
    if (!pane) return 0;
    TOOLBAR_TYPE* toolbar = pane->toolbar;
    SetStates(toolbar, {2370, 2372}, kButtonUp);
    const int mode = RecordDoc->screenMode;
    // Mode 10 adds 2371 to the two buttons raised above, and mode 21 adds none. Elsewhere the
    // analysis level decides: below 5 adds 2374 and 2377, while 5 and up adds five buttons and
    // greys 2434.
    if (mode == 10) {
        SetButtonState(toolbar, 2371, kButtonUp);
    } else if (mode != 21) {
        if (DocAnalysisLevel(RecordDoc) < 5) {
            SetStates(toolbar, {2374, 2377}, kButtonUp);
        } else {
            SetStates(toolbar, {2371, 2373, 2374, 2375, 2377}, kButtonUp);
            SetButtonState(toolbar, 2434, kButtonDisabled);
        }
    }
    ShowToolbar(toolbar, true);
    return 1;
}

// The table comes first, and leftMargin matters just for modes that aren't in it. Mode 10 with
// view 42 gives 44; an unlisted mode gives 40 for view 16 and 0 for view types the rule doesn't
// name. The result can be kNotPlaced or kTopBand, so it can't be used as a pixel count unchecked.
int PanelToolbarWidth(int mode, int viewType, int leftMargin) {
    if (const TOOLBAR_ROW* row = FindRow(mode, viewType)) return row->width;
    // The generic rule of the other modes.
    if (viewType == 1 || viewType == 3 || viewType == 28 || viewType == 29) return leftMargin;
    return viewType == 16 ? 40 : 0;
}

// Sets up the buttons for the mode and view type, then divides the given rectangle between the
// toolbar and the pane's window. The last parameter is unused.
void SetPanelToolbar(DRAW_WIN_TYPE* pane, int left, int top, int right, int bottom, int) {
    if (!pane) return;
    const int mode = RecordDoc ? RecordDoc->screenMode : 0;
    TOOLBAR_TYPE* toolbar = pane->toolbar;
    // Has to come before the table row: 2434 is hidden by default, and the rows that list it as
    // greyed bring it back.
    SetButtonState(toolbar, 2434, kButtonHidden);
    const TOOLBAR_ROW* row = FindRow(mode, pane->viewType);
    if (row && toolbar) {
        SetStates(toolbar, row->hidden, kButtonHidden);
        SetStates(toolbar, row->greyed, kButtonDisabled);
        for (const OFFSET_GROUP& g : row->offsets)
            for (int id : g.ids) SetButtonOffset(toolbar, id, g.dx, g.dy);
        // The select button stands below zoom: it moves up with it and goes where it goes.
        if (Has(row->hidden, 4020)) SetButtonState(toolbar, 4049, kButtonHidden);
        // The table has no entries for 4049, so it takes the offset of 4020 here. A row that moves
        // kStripNav by 0, -28 moves 4049 by the same amount.
        for (const OFFSET_GROUP& g : row->offsets)
            if (Has(g.ids, 4020)) SetButtonOffset(toolbar, 4049, g.dx, g.dy);
        if (row->showAtOnce) ShowToolbar(toolbar, true);
    }
    // Comes after the table row, so the states that depend on the event counts are the last ones
    // set.
    if (mode == 6 && pane->viewType == 58 && toolbar) EventKindToolbar(toolbar);

    // Worked out even without a toolbar; the window then still leaves the strip's width free.
    const int width = PanelToolbarWidth(mode, pane->viewType, ScreenLeftMargin);
    // Returns before pane->rect is written, so the pane keeps its earlier rectangle and its window
    // isn't moved.
    if (width == kNotPlaced) return;
    // Holds the whole area, toolbar strip included, not just the part the window gets.
    pane->rect = plat::RECT{left, top, right, bottom};
    // The toolbar lies across the top, 14 pixels high, and the window takes the rest. For top 100
    // and bottom 300 the window starts at 114 and is 186 high.
    if (width == kTopBand) {
        if (toolbar) SetToolbarRect(toolbar, left, top, std::max(left, right - 2), top + 14);
        if (pane->hwnd)
            plat::MoveWindow(pane->hwnd, left, top + 14, NonNegative(right - left), NonNegative(bottom - top - 14),
                             true);
        return;
    }
    // With left 10, right 410 and width 44, the toolbar spans 10 to 54 and the window starts at 54
    // with a width of 356. The max keeps the toolbar's bottom from rising above its top in a very
    // low pane.
    if (toolbar) SetToolbarRect(toolbar, left, top, left + width, std::max(top, bottom - 2));
    if (pane->hwnd)
        plat::MoveWindow(pane->hwnd, left + width, top, NonNegative(right - left - width), NonNegative(bottom - top),
                         true);
}

int SetPrintButtonDown(DRAW_WIN_TYPE* pane, int down) {
    if (!pane || !pane->toolbar) return 0;
    // Exactly 1 presses the button; other values, nonzero ones included, release it.
    SetButtonState(pane->toolbar, 4015, down == 1 ? kButtonDown : kButtonUp);
    return 1;
}

// Raises the pair of step buttons for the view type and then greys the one that has no room left.
// position is used for view 28 and the ordinary strips; views 44 and 82 go by the cursor of pane 4
// instead.
int UpdateStepButtons(DRAW_WIN_TYPE* pane, int position) {
    if (!pane || !pane->toolbar || !RecordDoc) return 0;
    TOOLBAR_TYPE* toolbar = pane->toolbar;
    const RECORD_DOC_TYPE* doc = RecordDoc;
    const long recordSamples = static_cast<long>(doc->recordingLength) * 125;
    if (pane->viewType == 28) {
        SetStates(toolbar, {4110, 4109}, kButtonUp);
        if (position == 0) SetButtonState(toolbar, 4110, kButtonDisabled);
        int s = pane->trendStep;
        if (s > 7500) s -= 7500;
        // Greyed once no more than one step is left. A record of 3600 seconds has 450000 samples;
        // a trendStep of 8750 counts as 1250, so the button is greyed from 448750 on.
        if (position >= recordSamples - s) SetButtonState(toolbar, 4109, kButtonDisabled);
        SetButtonState(toolbar, 4998, kButtonDisabled);
    } else if (pane->viewType == 44 || pane->viewType == 82) {
        SetStates(toolbar, {4014, 4013}, kButtonUp);
        // A missing pane 4 counts as a cursor at 0, which greys 4014.
        const int cursor = doc->panes[4] ? doc->panes[4]->trendCursor : 0;
        if (cursor == 0)
            SetButtonState(toolbar, 4014, kButtonDisabled);
        else if (cursor >= static_cast<long>(doc->recordingLength / 60) * 7500)
            SetButtonState(toolbar, 4013, kButtonDisabled);
    } else {
        SetStates(toolbar, {4014, 4013}, kButtonUp);
        const int mode = doc->screenMode;
        // The strip's range is 2500 samples, 20 seconds, in these three modes and 875, 7 seconds,
        // in the others.
        const int bound = (mode == 23 || mode == 24 || mode == 26) ? 2500 : 875;
        if (position == 0)
            SetButtonState(toolbar, 4014, kButtonDisabled);
        else if (position >= bound)
            SetButtonState(toolbar, 4013, kButtonDisabled);
    }
    return 1;
}

// Sets speed, both gains and the doubled flag together so that they can't disagree: 50 and 20 when
// on, 25 and 10 when off. The values are absolute, so repeated calls don't add up, and shownPos is
// left alone.
int ApplyPaneScale(DRAW_WIN_TYPE* pane, int on) {
    if (!pane) return 0;
    pane->speed = on ? 50.0 : 25.0;
    pane->gain[0] = pane->gain[1] = on ? 20.0 : 10.0;
    pane->doubled = on ? 1 : 0;
    if (pane->hwnd) plat::InvalidateRect(pane->hwnd, nullptr, true);
    return 1;
}
