// The script editor commands that the command dispatcher forwards, until the editor is built
// (opening a program is prg_program.h, running it prg_interpreter.h).
//   OpenProgramList / SetPrgScreenMode / PrgScreenMode
//   the editor commands 2459 to 2487 and the pane scrolls, each by its name
//   PrgCalls     how often each command ran (the dispatcher's tests)
#pragma once

#include <map>
#include <string>

#include "holdrix/script/prg_interpreter.h"
#include "holdrix/script/prg_program.h"

extern int PrgScreenMode;
extern std::map<std::string, int> PrgCalls;

int OpenProgramList();
void SetPrgScreenMode(int mode);
void InsertPrgColumn();
void DeletePrgColumn();
void InsertPrgRow();
void DeletePrgRow();
void DeletePrgInstruction();
void InsertPrgExpression();
void InsertPrgForCycle();
void InsertPrgIf();
void InsertUserVariable();
void SaveFunctionToCell();
void ClearCellSelection();
void SetFunctionOperand(int command);
void SaveProgramDialog();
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
