// The script editor's dialogs (templates 3101 to 3110) and the questions they answer.
//   ListPrgPrograms       the program names of the "cs" folder (at most 20 characters, plain
//                         file names), sorted
//   PrgAskProgramName     3102: "Enter the program name[12]:"; 1 and the name on OK
//   PRG_VARIABLE_ANSWER / PrgAskUserVariable   3104 "Insert User Variable"
//   PrgAskFunctionTitles  3105 "Save the Function": the two title lines of the edited cell
//   PrgAskConstValue      3106 "(i)Const value"
//   PrgAskDisplay         3107 .. 3110: a plot's definition in the header (kPlot... of
//                         prg_display.h); 1 on OK
//   ReadPrgNumber         an item's whole text as a 32-bit number ("12x" refused)
// OpenProgramList (3101) and SaveProgramDialog (3103) are the commands of prg_commands.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "holdrix/script/prg_file.h"
#include "platform/ui/ui_types.h"

constexpr int kPrgListedNameMax = 20;

std::vector<std::string> ListPrgPrograms();
int PrgAskProgramName(std::string* name);

struct PRG_VARIABLE_ANSWER {
    char name[kPrgVarNameSize] = {};
    long count = 0;  // 0 when the size is no number
    bool isDouble = false;
};
int PrgAskUserVariable(PRG_VARIABLE_ANSWER* answer);
int PrgAskFunctionTitles(CS_PRG_INSTRUCTION* cell);
int PrgAskConstValue(std::int32_t* value);
int PrgAskDisplay(int plot);
bool ReadPrgNumber(plat::HWND dialog, int item, std::int32_t* value);
