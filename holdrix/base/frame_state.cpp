// The main window handle and the input activity that the idle timer and the hover labels
// read.
//   MainWindow, LastActivityTime, ActivityFlag, LastInputPosition, MarkUserActivity,
//   WorkingDirectory, WaitCursor, EventStep, TrendRepaint, DisclosureStep
#include "holdrix/base/frame_state.h"

#include "platform/kernel/clock.h"

plat::HWND MainWindow = nullptr;
std::atomic<std::uint32_t> LastActivityTime{0};
std::atomic<std::int16_t> ActivityFlag{0};
plat::LPARAM LastInputPosition = -1;
char WorkingDirectory[251];
plat::HCURSOR WaitCursor = nullptr;
VIEW_STEP EventStep;
VIEW_STEP TrendRepaint;
VIEW_STEP DisclosureStep;

void MarkUserActivity(plat::HWND window, plat::LPARAM position) {
    // The hover is judged first: the same numbers on another window are another place.
    if (HoverCancelHook) HoverCancelHook(window, position);
    if (position == LastInputPosition) return;
    LastActivityTime = plat::GetTickCount();
    ActivityFlag = 1;
    LastInputPosition = position;
}
