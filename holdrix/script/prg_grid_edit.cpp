// The grid edits of the script toolbar: columns and rows inserted and deleted around the
// marks, and the FOR, EXPRESSION and IF instructions inserted and deleted at the marked cell.
// A refused edit warns and leaves the grid as it was.
//   InsertPrgColumn, DeletePrgColumn, InsertPrgRow, DeletePrgRow, InsertPrgExpression,
//   InsertPrgForCycle, InsertPrgIf, DeletePrgInstruction, PrgWarning
#include <algorithm>
#include <set>
#include <utility>

#include "holdrix/base/frame_state.h"
#include "holdrix/base/message_box.h"
#include "holdrix/script/prg_commands.h"
#include "holdrix/script/prg_editor.h"

namespace {

using Grid = std::vector<CS_PRG_INSTRUCTION>;

// A row-major window on a grid it does not own. `at` checks no bounds, so callers test `inside` or
// loop within the limits first. With 50 columns, cell (2, 3) is element 2 x 50 + 3 = 103.
struct GRID_VIEW {
    Grid& cells;
    int columns, rows;
    CS_PRG_INSTRUCTION& at(int row, int column) { return cells[static_cast<std::size_t>(row) * columns + column]; }
    bool inside(int row, int column) const { return row >= 0 && row < rows && column >= 0 && column < columns; }
};

// Writes through this view change the loaded program at once, so an edit using it must finish its
// checks before its first write.
GRID_VIEW Loaded() { return {Prg.grid, Prg.rowLength, Prg.header.rows}; }

// Both words must be 0; a cell with a type but no present flag counts as neither empty nor
// present.
bool Empty(const CS_PRG_INSTRUCTION& c) { return c.type == 0 && c.present == 0; }
bool DownPath(const CS_PRG_INSTRUCTION& c) { return c.present && c.type == 8 && c.mainRowStep == 1; }

// Titles, operands, operator and relation start zeroed, so a cell built here carries over nothing
// from the one it replaces.
CS_PRG_INSTRUCTION Cell(std::uint32_t type, int mainColumn, int mainRow, int secondColumn = 0, int secondRow = 0,
                        int number = 0) {
    CS_PRG_INSTRUCTION c{};
    c.type = type;
    c.present = 1;
    c.mainColumnStep = mainColumn;
    c.mainRowStep = mainRow;
    c.secondColumnStep = secondColumn;
    c.secondRowStep = secondRow;
    c.number = number;
    return c;
}

CS_PRG_INSTRUCTION DownwardPath() { return Cell(8, 0, 1); }

// The limits listed for CheckPrgHeader leave out the used counts, so they are clamped here to keep
// the loops over them inside the grid.
int UsedColumns() { return std::clamp(Prg.header.usedColumns, 0, Prg.rowLength); }
int UsedRows() { return std::clamp(Prg.header.usedRows, 0, Prg.header.rows); }

// Both ranges are half-open, and an empty range gives false.
bool AnyPresent(int row0, int row1, int column0, int column1) {
    GRID_VIEW g = Loaded();
    for (int r = row0; r < row1; ++r)
        for (int c = column0; c < column1; ++c)
            if (g.at(r, c).present) return true;
    return false;
}

// 1 + the highest column that holds a present cell, 1 when none does.
int HighestUsedColumn() {
    GRID_VIEW g = Loaded();
    for (int c = g.columns - 1; c >= 0; --c)
        for (int r = 0; r < g.rows; ++r)
            if (g.at(r, c).present) return c + 1;
    return 1;
}

// Marks are kept relative to the scrolled view: with first column 10 and a mark at 3, the grid
// column is 13. The range test matters because the sum can lie past the grid's edge.
bool MarkedColumn(int* m) {
    if (!PrgMarks.column) return false;
    *m = PrgScroll.firstColumn + PrgMarks.columnAt;
    return *m >= 0 && *m < Prg.rowLength;
}

bool MarkedRow(int* r) {
    if (!PrgMarks.row) return false;
    *r = PrgScroll.firstRow + PrgMarks.rowAt;
    return *r >= 0 && *r < Prg.header.rows;
}

bool MarkedCell(int* r, int* m) {
    if (!PrgMarks.cell) return false;
    *r = PrgScroll.firstRow + PrgMarks.cellRow;
    *m = PrgScroll.firstColumn + PrgMarks.cellColumn;
    return Loaded().inside(*r, *m);
}

// Every FOR start reaches its FOR end by its second-exit row step and back. A pair whose
// distance misses by one after a row moved is mended by `grow` (+1 after an insert, -1 after
// a delete); false with the message when a pair is still not found.
bool RepairForPairs(GRID_VIEW g, int grow, const char** message) {
    // For example, a FOR at row 4 with its end at row 6 holds steps 2 and -2. A row inserted at 5
    // moves the end to row 7: the start's step becomes 3 and the end's, which points upward and so
    // takes the opposite sign, becomes -3. Steps are mended as the scan goes, so on failure some
    // cells may already be changed; callers therefore pass a copy.
    for (int r = 0; r < g.rows; ++r) {
        for (int c = 0; c < g.columns; ++c) {
            CS_PRG_INSTRUCTION& cell = g.at(r, c);
            if (!cell.present || (cell.type != kCellForStart && cell.type != kCellForEnd)) continue;
            const bool start = cell.type == kCellForStart;
            const std::uint32_t partner = start ? kCellForEnd : kCellForStart;
            // A partner must lie in the same column and carry the same instruction number, so the
            // end of a nested or neighbouring FOR is not taken for this one's.
            auto hits = [&](int step) {
                return g.inside(r + step, c) && g.at(r + step, c).type == partner &&
                       g.at(r + step, c).number == cell.number;
            };
            if (hits(cell.secondRowStep)) continue;
            const int mended = cell.secondRowStep + (start ? grow : -grow);
            if (!hits(mended)) {
                *message = start ? "Phase error in the FOR (START) instruction!" : "Phase error in the FOR (END) instruction!";
                return false;
            }
            cell.secondRowStep = mended;
        }
    }
    return true;
}

// Each successful edit ends here, marking the program as changed and giving 1, the counterpart of
// the -1 from PrgWarning. A plain 0 from an edit means it did nothing and showed no message.
int Done() {
    PrgChanged = 1;
    return 1;
}

}  // namespace

int PrgWarning(const char* text) {
    ShowMessageBox(MainWindow, text, "Warning", 0);
    return -1;
}

int InsertPrgColumn() {
    int m = 0;
    if (!PrgLoaded || !MarkedColumn(&m)) return 0;
    const int used = UsedColumns(), rows = UsedRows();
    // The column that moves out at the right end must stay inside the grid.
    if (m + 1 >= Prg.rowLength || used >= Prg.rowLength) return PrgWarning("Out of range (right)!");
    if (m >= used || !AnyPresent(0, rows, m, used)) return PrgWarning("There is not instruction in the right side!");
    GRID_VIEW g = Loaded();
    // Copying runs from the right so that no cell is overwritten before it has moved. Column m
    // keeps its old cells for now, and the loop that fills the new column reads them.
    for (int r = 0; r < g.rows; ++r)
        for (int c = used - 1; c >= m; --c) g.at(r, c + 1) = g.at(r, c);
    // The header names the start cell by position, so it must follow the cell when that one is
    // shifted.
    if (Prg.header.startColumn >= m && Prg.header.startColumn < used) ++Prg.header.startColumn;
    Prg.header.usedColumns = used + 1;
    // The new column: a path where the cell on its left leads on, else empty.
    for (int r = 0; r < g.rows; ++r) {
        CS_PRG_INSTRUCTION& cell = g.at(r, m);
        if (Empty(cell)) continue;
        // A cell on the left that steps right, such as an IF's right exit, continues rightward.
        // Otherwise the path leads left: when the moved cell is an IF and its left corner stays
        // behind, that corner's column step is 0 and the new cell gets -1.
        if (m > 0 && g.at(r, m - 1).present)
            cell = Cell(7, g.at(r, m - 1).mainColumnStep == 1 ? 1 : -1, 0);
        else
            cell = CS_PRG_INSTRUCTION{};
    }
    return Done();
}

int DeletePrgColumn() {
    int m = 0;
    if (!PrgLoaded || !MarkedColumn(&m)) return 0;
    const int used = UsedColumns(), rows = UsedRows();
    if (m >= used || !AnyPresent(0, rows, m, used)) return PrgWarning("There is not instruction in the right side!");
    GRID_VIEW g = Loaded();
    // Only empty cells and type 7 paths may vanish with the column. The whole column is tested
    // before anything shifts, so a refusal leaves the grid intact.
    for (int r = 0; r < g.rows; ++r)
        if (!Empty(g.at(r, m)) && g.at(r, m).type != 7) return PrgWarning("Can't delete the marked column!");
    for (int r = 0; r < g.rows; ++r) {
        // Cells shift left in ascending order, and the last used column is then cleared, as it
        // would otherwise remain as a duplicate.
        for (int c = m; c + 1 < used; ++c) g.at(r, c) = g.at(r, c + 1);
        g.at(r, used - 1) = CS_PRG_INSTRUCTION{};
    }
    if (Prg.header.startColumn > m) --Prg.header.startColumn;
    Prg.header.usedColumns = used - 1;
    return Done();
}

int InsertPrgRow() {
    int r = 0;
    if (!PrgLoaded || !MarkedRow(&r)) return 0;
    const int used = UsedRows();
    // The new row goes below the marked one, at r + 1, so both that row and the last used row's
    // new place must exist.
    if (r + 1 >= Prg.header.rows || used >= Prg.header.rows) return PrgWarning("Out of range (down)!");
    if (r + 1 >= used || !AnyPresent(r + 1, used, 0, Prg.rowLength))
        return PrgWarning("There is not instruction in the down side!");
    // The edit is made on a copy and taken only when every FOR pair is found again.
    Grid copy = Prg.grid;
    GRID_VIEW g{copy, Prg.rowLength, Prg.header.rows};
    // Rows move from the bottom up so none is lost. Row r + 1 still holds its old cells
    // afterwards, which the next loop replaces or clears.
    for (int row = used - 1; row >= r + 1; --row)
        for (int c = 0; c < g.columns; ++c) g.at(row + 1, c) = g.at(row, c);
    for (int c = 0; c < g.columns; ++c) {
        CS_PRG_INSTRUCTION& cell = g.at(r + 1, c);
        const CS_PRG_INSTRUCTION& above = g.at(r, c);
        if (above.present && above.mainColumnStep == 0 && above.mainRowStep == 1)
            cell = DownwardPath();  // the cell above leads down into it
        else if (Empty(cell))
            continue;
        else if (cell.present && cell.mainRowStep != 0)
            cell = Cell(8, 0, cell.mainRowStep == 1 ? 1 : -1);
        else
            cell = CS_PRG_INSTRUCTION{};
    }
    const char* message = nullptr;
    // This must come before the swap: on failure the copy is dropped, and neither the grid nor the
    // header has been touched.
    if (!RepairForPairs(g, 1, &message)) return PrgWarning(message);
    Prg.grid.swap(copy);
    Prg.header.usedRows = used + 1;
    // The marked row itself stays in place, so a start cell on it keeps its row.
    if (Prg.header.startRow > r) ++Prg.header.startRow;
    return Done();
}

int DeletePrgRow() {
    int r = 0;
    if (!PrgLoaded || !MarkedRow(&r)) return 0;
    const int used = UsedRows();
    if (used < 1 || r >= used || !AnyPresent(r, used, 0, Prg.rowLength))
        return PrgWarning("There is not instruction in the down side!");
    GRID_VIEW loaded = Loaded();
    // Only empty cells and type 8 paths may be dropped. A start cell in this row also causes a
    // refusal, so the start row never needs handling for r itself.
    for (int c = 0; c < loaded.columns; ++c)
        if (!Empty(loaded.at(r, c)) && loaded.at(r, c).type != 8) return PrgWarning("Can't delete the marked row!");
    Grid copy = Prg.grid;
    GRID_VIEW g{copy, Prg.rowLength, Prg.header.rows};
    for (int row = r; row + 1 < used; ++row)
        for (int c = 0; c < g.columns; ++c) g.at(row, c) = g.at(row + 1, c);
    for (int c = 0; c < g.columns; ++c) g.at(used - 1, c) = CS_PRG_INSTRUCTION{};
    const char* message = nullptr;
    // Deleting a row between a FOR and its end shortens both steps by one, for instance 3 and -3
    // to 2 and -2.
    if (!RepairForPairs(g, -1, &message)) return PrgWarning(message);
    Prg.grid.swap(copy);
    Prg.header.usedRows = used - 1;
    if (Prg.header.startRow > r) --Prg.header.startRow;
    return Done();
}

int InsertPrgExpression() {
    int r = 0, m = 0;
    if (!PrgLoaded) return 0;
    // MarkedCell comes first so that PrgCell is reached only with a position inside the grid.
    if (!MarkedCell(&r, &m) || !DownPath(PrgCell(r, m))) return PrgWarning("Can't insert the expression!");
    // The counter is raised before use, so a counter of 7 gives number 8. Deleting an instruction
    // does not lower it, which keeps numbers from being handed out twice.
    PrgCell(r, m) = Cell(kCellExpression, 0, 1, 0, 0, ++Prg.header.instructionCounter);
    return Done();
}

int InsertPrgForCycle() {
    int r = 0, m = 0;
    if (!PrgLoaded) return 0;
    if (!MarkedCell(&r, &m) || r + 1 >= Prg.header.rows || !DownPath(PrgCell(r, m)) || !DownPath(PrgCell(r + 1, m)))
        return PrgWarning("Can't insert the for cicle!");
    // Both ends share one number, by which RepairForPairs and DeletePrgInstruction match them.
    const int number = ++Prg.header.instructionCounter;
    PrgCell(r, m) = Cell(kCellForStart, 0, 1, 0, 1, number);
    PrgCell(r + 1, m) = Cell(kCellForEnd, 0, 1, 0, -1, number);
    return Done();
}

int InsertPrgIf() {
    int r = 0, m = 0;
    if (!PrgLoaded) return 0;
    // The IF takes a block two rows high and three columns wide: the middle column must be
    // downward paths and the four side cells empty. With 50 columns, m may be 1 to 47.
    const bool fits = MarkedCell(&r, &m) && m >= 1 && m < Prg.rowLength - 2 && r + 1 < Prg.header.rows &&
                      DownPath(PrgCell(r, m)) && DownPath(PrgCell(r + 1, m)) && Empty(PrgCell(r, m - 1)) &&
                      Empty(PrgCell(r, m + 1)) && Empty(PrgCell(r + 1, m - 1)) && Empty(PrgCell(r + 1, m + 1));
    if (!fits) return PrgWarning("Can't insert the 'IF' instruction!");
    const int j = r + 1;
    // The main exit goes right, down through corner 9 and back left from corner 10; the second
    // goes left, down through 11 and back right from 12. Both meet at the join, type 13, which
    // leads on down.
    PrgCell(r, m) = Cell(kCellIf, 1, 0, -1, 0, ++Prg.header.instructionCounter);
    PrgCell(r, m - 1) = Cell(11, 0, 1);
    PrgCell(r, m + 1) = Cell(9, 0, 1);
    PrgCell(j, m - 1) = Cell(12, 1, 0);
    PrgCell(j, m + 1) = Cell(10, -1, 0);
    PrgCell(j, m) = Cell(13, 0, 1);
    // The right branch may reach past the former used width: an IF in column 4 puts corners in
    // column 5, so at least 6 columns are used.
    Prg.header.usedColumns = HighestUsedColumn();
    return Done();
}

int DeletePrgInstruction() {
    int r = 0, m = 0;
    if (!PrgLoaded) return 0;
    if (!MarkedCell(&r, &m)) return PrgWarning("There is not instruction!");
    GRID_VIEW g = Loaded();
    CS_PRG_INSTRUCTION& cell = g.at(r, m);
    if (!cell.present || (cell.type != kCellForStart && cell.type != kCellExpression && cell.type != kCellIf))
        return PrgWarning("There is not instruction!");
    if (cell.type == kCellExpression) {
        cell = DownwardPath();
    } else if (cell.type == kCellForStart) {
        // The end is found through the step stored in the start, then confirmed by type and number
        // before anything is replaced.
        const int end = r + cell.secondRowStep;
        if (cell.secondRowStep < 1 || !g.inside(end, m) || g.at(end, m).type != kCellForEnd ||
            g.at(end, m).number != cell.number)
            return PrgWarning("The path isn't clear!");
        // The cycle's body must hold nothing but type 8 paths, so instructions inside it have to
        // be deleted first.
        for (int row = r + 1; row < end; ++row)
            if (!(g.at(row, m).present && g.at(row, m).type == 8)) return PrgWarning("The path isn't clear!");
        for (int row = r; row <= end; ++row) g.at(row, m) = DownwardPath();
    } else {
        // Both branches, followed cell by cell from the IF, must be paths up to one join.
        std::set<std::pair<int, int>> visited;
        int joinRow = -1, joinColumn = -1;
        for (int branch = 0; branch < 2; ++branch) {
            int row = r, column = m + (branch == 0 ? cell.mainColumnStep : cell.secondColumnStep);
            row += branch == 0 ? cell.mainRowStep : cell.secondRowStep;
            for (int guard = 0;; ++guard) {
                // The guard ends a walk whose steps circle without reaching a join; a path without
                // repeats cannot be longer than the number of cells.
                if (!g.inside(row, column) || guard > g.columns * g.rows) return PrgWarning("The path isn't clear!");
                const CS_PRG_INSTRUCTION& c = g.at(row, column);
                if (c.present && c.type == 13) break;
                // Another instruction on a branch, such as a nested IF or an expression, stops the
                // deletion.
                if (!c.present || c.type < 7 || c.type > 12) return PrgWarning("The path isn't clear!");
                visited.insert({row, column});
                row += c.mainRowStep;
                column += c.mainColumnStep;
            }
            // The first branch sets the join, and the second must arrive at the same cell.
            if (branch == 1 && (row != joinRow || column != joinColumn)) return PrgWarning("The path isn't clear!");
            joinRow = row;
            joinColumn = column;
        }
        // The join must lie below the IF in its own column, because the two are then linked by a
        // straight downward path.
        if (joinColumn != m || joinRow <= r) return PrgWarning("The path isn't clear!");
        for (auto [row, column] : visited) g.at(row, column) = CS_PRG_INSTRUCTION{};
        for (int row = r; row <= joinRow; ++row) g.at(row, m) = DownwardPath();
    }
    // Removing an IF can empty the rightmost columns, so the used width is measured again.
    Prg.header.usedColumns = HighestUsedColumn();
    return Done();
}
