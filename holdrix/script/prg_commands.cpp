// The script editor's screen modes, marks, command states, scrolls and the commands that end
// or fill an edit.
//   PrgScreenMode, SetPrgScreenMode, ClearPrgMarks, SetPrgCommandState, RepaintPrgPane,
//   SaveFunctionToCell, ClearCellSelection, SetFunctionOperand, InsertUserVariable,
//   AddPrgUserVariable, PrgNameAccepted, and the Scroll... steps
#include "holdrix/script/prg_commands.h"

#include <cstring>

#include "holdrix/base/toolbar.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/review/draw_pane.h"
#include "holdrix/script/prg_dialogs.h"
#include "holdrix/script/prg_editor.h"
#include "holdrix/script/prg_panes.h"
#include "platform/ui/window.h"

// Keeps the state of an edit in step with what the script editor shows. Commands change the shared
// PrgEdit, PrgMarks and PrgScroll, then invalidate the panes concerned; the drawing follows later
// from that state. An edit works on the copy in PrgEdit.cell, which reaches the program's grid
// when SaveFunctionToCell accepts it. Ending an edit, changing the mode and scrolling the grid go
// through ClearPrgMarks, which also greys the buttons, so PrgEdit and PrgScreenMode must be set
// before it is called.
int PrgScreenMode = 5;

namespace {

constexpr int kGridView = 111;
constexpr int kFunctionView = 110;
constexpr int kFirstListView = 106;

DRAW_WIN_TYPE* PaneOfView(int view) {
    if (!RecordDoc) return nullptr;
    for (DRAW_WIN_TYPE* p : RecordDoc->panes)
        if (p && p->viewType == view) return p;
    return nullptr;
}

void SetStates(int first, int last, int state) {
    for (int id = first; id <= last; ++id) SetPrgCommandState(id, state);
}

// PrgEdit is emptied first because ClearPrgMarks greys 2468 to 2484 only when no edit is active.
// In the other order the operand buttons would stay enabled with no cell behind them.
void EndEdit() {
    PrgEdit = PRG_EDIT{};
    RepaintPrgPane(kGridView);
    RepaintPrgPane(kFunctionView);
    ClearPrgMarks();
}

void ScrollList(int listPane, int step) {
    int& first = PrgScroll.firstLine[listPane];
    // endLine is compared with the list's size, so a list whose last line is shown doesn't move
    // and isn't repainted.
    if (step > 0 && PrgScroll.endLine[listPane] < PrgListSize(listPane)) ++first;
    else if (step < 0 && first > 0) --first;
    else return;
    RepaintPrgPane(kFirstListView + listPane);
}

void ScrollGrid(int* first, int step, bool more) {
    if (!PrgLoaded) return;
    // The caller works out "more" for a step forward; a step back needs just a first cell above 0,
    // which is why the left and up steps pass false.
    if (step > 0 && more) ++*first;
    else if (step < 0 && *first > 0) --*first;
    else return;
    // The marks are kept relative to the first shown cell: they go with the old view.
    ClearPrgMarks();
    RepaintPrgPane(kGridView);
}

}  // namespace

void SetPrgCommandState(int command, int state) {
    if (!RecordDoc) return;
    // The command goes to the toolbar of each pane that has one, and a strip is invalidated just
    // when SetButtonState's answer differs from the state asked for.
    for (DRAW_WIN_TYPE* p : RecordDoc->panes)
        if (p && p->toolbar && SetButtonState(p->toolbar, command, state) != state && p->toolbar->window)
            plat::InvalidateRect(p->toolbar->window, nullptr, false);
}

void RepaintPrgPane(int viewType) {
    if (DRAW_WIN_TYPE* p = PaneOfView(viewType); p && p->hwnd) plat::InvalidateRect(p->hwnd, nullptr, true);
}

int SetPrgScreenMode(int mode) {
    PrgScreenMode = mode;
    PrgEdit = PRG_EDIT{};
    ClearPrgMarks();
    return 1;
}

void ClearPrgMarks() {
    // Read before the marks are emptied, so the grid is repainted when there was a mark to take
    // away.
    const bool shown = PrgMarks.column || PrgMarks.row || PrgMarks.cell;
    PrgMarks = PRG_MARKS{};
    SetStates(2459, 2466, kButtonDisabled);
    if (!PrgEdit.active) SetStates(2468, 2484, kButtonDisabled);
    SetPrgCommandState(2488, PrgScreenMode == 8 ? kButtonUp : kButtonDisabled);
    if (shown) RepaintPrgPane(kGridView);
}

int SaveFunctionToCell() {
    // The titles are asked for before the position is checked against the grid. Cancelling the
    // dialog stores nothing, yet the edit ends below all the same.
    if (PrgLoaded && PrgEdit.active && PrgAskFunctionTitles(&PrgEdit.cell) == 1 &&
        PrgEdit.row >= 0 && PrgEdit.row < Prg.header.rows && PrgEdit.column >= 0 && PrgEdit.column < Prg.rowLength) {
        PrgEdit.cell.present = 1;
        PrgCell(PrgEdit.row, PrgEdit.column) = PrgEdit.cell;
        PrgChanged = 1;
    }
    EndEdit();
    return 1;
}

int ClearCellSelection() {
    EndEdit();
    return 1;
}

int SetFunctionOperand(int command) {
    if (!PrgLoaded || !PrgEdit.active || command < 2470 || command >= 2485) return 0;
    CS_PRG_INSTRUCTION& cell = PrgEdit.cell;
    const int box = PrgEdit.box;
    if (command == 2470) {
        std::int32_t value = 0;
        if (PrgAskConstValue(&value) != 1) return 0;
        if (box >= 0 && box < kPrgOperandSlots) cell.operand[box] = CS_OPERAND{1, kPrgTypeConst, 0, value};
    } else if (command <= 2476) {
        // Commands 2471 to 2476 give operators 1 to 6 and are taken in the operator box alone.
        if (box == kPrgOperatorBox) cell.op = static_cast<std::uint8_t>(command - 2470);
    } else if (box == kPrgRelationBox) {
        // Commands 2477 to 2484 give relations 7 to 14, so 2480 stores 10. They share one
        // numbering with the operators.
        cell.relation = static_cast<std::uint8_t>(command - 2470);
    }
    RepaintPrgPane(kFunctionView);
    return 1;
}

int AddPrgUserVariable(const char* name, long count, bool isDouble) {
    if (count < 1 || count > static_cast<long>(kPrgMaxVarCount)) return PrgWarning("Block size is out of range!");
    if (!name || !*name) return PrgWarning("The variable has no name!");
    std::vector<CS_VAR_ENTRY_TYPE>& table = isDouble ? Prg.doubleVars : Prg.intVars;
    for (CS_VAR_ENTRY_TYPE& e : table) {
        if (e.inUse) continue;
        // The entry is built aside and copied into the table after its block was allocated, so a
        // failed allocation leaves the slot free. Being zeroed, it also ends a name that strncpy
        // had to cut.
        CS_VAR_ENTRY_TYPE entry{};
        entry.inUse = 1;
        entry.count = static_cast<std::uint32_t>(count);
        std::strncpy(entry.name, name, kPrgVarNameSize - 1);
        if (!AllocPrgVarData(entry, isDouble ? sizeof(double) : sizeof(std::int32_t))) {
            ShowPrgError(isDouble ? "[user d_VAR] malloc error!" : "[user I_VAR] malloc error!");
            return -1;
        }
        e = entry;
        PrgChanged = 1;
        RepaintPrgPane(kFirstListView + kListUserVars);
        return 1;
    }
    return PrgWarning(isDouble ? "The table of the double variables is full!"
                               : "The table of the integer variables is full!");
}

int InsertUserVariable() {
    if (!PrgLoaded) return 0;
    PRG_VARIABLE_ANSWER answer;
    if (PrgAskUserVariable(&answer) != 1) return 0;
    return AddPrgUserVariable(answer.name, answer.count, answer.isDouble);
}

bool PrgNameAccepted(const char* name) {
    const std::size_t length = name ? std::strlen(name) : 0;
    // A null name counts as length 0 and is refused here, before the lines below read it.
    if (length < 1 || length > static_cast<std::size_t>(kPrgNameMaxLength)) return false;
    if (std::strpbrk(name, "\\/:*?\"<>|") || std::strstr(name, "..")) return false;
    // Windows drops blanks and dots at the end of a file name, so "abc." would be saved under
    // another name than the one shown.
    return name[0] != ' ' && name[length - 1] != ' ' && name[length - 1] != '.';
}

void ScrollPrgGridRight() {
    // With first column 5 and 8 shown, 13 used columns give 13 < 13: the last one is in view and
    // the step is refused.
    ScrollGrid(&PrgScroll.firstColumn, 1,
               PrgScroll.firstColumn + PrgScroll.shownColumns < Prg.header.usedColumns);
}
void ScrollPrgGridLeft() { ScrollGrid(&PrgScroll.firstColumn, -1, false); }
void ScrollPrgGridDown() {
    ScrollGrid(&PrgScroll.firstRow, 1, PrgScroll.firstRow + PrgScroll.shownRows < Prg.header.usedRows);
}
void ScrollPrgGridUp() { ScrollGrid(&PrgScroll.firstRow, -1, false); }
void ScrollSysVarPaneDown() { ScrollList(kListSysVars, 1); }
void ScrollSysVarPaneUp() { ScrollList(kListSysVars, -1); }
void ScrollSysDefPaneDown() { ScrollList(kListDefines, 1); }
void ScrollSysDefPaneUp() { ScrollList(kListDefines, -1); }
void ScrollUserVarPaneDown() { ScrollList(kListUserVars, 1); }
void ScrollUserVarPaneUp() { ScrollList(kListUserVars, -1); }
void ScrollSysOutPaneDown() { ScrollList(kListOutputs, 1); }
void ScrollSysOutPaneUp() { ScrollList(kListOutputs, -1); }
