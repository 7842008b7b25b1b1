// Analysis run control.
//   AnalysisRun, RunAnalysisThread, AnalysisThreadProc, AnalysisDialogProc,
//   ReportAnalysisStage, KeepRecordCopy
//   (inside: SplitRequest, StageText, WaitForStarted)
#include "holdrix/analysis/run/analysis_run.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "holdrix/analysis/rhythm/rhythm_stages.h"
#include "holdrix/analysis/run/analysis_driver.h"
#include "holdrix/analysis/run/analysis_progress.h"
#include "holdrix/analysis/run/reanalysis.h"
#include "holdrix/base/dialog_common.h"
#include "holdrix/base/file_copy.h"
#include "holdrix/base/file_layer.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/journal.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/base/message_box.h"
#include "holdrix/base/settings.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/file.h"
#include "platform/kernel/paths.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"

// Runs one analysis on a worker thread while the calling thread sits in a modal progress dialog,
// both sharing the flags in AnalysisRun. RunAnalysisThread splits the request, resets the flags,
// starts the worker and opens the dialog. The worker waits until the dialog is up and runs the
// driver for the mode, whose stage reports update the dialog and return 0 once a break is asked
// for. The END report closes the dialog with a posted OK, a break or failure with a Cancel from
// the worker. The runner then waits for the worker and tells the main window the outcome.
ANALYSIS_RUN_STATE AnalysisRun;

namespace {

constexpr int kCmdStarted = IDC_ANAL_STARTED;
constexpr int kMsgFocusItem = 9001;
// Indexed by stage number from 0 to kStageEnd, so the order must follow AnalysisStage: stage 9
// takes string 179 and stage 10 takes 145.
constexpr int kStageStrings[] = {136, 137, 138, 139, 140, 141, 142, 143, 144, 179, 145};

// Cuts at each '#' and keeps empty fields, so the record name stays field 2 even when the folder
// is empty: "#1#a.dat" gives "", "1" and "a.dat". A field is clipped to 199 characters.
std::vector<std::string> SplitRequest(const std::string& request) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (;;) {
        const std::size_t cut = request.find('#', from);
        fields.push_back(request.substr(from, std::min<std::size_t>(cut == std::string::npos ? std::string::npos : cut - from,
                                                                      kRequestFieldLength - 1)));
        if (cut == std::string::npos) break;
        from = cut + 1;
    }
    return fields;
}

std::string StageText(int stage) { return LoadLangString(kStageStrings[stage]); }

void SetItem(int item, const std::string& text) {
    // The handle is read once, so the test and the call use the same value; with no dialog up the
    // text is dropped.
    if (plat::HWND d = AnalysisRun.dialog.load()) plat::SetDlgItemText(d, item, text.c_str());
}

void SendProgress(int stage, long value) {
    // SendMessage returns after the window has handled the message, so a reporting worker depends
    // on the UI thread still handling sends.
    if (MainWindow) plat::SendMessage(MainWindow, kMsgAnalysisProgress, static_cast<plat::WPARAM>(stage & 0xFFFF), value);
}

// Waits for the started flag to become `wanted`: the dialog wakes the worker as it sets or
// clears it. The bound (`checks` x 100 ms) is only for a dialog that never gets there.
void WaitForStarted(int wanted, int checks) {
    // The wait's result is dropped: when the bound runs out the caller goes on as if the flag had
    // changed. 41 checks make 4100 ms.
    plat::WaitUntil([&] { return AnalysisRun.started.load() == wanted; }, checks * 100);
}

std::string FormatInt(int id, long value) {
    char text[120];
    // The language string must hold one int conversion, since exactly one int is passed; the text
    // is cut at 119 characters.
    std::snprintf(text, sizeof text, LoadLangString(id), static_cast<int>(value));
    return text;
}

}  // namespace

int ReportAnalysisStage(int stage, long value) {
    // Read before the display work, so a break pressed during this report takes effect at the next
    // one.
    const int result = AnalysisRun.breakFlag.load() ? 0 : 1;
    // Numbers outside the table must not reach StageText, which indexes kStageStrings unchecked;
    // they go to the main window alone.
    if (stage < 0 || stage > kStageEnd) {
        SendProgress(stage, value);
        return result;
    }
    switch (stage) {
    case kStageFill:
        SetItem(IDC_ANAL_STAGE, StageText(stage));
        // The detection reports divide by this total, so the fill report has to come before them.
        AnalysisRun.totalMinutes = static_cast<int>(value);
        SetItem(IDC_ANAL_SUM, FormatInt(256, value));
        SendProgress(stage, value);
        break;
    case kStageRdet: {
        SetItem(IDC_ANAL_STAGE, StageText(stage));
        SetItem(IDC_ANAL_MINUTES, FormatInt(147, value));
        const int total = AnalysisRun.totalMinutes;
        // Without a total the minute count stands in for the percentage, which avoids dividing by
        // zero. Minute 360 of 1440 gives 36000 / 1440 = 25.
        const int percent = total ? static_cast<int>(value * 100 / total) : static_cast<int>(value);
        SetItem(IDC_ANAL_PERCENT, FormatInt(148, percent));
        // The main window is told when the whole percentage changes, not for each minute;
        // lastPercent starts at -1, so 0 percent is sent too.
        if (percent != AnalysisRun.lastPercent) {
            AnalysisRun.lastPercent = percent;
            SendProgress(stage, value);
        }
        break;
    }
    case kStageNvClass:
        SetItem(IDC_ANAL_STAGE, StageText(stage));
        SetItem(IDC_ANAL_MINUTES, "");
        SendProgress(stage, value);
        break;
    case kStageEnd:
        // Set before the OK is posted, because the worker and the runner judge the outcome by it.
        // This stage is not sent to the main window here; the runner does that after the worker
        // has gone.
        AnalysisRun.endFlag = 1;
        SetItem(IDC_ANAL_STAGE, StageText(stage));
        MemFiles.analysisState = kMemStateEnded;
        WriteJournal("  ->-> anal <MSG_ANAL_END>");
        if (plat::HWND d = AnalysisRun.dialog.load()) plat::PostMessage(d, plat::WM_COMMAND, plat::IDOK, 0);
        break;
    default:
        SetItem(IDC_ANAL_STAGE, StageText(stage));
        SendProgress(stage, value);
        break;
    }
    return result;
}

int RunAnalysisThread(const char* request) {
    ANALYSIS_RUN_STATE& run = AnalysisRun;
    run.breakFlag = 0;
    run.request = std::string(request ? request : "").substr(0, kRequestFieldLength);
    const std::vector<std::string> fields = SplitRequest(run.request);
    const int mode = fields.size() > 1 ? std::atoi(fields[1].c_str()) : 0;
    run.endFlag = 0;
    run.recordName = fields.size() > 2 ? fields[2] : std::string();
    // A missing or non-numeric mode becomes 0 and stops here, before a thread or dialog exists; no
    // end message is sent then.
    if (mode < kAnalysisModeAnal || mode > kAnalysisModeReanalEvent) return 0;
    run.mode = mode;
    run.totalMinutes = 0;
    run.lastPercent = -1;
    MemFiles.analysisState = kMemStateRunning;
    // These are cleared before the worker exists: a started flag left at 1 would let it run ahead
    // of the dialog.
    run.dialog = nullptr;
    run.started = 0;
    run.workerDone = 0;

    WriteJournal("  ->-> anal <start thread>");
    std::unique_ptr<plat::Thread> worker =
        std::make_unique<plat::Thread>([](plat::Thread&) { return AnalysisThreadProc(&AnalysisRun); });
    // Published before Resume, because the worker clears it as it ends; stored later, it could
    // overwrite that clearing and the wait below would not finish.
    run.worker = worker.get();
    worker->Resume();
    WriteJournal("  ->-> anal <call dialog>");
    RunDialog(plat::GetModuleHandle(nullptr), IDD_ANALYSIS, MainWindow, AnalysisDialogProc);
    WriteJournal("  ->-> anal <ret dialog>");
    // The worker can still be inside a SendMessage to the main window after the dialog has closed.
    // This thread goes on handling sends until the pointer is cleared, since joining at once could
    // leave the two waiting for each other.
    plat::WaitHandlingSends([&] { return run.worker.load() == nullptr; });
    worker->Join();
    worker.reset();
    if (MainWindow) {
        if (run.endFlag.load()) {
            plat::SendMessage(MainWindow, kMsgAnalysisProgress, kStageEnd, 0);
            plat::SendMessage(MainWindow, kMsgAnalysisDone, 0, 0);
        } else {
            plat::SendMessage(MainWindow, kMsgAnalysisAbort, 0, 0);
        }
    }
    return 1;
}

std::uint32_t AnalysisThreadProc(ANALYSIS_RUN_STATE* run) {
    // The reports write into dialog items, so the driver starts when the dialog is up, or after
    // 4.1 seconds at the latest.
    WaitForStarted(1, 41);
    WriteJournal("  ->-> anal <dialog started>");
    const char* name = run->recordName.c_str();
    switch (run->mode) {
    case kAnalysisModeAnal:
        WriteJournal("  ->-> anal <ANAL>");
        // The drivers' return values are not used: endFlag and breakFlag decide below how the run
        // ended.
        RunAnalysis(MainWindow, name);
        break;
    case kAnalysisModeReanalClass:
        WriteJournal("  ->-> anal <REANAL_CLASS>");
        ReanalyseClasses(name);
        break;
    case kAnalysisModeReanalMisc:
        WriteJournal("  ->-> anal <REANAL_MISC>");
        ReanalyseMisc(name);
        TrimEventSection(name);
        break;
    default:
        WriteJournal("  ->-> anal <REANAL_EVENT>");
        ReanalyseEvents(name);
        break;
    }
    if (run->breakFlag.load() || !run->endFlag.load()) {
        // A break, and a run that failed on its own (its driver said why), end alike: the
        // working-file buffers it may have written into are loaded again from disk before
        // anything can write them back, and the dialog is closed, so the runner reports
        // the abort.
        if (!run->breakFlag.load()) WriteJournal("  ->-> anal <FAILED>");
        if (MemFiles.analysisState == kMemStateRunning || run->breakFlag.load()) ReloadMemoryFiles();
        // Must be set before the Cancel is posted, or the dialog would take that Cancel for the
        // operator's and stay open.
        run->workerDone = 1;
        if (plat::HWND d = run->dialog.load()) plat::PostMessage(d, plat::WM_COMMAND, plat::IDCANCEL, 0);
    }
    WaitForStarted(0, 21);
    // Cleared before the wake, so the runner finds its condition met when it looks again; run must
    // not be touched after this.
    run->worker = nullptr;
    plat::WakeWaiters();
    return 0;
}

plat::INT_PTR AnalysisDialogProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    switch (message) {
    case plat::WM_INITDIALOG:
        AnalysisRun.dialog = dialog;
        plat::SetWindowText(dialog, LoadLangString(258));
        plat::SetDlgItemText(dialog, plat::IDCANCEL, LoadLangString(52));
        for (int item : {IDC_ANAL_MINUTES, IDC_ANAL_STAGE, IDC_ANAL_SUM, IDC_ANAL_PERCENT})
            plat::SetDlgItemText(dialog, item, "");
        plat::SetDlgItemText(dialog, IDC_ANAL_VERSION, LoadLangString(262));
        // Posted rather than set directly, so the worker is released once initialisation is over
        // and the dialog is handling its messages.
        plat::PostMessage(dialog, plat::WM_COMMAND, kCmdStarted, 0);
        return 1;
    case plat::WM_COMMAND:
        switch (plat::LOWORD(wParam)) {
        case kCmdStarted:
            AnalysisRun.started = 1;
            plat::WakeWaiters();
            return 1;
        case IDC_ANAL_BREAK:
            // This only asks for the stop: the worker learns of it from the 0 its next stage
            // report returns, and the dialog stays until then.
            AnalysisRun.breakFlag = 1;
            return 1;
        case plat::IDOK:
            WriteJournal("  ->-> anal <dialog OK>");
            AnalysisRun.started = 0;
            // Cleared before the window goes, so that later reports skip their item texts.
            AnalysisRun.dialog = nullptr;
            plat::EndDialog(dialog, 1);
            return 1;
        case plat::IDCANCEL:
            // Esc and the Cancel button break the run as the break button does: the dialog
            // stays until the worker, its run stopped, closes it. Only the worker's own
            // Cancel (or one with no worker behind the dialog) ends it; after the end report
            // the run is whole and its own OK is on the way.
            if (AnalysisRun.worker.load() && !AnalysisRun.workerDone.load()) {
                if (!AnalysisRun.endFlag.load()) AnalysisRun.breakFlag = 1;
                return 1;
            }
            WriteJournal("  ->-> anal <dialog CANCEL>");
            AnalysisRun.started = 0;
            AnalysisRun.dialog = nullptr;
            plat::EndDialog(dialog, 0);
            return 1;
        default:
            return 0;
        }
    case kMsgFocusItem:
        // The focus request names an item of this dialog.
        plat::MessageBeep(0);
        plat::SetFocus(plat::GetDlgItem(dialog, static_cast<int>(wParam)));
        return 1;
    default:
        // Closing the dialog breaks the run as the break button does; the dialog stays
        // until the worker closes it.
        return DialogTail(dialog, message, wParam, lParam, DIALOG_TAIL{-1, IDC_ANAL_BREAK, nullptr});
    }
}

int KeepRecordCopy(const char* recordName) {
    const std::string folder = std::string(Settings ? Settings->CorventaPath : "") + "Orig_Rec";
    const std::string probe = folder + "\\pro.dat";
    // The bytes of 1234, low byte first: 210 and 4.
    const std::uint8_t mark[2] = {1234 & 0xFF, 1234 >> 8};
    // Tests that the folder can be written before the copy starts. The open fails when the folder
    // or the probe file is missing; the folder is then made if needed and the probe created. The
    // probe is deleted again below.
    FileHandle f = FileOpen(probe.c_str(), "r+b");
    if (!f) {
        if (!plat::KFileExists(plat::NativePath(folder)) && !plat::KMakeDirectory(plat::NativePath(folder))) {
            ShowMessageBox(MainWindow, "Can't open Orig_Rec!", "ERROR", 0);
            return 0;
        }
        f = FileOpen(probe.c_str(), "w+b");
        if (!f) {
            ShowMessageBox(MainWindow, "Can't open pro_dat!", "ERROR", 0);
            return 0;
        }
    }
    FileWrite(mark, sizeof mark, 1, f);
    FileClose(f);
    FileDelete(probe.c_str());
    std::string name = recordName ? recordName : "";
    const std::size_t cut = name.find_last_of("/\\");
    // Both separators count, so "D:\rec\a.dat" is copied under the name "a.dat".
    if (cut != std::string::npos) name = name.substr(cut + 1);
    const std::string target = folder + "\\" + name;
    if (plat::KFileExists(plat::NativePath(target))) return 1;  // an existing copy is kept as it is
    const plat::HCURSOR old = plat::SetCursor(plat::LoadCursor(nullptr, plat::IDC_WAIT));
    const int copied = CopyFileBlocks(recordName, target.c_str());
    plat::SetCursor(old);
    return copied == 1 ? 1 : 0;
}
