// The dispatcher's values and the small steps several commands share.
//   PendingViewCommand, LastViewCommand, DiagnosisOpen, ExitAfterAnalysis, SaveAfterAnalysis,
//   the re-analysis marks, QrsMixInUse, ImportFolderMode, ImportFolder, RecordIntakeActive,
//   RecordListMode, ClassEditTime, ResetDispatchState, MarkClassEdit, PostPendingView, PostCommand
#include "holdrix/frame/dispatch_state.h"

#include <cstring>

#include "holdrix/frame/frame_state.h"
#include "holdrix/frame/journal.h"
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
int QrsMixInUse = 0;
int ImportFolderMode = 0;
char ImportFolder[kImportFolderSize] = {};
std::uint8_t RecordIntakeActive = 0;
int RecordListMode = 0;
std::uint32_t ClassEditTime = 0;

// Puts every value above back to its initial state. A value added there needs a line here too, or
// it survives the reset.
void ResetDispatchState() {
    PendingViewCommand = kStartViewCommand;
    LastViewCommand = kStartViewCommand;
    DiagnosisOpen = 0;
    ExitAfterAnalysis = SaveAfterAnalysis = 0;
    ClassReanalysisNeeded = EventReanalysisNeeded = QrsReanalysisNeeded = 0;
    FullAnalysisNeeded[0] = FullAnalysisNeeded[1] = 0;
    QrsMixSwitchChanged = ArtefactSettingsChanged = 0;
    QrsMixInUse = 0;
    ImportFolderMode = 0;
    std::memset(ImportFolder, 0, sizeof ImportFolder);
    RecordIntakeActive = 0;
    RecordListMode = 0;
    ClassEditTime = 0;
}

// Only the first edit since the mark was last cleared writes the journal line, but each edit
// renews the time.
void MarkClassEdit() {
    if (!ClassReanalysisNeeded) WriteJournalEntry("  ->-> anal_need");
    ClassReanalysisNeeded = 1;
    plat::LocalTime t = plat::GetLocalTime();
    // Seconds since local midnight: 13:05:09 gives 46800 + 300 + 9 = 47109. The count starts again
    // at 0 each day and carries no date.
    ClassEditTime = static_cast<std::uint32_t>(t.hour * 3600 + t.minute * 60 + t.second);
}

void PostCommand(int id, plat::LPARAM lParam) {
    // Posted, not sent, so the caller finishes its own work before the command runs. Without a
    // main window the command is dropped.
    if (MainWindow) plat::PostMessage(MainWindow, plat::WM_COMMAND, static_cast<plat::WPARAM>(id), lParam);
}

void PostPendingView() {
    // A pending view is used up once: the start view then takes its place, so a second call posts
    // kStartViewCommand.
    PostCommand(PendingViewCommand);
    PendingViewCommand = kStartViewCommand;
}
