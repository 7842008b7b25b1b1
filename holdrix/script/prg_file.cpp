// Codecs of the program header, the variable entry and the grid cell; a new program's
// header and cells; the header limits.
//   EncodePrgHeader / DecodePrgHeader, EncodePrgVarEntry / DecodePrgVarEntry,
//   EncodePrgCell / DecodePrgCell, NewPrgHeader, NewPrgStamp, NewPrgStartCell,
//   NewPrgStopCell, CheckPrgHeader, PrgDoubleTableOffset, PrgGridOffset, PrgFileSize
#include "holdrix/script/prg_file.h"

#include <cassert>
#include <cstring>
#include <ctime>

#include "platform/kernel/byte_order.h"
#include "platform/kernel/clock.h"

namespace {

// Walks a byte image field by field in layout order; the codecs check that they end on
// the record's size.
struct Writer {
    // The caller's buffer, which must hold the whole record: no write is checked against its end.
    std::uint8_t* p;
    std::size_t at = 0;
    // Negative values are stored as their 32-bit two's complement pattern, which Reader::I32 turns
    // back.
    void I32(std::int32_t v) { PutU32(p + at, static_cast<std::uint32_t>(v)), at += 4; }
    void U32(std::uint32_t v) { PutU32(p + at, v), at += 4; }
    void U8(std::uint8_t v) { p[at++] = v; }
    // Copies memory as it is, without any byte-order conversion, so it suits byte and character
    // fields; numbers go through U32 or I32.
    void Bytes(const void* v, std::size_t n) { std::memcpy(p + at, v, n), at += n; }
};
struct Reader {
    const std::uint8_t* p;
    std::size_t at = 0;
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    std::uint32_t U32() {
        std::uint32_t v = GetU32(p + at);
        at += 4;
        return v;
    }
    std::uint8_t U8() { return p[at++]; }
    void Bytes(void* v, std::size_t n) { std::memcpy(v, p + at, n), at += n; }
};

// The same field order serves both directions.
template <typename IO, typename H>
void HeaderFields(IO& io, H& h) {
    // The branch is chosen at compile time and the other one is dropped, which lets the same list
    // run over a const header when encoding, where an assignment would not compile.
    auto i32 = [&](auto& v) {
        if constexpr (std::is_same_v<IO, Writer>) io.I32(v);
        else v = io.I32();
    };
    auto u8 = [&](auto& v) {
        if constexpr (std::is_same_v<IO, Writer>) io.U8(v);
        else v = io.U8();
    };
    // Takes the whole array by its size, so resizing such a field in the struct moves everything
    // behind it in the file.
    auto bytes = [&](auto& v) { io.Bytes(&v, sizeof v); };
    // This order is the file format. The eleven numbers up to creationStamp fill bytes 0 to 43, so
    // the next field starts at 44; inserting or swapping a field breaks existing files.
    i32(h.startColumn), i32(h.startRow), i32(h.version), i32(h.columns), i32(h.rows);
    i32(h.usedColumns), i32(h.usedRows), i32(h.intSlots), i32(h.doubleSlots);
    i32(h.instructionCounter), i32(h.creationStamp);
    // Unused stretches are carried both ways, so decoding and encoding a header gives them back
    // unchanged.
    bytes(h.unused44);
    // A single byte followed directly by a 4-byte number: the file has no padding, which is why
    // fields are walked one by one instead of copying the struct.
    u8(h.scatterAutorange), i32(h.scatterMax);
    bytes(h.unused241), bytes(h.scatterTexts);
    i32(h.scatterXUnits), i32(h.scatterXPixels), i32(h.scatterXOrigin), i32(h.scatterXMax);
    i32(h.scatterYUnits), i32(h.scatterYPixels), i32(h.scatterYOrigin), i32(h.scatterYMax);
    u8(h.scatterRegression), bytes(h.scatterValueNames), bytes(h.unused339);
    for (auto& bar : h.bar) {
        bytes(bar.texts);
        i32(bar.xUnits), i32(bar.xOrigin), i32(bar.xUnitValue), i32(bar.xGridStep);
        u8(bar.autoscale), i32(bar.yMax), i32(bar.yOrigin);
        bytes(bar.valueNames), bytes(bar.unused82);
    }
    bytes(h.trendNames), bytes(h.trendDims), bytes(h.trendAutoscale);
    // All maxima come first and then all origins, not in pairs per trend.
    for (auto& v : h.trendYMax) i32(v);
    for (auto& v : h.trendYOrigin) i32(v);
    bytes(h.unused620), i32(h.word632), i32(h.word636), bytes(h.unused640);
}

// Does for a grid cell what HeaderFields does for the header: one field list for both directions,
// with its order fixing the layout.
template <typename IO, typename C>
void CellFields(IO& io, C& c) {
    auto i32 = [&](auto& v) {
        if constexpr (std::is_same_v<IO, Writer>) io.I32(v);
        else v = io.I32();
    };
    auto u32 = [&](auto& v) {
        if constexpr (std::is_same_v<IO, Writer>) io.U32(v);
        else v = io.U32();
    };
    auto u8 = [&](auto& v) {
        if constexpr (std::is_same_v<IO, Writer>) io.U8(v);
        else v = io.U8();
    };
    u32(c.type), u32(c.present);
    io.Bytes(&c.title, sizeof c.title);
    // Each operand packs into seven bytes: three single bytes and a 4-byte index.
    for (auto& o : c.operand) u8(o.present), u8(o.dataType), u8(o.kind), i32(o.index);
    u8(c.op), u8(c.relation);
    i32(c.mainColumnStep), i32(c.mainRowStep), i32(c.secondColumnStep), i32(c.secondRowStep), i32(c.number);
}

// Does not check the length, so the text and its ending zero must fit the field. Bytes behind the
// zero keep their old content.
void SetText(char* field, const char* text) { std::strcpy(field, text); }

}  // namespace

// The closing assert catches a field list that no longer adds up to the record size, but only in
// builds that keep asserts.
void EncodePrgHeader(const PRG_HEADER_TYPE& header, std::uint8_t out[kPrgHeaderSize]) {
    Writer w{out};
    HeaderFields(w, header);
    assert(w.at == kPrgHeaderSize);
}

// Takes the values as they come. Run CheckPrgHeader on the result before using its sizes or
// offsets.
PRG_HEADER_TYPE DecodePrgHeader(const std::uint8_t in[kPrgHeaderSize]) {
    PRG_HEADER_TYPE h{};
    Reader r{in};
    HeaderFields(r, h);
    assert(r.at == kPrgHeaderSize);
    return h;
}

// Stores only the description of a variable; its values are not part of the record.
void EncodePrgVarEntry(const CS_VAR_ENTRY_TYPE& entry, std::uint8_t out[kPrgVarEntrySize]) {
    Writer w{out};
    w.U32(entry.inUse);
    w.U32(0);  // the data block's address means nothing on disk
    w.U32(entry.count);
    w.Bytes(entry.name, sizeof entry.name);
    assert(w.at == kPrgVarEntrySize);
}

CS_VAR_ENTRY_TYPE DecodePrgVarEntry(const std::uint8_t in[kPrgVarEntrySize]) {
    CS_VAR_ENTRY_TYPE e{};
    Reader r{in};
    e.inUse = r.U32();
    // Steps over the address slot to keep the following fields in place. The entry's data member
    // stays as the initializer set it, so a block has to be allocated from count before use.
    r.U32();
    e.count = r.U32();
    r.Bytes(e.name, sizeof e.name);
    assert(r.at == kPrgVarEntrySize);
    return e;
}

void EncodePrgCell(const CS_PRG_INSTRUCTION& cell, std::uint8_t out[kPrgCellSize]) {
    Writer w{out};
    CellFields(w, cell);
    assert(w.at == kPrgCellSize);
}

CS_PRG_INSTRUCTION DecodePrgCell(const std::uint8_t in[kPrgCellSize]) {
    CS_PRG_INSTRUCTION c{};
    Reader r{in};
    CellFields(r, c);
    assert(r.at == kPrgCellSize);
    return c;
}

PRG_HEADER_TYPE NewPrgHeader(std::int32_t stamp) {
    // Whatever is not set below stays zero, including the value names and the unused stretches.
    PRG_HEADER_TYPE h{};
    h.startColumn = 1;
    h.startRow = 0;
    h.version = kPrgVersion;
    h.columns = kNewPrgColumns;
    h.rows = kNewPrgRows;
    // Two columns and two rows, counted from 0, take in the start cell at column 1, row 0 and the
    // cell below it.
    h.usedColumns = 2;
    h.usedRows = 2;
    h.intSlots = kNewPrgIntSlots;
    h.doubleSlots = kNewPrgDoubleSlots;
    h.instructionCounter = 0;
    h.creationStamp = stamp;
    h.scatterAutorange = 0;
    h.scatterMax = 25000;
    for (auto& t : h.scatterTexts) SetText(t, "-");
    h.scatterXUnits = 45;
    h.scatterXPixels = 4;
    h.scatterXOrigin = 0;
    h.scatterXMax = 180;
    h.scatterYUnits = 45;
    h.scatterYPixels = 4;
    h.scatterYOrigin = 200;
    h.scatterYMax = 2000;
    h.scatterRegression = 0;
    // These four values are all that differs between the two bar plots; index 0 is the first plot.
    const std::int32_t xUnits[2] = {30, 100}, xOrigin[2] = {-10, 0}, xGrid[2] = {5, 20}, yMax[2] = {1200, 1000};
    for (int b = 0; b < 2; ++b) {
        PRG_BAR_DISPLAY& bar = h.bar[b];
        for (auto& t : bar.texts) SetText(t, "-");
        bar.xUnits = xUnits[b];
        bar.xOrigin = xOrigin[b];
        bar.xUnitValue = 1;
        bar.xGridStep = xGrid[b];
        bar.autoscale = 0;
        bar.yMax = yMax[b];
        bar.yOrigin = 0;
    }
    for (auto& t : h.trendNames) SetText(t, "-");
    for (auto& t : h.trendDims) SetText(t, "-");
    const std::int32_t trendMax[3] = {200, 100, 500}, trendOrigin[3] = {0, 50, -100};
    for (int i = 0; i < 3; ++i) {
        h.trendYMax[i] = trendMax[i];
        h.trendYOrigin[i] = trendOrigin[i];
    }
    h.word632 = 1;
    h.word636 = 2;
    return h;
}

// Mixes the clock's seconds with the low byte of the tick count by XOR on each byte: seconds
// 0x65A1B2C3 with tick 0x0F give 0x6AAEBDCC. Two calls with the same second and the same tick byte
// return the same stamp.
std::int32_t NewPrgStamp() {
    const std::uint32_t seconds = static_cast<std::uint32_t>(std::time(nullptr));
    const std::uint8_t tick = static_cast<std::uint8_t>(plat::GetTickCount());
    std::uint32_t stamp = 0;
    for (int i = 0; i < 4; ++i) stamp |= static_cast<std::uint32_t>(((seconds >> (8 * i)) & 0xFF) ^ tick) << (8 * i);
    // The mix is 0 when all four bytes of the seconds equal the tick byte; the fixed number stands
    // in, so 0 is never returned.
    return stamp == 0 ? 12345678 : static_cast<std::int32_t>(stamp);
}

// A row step of 1 with a column step of 0 leads from the start cell to the one directly below.
CS_PRG_INSTRUCTION NewPrgStartCell() {
    CS_PRG_INSTRUCTION c{};
    c.type = kCellStart;
    c.present = 1;
    c.mainRowStep = 1;
    return c;
}

// All steps stay 0, as no cell follows.
CS_PRG_INSTRUCTION NewPrgStopCell() {
    CS_PRG_INSTRUCTION c{};
    c.type = kCellStop;
    c.present = 1;
    return c;
}

// Returns an empty string for a usable header, otherwise a clause beginning with "its" that the
// caller completes into a sentence. The first limit broken is the one reported.
std::string CheckPrgHeader(const PRG_HEADER_TYPE& h) {
    if (h.columns < 1 || h.columns > kPrgMaxGridSide || h.rows < 1 || h.rows > kPrgMaxGridSide)
        return "its grid of " + std::to_string(h.columns) + " x " + std::to_string(h.rows) +
               " cells is outside 1 .. 10000 a side";
    // Sides that pass alone can still fail together: 2000 x 600 is 1200000 cells and is refused,
    // while 1000 x 1000 just passes.
    if (static_cast<long long>(h.columns) * h.rows > kPrgMaxGridCells)
        return "its grid of " + std::to_string(h.columns) + " x " + std::to_string(h.rows) +
               " cells holds more than 1000000 cells";
    // Zero entries are allowed; the table then takes no room in the file.
    if (h.intSlots < 0 || h.intSlots > kPrgMaxVarSlots || h.doubleSlots < 0 || h.doubleSlots > kPrgMaxVarSlots)
        return "its variable tables of " + std::to_string(h.intSlots) + " and " + std::to_string(h.doubleSlots) +
               " entries are outside 0 .. 10000";
    // Rows and columns count from 0, so a start equal to the grid's side is already outside. The
    // message gives the row first.
    if (h.startColumn < 0 || h.startColumn >= h.columns || h.startRow < 0 || h.startRow >= h.rows)
        return "its start cell (" + std::to_string(h.startRow) + ", " + std::to_string(h.startColumn) +
               ") lies outside the grid";
    return {};
}

// The double table follows the integer table directly, so its place depends on intSlots alone. The
// header should have passed CheckPrgHeader, which bounds the slot counts.
long PrgDoubleTableOffset(const PRG_HEADER_TYPE& h) {
    return kPrgVarTablesAt + static_cast<long>(kPrgVarEntrySize) * h.intSlots;
}

// The grid begins behind both variable tables, with all slots counted whether in use or not.
long PrgGridOffset(const PRG_HEADER_TYPE& h) {
    return kPrgVarTablesAt + static_cast<long>(kPrgVarEntrySize) * (h.intSlots + h.doubleSlots);
}

// Counts every cell of the grid, not just the used columns and rows. The product is formed in 64
// bits from its first factor on.
long long PrgFileSize(const PRG_HEADER_TYPE& h) {
    return PrgGridOffset(h) + static_cast<long long>(kPrgCellSize) * h.columns * h.rows;
}
