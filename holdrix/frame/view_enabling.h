// What the dispatcher does before and after a command to the main toolbar, the menus, the
// panes and the parameter file: the two open-file dialogs, the buttons of each screen, the
// preview's section items, the panes' reset for a view, the event-kind texts, and the check
// whether an opened record needs an analysis.
//   BrowseCompressedFile / BrowseRecordFile   1 when a file was chosen (import file path /
//                                  current record path), 0 when cancelled
//   OpenFileFolder                 where the next open-file dialog starts
//   EnableReportPageMenu           the preview menu's section items by their page counts
//   SetMainButtonsState            every command button of the main toolbar to one state
//   SetViewButtons / SelectViewButton   the buttons of the screen a command opens
//   CurrentViewButton              the command whose button is down
//   ResetViewPanes                 the panes' cursors and pages for a view
//   ToggleZoomButton               a pane's Zoom button to its doubled speed and gain
//   EventKindTexts / BuildEventKindTexts / RefreshEventKindCombos
//   ShowMainToolbar                shows and repaints the main toolbar, with the menu of its screen
//   UpdateMenuEnabling             the main menu's items by the open record and its form
//   PrepareAnalysisParams / RecordNeedsAnalysis
#pragma once

#include "platform/ui/ui_types.h"

constexpr int kEventKindCount = 21;
constexpr int kEventKindTextSize = 48;

extern char OpenFileFolder[100];
extern int CurrentViewButton;
extern char EventKindTexts[kEventKindCount][kEventKindTextSize];

int BrowseCompressedFile();
int BrowseRecordFile();
void EnableReportPageMenu();
void SetMainButtonsState(int state);
void SetViewButtons(int id);
void SelectViewButton(int id);
void ResetViewPanes(int id);
void ToggleZoomButton(int id, plat::HWND pane);
int BuildEventKindTexts();
int RefreshEventKindCombos();
int ShowMainToolbar();
void UpdateMenuEnabling();
int PrepareAnalysisParams();
int RecordNeedsAnalysis();
