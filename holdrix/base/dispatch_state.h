// The values the command dispatcher owns for the whole run (one instance each).
//   PendingViewCommand     the view to post when a record has been opened or analysed, or when
//                          the report, class page or diagnosis screen closes (start 4101)
//   LastViewCommand        the last view that changed the screen mode (posted on 2422)
//   DiagnosisOpen          1 while the diagnosis screen (mode 30) is shown
//   ExitAfterAnalysis / SaveAfterAnalysis   Exit / Save arrived while a re-analysis had to run
//   ClassReanalysisNeeded / EventReanalysisNeeded / QrsReanalysisNeeded / FullAnalysisNeeded /
//   QrsMixSwitchChanged / ArtefactSettingsChanged   the re-analysis marks
//   MixFileNeeded          the QRS-mix file is missing or was refused: a full analysis that
//                          carries the beat list as it stands over makes it anew
//   QrsMixInUse            the open record uses the QRS-mix classification
//   ImportFolderMode / ImportFolder   the folder of the last chosen file starts the next dialog
//   RecordIntakeActive     1 while Read Recorder or Import takes in a new record
//   CurrentRecordPath      the record the next open takes (dialogs and roads set it)
//   RecordListMode         1 for Browse, Open Data, Read Recorder and AC, 0 for the file import
//   ClassEditTime          when the last class edit was marked (seconds of the clock)
//   ResetDispatchState     the start values (start-up)
//   MarkClassEdit          a beat or class edit: "  ->-> anal_need" once, the mark and the time
//   PostPendingView        posts PendingViewCommand and sets it back to 4101
//   PostCommand            posts WM_COMMAND (id, lParam) to the main window
//   NotePendingReanalysis  the re-analysis marks beside the open recording, for a later session
//   TakePendingReanalysis  at an open: the marks an earlier session left for the recording
//   PendingReanalysisName  the small file that holds them: "<recording>.pending"
#pragma once

#include <string>

#include <cstddef>
#include <cstdint>

#include "holdrix/base/command_ids.h"
#include "platform/ui/ui_types.h"

constexpr int kStartViewCommand = kCmdTrend;
constexpr int kImportFolderSize = 100;
constexpr std::size_t kRecordPathSize = 260;

extern int PendingViewCommand;
extern int LastViewCommand;
extern int DiagnosisOpen;
extern int ExitAfterAnalysis;
extern int SaveAfterAnalysis;
extern int ClassReanalysisNeeded;
extern int EventReanalysisNeeded;
extern int QrsReanalysisNeeded;
extern int FullAnalysisNeeded[2];
extern int QrsMixSwitchChanged;
extern int ArtefactSettingsChanged;
extern int MixFileNeeded;
extern int QrsMixInUse;
extern int ImportFolderMode;
extern char ImportFolder[kImportFolderSize];
extern char CurrentRecordPath[kRecordPathSize];
extern std::uint8_t RecordIntakeActive;
extern int RecordListMode;
extern std::uint32_t ClassEditTime;

void ResetDispatchState();
void MarkClassEdit();
void PostPendingView();
void PostCommand(int id, plat::LPARAM lParam = 0);

// A re-analysis that an edit asked for must survive the end of the session that made the
// edit (the edit is on disk at once). While any mark is set, the marks are kept in the small
// file beside the open recording; when none is set and the working files hold nothing
// unwritten (a re-analysis's results stay in them until the write-back), the file goes.
void NotePendingReanalysis();
// Reads the file an earlier session left beside `recording` and sets the marks it holds
// (journal "  ->-> anal_need (earlier session)"). True when a re-analysis of the kind
// Reanalysis runs is pending now; the class re-analysis of the QRS-mix (QrsReanalysisNeeded)
// runs as it always does, when a class view is chosen. The file this run wrote or took
// itself tells nothing new (it stays until the re-analysis's results are written back): the
// marks as they are now answer, so that a re-analysis runs once, not at every open.
bool TakePendingReanalysis(const char* recording);
std::string PendingReanalysisName(const char* recording);
// The marks belong to the recording they were noted for: when `recording` (the one a load
// opens now) is another, they stay in that one's file for its next open and are cleared
// here, so that nothing asked for one recording runs on another.
void KeepMarksWithTheirRecording(const char* recording);
