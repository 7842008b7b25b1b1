// The turbulence view's settings and the criterion dialogs before those stages are built:
// the settings keep their documented bounds.
//   HrtPaneMode, HrtWindowLength, HrtMinCount, and the turbulence and criterion calls of
//   view_stages.h
#include "holdrix/analysis/rhythm/view_stages.h"

#include "holdrix/analysis/rhythm/hrt.h"
#include "holdrix/frame/plain_dialog.h"

int HrtPaneMode = 1;
long HrtWindowLength = 225000;
int HrtMinCount = 1;

int StartHrt2() {
    HrtComputed = 1;
    return 1;
}
void SetHrtPaneMode(int mode) { HrtPaneMode = mode; }
void WidenHrtWindow() {
    if (HrtWindowLength + 225000 <= 9900000) HrtWindowLength += 225000;
}
void NarrowHrtWindow() {
    if (HrtWindowLength - 225000 >= 225000) HrtWindowLength -= 225000;
}
void RaiseHrtMinCount() {
    if (HrtMinCount < 40) ++HrtMinCount;
}
void LowerHrtMinCount() {
    if (HrtMinCount > 1) --HrtMinCount;
}
void ComputeHrtTrends() {}
void StepHrtCursor(int, plat::HWND) {}

plat::INT_PTR CriterionDlgProc(plat::HWND d, plat::UINT m, plat::WPARAM w, plat::LPARAM l) {
    return PlainDialogProc(d, m, w, l);
}
