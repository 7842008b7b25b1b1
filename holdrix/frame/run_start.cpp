// The start and end of an analysis run: the start commands form the request and hand it to
// the run control (analysis_run.h), whose worker and dialog end with 2424 (stage 10) and
// command 9006 or with 2378 and command 9007.
//   AnalysisRunning, AnalysisRuns, AnalysisRunner, KeepAnalysedRecordCopies, StartAnalysis,
//   StartReanalysis, FinishAnalysis, UnwrittenReanalysisResults, CloseAbortedAnalysis, GoOnWithoutReanalysis,
//   GoesOnWithoutReanalysis
#include "holdrix/frame/run_start.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "holdrix/analysis/rhythm/anal_parms.h"
#include "holdrix/analysis/run/analysis_run.h"
#include "holdrix/base/analysis_claim.h"
#include "holdrix/base/dispatch_state.h"
#include "holdrix/base/frame_hooks.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/journal.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/base/message_box.h"
#include "holdrix/base/run_control.h"
#include "holdrix/base/settings.h"
#include "holdrix/base/status_line.h"
#include "holdrix/patients/admission_roads.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/recordings/recording_check.h"
#include "holdrix/review/view_services.h"
#include "platform/kernel/file.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"

int AnalysisRunning = 0;
std::vector<std::string> AnalysisRuns;
ANALYSIS_RUNNER AnalysisRunner = RunAnalysisThread;
int KeepAnalysedRecordCopies = 0;

namespace {

// An Exit or a Save that waited for the re-analysis: posted once its end has shown the screen
// again (the record opens anew), so that it goes on over the screen the operator was on.
bool g_exitAtEnd = false;
bool g_saveAtEnd = false;

void PostWaitingCommands() {
    if (g_exitAtEnd) PostCommand(kCmdExit);
    if (g_saveAtEnd) PostCommand(kCmdSave);
    g_exitAtEnd = g_saveAtEnd = false;
}

constexpr std::uint64_t kNoResultsAt = ~std::uint64_t{0};
// Whether the working files held nothing unwritten when the running re-analysis started, and
// their write count when its end left its results in them (kNoResultsAt: none such). A full
// analysis of an analysed recording (one started with a preparation: the QRS-mix file made
// anew, a changed criterion, Analysis Total) counts as a re-analysis here; its run is "analysis".
bool g_writtenBeforeReanalysis = false;
std::uint64_t g_reanalysisResultsAt = kNoResultsAt;
const char* g_resultsRun = "re-analysis";

// An Exit or a Save whose re-analysis could not start: it goes past the dispatcher's
// re-analysis guard once, so that it does not wait for that run again.
bool g_exitWithout = false;
bool g_saveWithout = false;

// The main window's handle as the recording's parameter block keeps it (block offset 82).
std::uint32_t MainWindowId() { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(MainWindow)); }

// The current record's name with 'X' as the first letter of its extension.
std::string XName() {
    std::string name = CurrentRecordPath;
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot + 1 < name.size()) name[dot + 1] = 'X';
    return name;
}

std::string Request(int mode, const std::string& record) {
    char text[620];
    std::snprintf(text, sizeof text, "%s#%d#%s", Settings ? Settings->ProgPath(kPathProgram) : "", mode,
                  record.c_str());
    return text;
}

// Before the parameter block goes into the recording: its lock (another run analysing it
// refuses this one) and its check (a damaged header, info block or signal refuses it as it
// is, as the driver would refuse it after the block was written). The claim is kept for the
// run. A recording that cannot be opened at all is left to the run, which says so. False
// after the refusal was said.
bool MayAnalyse(const std::string& name, const CLAIM_SCOPE& claim) {
    if (!plat::KFileExists(name)) return true;
    std::string refusal = claim.refusal;
    if (claim.held) {
        const RECORDING_CHECK check = CheckRecording(name.c_str());
        if (check.status != kRecordingRefused) return true;
        refusal = check.message;
    }
    WriteJournal("  ->-> anal <FAILED>");
    ShowMessageBox(MainWindow, refusal.c_str(), "ERROR", 0);
    return false;
}

// Runs one analysis; the end is reported as the worker reports it.
void RunRequest(const std::string& request) {
    AnalysisRuns.push_back(request);
    AnalysisRunner(request.c_str());
}

}  // namespace

int StartAnalysis(int quiet, void (*prepare)()) {
    if (!CurrentRecordPath[0]) return 0;
    if (!quiet && !ConfirmInfoHeaderForAnalysis(MainWindow)) return 0;
    const char* dot = std::strrchr(CurrentRecordPath, '.');
    if (dot && std::toupper(static_cast<unsigned char>(dot[1])) == 'D') return 0;
    if (!quiet && FramePrepareAnalysisParams() <= 0) return 0;
    std::string name = XName();
    const CLAIM_SCOPE claim(name.c_str());
    if (!MayAnalyse(name, claim)) return 0;
    // The run starts: what readies the recording for it is written now, under its claim.
    g_writtenBeforeReanalysis = prepare && !MemoryFilesModified();
    g_resultsRun = "analysis";
    if (prepare) prepare();
    AnalysisRunning = 1;
    char line[400];
    std::snprintf(line, sizeof line, "  ->-> anal:<%s>", name.c_str());
    WriteJournalEntry(line);
    WriteAnalysisParamFile(name.c_str(), MainWindowId());
    AnalysisMode = 1;
    RunRequest(Request(1, name));
    WriteJournalEntry("  ->-> anal_end");
    // The worker has ended (RunRequest waited for it, taking its sends): whatever another
    // thread still sent to the main window is handled now.
    plat::HandlePendingSends();
    return 1;
}

int StartReanalysis(int kind) {
    // Without an open record there is nothing to analyse again.
    if (!RecordDoc || !CurrentRecordPath[0]) return 0;
    if (kind < 1 || kind > 3) {
        ShowMessageBox(MainWindow, "Mode Error !", "Error", 0);
        return 0;
    }
    std::string name = XName();
    const CLAIM_SCOPE claim(name.c_str());
    if (!MayAnalyse(name, claim)) return 0;
    AnalysisMode = -1;
    ClassReanalysisNeeded = 0;
    EventReanalysisNeeded = 0;
    char line[400];
    std::snprintf(line, sizeof line, "  ->-> reanal_%d:<%s>", kind, name.c_str());
    WriteJournalEntry(line);
    // Its parameter block in the recording is part of what the run writes.
    g_writtenBeforeReanalysis = !MemoryFilesModified();
    g_resultsRun = "re-analysis";
    WriteAnalysisParamFile(name.c_str(), MainWindowId());
    AnalysisMode = kind + 1;
    RunRequest(Request(kind + 1, name));
    WriteJournalEntry("  ->-> reanal_end");
    plat::HandlePendingSends();
    if (ExitAfterAnalysis) {
        ExitAfterAnalysis = 0;
        WriteJournalEntry("  -> EXIT_anal_end");
        g_exitAtEnd = true;
    }
    if (SaveAfterAnalysis) {
        SaveAfterAnalysis = 0;
        WriteJournalEntry("  -> SAVE_anal_end");
        g_saveAtEnd = true;
    }
    // Its end not yet handled (9006 or 9007 waits in the queue): that end posts them behind
    // the screen it posts.
    if (AnalysisMode == 0) PostWaitingCommands();
    return 1;
}

void FinishAnalysis(plat::HWND main) {
    int mode = AnalysisMode;
    if (MemFiles.analysisState == kMemStateRunning) ReloadMemoryFiles();
    if (mode == 1) {
        FlushMemoryFiles();
        if (KeepAnalysedRecordCopies) KeepRecordCopy(XName().c_str());
    } else if (RecordDoc)
        RecordDoc->reanalysisMark1 = 1;
    for (int item : {1, 3, 4}) SetStatusItem(item, "");
    AnalysisRunning = 0;
    FrameLoadEcgRecord(main);
    FrameSetMainTitle();
    if (mode == 2) {
        PostCommand(kCmdQrsClassification);
        for (int id : ClassPageReturn)
            if (id) PostCommand(id);
        RestoreRememberedScreenMode();
    } else {
        if (mode == 4 && RecordDoc) RecordDoc->reanalysisMark2 = 0;
        PostPendingView();
        RestoreRememberedScreenMode();
    }
    PostWaitingCommands();
    FrameShowMainToolbar();
    AnalysisMode = 0;
    g_reanalysisResultsAt = g_writtenBeforeReanalysis ? MemFiles.writes : kNoResultsAt;
    if (main) plat::SetForegroundWindow(main);
}

std::string UnwrittenReanalysisResults() {
    if (g_reanalysisResultsAt != MemFiles.writes || !MemoryFilesModified()) return {};
    const std::string recording = MemFiles.file[kMemX].diskPath;
    const std::string run = g_resultsRun;
    std::string text = "the results of the last " + run + " are not on the disk (" + UnwrittenWorkingFiles() +
                       " keep their earlier contents); the edits made before it are";
    if (plat::KFileExists(PendingReanalysisName(recording.c_str())))
        text += ", and the " + run + " runs again at the next open of the recording";
    return text;
}

void GoOnWithoutReanalysis() {
    // The screen the waiting Exit or Save kept for the run's end is not shown by it: a later
    // run shows its own view, not that earlier screen.
    if (ExitAfterAnalysis || SaveAfterAnalysis) PendingViewCommand = kStartViewCommand;
    if (ExitAfterAnalysis) {
        ExitAfterAnalysis = 0;
        g_exitWithout = true;
        PostCommand(kCmdExit);
    }
    if (SaveAfterAnalysis) {
        SaveAfterAnalysis = 0;
        g_saveWithout = true;
        PostCommand(kCmdSave);
    }
}

bool GoesOnWithoutReanalysis(int id) {
    bool* flag = id == kCmdExit ? &g_exitWithout : id == kCmdSave ? &g_saveWithout : nullptr;
    if (!flag || !*flag) return false;
    *flag = false;
    return true;
}

int CloseAbortedAnalysis(plat::HWND main) {
    SetStatusItem(2, 0);
    for (int item : {1, 3, 4}) SetStatusItem(item, "");
    AnalysisRunning = 0;
    if (RecordDoc) {
        PostPendingView();
        RestoreRememberedScreenMode();
    }
    PostWaitingCommands();
    FrameShowMainToolbar();
    int old = AnalysisMode;
    AnalysisMode = 0;
    if (main) plat::SetForegroundWindow(main);
    return old;
}
