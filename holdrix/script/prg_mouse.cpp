// The script screen's mouse: picking an instruction to edit, its boxes and the variables
// that fill them, the marks of the right button, and the display's plot definitions.
//   HandlePrgMouse
#include <algorithm>

#include "holdrix/base/toolbar.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/review/draw_pane.h"
#include "holdrix/script/prg_commands.h"
#include "holdrix/script/prg_dialogs.h"
#include "holdrix/script/prg_display.h"
#include "holdrix/script/prg_editor.h"
#include "holdrix/script/prg_function_pane.h"
#include "holdrix/script/prg_panes.h"
#include "platform/gdi/window_paint.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

namespace {

// Turns button releases on the script screen into editing steps that build on each other. A left
// click in the grid copies an instruction into PrgEdit, a click in the function pane then chooses
// one of its boxes, and a click in a list pane puts a variable into that box's operand. These
// changes stay in the copy; the grid's own cell is not written here. The right button sets a mark
// in the grid instead, and only while nothing is being edited.
constexpr int kGridView = 111;
constexpr int kFunctionView = 110;

const DRAW_WIN_TYPE* PaneOfWindow(plat::HWND window) {
    for (const DRAW_WIN_TYPE* p : RecordDoc->panes)
        if (p && p->hwnd == window) return p;
    return nullptr;
}

// The shown cell under a point, by the click zone x 80c + 4 .. 80c + 80, y 50r + 22 .. 50r + 68.
bool CellAt(int x, int y, int* column, int* row) {
    if (x < 4 || y < kPrgGridTop) return false;
    // At y 130 the row is 108 / 50 = 2, and 130 lies within its limit of 168; at y 120 it is 98 /
    // 50 = 1, whose limit is 118, so the gap between the rows hits nothing.
    const int c = (x - 4) / kPrgCellWidth, r = (y - kPrgGridTop) / kPrgCellHeight;
    if (x > kPrgCellWidth * c + kPrgCellWidth || y > kPrgCellHeight * r + 68) return false;
    if (c >= PrgScroll.shownColumns || r >= PrgScroll.shownRows) return false;
    *column = c;
    *row = r;
    return true;
}

void PickInstruction(int x, int y) {
    int c = 0, r = 0;
    if (!CellAt(x, y, &c, &r)) return;
    const int column = PrgScroll.firstColumn + c, row = PrgScroll.firstRow + r;
    const CS_PRG_INSTRUCTION& cell = PrgCell(row, column);
    // These are the types whose own operands the interpreter reads.
    if (!cell.present || (cell.type != kCellForStart && cell.type != kCellExpression && cell.type != kCellIf)) return;
    PrgEdit = PRG_EDIT{1, column, row, cell, -1};
    for (int id = 2468; id <= 2484; ++id) SetPrgCommandState(id, kButtonUp);
    RepaintPrgPane(kFunctionView);
    RepaintPrgPane(kGridView);
}

void MarkGrid(int x, int y) {
    const int c = x / kPrgCellWidth;
    // The narrow strips are tried before the cells: x 161 is 1 pixel into column 2 and marks that
    // column, while y 70 is 1 pixel into the strip of row 1, which starts at 50 + 19.
    if (x - kPrgCellWidth * c <= 3 && y >= kPrgGridTop && c < PrgScroll.shownColumns) {
        PrgMarks.column = 1;
        PrgMarks.columnAt = c;
        SetPrgCommandState(2459, kButtonUp);
        SetPrgCommandState(2460, kButtonUp);
    } else if (const int r = (y - 19) / kPrgCellHeight;
               y >= 19 && y - 19 - kPrgCellHeight * r <= 2 && r < PrgScroll.shownRows) {
        PrgMarks.row = 1;
        PrgMarks.rowAt = r;
        SetPrgCommandState(2461, kButtonUp);
        SetPrgCommandState(2462, kButtonUp);
    } else if (int column = 0, row = 0; CellAt(x, y, &column, &row)) {
        PrgMarks.cell = 1;
        PrgMarks.cellColumn = column;
        PrgMarks.cellRow = row;
        for (int id = 2463; id <= 2466; ++id) SetPrgCommandState(id, kButtonUp);
    } else {
        return;
    }
    RepaintPrgPane(kGridView);
}

void PickBox(plat::HWND window, int x, int y) {
    PrgEdit.box = -1;
    plat::HDC dc = plat::GetDC(window);
    PrgEdit.box = PrgFunctionBoxAt(dc, static_cast<int>(PrgEdit.cell.type), x, y);
    plat::ReleaseDC(window, dc);
    RepaintPrgPane(kFunctionView);
}

void PickVariable(int listPane, int y) {
    // The chosen box is used below as an index into the operand array, so it must lie within the
    // slots.
    if (y < kPrgListTop || PrgEdit.box < 0 || PrgEdit.box >= kPrgOperandSlots) return;
    const int line = PrgScroll.firstLine[listPane] + (y - kPrgListTop) / kPrgListStep;
    if (line >= PrgScroll.endLine[listPane]) return;
    const PRG_LIST_LINE l = PrgListLine(listPane, line);
    if (!l.kind) return;
    // User doubles are the one table with double elements; setting the type from the table here
    // agrees with the checks made when a result is written.
    const std::uint8_t type = l.kind == kPrgUserDouble ? kPrgTypeDouble : kPrgTypeInt;
    PrgEdit.cell.operand[PrgEdit.box] =
        CS_OPERAND{1, type, static_cast<std::uint8_t>(l.kind), static_cast<std::int32_t>(l.index)};
    RepaintPrgPane(kFunctionView);
}

}  // namespace

void HandlePrgMouse(plat::HWND window, plat::UINT message, plat::WPARAM, plat::LPARAM lParam) {
    using namespace plat;
    if (!RecordDoc || RecordDoc->screenMode != 29 || !PrgLoaded) return;
    if (message != WM_LBUTTONDOWN && message != WM_LBUTTONUP && message != WM_RBUTTONDOWN && message != WM_RBUTTONUP)
        return;
    const DRAW_WIN_TYPE* pane = PaneOfWindow(window);
    if (!pane) return;
    // Runs on presses as well as releases, so a mark lasts until the next button message that gets
    // this far.
    ClearPrgMarks();
    // The 16-bit halves are signed: 0xFFFF means -1, a point left of or above the window.
    const int x = static_cast<std::int16_t>(LOWORD(lParam)), y = static_cast<std::int16_t>(HIWORD(lParam));
    const int view = pane->viewType;
    if (message == WM_LBUTTONUP) {
        if (view == kGridView && PrgScreenMode == 5 && !PrgEdit.active) {
            PickInstruction(x, y);
        } else if (view == kGridView && PrgScreenMode == 6) {
            RECT client{};
            GetClientRect(window, &client);
            if (PrgAskDisplay(PrgDisplayPlotAt(client, x, y)) == 1) RepaintPrgPane(kGridView);
        } else if (view == kFunctionView && PrgEdit.active) {
            PickBox(window, x, y);
        } else if (view >= 106 && view <= 109 && PrgEdit.active) {
            // Views 106 to 109 stand for the list panes 0 to 3.
            PickVariable(view - 106, y);
        }
    } else if (message == WM_RBUTTONUP && view == kGridView && PrgScreenMode == 5 && !PrgEdit.active) {
        MarkGrid(x, y);
    }
}
