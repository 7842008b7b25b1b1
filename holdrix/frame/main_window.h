// The main window: its procedure, the layout of toolbar strip, panes or preview and status
// line, the 500 ms timer that does the UI thread's periodic work, and the worker messages.
//   MainWndProc / MainTimerTick / LayoutMainWindow / SendLayoutSize
//   ResetMainWindowState        the start state of the main window's values (start-up)
//   ScreenWidth / WideScreen / CommandState / ClockLastSecond / DbConnectPosted /
//   DbConnectTicks / UploadShown / ShuttingDown
//   kMainTimerId / kMainTimerMs / kIdleWriteBackMs / kIdleUploadMs / kDbConnectTick
// The views the timer moves (EventStep, TrendRepaint, DisclosureStep) and the worker
// messages (kMsgAnalysis...) are in frame_state.h, where the subsystems reach them.
#pragma once

#include <cstdint>

#include "holdrix/base/frame_state.h"
#include "platform/ui/ui_types.h"

constexpr std::uintptr_t kMainTimerId = 1;
constexpr plat::UINT kMainTimerMs = 500;
constexpr std::uint32_t kIdleWriteBackMs = 240000;
constexpr std::uint32_t kIdleUploadMs = 60000;
constexpr int kDbConnectTick = 5;
constexpr int kMinWindowWidth = 640;
constexpr int kMinWindowHeight = 480;
constexpr int kCommandStateCount = 200;

// Commands the timer and the worker messages post.
constexpr int kCmdIdleFlush = 2454;
constexpr int kCmdIdleUpload = 2489;
constexpr int kCmdDbConnect = 2491;
constexpr int kCmdEventStep = 2426;
constexpr int kCmdDisclosureStep = 2427;
constexpr int kCmdAnalysisAbort = 9007;

extern int ScreenWidth;
extern int WideScreen;
extern int WindowLeft;
extern int WindowRight;
extern std::uint8_t CommandState[kCommandStateCount];
extern int ClockLastSecond;
extern int DbConnectPosted;
extern int DbConnectTicks;
extern int UploadShown;
extern int ShuttingDown;

void ResetMainWindowState();
plat::LRESULT MainWndProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
void MainTimerTick(plat::HWND window);
// Returns true when the window was within the minimum size (and laid out), false when it
// was moved to the minimum size instead.
bool LayoutMainWindow(plat::HWND window);
void SendLayoutSize();

// The clock text of status item 6 for a time of day.
void FormatClockText(int hour, int minute, int second, char* out, int size);
