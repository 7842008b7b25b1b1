// The dispatcher's values and the small steps several commands share.
//   PendingViewCommand, LastViewCommand, DiagnosisOpen, ExitAfterAnalysis, SaveAfterAnalysis,
//   the re-analysis marks, QrsMixInUse, ImportFolderMode, ImportFolder, RecordIntakeActive,
//   RecordListMode, ClassEditTime, ResetDispatchState, MarkClassEdit, PostPendingView, PostCommand,
//   NotePendingReanalysis, TakePendingReanalysis, PendingReanalysisName
#include "holdrix/base/dispatch_state.h"

#include <cstdio>
#include <cstring>

#include "holdrix/base/frame_state.h"
#include "holdrix/base/journal.h"
#include "holdrix/base/memory_files.h"
#include "platform/kernel/file.h"
#include "platform/kernel/clock.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"

int PendingViewCommand = kStartViewCommand;
int LastViewCommand = kStartViewCommand;
int DiagnosisOpen = 0;
int ExitAfterAnalysis = 0;
int SaveAfterAnalysis = 0;
int ClassReanalysisNeeded = 0;
int EventReanalysisNeeded = 0;
int QrsReanalysisNeeded = 0;
int FullAnalysisNeeded[2] = {0, 0};
int QrsMixSwitchChanged = 0;
int ArtefactSettingsChanged = 0;
int MixFileNeeded = 0;
int QrsMixInUse = 0;
int ImportFolderMode = 0;
char ImportFolder[kImportFolderSize] = {};
char CurrentRecordPath[kRecordPathSize] = {};
std::uint8_t RecordIntakeActive = 0;
int RecordListMode = 0;
std::uint32_t ClassEditTime = 0;

namespace {

// The file of the re-analysis marks as last written by this run (path and contents), to
// write it only when the marks change and to remove the right one.
std::string g_pendingPath, g_pendingText;

}  // namespace

void ResetDispatchState() {
    PendingViewCommand = kStartViewCommand;
    LastViewCommand = kStartViewCommand;
    DiagnosisOpen = 0;
    ExitAfterAnalysis = SaveAfterAnalysis = 0;
    ClassReanalysisNeeded = EventReanalysisNeeded = QrsReanalysisNeeded = 0;
    FullAnalysisNeeded[0] = FullAnalysisNeeded[1] = 0;
    QrsMixSwitchChanged = ArtefactSettingsChanged = MixFileNeeded = 0;
    QrsMixInUse = 0;
    ImportFolderMode = 0;
    std::memset(ImportFolder, 0, sizeof ImportFolder);
    RecordIntakeActive = 0;
    RecordListMode = 0;
    ClassEditTime = 0;
    g_pendingPath.clear();
    g_pendingText.clear();
}

void MarkClassEdit() {
    if (!ClassReanalysisNeeded) WriteJournalEntry("  ->-> anal_need");
    ClassReanalysisNeeded = 1;
    plat::LocalTime t = plat::GetLocalTime();
    ClassEditTime = static_cast<std::uint32_t>(t.hour * 3600 + t.minute * 60 + t.second);
    NotePendingReanalysis();
}

namespace {

int* const kPendingMarks[] = {&ClassReanalysisNeeded, &EventReanalysisNeeded, &QrsReanalysisNeeded,
                              &FullAnalysisNeeded[0],  &FullAnalysisNeeded[1],  &QrsMixSwitchChanged,
                              &ArtefactSettingsChanged, &MixFileNeeded};
const char* const kPendingWords[] = {"class", "event", "qrs", "full0", "full1", "qrsmix", "artefact", "mixfile"};
constexpr int kPendingCount = 8;

// Whether a re-analysis of the kind Reanalysis runs is asked for now.
bool ReanalysisMarked() {
    return ClassReanalysisNeeded || EventReanalysisNeeded || FullAnalysisNeeded[0] || FullAnalysisNeeded[1] ||
           QrsMixSwitchChanged || ArtefactSettingsChanged || MixFileNeeded;
}

std::string PendingText() {
    std::string text;
    bool any = false;
    for (int i = 0; i < kPendingCount; ++i) {
        text += std::string(kPendingWords[i]) + (*kPendingMarks[i] ? " 1\n" : " 0\n");
        any = any || *kPendingMarks[i];
    }
    return any ? text : std::string();
}

}  // namespace

std::string PendingReanalysisName(const char* recording) {
    return recording && *recording ? std::string(recording) + ".pending" : std::string();
}

void NotePendingReanalysis() {
    const std::string text = PendingText();
    if (text.empty()) {
        // Nothing asked for; the file goes once the re-analysis's results are on the disk.
        if (g_pendingPath.empty() || MemoryFilesModified()) return;
        plat::KFileDelete(g_pendingPath);
        g_pendingPath.clear();
        g_pendingText.clear();
        return;
    }
    const std::string path = PendingReanalysisName(CurrentRecordPath);
    if (path.empty() || (path == g_pendingPath && text == g_pendingText)) return;
    // Through a temporary file renamed over the old one: a kill never leaves half the marks.
    if (!plat::KWriteSmallFile(path, text)) {
        // Said once for these marks (a read-only folder fails every time).
        char line[600];
        std::snprintf(line, sizeof line, "  ->-> !!! the re-analysis mark of <%s> cannot be written (error %d)",
                      CurrentRecordPath, plat::LastError());
        WriteJournalEntry(line);
    }
    g_pendingPath = path;
    g_pendingText = text;
}

bool TakePendingReanalysis(const char* recording) {
    const std::string path = PendingReanalysisName(recording);
    if (path.empty()) return false;
    // This run's own file (one run at a time holds the data folder): what it asks for was
    // taken or noted here already, and what ran since cleared it.
    if (path == g_pendingPath) return ReanalysisMarked();
    std::string text;
    plat::KFileDelete(path + ".tmp");  // killed while it was written: the earlier marks stand
    if (!plat::KReadSmallFile(path, &text, 256)) return false;
    const char* buffer = text.c_str();
    bool any = false;
    for (int i = 0; i < kPendingCount; ++i) {
        const std::string word = std::string(kPendingWords[i]) + " 1\n";
        const char* at = std::strstr(buffer, word.c_str());
        // Whole lines only: "qrs 1" must not be found inside "qrsmix 1".
        if (!at || (at != buffer && at[-1] != '\n')) continue;
        *kPendingMarks[i] = 1;
        any = true;
    }
    if (!any) return false;
    g_pendingPath = path;
    g_pendingText = PendingText();
    WriteJournalEntry("  ->-> anal_need (earlier session)");
    return ReanalysisMarked();
}

void KeepMarksWithTheirRecording(const char* recording) {
    if (g_pendingPath.empty() || g_pendingPath == PendingReanalysisName(recording)) return;
    // Nothing is asked for the earlier recording any more (its re-analysis ran, a QRS-mix file
    // made anew among them): its marks file goes once that run's results are on the disk, as
    // the next command would have removed it; kept, the next open would run it again. Results
    // that do not reach the disk keep the marks for the next open.
    if (PendingText().empty() && FlushMemoryFiles() >= 0 && !MemoryFilesModified()) plat::KFileDelete(g_pendingPath);
    for (int i = 0; i < kPendingCount; ++i) *kPendingMarks[i] = 0;
    g_pendingPath.clear();
    g_pendingText.clear();
}

void PostCommand(int id, plat::LPARAM lParam) {
    if (MainWindow) plat::PostMessage(MainWindow, plat::WM_COMMAND, static_cast<plat::WPARAM>(id), lParam);
}

void PostPendingView() {
    PostCommand(PendingViewCommand);
    PendingViewCommand = kStartViewCommand;
}
