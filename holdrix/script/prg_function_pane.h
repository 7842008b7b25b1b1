// The function pane's line: fixed texts at their x and the boxes of the operand slots, the
// operator and the relation between them, shared by its painter and the mouse handler.
//   PRG_FUNCTION_ITEM / PrgFunctionLayout   the pieces of the line of a cell type
//   PrgFunctionBoxAt    the box under a point (slot 0..5, operator 6, relation 7), or -1
//   PrgOperatorText / PrgRelationText / PrgOperandText   what a box shows
//   kPrgFunctionLineY / kPrgFunctionBoxTop / kPrgFunctionBoxBottom
#pragma once

#include <string>
#include <vector>

#include "holdrix/script/prg_file.h"
#include "platform/gdi/gdi_types.h"

constexpr int kPrgFunctionLineY = 45;
constexpr int kPrgFunctionBoxTop = 40;
constexpr int kPrgFunctionBoxBottom = 60;

struct PRG_FUNCTION_ITEM {
    int box;  // -1 fixed text
    int x0, x1;
    const char* text;
};

// Measured with the pane's font, which it selects into `dc`.
std::vector<PRG_FUNCTION_ITEM> PrgFunctionLayout(plat::HDC dc, int cellType);
int PrgFunctionBoxAt(plat::HDC dc, int cellType, int x, int y);
const char* PrgOperatorText(int op);
const char* PrgRelationText(int relation);
std::string PrgOperandText(const CS_OPERAND& operand);
