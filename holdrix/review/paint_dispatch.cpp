// Painting a pane and its toolbar.
//   PaneToolbarSetters, PaintDrawPanel, PickedBeatPosition, PaintPane, FindPaneToolbar,
//   PaintPaneToolbar, PaneToolbarMouse, the toolbar hooks of the ground (ToolbarHooks)
#include "holdrix/review/paint_dispatch.h"

#include <algorithm>
#include <mutex>

#include "holdrix/base/lang_strings.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/review/doc_panes.h"
#include "holdrix/review/painter_lock.h"
#include "holdrix/review/panel_geometry.h"
#include "holdrix/review/review_services.h"
#include "holdrix/review/view_services.h"
#include "platform/ui/menu.h"
#include "platform/ui/window.h"

// Paints review panes and routes paint and mouse calls to their toolbars. A paint finds the pane
// from its window, then, under the painter lock, applies the toolbar setters chosen for the (mode,
// view) pair and after them runs the painter of the view. Toolbar windows are matched against the
// open document's panes, and the hooks at the end answer 0 for a window that is not among them.
// The variable here keeps the latest result of the view 74 painter.
int PickedBeatPosition = -1;

namespace {

using P = PANE_PRESET;

// The two lists only point at their elements, which live as long as the namespace-scope table they
// are written in. A row built in a function and returned would be left with dangling lists.
struct SETTER_ROW {
    int mode;
    std::initializer_list<int> views;  // empty: every other view type of the mode
    std::initializer_list<P> setters;
};

// The first matching row wins, so a row with empty views must stay below the specific rows of its
// mode: (23, 48) stops at its own row, while (23, 30) falls through to the last row of mode 23.
const SETTER_ROW kSetterRows[] = {
    {10, {6, 46, 47}, {kHideClassButtons, kHideNavigationButtons}},
    {10, {42, 45}, {kPresetClassButtonsNBS, kHideNavigationButtons}},
    {10, {44}, {kHideClassButtons, kPresetMovePrintButtons}},
    {11, {1, 28}, {kHideClassButtons}},
    {11, {53}, {kHideClassButtons, kHideNavigationButtons}},
    {21, {1, 28}, {kPresetClassButtonsNB}},
    {21, {25, 27}, {kPresetClassButtonsNB, kHideNavigationButtons}},
    {22, {28}, {kHideClassButtons}},
    {22, {}, {kHideClassButtons, kHideNavigationButtons}},
    {23, {1}, {kHideClassButtons, kPresetMovePrintButtons}},
    {23, {25, 52}, {kHideClassButtons, kPresetMoveButtons}},
    {23, {48}, {kHideClassButtons}},
    {23, {}, {kHideClassButtons, kHideNavigationButtons}},
    {24, {1}, {kHideClassButtons, kPresetMovePrintButtons}},
    {24, {25, 87, 88}, {kHideClassButtons, kPresetMoveButtons}},
    {24, {}, {kHideClassButtons, kHideNavigationButtons}},
    {25, {}, {kHideClassButtons, kHideNavigationButtons}},
    {28, {27, 78, 79, 80, 81, 83, 84}, {kHideClassButtons, kHideNavigationButtons}},
    {28, {82}, {kHideClassButtons, kPresetMovePrintButtons}},
    {29, {106, 107, 108, 109}, {kHideClassButtons, kPresetFindButtons}},
    {29, {110}, {kHideClassButtons, kPresetMoveButtons}},
    {29, {111}, {kHideClassButtons, kPresetFindMoveButtons}},
    {29, {112}, {kHideClassButtons, kHideNavigationButtons}},
    {34, {1}, {kResetClassButtons}},
    {34, {30}, {kHideClassButtons, kHideNavigationButtons, kResetClassButtons}},
    {34, {59}, {kHideNavigationButtons}},
    {34, {60, 61}, {kHideClassButtons, kPresetMoveButtons}},
    {37, {1}, {kResetClassButtons}},
    {37, {74}, {kHideClassButtons, kHideNavigationButtons, kResetClassButtons}},
    {37, {75}, {kHideNavigationButtons}},
    {37, {77}, {kHideClassButtons, kPresetMoveButtons}},
};

// The modes whose (mode, view) pairs select the setters; in the others views 1 and 28 get
// ResetClassButtons.
bool SelectsBySetterTable(int mode) {
    // Mode 26 is inside the range but has no row, so its views get no setters; outside this test,
    // its views 1 and 28 would get kResetClassButtons.
    return mode == 10 || mode == 11 || (mode >= 21 && mode <= 26) || mode == 28 || mode == 29 || mode == 34 ||
           mode == 37;
}

}  // namespace

std::vector<PANE_PRESET> PaneToolbarSetters(int mode, int viewType) {
    if (!SelectsBySetterTable(mode)) {
        if (viewType == 1 || viewType == 28) return {kResetClassButtons};
        return {};
    }
    for (const SETTER_ROW& row : kSetterRows) {
        if (row.mode != mode) continue;
        if (row.views.size() == 0 || std::find(row.views.begin(), row.views.end(), viewType) != row.views.end())
            return std::vector<PANE_PRESET>(row.setters);
    }
    // Reached by modes with no catch-all row, as for (28, 1): no preset is applied, and the
    // toolbar keeps the state it had.
    return {};
}

void PaintDrawPanel(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc) {
    if (!pane) return;
    // Held until return, so it covers the setters and the painter. It is recursive, so code called
    // from here may take it again on this thread.
    std::lock_guard<std::recursive_mutex> hold(PainterLock());
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (doc) doc->stValueSpan = 1200;
    const int mode = doc ? doc->screenMode : 0;
    const int view = pane->viewType;
    // The presets go to the pane found from the window, not to the one passed in. When none is
    // found they are skipped and painting goes on.
    DRAW_WIN_TYPE* owner = FindPaneByWindow(window, true);
    for (PANE_PRESET setter : PaneToolbarSetters(mode, view))
        if (owner) ApplyPanePreset(owner, setter);
    // Must follow the setters, because (37, 77) has just had its move preset applied, which could
    // otherwise undo the two disabled buttons.
    if (mode == 37 && view == 77 && doc && doc->panes[6] && doc->panes[6]->toolbar) {
        SetButtonState(doc->panes[6]->toolbar, 4013, kButtonDisabled);
        SetButtonState(doc->panes[6]->toolbar, 4014, kButtonDisabled);
        ShowToolbar(doc->panes[6]->toolbar, true);
    }
    const PANE_PAINTER* painter = FindViewPainter(view);
    // The toolbar work above is done even for a view without a painter or a null dc; only the
    // drawing is skipped.
    if (!painter || !dc) return;
    const int result = painter->paint(pane, window, dc);
    // For view 74 the painter's result is a position. It is stored even when -1, but pane 5 is
    // invalidated only for a real pick.
    if (view == 74) {
        PickedBeatPosition = result;
        if (result != -1 && doc && doc->panes[5] && doc->panes[5]->hwnd)
            plat::InvalidateRect(doc->panes[5]->hwnd, nullptr, true);
    }
}

// The result tells whether the window belongs to a pane, not whether anything was drawn: a view
// without a painter still gives 1.
int PaintPane(plat::HWND window, plat::HDC dc) {
    DRAW_WIN_TYPE* pane = FindPaneByWindow(window);
    if (!pane) return 0;
    PaintDrawPanel(pane, window, dc);
    return 1;
}

TOOLBAR_TYPE* FindPaneToolbar(plat::HWND toolbarWindow) {
    // Refusing a null window keeps it from matching a toolbar whose own window is still null.
    if (!RecordDoc || !toolbarWindow) return nullptr;
    for (DRAW_WIN_TYPE* pane : RecordDoc->panes)
        if (pane && pane->toolbar && pane->toolbar->window == toolbarWindow) return pane->toolbar;
    return nullptr;
}

bool IsPaneToolbarWindow(plat::HWND window) { return FindPaneToolbar(window) != nullptr; }

void PaintPaneToolbar(plat::HWND window, plat::HDC dc) {
    TOOLBAR_TYPE* toolbar = FindPaneToolbar(window);
    if (!toolbar) return;
    // The menu's check marks follow buttons 4015 and 4020 only while button 4049 is down;
    // otherwise the menu is left as it is.
    if (GetButtonState(toolbar, 4049) == kButtonDown && MainMenu) {
        for (int id : {4015, 4020})
            plat::CheckMenuItem(MainMenu, static_cast<plat::UINT>(id),
                                GetButtonState(toolbar, id) == kButtonDown ? plat::MF_CHECKED : plat::MF_UNCHECKED);
    }
    PaintToolbar(toolbar, dc);
}

void PaneToolbarMouse(plat::HWND window, int x, int y, plat::UINT message) {
    if (TOOLBAR_TYPE* toolbar = FindPaneToolbar(window)) ToolbarMouse(toolbar, x, y, message);
}

namespace {
// The ground's toolbar window hands its panes' toolbars and the event-kind combo up here.
[[maybe_unused]] const bool kToolbarHooks = (ToolbarHooks = TOOLBAR_HOOKS{
    [](plat::HWND window, plat::HDC dc) {
        // The hooks are installed during static initialisation: the comma expression assigns them
        // and then yields true, so no call is needed. A result of 0 means the window is not one of
        // these toolbars, 1 that it was handled.
        if (RecordDoc == nullptr || !IsPaneToolbarWindow(window)) return 0;
        PaintPaneToolbar(window, dc);
        return 1;
    },
    [](plat::HWND window, int x, int y, plat::UINT message) {
        if (RecordDoc == nullptr || !IsPaneToolbarWindow(window)) return 0;
        PaneToolbarMouse(window, x, y, message);
        return 1;
    },
    [](int kind) {
        if (RecordDoc != nullptr) ShowEventKind(kind);
    }}, true);
}  // namespace
