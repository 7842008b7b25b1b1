// What the frame's command dispatcher reaches of the review screens: the document's panes
// and view modes, pane stepping and buttons, the class pages, the QRS-mix list and the QT
// view.
//   OpenRecordDocument / SetViewMode / HideAllPanes / RestoreRememberedScreenMode
//   ScrollPaneByButton / StepPanes / StepPanesForward / StepPanesBack / ResetPanePositions
//   SetPaneDoubleScale / JumpToEventAtPoint /
//   EventKindOrder / SetStripClassButtons
//   PaintPaneToolbar / RepaintAllPanes / RepaintDiagnosisField
//   SelectEventKind / AnyClassMarked / ChangeMarkedClasses / InsertBeatAtCursor /
//   RelabelBeatsInRange / ClassEditStamp
//   OpenQrsMix / GetDominantMixClass / SelectMixClassKind / RelabelMixClasses / SplitMixClass /
//   MergeMixClasses / NextMixBeatPage / PrevMixBeatPage / NextMixClassPage / PrevMixClassPage
//   RebuildBeatMarks / MarkArtefactBeats
//   ClassPageReturn
//   (the pane's save and print buttons: reports/pane_print_buttons.h)
//   (the QT view's LoadQtAnalysis, SelectQtPlot, RebuildQtScatter, BuildQtPartGrids: qt_analysis.h)
//   (ReadPatientIdBlock / WritePatientIdBlock: recordings/patient_block.h)
//   ReadTrendSeries                 a new 1,500-byte trend series (delete[]), null when none
//   PaneCalls                       how often each pane service ran (the dispatcher's tests)
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "holdrix/base/toolbar.h"
#include "holdrix/recordings/patient_block.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/review/draw_pane.h"
#include "holdrix/review/qt_analysis.h"
#include "platform/ui/ui_types.h"

extern std::map<std::string, int> PaneCalls;
extern std::uint32_t ClassEditStamp;
// The two command ids the class page hands to the end of a class re-analysis.
extern int ClassPageReturn[2];

// Creates the document on first use, loads the record into it, builds its panes and shows
// screen mode 6; 1 when opened.
int OpenRecordDocument(plat::HINSTANCE instance, plat::HWND main, const char* recordPath);
// Leaves the mode being left and gives every pane its view type for the new mode; 1.
int SetViewMode(RECORD_DOC_TYPE* doc, int mode);
void HideAllPanes(RECORD_DOC_TYPE* doc);
void RestoreRememberedScreenMode();

// Paging and the pane buttons (pane_stepping.cpp): each returns 0 without a document.
// StepPanes: 1, or 0 when nothing could be shown (no event of the kind, past the last).
int ScrollPaneByButton(RECORD_DOC_TYPE* doc, int command, plat::HWND pane);
int StepPanes(RECORD_DOC_TYPE* doc, int direction);
int StepPanesForward();
int StepPanesBack();
int ResetPanePositions();
int SetPaneDoubleScale(RECORD_DOC_TYPE* doc, plat::WPARAM command, plat::HWND pane);
// The event-bar click at a recording position: the row's kind and its nearest event.
int JumpToEventAtPoint(RECORD_DOC_TYPE* doc, long time, plat::POINT point);
// The displayed indices of the events of the shown kind, in display order.
std::vector<int> EventKindOrder(const RECORD_DOC_TYPE* doc);
int SetStripClassButtons(plat::HWND pane);
void PaintPaneToolbar(plat::HWND window, plat::HDC dc);
void RepaintAllPanes();
void RepaintPane(int index);
void RepaintDiagnosisField(int field);

void SelectEventKind(RECORD_DOC_TYPE* doc, int kind);
int AnyClassMarked();
int ChangeMarkedClasses(int code);
// Beat edits (beat_edits.h), the QRS-mix list (qrs_mix.h) and its pages (mix_pages.h).
int InsertBeatAtCursor(RECORD_DOC_TYPE* doc, int label);
int RelabelBeatsInRange(RECORD_DOC_TYPE* doc, int label);
int OpenQrsMix();
int GetDominantMixClass();
void SelectMixClassKind(int kind);
int CurrentMixKind();
void RelabelMixClasses(int code);
int SplitMixClass();
int MergeMixClasses();
void NextMixBeatPage();
void PrevMixBeatPage();
void NextMixClassPage();
void PrevMixClassPage();
void RebuildBeatMarks();
void MarkArtefactBeats();

std::uint8_t* ReadTrendSeries(RECORD_DOC_TYPE* doc, int kind);
