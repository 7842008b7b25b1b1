// The pane operations of the dispatcher that later screens fill. Until then
// they count themselves in PaneCalls so that the dispatcher's roads can be followed.
//   PaneCalls, ClassEditStamp, ClassPageReturn, RestoreRememberedScreenMode, RepaintAllPanes,
//   RepaintPane, RepaintDiagnosisField
#include "holdrix/review/view_services.h"

#include <cstring>

#include "holdrix/base/dispatch_state.h"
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
// The diagnosis text (field 1) is pane 2 of the diagnosis screen, the doctor field pane 3.
void RepaintDiagnosisField(int field) {
    Count("RepaintDiagnosisField");
    RepaintPane(field == 1 ? 2 : 3);
}

