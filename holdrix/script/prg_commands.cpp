// The script editor commands before the editor is built: the commands count themselves.
//   PrgScreenMode, PrgCalls, and every call of prg_commands.h
#include "holdrix/script/prg_commands.h"

int PrgScreenMode = 5;
std::map<std::string, int> PrgCalls;

int OpenProgramList() { return 0; }
void SetPrgScreenMode(int mode) { PrgScreenMode = mode; }
void SetFunctionOperand(int) { ++PrgCalls["SetFunctionOperand"]; }
void InsertPrgColumn() { ++PrgCalls["InsertPrgColumn"]; }
void DeletePrgColumn() { ++PrgCalls["DeletePrgColumn"]; }
void InsertPrgRow() { ++PrgCalls["InsertPrgRow"]; }
void DeletePrgRow() { ++PrgCalls["DeletePrgRow"]; }
void DeletePrgInstruction() { ++PrgCalls["DeletePrgInstruction"]; }
void InsertPrgExpression() { ++PrgCalls["InsertPrgExpression"]; }
void InsertPrgForCycle() { ++PrgCalls["InsertPrgForCycle"]; }
void InsertPrgIf() { ++PrgCalls["InsertPrgIf"]; }
void InsertUserVariable() { ++PrgCalls["InsertUserVariable"]; }
void SaveFunctionToCell() { ++PrgCalls["SaveFunctionToCell"]; }
void ClearCellSelection() { ++PrgCalls["ClearCellSelection"]; }
void SaveProgramDialog() { ++PrgCalls["SaveProgramDialog"]; }
void ScrollPrgGridRight() { ++PrgCalls["ScrollPrgGridRight"]; }
void ScrollPrgGridLeft() { ++PrgCalls["ScrollPrgGridLeft"]; }
void ScrollPrgGridDown() { ++PrgCalls["ScrollPrgGridDown"]; }
void ScrollPrgGridUp() { ++PrgCalls["ScrollPrgGridUp"]; }
void ScrollSysVarPaneDown() { ++PrgCalls["ScrollSysVarPaneDown"]; }
void ScrollSysVarPaneUp() { ++PrgCalls["ScrollSysVarPaneUp"]; }
void ScrollSysDefPaneDown() { ++PrgCalls["ScrollSysDefPaneDown"]; }
void ScrollSysDefPaneUp() { ++PrgCalls["ScrollSysDefPaneUp"]; }
void ScrollUserVarPaneDown() { ++PrgCalls["ScrollUserVarPaneDown"]; }
void ScrollUserVarPaneUp() { ++PrgCalls["ScrollUserVarPaneUp"]; }
void ScrollSysOutPaneDown() { ++PrgCalls["ScrollSysOutPaneDown"]; }
void ScrollSysOutPaneUp() { ++PrgCalls["ScrollSysOutPaneUp"]; }
