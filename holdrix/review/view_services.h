// What the frame's command dispatcher reaches of the review screens, until they are built:
// the document's panes and view modes, pane stepping and buttons, the class pages, the
// QRS-mix list and the QT view.
//   DRAW_WIN_TYPE                   one review pane (30 per document)
//   OpenRecordDocument / SetViewMode / HideAllPanes / RestoreRememberedScreenMode
//   ScrollPaneByButton / StepPanes / StepPanesForward / StepPanesBack / ResetPanePositions
//   OpenStripSaveDialog / PrintFromPane / SetPaneDoubleScale / SetStripClassButtons
//   PaintPaneToolbar / RepaintAllPanes / RepaintDiagnosisField
//   SelectEventKind / AnyClassMarked / ChangeMarkedClasses / InsertBeatAtCursor /
//   RelabelBeatsInRange / ClassEditStamp
//   OpenQrsMix / GetDominantMixClass / SelectMixClassKind / RelabelMixClasses / SplitMixClass /
//   MergeMixClasses / NextMixBeatPage / PrevMixBeatPage / NextMixClassPage / PrevMixClassPage
//   RebuildBeatMarks / MarkArtefactBeats
//   LoadQtAnalysis / SelectQtPlot / RebuildQtScatter / ReadPatientIdBlock / ClassPageReturn
//   WritePatientIdBlock             the 102-byte patient block into the record's header
//   ReadTrendSeries                 a new 1,500-byte trend series (delete[]), null when none
//   PaneCalls                       how often each pane service ran (the dispatcher's tests)
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "holdrix/frame/toolbar.h"
#include "holdrix/recordings/record_doc.h"
#include "platform/ui/ui_types.h"

struct DRAW_WIN_TYPE {
    plat::HWND window = nullptr;
    TOOLBAR_TYPE* toolbar = nullptr;
    int viewType = 0;
    int printState = 0;
    int reportReturn = 0;
    int classPage = 0;
    int classPage2 = 0;
    int pageKind = 0;
    int classFilter = 0;
    int selectedClass = -1;
    int pageSize = 5;
    int gridRows = 2, gridCols = 20, grid2Rows = 1, grid2Cols = 20;
    int pageIndex = 0;
    int selectionIndex = 0;
    int insertMode = 0;
    int cursorFlag = 0;
    int cursorFlag2 = 0;
    int cursor[2] = {-1, -1};
    int marks[2] = {-1, -1};
    int classMarks[4] = {};
    int shownItem = 0;
    int environment = 0;
    int startIndex = 0;
    long shownPosition = 0;
    int firstShow = 0;
};

extern std::map<std::string, int> PaneCalls;
extern std::uint32_t ClassEditStamp;
// The two command ids the class page hands to the end of a class re-analysis.
extern int ClassPageReturn[2];

// Creates the document on first use, loads the record into it, builds its panes and shows
// screen mode 6; 1 when opened.
int OpenRecordDocument(plat::HINSTANCE instance, plat::HWND main, const char* recordPath);
void SetViewMode(RECORD_DOC_TYPE* doc, int mode);
void HideAllPanes(RECORD_DOC_TYPE* doc);
void RestoreRememberedScreenMode();

void ScrollPaneByButton(RECORD_DOC_TYPE* doc, int command, plat::HWND pane);
void StepPanes(RECORD_DOC_TYPE* doc, int direction);
void StepPanesForward();
void StepPanesBack();
void ResetPanePositions();
void OpenStripSaveDialog(RECORD_DOC_TYPE* doc, int command, plat::HWND pane);
void PrintFromPane(RECORD_DOC_TYPE* doc, int command, plat::HWND pane);
void SetPaneDoubleScale(RECORD_DOC_TYPE* doc, plat::WPARAM command, plat::HWND pane);
void SetStripClassButtons(plat::HWND pane);
void PaintPaneToolbar(plat::HWND window, plat::HDC dc);
void RepaintAllPanes();
void RepaintPane(int index);
void RepaintDiagnosisField(int field);

void SelectEventKind(RECORD_DOC_TYPE* doc, int kind);
int AnyClassMarked();
void ChangeMarkedClasses(int code);
void InsertBeatAtCursor(RECORD_DOC_TYPE* doc, int label);
void RelabelBeatsInRange(RECORD_DOC_TYPE* doc, int label);

int OpenQrsMix();
int GetDominantMixClass();
void SelectMixClassKind(int code);
void RelabelMixClasses(int code);
int SplitMixClass();
int MergeMixClasses();
void NextMixBeatPage();
void PrevMixBeatPage();
void NextMixClassPage();
void PrevMixClassPage();
void RebuildBeatMarks();
void MarkArtefactBeats();

int LoadQtAnalysis();
void SelectQtPlot(int index);
void RebuildQtScatter(int command);
void ReadPatientIdBlock(RECORD_DOC_TYPE* doc, std::uint8_t out[102]);
// 1 when written into the X-form recording named by the current record path (the document's
// when none is set), through the working files when they hold it; 0 otherwise.
int WritePatientIdBlock(RECORD_DOC_TYPE* doc, const std::uint8_t block[102]);
std::uint8_t* ReadTrendSeries(RECORD_DOC_TYPE* doc, int kind);
