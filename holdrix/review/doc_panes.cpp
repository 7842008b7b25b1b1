// The document's panes.
//   CreateDocPanes, FindPaneByWindow, PaneIndexOf, ShowPane, PaneClassColumn,
//   DocHasThirdChannel, DocAnalysisLevel
#include "holdrix/review/doc_panes.h"

#include <new>

#include "holdrix/review/view_services.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

// A filled panes[0] is the sign that the panes exist, so a later call can only rebuild toolbars.
// doc->rebuildPanes asks for that and is cleared once served.
void CreateDocPanes(RECORD_DOC_TYPE* doc, plat::HINSTANCE instance, plat::HWND main) {
    if (!doc) return;
    if (!doc->panes[0]) {
        for (int i = 0; i < kDocPaneCount; ++i) {
            auto* pane = new (std::nothrow) DRAW_WIN_TYPE;
            // A failed allocation leaves this and the later entries null, which is why the loops
            // over the panes test each pointer.
            if (!pane) break;
            ConstructDrawPane(pane, instance, main, 1, 0, i);
            // Set after ConstructDrawPane, which first resets the whole record. The index also
            // serves as the pane kind, so pane 16 gets the toolbar of kind 16.
            pane->eventShown = i;
            pane->lastPainterWord = i;
            doc->panes[i] = pane;
        }
        StepPanes(doc, 0);
        doc->rebuildPanes = 0;
        return;
    }
    // A record load may have taken the toolbars (they are built for the record's form):
    // a pane never stays without one while its window lives.
    bool lost = false;
    // A pane without a window has no toolbar by rule, since RelayoutDrawPane builds one only for a
    // window, so it does not count as lost.
    for (DRAW_WIN_TYPE* pane : doc->panes)
        if (pane && pane->hwnd && !pane->toolbar) lost = true;
    if (doc->rebuildPanes || lost) {
        // One lost toolbar rebuilds them all. RelayoutDrawPane destroys the old toolbar first, so
        // a TOOLBAR_TYPE pointer kept from before this call is stale afterwards.
        for (DRAW_WIN_TYPE* pane : doc->panes)
            if (pane) RelayoutDrawPane(pane, instance, main, pane->viewType, pane->subIndex, pane->paneKind);
        doc->rebuildPanes = 0;
    }
}

DRAW_WIN_TYPE* FindPaneByWindow(plat::HWND window, bool withToolbar) {
    if (!RecordDoc || !window) return nullptr;
    for (DRAW_WIN_TYPE* pane : RecordDoc->panes)
        if (pane && pane->hwnd == window && (!withToolbar || pane->toolbar)) return pane;
    return nullptr;
}

int PaneIndexOf(const DRAW_WIN_TYPE* pane) {
    if (!RecordDoc || !pane) return -1;
    for (int i = 0; i < kDocPaneCount; ++i)
        if (RecordDoc->panes[i] == pane) return i;
    return -1;
}

int ShowPane(DRAW_WIN_TYPE* pane, int showPane, int showToolbar) {
    if (!pane) return 0;
    if (pane->hwnd) {
        if (showPane) {
            plat::ShowWindow(pane->hwnd, plat::SW_SHOW);
            plat::InvalidateRect(pane->hwnd, nullptr, true);
        } else {
            plat::ShowWindow(pane->hwnd, plat::SW_HIDE);
        }
    }
    // The toolbar is a window beside the pane, not inside it, so hiding the pane does not hide it
    // and it needs its own switch.
    if (pane->toolbar) ShowToolbar(pane->toolbar, showToolbar != 0);
    return 1;
}

// Read while a toolbar is being built, so a change of the document's form shows only after the
// next rebuild.
bool PaneClassColumn() { return RecordDoc && !IsDForm(RecordDoc); }

bool DocHasThirdChannel(const RECORD_DOC_TYPE* doc) { return doc && doc->channelCount >= 3; }

int DocAnalysisLevel(const RECORD_DOC_TYPE* doc) { return doc ? doc->analysisHeader[246 + 12] : 0; }
