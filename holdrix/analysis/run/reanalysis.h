// The re-analyses of an analysed recording: the label copy again after class edits
// (REANAL_CLASS), the rhythm, trend, event and variability stages (REANAL_MISC) or the event
// stage alone (REANAL_EVENT), with the set-up and release the first two share.
//   ReanalyseClasses, ReanalyseMisc, ReanalyseEvents   1 when END was reported and let finish
//   PrepareReanalysis / ReleaseReanalysis
#pragma once

int ReanalyseClasses(const char* recordName);
int ReanalyseMisc(const char* recordName);
int ReanalyseEvents(const char* recordName);

// 1 when the recording and the result file are open (and, without the QRS-mix switch, the
// class labels are copied into the beats again and the class table stored back); 0 when a
// buffer cannot be allocated or a file cannot be opened.
int PrepareReanalysis(const char* recordName);
void ReleaseReanalysis();
