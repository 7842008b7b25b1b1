// The script editor commands that the command dispatcher forwards, until the editor is built.
//   OpenProgramList / LoadPrgProgram / SetPrgScreenMode / PrgScreenMode
//   the editor commands 2459 to 2488 and the pane scrolls, each by its name
//   PrgCalls     how often each command ran (the dispatcher's tests)
#pragma once

#include <map>
#include <string>

extern int PrgScreenMode;
extern std::map<std::string, int> PrgCalls;

int OpenProgramList();
int LoadPrgProgram();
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
void RunPrgProgram();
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
