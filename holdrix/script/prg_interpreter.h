// The interpreter: walks the loaded program's grid from its start cell, cell by cell along
// the steps each cell carries, executing FOR, EXPRESSION and IF cells, until a stop cell, an
// empty cell or the first error message.
//   PRG_RUN_STATE / PrgRun    position, element indexes, operand values and results of a run
//   kPrgOperandA/B/C          operands A, B, C (slots 1-3, their indexes slots 4-6)
//   kPrgMaxSteps              the walk gives up after this many cells (a cycle)
//   RunPrgProgram             command 2488: runs the loaded program; 1
//   ClearPrgVariables         zeroes the user variables in use and the ten outputs
//   ExecPrgExpression / ExecPrgIf / ExecPrgForStart / ExecPrgForEnd
//                             execute the cell at the position and move on; false after a
//                             message (the position stays)
//   ReadPrgIndex              an operand's element index from its index slot
//   ReadPrgOperandInt / ReadPrgOperandDouble   an operand's value at its element index
//   WritePrgResultInt / WritePrgResultDouble   the result into A at its element index
//
// An operand's element is read and written at its table's width (user doubles are doubles,
// every other table 32-bit integers) and then converted as its data type says. Integer
// arithmetic wraps; INT_MIN / -1 gives INT_MIN.
#pragma once

#include <cstdint>

constexpr int kPrgOperandA = 0;
constexpr int kPrgOperandB = 1;
constexpr int kPrgOperandC = 2;
constexpr long long kPrgMaxSteps = 100000000;

struct PRG_RUN_STATE {
    int column = 0;
    int row = 0;
    std::int32_t index[3] = {};
    std::int32_t intValue[3] = {};
    double doubleValue[3] = {};
    std::int32_t intResult = 0;
    double doubleResult = 0;
    long long steps = 0;
    int failed = 0;  // a message was shown: the walk ends
};

extern PRG_RUN_STATE PrgRun;

int RunPrgProgram();
void ClearPrgVariables();
bool ExecPrgExpression();
bool ExecPrgIf();
bool ExecPrgForStart();
bool ExecPrgForEnd();
// Sets PrgRun.index[operand] from the operand's index slot (0 when the slot is empty).
bool ReadPrgIndex(int operand);
// Read operand A, B or C of the current cell into PrgRun.intValue / doubleValue.
bool ReadPrgOperandInt(int operand);
bool ReadPrgOperandDouble(int operand);
bool WritePrgResultInt();
bool WritePrgResultDouble();
