// The script editor's commands as the command dispatcher forwards them (opening a program is
// prg_program.h, running it prg_interpreter.h). Each edit returns 1 when made, -1 after a
// warning ("Warning", the program's message box) and 0 when nothing was marked for it.
//   PrgScreenMode / SetPrgScreenMode     5 program grid, 6 display, 7 none, 8 run
//   InsertPrgColumn ... InsertPrgIf      the grid edits around the marks (prg_grid_edit.cpp)
//   InsertUserVariable                   command 2467: "Insert User Variable"
//   SaveFunctionToCell / ClearCellSelection   commands 2468 and 2469: end the edit
//   SetFunctionOperand                   commands 2470 .. 2484: constant, operator, relation
//   OpenProgramList / SaveProgramDialog  commands 2485 and 2486 (prg_dialogs.cpp)
//   Scroll...                            one column, row or line, and a repaint
//   SetPrgCommandState / RepaintPrgPane  the script toolbar's buttons and the panes
//   PrgWarning                           a warning through the program's message box; -1
#pragma once

#include "holdrix/script/prg_interpreter.h"
#include "holdrix/script/prg_program.h"

extern int PrgScreenMode;

int SetPrgScreenMode(int mode);
int InsertPrgColumn();
int DeletePrgColumn();
int InsertPrgRow();
int DeletePrgRow();
int DeletePrgInstruction();
int InsertPrgExpression();
int InsertPrgForCycle();
int InsertPrgIf();
int InsertUserVariable();
int SaveFunctionToCell();
int ClearCellSelection();
int SetFunctionOperand(int command);
int OpenProgramList();
int SaveProgramDialog();
void ScrollPrgGridRight();
void ScrollPrgGridLeft();
void ScrollPrgGridDown();
void ScrollPrgGridUp();
void ScrollSysVarPaneDown();
void ScrollSysVarPaneUp();
void ScrollSysDefPaneDown();
void ScrollSysDefPaneUp();
void ScrollUserVarPaneDown();
void ScrollUserVarPaneUp();
void ScrollSysOutPaneDown();
void ScrollSysOutPaneUp();

// The state of a script toolbar button (2 greyed, 3 enabled, 4 pressed).
void SetPrgCommandState(int command, int state);
// Repaints the pane of the open document that shows view 106 .. 111.
void RepaintPrgPane(int viewType);
int PrgWarning(const char* text);
// The program name a dialog gave: 1 to 12 characters of a plain file name.
bool PrgNameAccepted(const char* name);
// A user variable in the first free slot of the integer or double table, its block zeroed;
// 1 when added, -1 after the warning (count outside 1 .. 200,000, no name, a full table).
int AddPrgUserVariable(const char* name, long count, bool isDouble);
