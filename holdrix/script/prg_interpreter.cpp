// The walk over the grid and the four instruction cells.
//   PrgRun, RunPrgProgram, ClearPrgVariables, ExecPrgExpression, ExecPrgIf,
//   ExecPrgForStart, ExecPrgForEnd, ReadPrgIndex, ReadPrgOperandInt, ReadPrgOperandDouble,
//   WritePrgResultInt, WritePrgResultDouble
#include "holdrix/script/prg_interpreter.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "holdrix/script/prg_environment.h"
#include "holdrix/script/prg_program.h"

// Runs the loaded program by moving one position through its grid. RunPrgProgram resets this
// state, then looks at the current cell and calls the function for its type, which reads operands
// into the state, writes a result to operand A where there is one, and moves on. The helpers find
// their operands through the current position, so the order matters: element indexes first, then
// values, then the result, and the move last. The FOR end turns this round and moves first, to
// work with the operands of its FOR start. An error sets the failed flag, which ends the loop.
PRG_RUN_STATE PrgRun;

namespace {

std::string CellName(int row, int column) {
    return "cell (row " + std::to_string(row) + ", column " + std::to_string(column) + ")";
}

// Every message ends the walk.
bool Fail(const std::string& text) {
    // The run loop ignores what the cell functions return and looks at the flag set below; the
    // false result lets callers pass the failure up.
    ShowPrgError(text);
    PrgRun.failed = 1;
    return false;
}

bool InGrid(int row, int column) {
    return row >= 0 && row < Prg.header.rows && column >= 0 && column < Prg.rowLength;
}

// Has no range check of its own: RunPrgProgram tests the start, and Move tests a new position
// before storing it.
CS_PRG_INSTRUCTION& Current() { return PrgCell(PrgRun.row, PrgRun.column); }

// A move by the main (second = false) or the second exit: the column step of the current
// cell, then the row step of the same exit of the cell now standing at (row, new column).
bool Move(bool second, int extraRows = 0) {
    const CS_PRG_INSTRUCTION& from = Current();
    const long long column = static_cast<long long>(PrgRun.column) + (second ? from.secondColumnStep : from.mainColumnStep);
    if (column < 0 || column >= Prg.rowLength)
        return Fail("The walk leaves the grid at column " + std::to_string(column) + " from " +
                    CellName(PrgRun.row, PrgRun.column) + "!");
    const CS_PRG_INSTRUCTION& entered = PrgCell(PrgRun.row, static_cast<int>(column));
    // From row 2, column 3, a column step of 1 enters (2, 4); if that cell's row step is -1, the
    // walk goes to (1, 4). With a column step of 0 the entered cell is the current one, so its own
    // row step counts.
    const long long row =
        static_cast<long long>(PrgRun.row) + (second ? entered.secondRowStep : entered.mainRowStep) + extraRows;
    if (row < 0 || row >= Prg.header.rows)
        return Fail("The walk leaves the grid at row " + std::to_string(row) + " from " +
                    CellName(PrgRun.row, PrgRun.column) + "!");
    // Stored only after both checks, so a refused move leaves the position on the cell the message
    // names.
    PrgRun.column = static_cast<int>(column);
    PrgRun.row = static_cast<int>(row);
    return true;
}

// The variable an operand names, with its element width; null when it names none.
struct VAR_REF {
    CS_VAR_ENTRY_TYPE* entry = nullptr;
    bool doubles = false;
};

// Gives no message: an unknown table, an index outside it, and an entry that is unused or has no
// data come back as a null entry, which Element reports.
VAR_REF Resolve(const CS_OPERAND& o) {
    std::vector<CS_VAR_ENTRY_TYPE>* table = nullptr;
    switch (o.kind) {
    case kPrgUserInt: table = &Prg.intVars; break;
    case kPrgUserDouble: table = &Prg.doubleVars; break;
    case kPrgSystem: table = &PrgSysVars; break;
    case kPrgDefines: table = &PrgDefines; break;
    case kPrgOutputs: table = &PrgOutputs; break;
    default: return {};
    }
    if (o.index < 0 || static_cast<std::size_t>(o.index) >= table->size()) return {};
    CS_VAR_ENTRY_TYPE& e = (*table)[o.index];
    if (!e.inUse || !e.data) return {};
    return {&e, o.kind == kPrgUserDouble};
}

std::string OperandName(int slot) {
    static const char* kNames[6] = {"A", "B", "C", "the index of A", "the index of B", "the index of C"};
    return kNames[slot];
}

// The element at `index` of the variable an operand names, as the table holds it.
struct ELEMENT {
    bool isDouble = false;
    std::int32_t i = 0;
    double d = 0;
};

// Checks the variable and the index before reading, which is why the write functions call it as
// well. The value comes out in the table's own width, and conversion is left to the caller.
bool Element(int slot, std::int32_t index, ELEMENT* out) {
    const CS_OPERAND& o = Current().operand[slot];
    VAR_REF ref = Resolve(o);
    if (!ref.entry)
        return Fail("Operand " + OperandName(slot) + " of " + CellName(PrgRun.row, PrgRun.column) +
                    " names no variable (table " + std::to_string(o.kind) + ", entry " + std::to_string(o.index) +
                    ")!");
    if (index < 0 || static_cast<std::uint32_t>(index) >= ref.entry->count)
        return Fail("The index " + std::to_string(index) + " of \"" + std::string(ref.entry->name) + "\" in " +
                    CellName(PrgRun.row, PrgRun.column) + " is outside 0 .. " +
                    std::to_string(static_cast<long long>(ref.entry->count) - 1) + "!");
    out->isDouble = ref.doubles;
    if (ref.doubles) out->d = static_cast<double*>(ref.entry->data)[index];
    else out->i = static_cast<std::int32_t*>(ref.entry->data)[index];
    return true;
}

// Truncation toward zero, held to the 32-bit range (NaN gives 0).
std::int32_t Truncate(double v) {
    // NaN fails both comparisons below, and converting a double outside the 32-bit range is
    // undefined, so these cases are settled before the cast. Otherwise 2.9 gives 2 and -2.9 gives
    // -2.
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT_MAX;
    if (v <= -2147483648.0) return INT_MIN;
    return static_cast<std::int32_t>(v);
}

// An operand slot read as an integer at an element index (data types 1 and 2 read the
// named variable, 3 is the constant, any other 0).
bool SlotInt(int slot, std::int32_t index, std::int32_t* value) {
    const CS_OPERAND& o = Current().operand[slot];
    // A constant keeps its value in the field that otherwise holds the table entry, so it needs no
    // lookup and ignores the element index.
    if (o.dataType == kPrgTypeConst) {
        *value = o.index;
        return true;
    }
    if (o.dataType != kPrgTypeInt && o.dataType != kPrgTypeDouble) {
        *value = 0;
        return true;
    }
    ELEMENT e;
    if (!Element(slot, index, &e)) return false;
    *value = e.isDouble ? Truncate(e.d) : e.i;
    return true;
}

bool SlotDouble(int slot, std::int32_t index, double* value) {
    const CS_OPERAND& o = Current().operand[slot];
    if (o.dataType == kPrgTypeConst) {
        *value = o.index;
        return true;
    }
    if (o.dataType != kPrgTypeInt && o.dataType != kPrgTypeDouble) {
        *value = 0;
        return true;
    }
    ELEMENT e;
    if (!Element(slot, index, &e)) return false;
    *value = e.isDouble ? e.d : e.i;
    return true;
}

bool Present(int operand) { return Current().operand[operand].present != 0; }

void ResetIndexes(int count) {
    for (int i = 0; i < count; ++i) PrgRun.index[i] = 0;
}

bool ReadIndexes(int count) {
    for (int i = 0; i < count; ++i)
        if (!ReadPrgIndex(i)) return false;
    return true;
}

std::int32_t Wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

bool IntegerArithmetic(int op, std::int32_t b, std::int32_t c, std::int32_t* result) {
    switch (op) {
    // Working in 64 bits avoids signed overflow, which is undefined; Wrap then keeps the low 32
    // bits, so 2147483647 + 1 becomes -2147483648.
    case 1: *result = Wrap(static_cast<std::int64_t>(b) + c); return true;
    case 2: *result = Wrap(static_cast<std::int64_t>(b) - c); return true;
    case 3: *result = Wrap(static_cast<std::int64_t>(b) * c); return true;
    case 4:
        // Zero must stop the run before the division, and INT_MIN / -1 is caught because its
        // quotient 2147483648 does not fit in 32 bits. Other quotients drop the fraction, -7 / 2
        // giving -3.
        if (c == 0) return Fail("devide by zero (2)!");
        *result = (b == INT_MIN && c == -1) ? INT_MIN : b / c;
        return true;
    case 5: *result = b & c; return true;
    case 6: *result = b | c; return true;
    default:
        return Fail("The operator " + std::to_string(op) + " of " + CellName(PrgRun.row, PrgRun.column) +
                    " is unknown!");
    }
}

bool DoubleArithmetic(int op, double b, double c, double* result) {
    switch (op) {
    case 1: *result = b + c; return true;
    case 2: *result = b - c; return true;
    case 3: *result = b * c; return true;
    case 4:
        if (c == 0.0) return Fail("devide by zero (1)!");
        *result = b / c;
        return true;
    case 5:
    case 6: return Fail("relation error (1)!");
    default:
        return Fail("The operator " + std::to_string(op) + " of " + CellName(PrgRun.row, PrgRun.column) +
                    " is unknown!");
    }
}

// The checks of a FOR cell's operands (the FOR start, or the FOR start its end returns to).
bool ForOperandsGiven() {
    // Looks at the current cell, so a FOR end has to move onto its FOR start before calling this.
    if (Current().operand[kPrgOperandA].kind != kPrgUserInt) return Fail("FOR(A.. var not UserInt type!");
    if (!Present(kPrgOperandA) || !Present(kPrgOperandB) || !Present(kPrgOperandC))
        return Fail("FOR variables incomplete!");
    return true;
}

// Leaving a loop from its FOR start: the second exit's column step, then the row step of the
// cell entered plus one, to the row below the FOR end.
bool LeaveLoop() { return Move(true, 1); }

}  // namespace

// The index of operand C, number 2, sits in slot 5. It is read at element 0, so an index may be a
// constant or the first element of a variable, but cannot carry an index itself.
bool ReadPrgIndex(int operand) {
    PrgRun.index[operand] = 0;
    const int slot = operand + 3;
    if (!Current().operand[slot].present) return true;
    return SlotInt(slot, 0, &PrgRun.index[operand]);
}

// Uses the element index already in PrgRun.index, so that must be set for the current cell first;
// otherwise one from an earlier cell applies.
bool ReadPrgOperandInt(int operand) {
    return SlotInt(operand, PrgRun.index[operand], &PrgRun.intValue[operand]);
}

bool ReadPrgOperandDouble(int operand) {
    return SlotDouble(operand, PrgRun.index[operand], &PrgRun.doubleValue[operand]);
}

bool WritePrgResultInt() {
    const CS_OPERAND& a = Current().operand[kPrgOperandA];
    if (!a.present) return true;
    if (a.dataType == kPrgTypeConst) return Fail("I_CONST write error!");
    if (a.kind == kPrgSystem || a.kind == kPrgDefines) return Fail("SI_VAR write error (1)!");
    if (a.kind == kPrgUserDouble) return Fail("type error (3)!");
    if (a.dataType == kPrgTypeDouble) return Fail("type error (4)!");
    if (a.dataType != kPrgTypeInt || (a.kind != kPrgUserInt && a.kind != kPrgOutputs))
        return Fail("Operand A of " + CellName(PrgRun.row, PrgRun.column) + " can't take a result!");
    ELEMENT e;
    // Called for its checks alone: once it succeeds, Resolve cannot give null in the next line and
    // the index lies within the variable.
    if (!Element(kPrgOperandA, PrgRun.index[kPrgOperandA], &e)) return false;
    static_cast<std::int32_t*>(Resolve(a).entry->data)[PrgRun.index[kPrgOperandA]] = PrgRun.intResult;
    return true;
}

bool WritePrgResultDouble() {
    const CS_OPERAND& a = Current().operand[kPrgOperandA];
    if (!a.present) return true;
    // Outputs hold 32-bit integers, so a double result can go into the user double table and
    // nowhere else.
    if (a.kind != kPrgUserDouble) return Fail("type error (1)!");
    if (a.dataType != kPrgTypeDouble) return Fail("type error (2)!");
    ELEMENT e;
    if (!Element(kPrgOperandA, PrgRun.index[kPrgOperandA], &e)) return false;
    static_cast<double*>(Resolve(a).entry->data)[PrgRun.index[kPrgOperandA]] = PrgRun.doubleResult;
    return true;
}

void ClearPrgVariables() {
    // System variables and defines are left alone, so a program can read what they held before the
    // run.
    for (auto& e : Prg.intVars)
        if (e.inUse && e.data) std::memset(e.data, 0, static_cast<std::size_t>(e.count) * sizeof(std::int32_t));
    for (auto& e : Prg.doubleVars)
        if (e.inUse && e.data) std::memset(e.data, 0, static_cast<std::size_t>(e.count) * sizeof(double));
    for (auto& e : PrgOutputs)
        if (e.data) std::memset(e.data, 0, static_cast<std::size_t>(e.count) * sizeof(std::int32_t));
}

bool ExecPrgExpression() {
    ResetIndexes(3);
    if (!ReadIndexes(3)) return false;
    const CS_PRG_INSTRUCTION& cell = Current();
    if (!Present(kPrgOperandA)) return Fail("EXPRESSION parameter absent!");
    // A's data type picks the arithmetic, and B and C are converted as they are read: with 2.7 in
    // both and an integer A, the sum is 2 + 2 = 4, not 5.
    const bool doubles = cell.operand[kPrgOperandA].dataType == kPrgTypeDouble;
    if (cell.op == 0) {
        if (!Present(kPrgOperandB)) return Fail("EXPRESSION parameter absent!");
        if (!doubles) {
            if (!ReadPrgOperandInt(kPrgOperandB)) return false;
            PrgRun.intResult = PrgRun.intValue[kPrgOperandB];
            if (!WritePrgResultInt()) return false;
        } else {
            if (!ReadPrgOperandDouble(kPrgOperandB)) return false;
            PrgRun.doubleResult = PrgRun.doubleValue[kPrgOperandB];
            if (!WritePrgResultDouble()) return false;
        }
        // The move comes last, since the operand helpers look at the current cell and would
        // otherwise work on the next one.
        return Move(false);
    }
    if (!Present(kPrgOperandB) || !Present(kPrgOperandC)) return Fail("EXPRESSION parameter absent!");
    if (!doubles) {
        if (!ReadPrgOperandInt(kPrgOperandB) || !ReadPrgOperandInt(kPrgOperandC)) return false;
        if (!IntegerArithmetic(cell.op, PrgRun.intValue[kPrgOperandB], PrgRun.intValue[kPrgOperandC],
                               &PrgRun.intResult) ||
            !WritePrgResultInt())
            return false;
    } else {
        if (!ReadPrgOperandDouble(kPrgOperandB) || !ReadPrgOperandDouble(kPrgOperandC)) return false;
        if (!DoubleArithmetic(cell.op, PrgRun.doubleValue[kPrgOperandB], PrgRun.doubleValue[kPrgOperandC],
                              &PrgRun.doubleResult) ||
            !WritePrgResultDouble())
            return false;
    }
    return Move(false);
}

bool ExecPrgIf() {
    ResetIndexes(2);
    if (!ReadIndexes(2)) return false;
    const CS_PRG_INSTRUCTION& cell = Current();
    if (cell.relation == 0) return Fail("REL2 absent!");
    if (!Present(kPrgOperandA) || !Present(kPrgOperandB)) return Fail("IF parameter absent!");
    bool holds = false;
    // Here too A's data type decides: an integer A of 2 equals a double B of 2.9, which is
    // truncated to 2, while a double A of 2 does not.
    if (cell.operand[kPrgOperandA].dataType != kPrgTypeDouble) {
        if (!ReadPrgOperandInt(kPrgOperandA) || !ReadPrgOperandInt(kPrgOperandB)) return false;
        const std::int32_t a = PrgRun.intValue[kPrgOperandA], b = PrgRun.intValue[kPrgOperandB];
        switch (cell.relation) {
        case 7: holds = a != 0 && b != 0; break;
        case 8: holds = a != 0 || b != 0; break;
        case 9: holds = a < b; break;
        case 10: holds = a > b; break;
        case 11: holds = a == b; break;
        case 12: holds = a != b; break;
        case 13: holds = a <= b; break;
        case 14: holds = a >= b; break;
        // A relation not listed counts as not holding, so the walk takes the second exit without a
        // message.
        default: holds = false; break;
        }
    } else {
        if (!ReadPrgOperandDouble(kPrgOperandA) || !ReadPrgOperandDouble(kPrgOperandB)) return false;
        const double a = PrgRun.doubleValue[kPrgOperandA], b = PrgRun.doubleValue[kPrgOperandB];
        switch (cell.relation) {
        case 7:
        case 8: return Fail("relation error (2)!");
        case 9: holds = a < b; break;
        case 10: holds = a > b; break;
        // Neither less nor greater counts as equal, so a NaN on either side makes relation 11 hold
        // and 12 fail.
        case 11: holds = !(a < b || a > b); break;
        case 12: holds = a < b || a > b; break;
        case 13: holds = a <= b; break;
        case 14: holds = a >= b; break;
        default: holds = false; break;
        }
    }
    // A condition that holds leaves by the main exit, one that does not by the second.
    return Move(!holds);
}

bool ExecPrgForStart() {
    // The index slots are not read here or in ExecPrgForEnd, so a variable named by a loop operand
    // stands for its element 0.
    ResetIndexes(3);
    if (!ForOperandsGiven()) return false;
    if (!ReadPrgOperandInt(kPrgOperandB) || !ReadPrgOperandInt(kPrgOperandC)) return false;
    PrgRun.intResult = PrgRun.intValue[kPrgOperandB];
    if (!WritePrgResultInt() || !ReadPrgOperandInt(kPrgOperandA)) return false;
    // Tested before the first pass: from 0 to a limit of 3 the body runs with 0, 1 and 2, from 3
    // to 3 not once. Leaving from row 1 with a second row step of 3 lands on row 1 + 3 + 1 = 5.
    if (PrgRun.intValue[kPrgOperandA] >= PrgRun.intValue[kPrgOperandC]) return LeaveLoop();
    return Move(false);
}

bool ExecPrgForEnd() {
    PrgRun.index[kPrgOperandA] = PrgRun.index[kPrgOperandC] = 0;
    // After this move the current cell is the FOR start, and the rest of the function uses its
    // operands; those of the FOR end are not looked at.
    if (!Move(true)) return false;  // onto the loop's FOR start
    if (!ForOperandsGiven()) return false;
    // Read afresh on each pass, so a body that changes the counter or the limit changes the number
    // of passes.
    if (!ReadPrgOperandInt(kPrgOperandA) || !ReadPrgOperandInt(kPrgOperandC)) return false;
    PrgRun.intResult = Wrap(static_cast<std::int64_t>(PrgRun.intValue[kPrgOperandA]) + 1);
    if (!WritePrgResultInt()) return false;
    if (PrgRun.intResult >= PrgRun.intValue[kPrgOperandC]) return LeaveLoop();
    // Goes from the FOR start straight into the body; executing the FOR start again would set A
    // back to B.
    return Move(false);
}

int RunPrgProgram() {
    // The result is 1 whether the program ended, failed or was not loaded; an error during a run
    // shows in PrgRun.failed.
    if (!PrgLoaded || Prg.grid.empty()) return 1;
    // Clears the failed flag and the step count of the last run; with the flag still set the loop
    // would not start.
    PrgRun = PRG_RUN_STATE{};
    PrgRun.column = Prg.header.startColumn;
    PrgRun.row = Prg.header.startRow;
    ClearPrgVariables();
    while (!PrgRun.failed) {
        if (!InGrid(PrgRun.row, PrgRun.column)) {
            Fail("The start " + CellName(PrgRun.row, PrgRun.column) + " lies outside the grid!");
            break;
        }
        if (++PrgRun.steps > kPrgMaxSteps) {
            Fail("The program did not end within 100000000 steps; it was stopped at " +
                 CellName(PrgRun.row, PrgRun.column) + "!");
            break;
        }
        const CS_PRG_INSTRUCTION& cell = Current();
        if (!cell.present) break;
        switch (cell.type) {
        case kCellStop: return 1;
        case kCellForStart: ExecPrgForStart(); break;
        case kCellForEnd: ExecPrgForEnd(); break;
        case kCellExpression: ExecPrgExpression(); break;
        case kCellIf: ExecPrgIf(); break;
        default:
            // Start and path cells do no work and pass the walk on by their main exit.
            if (cell.type == kCellStart || (cell.type >= 7 && cell.type <= kCellLastPath)) {
                Move(false);
            } else {
                Fail(CellName(PrgRun.row, PrgRun.column) + " holds the cell type " + std::to_string(cell.type) +
                     ", outside 1 .. 13!");
            }
            break;
        }
    }
    return 1;
}
