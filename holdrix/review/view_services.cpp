// The pane operations of the dispatcher that later screens fill: beat and class edits and the QRS-mix list. Until then
// they count themselves in PaneCalls so that the dispatcher's roads can be followed.
//   PaneCalls, ClassEditStamp, ClassPageReturn, RestoreRememberedScreenMode, RepaintAllPanes,
//   RepaintPane, and the least forms of the other calls of view_services.h
#include "holdrix/review/view_services.h"

#include <cstring>

#include "holdrix/frame/dispatch_state.h"
#include "holdrix/review/review_services.h"
#include "platform/ui/window.h"

std::map<std::string, int> PaneCalls;
std::uint32_t ClassEditStamp = 0;
int ClassPageReturn[2] = {0, 0};

namespace {
void Count(const char* name) { ++PaneCalls[name]; }
}  // namespace

void RestoreRememberedScreenMode() {
    // The record's reopening after a re-analysis ends in screen mode 6 as every open does;
    // the view command that the analysis posts brings the screen back.
}

void RepaintAllPanes() {
    Count("RepaintAllPanes");
    if (!RecordDoc) return;
    for (DRAW_WIN_TYPE* pane : RecordDoc->panes)
        if (pane && pane->hwnd) plat::InvalidateRect(pane->hwnd, nullptr, true);
}
void RepaintPane(int index) {
    Count("RepaintPane");
    if (!RecordDoc || index < 0 || index >= kDocPaneCount) return;
    if (DRAW_WIN_TYPE* pane = RecordDoc->panes[index]; pane && pane->hwnd)
        plat::InvalidateRect(pane->hwnd, nullptr, true);
}
void RepaintDiagnosisField(int) { Count("RepaintDiagnosisField"); }

int AnyClassMarked() { return 0; }
void ChangeMarkedClasses(int) { Count("ChangeMarkedClasses"); }

void InsertBeatAtCursor(RECORD_DOC_TYPE*, int) {
    Count("InsertBeatAtCursor");
    MarkClassEdit();
}
void RelabelBeatsInRange(RECORD_DOC_TYPE*, int) {
    Count("RelabelBeatsInRange");
    MarkClassEdit();
}

int OpenQrsMix() {
    QrsMixOpen = 1;
    return 1;
}
int GetDominantMixClass() { return 2; }
void SelectMixClassKind(int) { Count("SelectMixClassKind"); }
void RelabelMixClasses(int) { Count("RelabelMixClasses"); }
int SplitMixClass() { return 0; }
int MergeMixClasses() { return 0; }
void NextMixBeatPage() { Count("NextMixBeatPage"); }
void PrevMixBeatPage() { Count("PrevMixBeatPage"); }
void NextMixClassPage() { Count("NextMixClassPage"); }
void PrevMixClassPage() { Count("PrevMixClassPage"); }
void RebuildBeatMarks() { Count("RebuildBeatMarks"); }
void MarkArtefactBeats() { Count("MarkArtefactBeats"); }
