// Program-wide state of the main window that the frame's small windows share.
//   MainWindow            the main window (set by its creation, cleared by its destruction);
//                         toolbar commands are posted to it and hover labels drawn on it
//   LastActivityTime / ActivityFlag / LastInputPosition   what MarkUserActivity keeps for
//                         the idle timer: tick of the last input, 1 after input since the
//                         last idle write-back, the packed position last seen
//   MarkUserActivity      every window procedure calls it with its window and the lParam of
//                         its mouse and key messages
//   HoverCancelHook       how MarkUserActivity cancels a hover label the input has left:
//                         the hover labels fill it in wherever they are linked in, so a tool
//                         without them (and without a label to cancel) draws nothing
//   WorkingDirectory      the working directory stored at start-up (up to 250 characters)
//   WaitCursor            the preview host's wait cursor (program cursor 167), loaded at start-up
//   kMainClassName / kDrawClassName / kPrintClassName / kToolbarClassName   window classes;
//                         kMainClassName " Corventa " (blank, the product word, blank) is
//                         also the main window's title
//   kMsgAnalysisProgress (2424) / kMsgAnalysisAbort (2378) / kMsgAnalysisDone (2379)
//                         what the analysis worker sends the main window
//   VIEW_STEP / EventStep / TrendRepaint / DisclosureStep   the views that move by
//                         themselves on the main window's timer
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/ui/ui_types.h"

extern plat::HWND MainWindow;
extern std::atomic<std::uint32_t> LastActivityTime;
extern std::atomic<std::int16_t> ActivityFlag;
extern plat::LPARAM LastInputPosition;

void MarkUserActivity(plat::HWND window, plat::LPARAM position);
using HOVER_CANCEL_HOOK = void (*)(plat::HWND window, plat::LPARAM position);
inline constinit HOVER_CANCEL_HOOK HoverCancelHook = nullptr;

extern char WorkingDirectory[251];
extern plat::HCURSOR WaitCursor;

constexpr const char* kMainClassName = " Corventa ";
constexpr const char* kDrawClassName = "DrawClass";
constexpr const char* kPrintClassName = "PrintClass";
constexpr const char* kToolbarClassName = "ToolbarClass";

constexpr plat::UINT kMsgAnalysisProgress = 2424;
constexpr plat::UINT kMsgAnalysisAbort = 2378;
constexpr plat::UINT kMsgAnalysisDone = 2379;

// A view that moves by itself: every `interval` ticks while `on`.
struct VIEW_STEP {
    int counter = 0;
    int interval = 2;
    int on = 0;
    plat::LPARAM step = 0;  // lParam of the posted command
};

extern VIEW_STEP EventStep;       // screen mode 6
extern VIEW_STEP TrendRepaint;    // screen mode 13 (repaint on at start)
extern VIEW_STEP DisclosureStep;  // screen mode 31
