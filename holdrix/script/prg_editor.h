// The script editor's state as the program file, start-up, shutdown, the panes and the
// editor's commands reach it.
//   PRG_MARKS / PrgMarks   the marked column, row and cell (right button), each a flag with a
//                          place relative to the first shown column or row
//   PRG_EDIT / PrgEdit     the instruction being edited: its cell's place and the 94-byte edit
//                          record with the box marked for the next pick
//   PrgList                the program-list buffer (names of the "cs" folder)
//   PRG_SCROLL / PrgScroll first shown column and row of the grid and how many fit, first
//                          shown line and the line after the last shown one of the list panes
//   kPrgCellWidth / kPrgCellHeight / kPrgGridTop   the grid's geometry in pane pixels
//   InitPrgEditor          start-up: name "prg001", nothing loaded or changed, everything cleared
//   ResetPrgScroll         what an open resets
//   ClearPrgMarks          marks cleared and the script command states set (prg_commands.cpp)
//   HandlePrgMouse         the script screen's mouse handler of a pane (prg_mouse.cpp)
#pragma once

#include <string>
#include <vector>

#include "holdrix/script/prg_program.h"
#include "platform/ui/ui_types.h"

// A cell (c, r) of the shown grid is drawn at (80c, 50r); its content and its click zone lie
// from y 50r + 22 to 50r + 68, x 80c + 4 to 80c + 80. The row mark band is y 50r + 19 .. 21,
// the column mark strip x 80c .. 80c + 3.
constexpr int kPrgCellWidth = 80;
constexpr int kPrgCellHeight = 50;
constexpr int kPrgGridTop = 22;

// The boxes of the function pane: operand slots 0..5, the operator and the relation.
constexpr int kPrgOperatorBox = 6;
constexpr int kPrgRelationBox = 7;

// The four list panes, in the order of their view types 106 .. 109.
enum PrgListPane { kListSysVars = 0, kListDefines, kListUserVars, kListOutputs, kPrgListPanes };

struct PRG_MARKS {
    int column = 0, columnAt = 0;  // flag, shown column
    int row = 0, rowAt = 0;        // flag, shown row
    int cell = 0, cellColumn = 0, cellRow = 0;
};

struct PRG_EDIT {
    int active = 0;
    int column = 0, row = 0;  // the edited cell in the grid
    CS_PRG_INSTRUCTION cell{};
    int box = -1;             // the marked box, -1 none
};

struct PRG_SCROLL {
    int firstColumn = 0;
    int firstRow = 0;
    int shownColumns = 0;  // set by the grid's painter from the pane's size
    int shownRows = 0;
    int firstLine[kPrgListPanes] = {};
    int endLine[kPrgListPanes] = {};  // the line after the last shown one
};

extern PRG_MARKS PrgMarks;
extern PRG_EDIT PrgEdit;
extern std::vector<std::string> PrgList;
extern PRG_SCROLL PrgScroll;

void InitPrgEditor();
void ResetPrgScroll();
void ClearPrgMarks();
void HandlePrgMouse(plat::HWND pane, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
