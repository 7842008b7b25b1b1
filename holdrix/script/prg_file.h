// The script program file (".prg" in the "cs" folder) as stored records, and its codecs.
//   PRG_HEADER_TYPE / EncodePrgHeader / DecodePrgHeader     the 646-byte program header
//   PRG_BAR_DISPLAY                                          a 94-byte bar display block in it
//   CS_VAR_ENTRY_TYPE / EncodePrgVarEntry / DecodePrgVarEntry   a 33-byte variable table entry
//   CS_OPERAND / CS_PRG_INSTRUCTION / EncodePrgCell / DecodePrgCell   a 94-byte grid cell
//   NewPrgHeader / NewPrgStamp / NewPrgStartCell / NewPrgStopCell   what a new program holds
//   CheckPrgHeader     the limits a header must keep before anything is allocated for it
//   PrgDoubleTableOffset / PrgGridOffset / PrgFileSize   where the parts of a file lie
//
// File layout, in this order with no gaps (I, D, C, R from the header):
//   offset                    size       content
//   0                         646        program header (below)
//   646                       200,048    reserved block RW_BUFF, carried through unchanged
//   200,694                   33 x I     user integer variable table
//   200,694 + 33 I            33 x D     user double variable table
//   200,694 + 33 (I + D)      94 x C x R instruction grid, cell (row, col) at row x C + col
//
// Header (646 bytes):
//   0 i32 start column   4 i32 start row   8 i32 version (2)   12 i32 grid columns C
//   16 i32 grid rows R   20 i32 used columns   24 i32 used rows   28 i32 user integer slots I
//   32 i32 user double slots D   36 i32 instruction counter   40 i32 creation stamp
//   44 192 not used
//   236 u8 scatter autorange   237 i32 scatter maximum   241 8 not used
//   249 5 x 9 scatter texts (function, X name, Y name, X dimension, Y dimension)
//   294..322 8 x i32 scatter X units, X unit pixels, X origin, X maximum, the same for Y
//   326 u8 scatter regression   327 2 x 6 scatter value names   339 12 not used
//   351 bar display A (94)   445 bar display B (94)
//   539 3 x 9 trend Y names   566 3 x 9 trend Y dimensions   593 3 x u8 trend autoscale
//   596 3 x i32 trend Y maximum   608 3 x i32 trend Y origin   620 12 not used
//   632 i32 1   636 i32 2   640 6 not used
// Bar display (94 bytes): 0 5 x 9 texts, 45 i32 X units, 49 i32 X origin, 53 i32 X unit
//   value, 57 i32 X grid step, 61 u8 autoscale, 62 i32 Y maximum, 66 i32 Y origin,
//   70 2 x 6 value names, 82 12 not used.
//
// Variable entry (33 bytes): 0 u32 in use, 4 u32 data pointer (0 in files written here;
//   ignored when read), 8 u32 element count, 12 21 name (NUL-terminated).
//
// Cell (94 bytes): 0 u32 type 1..13 (0 empty), 4 u32 present, 8 11 first title line,
//   19 11 second title line, 30 6 x 7 operand slots, 72 u8 operator 0..6, 73 u8 relation
//   7..14, 74/78 i32 main exit column/row step, 82/86 i32 second exit column/row step,
//   90 i32 instruction number.
// Operand slot (7 bytes): u8 present, u8 data type (1 integer, 2 double, 3 integer
//   constant), u8 table kind (10 user int, 11 user double, 12 system, 13 defines,
//   14 outputs), i32 variable index or the constant's value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr std::size_t kPrgHeaderSize = 646;
constexpr std::size_t kPrgRwBuffSize = 200048;  // 50,012 32-bit words
constexpr std::size_t kPrgVarEntrySize = 33;
constexpr std::size_t kPrgCellSize = 94;
constexpr std::size_t kPrgOperandSize = 7;
constexpr int kPrgOperandSlots = 6;
constexpr long kPrgVarTablesAt = static_cast<long>(kPrgHeaderSize + kPrgRwBuffSize);
static_assert(kPrgVarTablesAt == 200694);
constexpr int kPrgVarNameSize = 21;
constexpr int kPrgTitleSize = 11;
constexpr int kPrgVersion = 2;

// A new program: 50 x 100 cells, 50 integer and 20 double slots.
constexpr int kNewPrgColumns = 50;
constexpr int kNewPrgRows = 100;
constexpr int kNewPrgIntSlots = 50;
constexpr int kNewPrgDoubleSlots = 20;

// Limits a header must keep before its tables and grid are allocated.
constexpr int kPrgMaxGridSide = 10000;
constexpr long long kPrgMaxGridCells = 1000000;
constexpr int kPrgMaxVarSlots = 10000;
constexpr std::uint32_t kPrgMaxVarCount = 200000;

// Table kinds of an operand.
enum PrgTableKind : std::uint8_t {
    kPrgUserInt = 10,
    kPrgUserDouble = 11,
    kPrgSystem = 12,
    kPrgDefines = 13,
    kPrgOutputs = 14,
};
// Data types of an operand.
enum PrgDataType : std::uint8_t { kPrgTypeInt = 1, kPrgTypeDouble = 2, kPrgTypeConst = 3 };

// Cell types.
enum PrgCellType : std::uint32_t {
    kCellStart = 1,
    kCellStop = 2,
    kCellForStart = 3,
    kCellForEnd = 4,
    kCellExpression = 5,
    kCellIf = 6,
    kCellLastPath = 13,  // 7..13 are paths and corners that only move on
};

struct PRG_BAR_DISPLAY {
    char texts[5][9];
    std::int32_t xUnits;
    std::int32_t xOrigin;
    std::int32_t xUnitValue;
    std::int32_t xGridStep;
    std::uint8_t autoscale;
    std::int32_t yMax;
    std::int32_t yOrigin;
    char valueNames[2][6];
    std::uint8_t unused82[12];
};

struct PRG_HEADER_TYPE {
    std::int32_t startColumn;
    std::int32_t startRow;
    std::int32_t version;
    std::int32_t columns;
    std::int32_t rows;
    std::int32_t usedColumns;
    std::int32_t usedRows;
    std::int32_t intSlots;
    std::int32_t doubleSlots;
    std::int32_t instructionCounter;
    std::int32_t creationStamp;
    std::uint8_t unused44[192];
    std::uint8_t scatterAutorange;
    std::int32_t scatterMax;
    std::uint8_t unused241[8];
    char scatterTexts[5][9];
    std::int32_t scatterXUnits;
    std::int32_t scatterXPixels;
    std::int32_t scatterXOrigin;
    std::int32_t scatterXMax;
    std::int32_t scatterYUnits;
    std::int32_t scatterYPixels;
    std::int32_t scatterYOrigin;
    std::int32_t scatterYMax;
    std::uint8_t scatterRegression;
    char scatterValueNames[2][6];
    std::uint8_t unused339[12];
    PRG_BAR_DISPLAY bar[2];
    char trendNames[3][9];
    char trendDims[3][9];
    std::uint8_t trendAutoscale[3];
    std::int32_t trendYMax[3];
    std::int32_t trendYOrigin[3];
    std::uint8_t unused620[12];
    std::int32_t word632;
    std::int32_t word636;
    std::uint8_t unused640[6];
};

// A variable table entry; in memory its data block holds `count` 32-bit integers (kinds 10,
// 12, 13, 14) or doubles (kind 11), allocated with std::calloc and released with std::free.
struct CS_VAR_ENTRY_TYPE {
    std::uint32_t inUse;
    void* data;
    std::uint32_t count;
    char name[kPrgVarNameSize];
};

struct CS_OPERAND {
    std::uint8_t present;
    std::uint8_t dataType;
    std::uint8_t kind;
    std::int32_t index;  // variable index, or the constant's value (data type 3)
};

struct CS_PRG_INSTRUCTION {
    std::uint32_t type;
    std::uint32_t present;
    char title[2][kPrgTitleSize];
    CS_OPERAND operand[kPrgOperandSlots];
    std::uint8_t op;
    std::uint8_t relation;
    std::int32_t mainColumnStep;
    std::int32_t mainRowStep;
    std::int32_t secondColumnStep;
    std::int32_t secondRowStep;
    std::int32_t number;
};

void EncodePrgHeader(const PRG_HEADER_TYPE& header, std::uint8_t out[kPrgHeaderSize]);
PRG_HEADER_TYPE DecodePrgHeader(const std::uint8_t in[kPrgHeaderSize]);
// The data pointer is written as 0.
void EncodePrgVarEntry(const CS_VAR_ENTRY_TYPE& entry, std::uint8_t out[kPrgVarEntrySize]);
// The data pointer of the result is null.
CS_VAR_ENTRY_TYPE DecodePrgVarEntry(const std::uint8_t in[kPrgVarEntrySize]);
void EncodePrgCell(const CS_PRG_INSTRUCTION& cell, std::uint8_t out[kPrgCellSize]);
CS_PRG_INSTRUCTION DecodePrgCell(const std::uint8_t in[kPrgCellSize]);

// The header of a new program with every default and the given creation stamp.
PRG_HEADER_TYPE NewPrgHeader(std::int32_t stamp);
// Each byte of the calendar time in seconds XORed with the low byte of the millisecond
// tick count; 12,345,678 when that gives 0.
std::int32_t NewPrgStamp();
// The two cells of a new program: the start at (0, 1) moving down, the stop at (1, 1).
CS_PRG_INSTRUCTION NewPrgStartCell();
CS_PRG_INSTRUCTION NewPrgStopCell();

// Empty when the header keeps the limits (C and R 1..10,000, C x R at most 1,000,000, I and D
// 0..10,000, the start cell inside the grid); otherwise what is wrong with it.
std::string CheckPrgHeader(const PRG_HEADER_TYPE& header);

// Offsets and the full size of a file with this header's tables and grid (header checked).
long PrgDoubleTableOffset(const PRG_HEADER_TYPE& header);
long PrgGridOffset(const PRG_HEADER_TYPE& header);
long long PrgFileSize(const PRG_HEADER_TYPE& header);
