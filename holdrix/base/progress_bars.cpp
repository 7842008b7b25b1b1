// The percentage bars' state and the progress dialogs' colours (the bars' painters are in
// progress_bar_paint.cpp, with the drawing ground).
//   SharedPercent, PercentBarLastWidth, PercentBarCleared, CopyBarLastWidth, ProgressDialogColors
#include "holdrix/base/progress_bars.h"

#include "holdrix/base/dialog_common.h"

std::atomic<std::int16_t> SharedPercent{0};
int PercentBarLastWidth = 0;
bool PercentBarCleared = false;
int CopyBarLastWidth = 0;

plat::INT_PTR ProgressDialogColors(plat::UINT message, plat::WPARAM wParam) {
    return DialogColorAnswer(message, wParam, kBarBackgroundColorId);
}
