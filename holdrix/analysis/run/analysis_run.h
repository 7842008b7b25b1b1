// The analysis run control: one analysis runs in a worker thread while the UI thread shows
// the modal progress dialog "Analysis" (dialog 101) with its break button; the stage
// reports of the drivers reach the dialog and, by message 2424, the main window; the end
// is reported with 2424 (stage 10) and 2379, a break or failure with 2378.
//   ANALYSIS_RUN_STATE / AnalysisRun   the run's shared flags and request
//   RunAnalysisThread      one run: request text "<program folder>#<mode>#<record>"
//   AnalysisThreadProc     the worker
//   AnalysisDialogProc     the procedure of dialog 101
//   ReportAnalysisStage    the progress report as the run control makes it
//   KeepRecordCopy         the copy of an analysed recording in "Orig_Rec"
// The flags are written by one side each and polled by the other; none waits on a lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/kernel/thread.h"
#include "platform/ui/ui_types.h"

constexpr int kAnalysisModeAnal = 1;
constexpr int kAnalysisModeReanalClass = 2;
constexpr int kAnalysisModeReanalMisc = 3;
constexpr int kAnalysisModeReanalEvent = 4;
constexpr int kRequestFieldLength = 200;

struct ANALYSIS_RUN_STATE {
    std::atomic<int> breakFlag{0};      // dialog writes (break button, close, Esc, Cancel), the reports read
    std::atomic<int> workerDone{0};     // the worker sets it before it closes the dialog itself
    std::atomic<int> endFlag{0};        // the END report writes, the runner reads
    int totalMinutes = 0;               // value of the last stage-2 report
    int lastPercent = -1;               // last percentage sent for stage 3
    std::string request;
    std::string recordName;             // field 2 of the request
    int mode = 0;
    std::atomic<plat::HWND> dialog{nullptr};
    std::atomic<int> started{0};        // 1 while the progress dialog is up
    std::atomic<plat::Thread*> worker{nullptr};  // the worker clears it as its last act
};

extern ANALYSIS_RUN_STATE AnalysisRun;

// 0 when the mode field is not 1 to 4 (nothing is started), else 1 once the run has ended
// and its end message has been sent.
int RunAnalysisThread(const char* request);
std::uint32_t AnalysisThreadProc(ANALYSIS_RUN_STATE* run);
plat::INT_PTR AnalysisDialogProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
// 1 to go on, 0 when the operator asked to break (the display is made in both cases).
int ReportAnalysisStage(int stage, long value);

// 1 when the copy exists afterwards (made now or kept from before), 0 after a message.
int KeepRecordCopy(const char* recordName);
