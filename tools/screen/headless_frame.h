// The program's frame brought up headless in the current working folder (a runtime tree's
// RELEASE folder), as the program's start does it, for tools and benchmarks that show
// review screens.
//   StartHeadlessFrame / StopHeadlessFrame   the frame with a WxH main window, and its end
//   SettleFrame        handles what is queued (paints included) and the script, until idle
//   DrainFrameQueue    handles what is queued now, without waiting (timing)
//   LastFrameWork      when SettleFrame last handled a message or a script step: the end of
//                      what it settled, without its idle waits behind (timing)
//   TagDataRecordings  each recording of the data folder without a patient gets its file's
//                      name, so that the record browser lists it
//   OpenDataRecord     Open Data with the record browser's first record (TagDataRecordings first)
//   ModeCommand / ModeEntered   the command that enters a screen mode, and whether it is shown
//   LeaveMessageBoxesToScript   while set, the automation script answers the dialogs the
//                      steps open: message boxes wait for it while it has steps left, and
//                      SettleFrame leaves its steps to the dialogs' own loops
//   SetHeadlessQuestionAnswer   the answer to the boxes that ask (OK and Cancel): IDOK unless set
// A frame without an operator never replaces a recording: an import whose recording's name is
// taken is refused (ImportAsksOverwrite is cleared), never answered "Overwrite?" with OK.
// The program's message boxes, the UI thread's and a worker's, are answered as they open (OK,
// or the question answer) and said on stderr, after the tool's name (SetHeadlessToolName;
// "hx-screen" unless set); an "Import Data" dialog whose import ended without a recording is
// cancelled, as the operator does.
#pragma once

#include <chrono>

#include "platform/ui/ui_types.h"

// The largest side of the main window: the window's image holds at most 8,192 x 8,192
// pixels (2^26), so every size up to this on both sides can be shown.
constexpr int kHeadlessFrameMostSide = 8192;

// nullptr, with nothing made, for a side below 1 or above kHeadlessFrameMostSide.
plat::HWND StartHeadlessFrame(int width, int height);
void StopHeadlessFrame();
void SetHeadlessToolName(const char* name);
void SettleFrame();
void DrainFrameQueue();
std::chrono::steady_clock::time_point LastFrameWork();
void TagDataRecordings();
bool OpenDataRecord();
// 0 for a number no command enters, or one the recording's form does not have.
int ModeCommand(int mode, bool singleFileForm);
bool ModeEntered(int mode);
void LeaveMessageBoxesToScript(bool leave);
void SetHeadlessQuestionAnswer(int answer);
