// The phase display of the analysis run control (message 2424 of the main window).
//   AnalysisMode, AnalysisPhase, AnalysisValue, ShowAnalysisPhase, ResetAnalysisPhaseDisplay
#include "holdrix/base/run_control.h"

#include <cstdio>

#include "holdrix/base/frame_state.h"
#include "holdrix/base/status_line.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"

int AnalysisMode = 0;
int AnalysisPhase = 0;
int AnalysisValue = 0;

namespace {
// No phase or value reaches 10000: the next report always differs.
constexpr int kNothingShown = 10000;
// Phase and value of the previous report. ShowAnalysisPhase compares against them so that a
// repeated report does not set the same texts and bar again.
int g_lastShownPhase = kNothingShown;
int g_lastValue = kNothingShown;
int g_totalMinutes = 0;
// Indexed directly by the phase number, so the upper bound 10 tested in ShowAnalysisPhase has to
// follow any change in the number of texts.
const char* const kStageText[] = {"Analysis: Start", "Analysis: ALLOC",  "Analysis: Fill",   "Analysis: RDET",
                                  "Analysis: NVCLASS", "Analysis: RRBUFF", "Analysis: TREND", "Analysis: SFIB",
                                  "Analysis: EVENT", "Analysis: HRV",    "Analysis: END"};
}  // namespace

void ShowAnalysisPhase() {
    if (!StatusLine || AnalysisPhase < 0 || AnalysisPhase > 10) return;
    bool newPhase = AnalysisPhase != g_lastShownPhase;
    switch (AnalysisPhase) {
    case 2:
        if (newPhase) {
            char text[40];
            std::snprintf(text, sizeof text, "Sum: %d min", AnalysisValue);
            SetStatusItem(3, kStageText[2]);
            SetStatusItem(4, text);
            // Phase 2 delivers the total that phase 3 divides by, so it must be reported before
            // phase 3 for the bar to show a percentage.
            g_totalMinutes = AnalysisValue;
        }
        break;
    case 3:
        if (newPhase) {
            SetStatusItem(1, "");
            SetStatusItem(3, kStageText[3]);
        }
        // With a total of 1440, a value of 360 gives 36000 / 1440 = 25. A total of 0 would divide
        // by zero, so the value itself then goes to the bar.
        if (AnalysisValue != g_lastValue)
            SetStatusItem(2, g_totalMinutes ? AnalysisValue * 100 / g_totalMinutes : AnalysisValue);
        break;
    case 4:
        if (newPhase) {
            SetStatusItem(3, kStageText[4]);
            SetStatusItem(2, 0);
        }
        break;
    case 10:
        // There is no test for a new phase here: each report of phase 10 posts the command again.
        // Posting lets this function finish and remember the phase before the command is handled.
        SetStatusItem(3, kStageText[10]);
        SetStatusItem(2, 0);
        if (MainWindow) plat::PostMessage(MainWindow, plat::WM_COMMAND, 9006, 0);
        break;
    default:
        if (newPhase) SetStatusItem(3, kStageText[AnalysisPhase]);
        break;
    }
    g_lastShownPhase = AnalysisPhase;
    g_lastValue = AnalysisValue;
}

void ResetAnalysisPhaseDisplay() {
    g_lastShownPhase = kNothingShown;
    g_lastValue = kNothingShown;
    g_totalMinutes = 0;
}
