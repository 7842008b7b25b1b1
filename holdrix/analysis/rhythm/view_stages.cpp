// The turbulence screen's pane mode and cursor and the criterion dialogs before they are
// built.
//   SetHrtPaneMode, StepHrtCursor, CriterionDlgProc
#include "holdrix/analysis/rhythm/view_stages.h"

#include "holdrix/analysis/rhythm/hrt.h"
#include "holdrix/frame/plain_dialog.h"

void SetHrtPaneMode(int mode) { HrtPaneMode = mode; }
void StepHrtCursor(int, plat::HWND) {}

plat::INT_PTR CriterionDlgProc(plat::HWND d, plat::UINT m, plat::WPARAM w, plat::LPARAM l) {
    return PlainDialogProc(d, m, w, l);
}
