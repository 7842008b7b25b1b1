// The start and end commands of an analysis run, as the command dispatcher reaches them.
//   AnalysisRunning        1 from a start command to its end handling
//   StartAnalysis          full analysis of the current record (quiet 1 skips the info-header
//                          confirmation and the parameter preparation); 1 when a run was made.
//                          `prepare` (when given) writes what readies the recording for the run,
//                          called only once the run is sure to start (the claim taken, the
//                          recording accepted): a refused start leaves the recording untouched
//   StartReanalysis        kind 1, 2 or 3 runs REANAL_CLASS, REANAL_MISC or REANAL_EVENT; 1, or 0
//                          after "Mode Error !"
//   FinishAnalysis         command 9006: reopen the record and show the pending view
//   CloseAbortedAnalysis   command 9007
//   GoOnWithoutReanalysis  a re-analysis that could not start: the Exit or Save that waited on
//                          it is posted again, to go on without it, and the screen it kept for
//                          the run's end is forgotten
//   GoesOnWithoutReanalysis  whether this Exit or Save is one of those (asked once per command)
//   AnalysisRuns           the requests the runs were given (tests follow the roads by them)
//   AnalysisRunner         runs one request: RunAnalysisThread (a test of the commands puts
//                          its own in)
//   KeepAnalysedRecordCopies   1: a full analysis keeps a copy of the recording in "Orig_Rec"
//   UnwrittenReanalysisResults what quitting loses when the working files cannot be written
//                          back and they hold only the last re-analysis's results
#pragma once

#include <string>
#include <vector>

#include "platform/ui/ui_types.h"

extern int AnalysisRunning;
extern std::vector<std::string> AnalysisRuns;
using ANALYSIS_RUNNER = int (*)(const char* request);
extern ANALYSIS_RUNNER AnalysisRunner;
extern int KeepAnalysedRecordCopies;

int StartAnalysis(int quiet, void (*prepare)() = nullptr);
int StartReanalysis(int kind);
void FinishAnalysis(plat::HWND main);
// When the working files hold nothing unwritten but what the last re-analysis wrote into them
// (the edits it ran for reached the disk before it): the sentence that says so, naming the
// files, and whether the re-analysis runs again at the recording's next open. A full analysis
// started with a preparation (the QRS-mix file made anew, a changed criterion, Analysis Total)
// counts, said as "analysis". Empty when they hold anything else unwritten (an edit among it)
// or nothing at all.
std::string UnwrittenReanalysisResults();
int CloseAbortedAnalysis(plat::HWND main);
void GoOnWithoutReanalysis();
bool GoesOnWithoutReanalysis(int id);
