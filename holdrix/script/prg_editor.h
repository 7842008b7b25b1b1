// The script editor's state as the program file, start-up, shutdown and the review panes
// reach it. The editor itself (its commands and mouse handling) is prg_commands.h.
//   PrgSelection       the selected cell (none: active 0)
//   PrgEditState       the editor's two edit states
//   PrgList            the program-list buffer (names of the "cs" folder)
//   PrgScroll          first shown column and row of the grid, first shown line of the four
//                      list panes
//   InitPrgEditor      start-up: name "prg001", nothing loaded or changed, everything cleared
//   ResetPrgScroll / ClearPrgMarks   what an open resets
//   HandlePrgMouse     the script screen's mouse handler of a pane
#pragma once

#include <string>
#include <vector>

#include "holdrix/script/prg_program.h"
#include "platform/ui/ui_types.h"

struct PRG_SELECTION {
    int active = 0;
    int column = 0;
    int row = 0;
};

struct PRG_SCROLL {
    int firstColumn = 0;
    int firstRow = 0;
    int firstLine[4] = {};  // system variables, defines, user variables, outputs
};

extern PRG_SELECTION PrgSelection;
extern int PrgEditState[2];
extern std::vector<std::string> PrgList;
extern PRG_SCROLL PrgScroll;

void InitPrgEditor();
void ResetPrgScroll();
void ClearPrgMarks();
void HandlePrgMouse(plat::HWND pane, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
