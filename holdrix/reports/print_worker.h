// Printing the report: the whole report by a worker thread while the UI thread shows the
// progress dialog 272, the current preview page on the UI thread, and the single-page forms.
//   PrintReport            all = 1: asks "Print all (%d) the pages ?", then runs the worker
//                          and its dialog; all = 0: asks for and prints the current page
//   PrintPatientDataPage / PrintDiaryPage   the admission and diary forms, each a job of its
//                          own, then "Printing done."
// The worker prints the pages into one job (one PDF) under the painter lock, checking for a
// cancel between pages; a cancel in the dialog ends it and the job is aborted, leaving no
// PDF. Without a printer "Printer DC" is shown once and the run stops.
#pragma once

int PrintReport(int all);
int PrintPatientDataPage();
int PrintDiaryPage();
