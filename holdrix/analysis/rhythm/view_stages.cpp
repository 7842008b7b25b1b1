// The ST trend rows, the turbulence view's settings and the criterion dialogs before those
// stages are built: the settings keep their documented bounds, rows are empty.
//   StWrites, HrtPaneMode, HrtWindowLength, HrtMinCount, and every call of view_stages.h
#include "holdrix/analysis/rhythm/view_stages.h"

#include "holdrix/analysis/rhythm/hrt.h"
#include "holdrix/frame/plain_dialog.h"

int StWrites = 0;
int HrtPaneMode = 1;
long HrtWindowLength = 225000;
int HrtMinCount = 1;

int WriteStTrend(ST_TREND_TYPE*, FileHandle, const char*) {
    ++StWrites;
    return 1;
}

int MeasureSt(ST_TREND_TYPE* st, int lead, FileHandle, int, const char*) {
    if (!st) return 0;
    st->lead = lead;
    return 1;
}

int BuildStMinuteRows(ST_TREND_TYPE* st, void*) { return st ? 1 : 0; }
int CountStEpisodes(ST_TREND_TYPE*, void*) { return 0; }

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
