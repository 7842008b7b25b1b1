// Opening, creating, converting, saving and closing the script program file.
//   Prg, PrgName, PrgLoaded, PrgChanged, PrgFilePath, LoadPrgProgram, SavePrgProgram,
//   ClosePrgProgram, ConvertPrgVersion1, ShowPrgError, FreePrgVarData, AllocPrgVarData
#include "holdrix/script/prg_program.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "holdrix/base/file_layer.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/message_box.h"
#include "holdrix/base/settings.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/review/script_hooks.h"
#include "holdrix/script/prg_commands.h"
#include "holdrix/script/prg_editor.h"
#include "holdrix/script/prg_environment.h"
#include "holdrix/script/prg_panes.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/file.h"
#include "platform/ui/system_message_box.h"
#include "platform/ui/window.h"

// Shared by the panes, the editor's cell access through PrgCell and the load, save and close calls
// below. The variables' data blocks hang on plain pointers that the vectors do not free, so
// FreePrgProgram has to run before the record is overwritten.
PRG_PROGRAM Prg;
char PrgName[kPrgNameSize] = {};
int PrgLoaded = 0;
int PrgChanged = 0;

namespace {

constexpr std::size_t kCellsPerWrite = 4096;

// A name with a separator, a drive colon or a ".." would reach outside the "cs" folder.
bool PlainFileName(const char* name) {
    // Null and empty names are refused before strpbrk and strstr read them. Two dots in a row are
    // refused anywhere, so "a..b" fails while "a.b" passes.
    if (!name || !*name) return false;
    if (std::strpbrk(name, "\\/:")) return false;
    return std::strstr(name, "..") == nullptr;
}

// Reads up to `bytes` bytes; what the file does not hold stays as it was (zero).
std::size_t ReadAsFarAsItGoes(FileHandle file, void* buffer, std::size_t bytes) {
    // Reading items of one byte makes the result a byte count, which ConvertPrgVersion1 uses to
    // trim its buffer.
    return bytes ? FileRead(buffer, 1, bytes, file) : 0;
}

bool WriteCells(FileHandle file, const std::vector<CS_PRG_INSTRUCTION>& grid) {
    // Cells are encoded in pieces, so a large grid needs no second full copy in memory. A grid of
    // 5000 cells goes out as 4096 and then 904, both through the same buffer.
    std::vector<std::uint8_t> piece(kCellsPerWrite * kPrgCellSize);
    for (std::size_t first = 0; first < grid.size(); first += kCellsPerWrite) {
        const std::size_t n = std::min(kCellsPerWrite, grid.size() - first);
        for (std::size_t i = 0; i < n; ++i) EncodePrgCell(grid[first + i], &piece[i * kPrgCellSize]);
        if (FileWrite(piece.data(), kPrgCellSize, n, file) != n) return false;
    }
    return true;
}

bool WriteVarTable(FileHandle file, const std::vector<CS_VAR_ENTRY_TYPE>& table) {
    std::vector<std::uint8_t> bytes(table.size() * kPrgVarEntrySize);
    for (std::size_t i = 0; i < table.size(); ++i) EncodePrgVarEntry(table[i], &bytes[i * kPrgVarEntrySize]);
    // The table is written as one item, so 1 means all of it went out. An empty table counts as
    // written without a call.
    return bytes.empty() || FileWrite(bytes.data(), bytes.size(), 1, file) == 1;
}

}  // namespace

// Shows one message for each way it can fail, so callers such as SavePrgProgram add none of their
// own.
bool WritePrgFile(const std::string& path, const PRG_PROGRAM& program, const char* openMessage) {
    const std::string temporary = path + ".tmp";
    FileHandle file = FileOpen(temporary.c_str(), "w+b");
    if (!file) {
        ShowPrgError(openMessage);
        return false;
    }
    std::uint8_t header[kPrgHeaderSize];
    EncodePrgHeader(program.header, header);
    // The chain stops at the first failed write. Its order is the file's layout, which ReadPrgFile
    // reads back in sequence: header, RW_BUFF, integer table, double table, grid; a change here
    // needs the same change there.
    bool ok = FileWrite(header, sizeof header, 1, file) == 1 &&
              FileWrite(program.rwBuff.data(), program.rwBuff.size(), 1, file) == 1 &&
              WriteVarTable(file, program.intVars) && WriteVarTable(file, program.doubleVars) &&
              WriteCells(file, program.grid);
    // The flush comes before the replacement, so that the old file is not given up for data that
    // has not been written out yet.
    if (ok && plat::KFileFlush(FileKernelHandle(file)) != 0) ok = false;
    FileClose(file);
    // The file is closed by now, and only a complete one takes the place of the old. The else
    // branch is also reached after success, which is why it tests ok again.
    if (ok && !plat::KFileReplace(temporary, path)) {
        ShowPrgError("The program file \"" + path + "\" could not be replaced (error " +
                     std::to_string(plat::LastError()) + "); it is kept as it was.");
        ok = false;
    } else if (!ok) {
        ShowPrgError("The program file \"" + path + "\" could not be written; it is kept as it was.");
    }
    if (!ok) FileDelete(temporary.c_str());
    return ok;
}

namespace {

// A new program: the default header, zero RW_BUFF and tables, a 50 x 100 grid holding the
// start cell at (0, 1) and the stop cell at (1, 1).
PRG_PROGRAM NewProgram() {
    PRG_PROGRAM p;
    p.header = NewPrgHeader(NewPrgStamp());
    p.rwBuff.assign(kPrgRwBuffSize, 0);
    p.intVars.assign(kNewPrgIntSlots, CS_VAR_ENTRY_TYPE{});
    p.doubleVars.assign(kNewPrgDoubleSlots, CS_VAR_ENTRY_TYPE{});
    p.grid.assign(static_cast<std::size_t>(kNewPrgColumns) * kNewPrgRows, CS_PRG_INSTRUCTION{});
    p.rowLength = kNewPrgColumns;
    // Cells are addressed as row * columns + column, so these two lie at index 1 and at index
    // columns + 1.
    p.grid[0 * kNewPrgColumns + 1] = NewPrgStartCell();
    p.grid[1 * kNewPrgColumns + 1] = NewPrgStopCell();
    return p;
}

void FreeUserVarData(PRG_PROGRAM& program) {
    for (auto& e : program.intVars) FreePrgVarData(e);
    for (auto& e : program.doubleVars) FreePrgVarData(e);
}

// The header read at the start of a file (zero where the file is shorter).
bool ReadHeader(FileHandle file, PRG_HEADER_TYPE* header) {
    std::uint8_t bytes[kPrgHeaderSize] = {};
    // Seeks to the start itself, so it does not depend on where the file stands; afterwards the
    // position is behind the bytes read.
    if (FileSeek(file, 0, 0) != 0) return false;
    ReadAsFarAsItGoes(file, bytes, sizeof bytes);
    *header = DecodePrgHeader(bytes);
    return true;
}

// Why a file is cut short of the program its header describes (its variable tables and grid
// would read as zeros: empty cells that run as a program of their own), or an empty text.
std::string CutFault(FileHandle file, const PRG_HEADER_TYPE& header) {
    // Without a kernel handle the size can't be told, and the file is let through. A file longer
    // than its header describes passes too, since bytes behind the grid are allowed.
    plat::KFile* k = FileKernelHandle(file);
    if (!k) return {};
    const long long size = plat::KFileSize(k);
    if (size < static_cast<long long>(kPrgHeaderSize))
        return "it is cut: its " + std::to_string(size) + " bytes are shorter than a program's " +
               std::to_string(kPrgHeaderSize) + "-byte header";
    const long long expected = PrgFileSize(header);
    if (size < expected)
        return "it is cut: it holds " + std::to_string(size) + " of the " + std::to_string(expected) +
               " bytes its header describes";
    return {};
}

// Reads from the current file position, so the integer table has to be read before the double
// table. Both buffers are sized before the read, and slots the file does not hold are decoded from
// zeros.
bool ReadVarTable(FileHandle file, std::vector<CS_VAR_ENTRY_TYPE>& table, int slots, const char* message) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes.assign(static_cast<std::size_t>(slots) * kPrgVarEntrySize, 0);
        table.assign(slots, CS_VAR_ENTRY_TYPE{});
    } catch (const std::bad_alloc&) {
        ShowPrgError(message);
        return false;
    }
    ReadAsFarAsItGoes(file, bytes.data(), bytes.size());
    for (int i = 0; i < slots; ++i) table[i] = DecodePrgVarEntry(&bytes[i * kPrgVarEntrySize]);
    return true;
}

// The counts of the entries in use, checked before their blocks are allocated.
std::string CheckVarCounts(const std::vector<CS_VAR_ENTRY_TYPE>& table, const char* what) {
    // Slots not in use may hold any count, because no block is allocated for them. The message
    // names the slot by its index from 0.
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].inUse && (table[i].count < 1 || table[i].count > kPrgMaxVarCount))
            return "its " + std::string(what) + " variable " + std::to_string(i) + " counts " +
                   std::to_string(table[i].count) + " elements, outside 1 .. 200000";
    return {};
}

// Stops at the first block that fails; those already made stay in the table for FreePrgProgram to
// release.
bool AllocVarBlocks(std::vector<CS_VAR_ENTRY_TYPE>& table, std::size_t width, const char* message) {
    for (auto& e : table)
        if (e.inUse && !AllocPrgVarData(e, width)) {
            ShowPrgError(message);
            return false;
        }
    return true;
}

}  // namespace

void FreePrgProgram(PRG_PROGRAM& program) {
    // The blocks go first, because the assignment below drops the only pointers to them.
    FreeUserVarData(program);
    program = PRG_PROGRAM{};
}

// Expects an empty record: the tables are assigned over whatever is there, without freeing older
// data blocks. After a 0 the caller has to call FreePrgProgram, as LoadPrgProgram does.
int ReadPrgFile(const std::string& path, PRG_PROGRAM& program, bool convertVersion1) {
    FileHandle file = FileOpen(path.c_str(), "rb");
    if (!file) {
        ShowPrgError("*.prg file can't open!");
        return 0;
    }
    PRG_HEADER_TYPE header;
    ReadHeader(file, &header);
    if (header.version != kPrgVersion) {
        // Closed before the conversion, which puts a new file in this one's place; the file is
        // then opened and its header read afresh. Versions that are not converted come the same
        // way and are left to CheckPrgHeader.
        FileClose(file);
        if (header.version == 1 && convertVersion1 && !ConvertPrgVersion1(path.c_str())) return 0;
        file = FileOpen(path.c_str(), "rb");
        if (!file) {
            ShowPrgError("*.prg file can't open!");
            return 0;
        }
        ReadHeader(file, &header);
    }
    // The header's limits are checked before its counts are used for the expected size and the
    // allocations below.
    std::string fault = CheckPrgHeader(header);
    if (fault.empty()) fault = CutFault(file, header);
    if (!fault.empty()) {
        FileClose(file);
        ShowPrgError("The program file \"" + path + "\" can't be opened: " + fault + ".");
        return 0;
    }
    program.header = header;
    try {
        program.rwBuff.assign(kPrgRwBuffSize, 0);
    } catch (const std::bad_alloc&) {
        FileClose(file);
        ShowPrgError("[int RW_BUFF] malloc error!");
        return 0;
    }
    FileSeek(file, static_cast<long>(kPrgHeaderSize), 0);
    ReadAsFarAsItGoes(file, program.rwBuff.data(), program.rwBuff.size());
    if (!ReadVarTable(file, program.intVars, header.intSlots, "[int CS_I_VAR] malloc error!") ||
        !ReadVarTable(file, program.doubleVars, header.doubleSlots, "[double CS_D_VAR] malloc error!")) {
        FileClose(file);
        return 0;
    }
    // The cast comes before the multiplication, so the product is formed in size_t and not in int.
    const std::size_t cells = static_cast<std::size_t>(header.columns) * header.rows;
    std::vector<std::uint8_t> bytes;
    try {
        bytes.assign(cells * kPrgCellSize, 0);
        program.grid.assign(cells, CS_PRG_INSTRUCTION{});
    } catch (const std::bad_alloc&) {
        FileClose(file);
        ShowPrgError("[CS_PRG_INSTRUCTION] malloc error!");
        return 0;
    }
    ReadAsFarAsItGoes(file, bytes.data(), bytes.size());
    FileClose(file);
    for (std::size_t i = 0; i < cells; ++i) program.grid[i] = DecodePrgCell(&bytes[i * kPrgCellSize]);
    // PrgCell depends on this matching the grid: with a row length of 50, cell (2, 3) is index 2 *
    // 50 + 3 = 103.
    program.rowLength = header.columns;

    fault = CheckVarCounts(program.intVars, "integer");
    if (fault.empty()) fault = CheckVarCounts(program.doubleVars, "double");
    if (!fault.empty()) {
        ShowPrgError("The program file \"" + path + "\" can't be opened: " + fault + ".");
        return 0;
    }
    if (!AllocVarBlocks(program.intVars, sizeof(std::int32_t), "[user I_VAR] malloc error!") ||
        !AllocVarBlocks(program.doubleVars, sizeof(double), "[user D_VAR] malloc error!"))
        return 0;
    return 1;
}

void ShowPrgError(const std::string& text) { plat::SystemMessageBox(text, "ERROR"); }

// free accepts null, and the pointer is cleared, so releasing an entry twice or one that never had
// a block does no harm.
void FreePrgVarData(CS_VAR_ENTRY_TYPE& entry) {
    std::free(entry.data);
    entry.data = nullptr;
}

bool AllocPrgVarData(CS_VAR_ENTRY_TYPE& entry, std::size_t width) {
    FreePrgVarData(entry);
    // A count of 0 still gets one element, because calloc may return null for zero bytes and that
    // would look like a lack of memory.
    entry.data = std::calloc(entry.count ? entry.count : 1, width);
    return entry.data != nullptr;
}

std::string PrgFilePath(const char* name) {
    // The folder setting is joined without a separator, so it has to end in one itself. Without
    // settings the path is relative to the current folder.
    return std::string(Settings ? Settings->CorventaPath : "") + "cs\\" + name + ".prg";
}

// The old program is closed before anything is reset, and PrgLoaded becomes 1 only once the file
// is read and bound, so a failed load leaves no program loaded.
int LoadPrgProgram() {
    // 1.
    BuildPrgColourRamp();
    PrgScreenMode = 5;
    // 2.
    if (PrgLoaded) ClosePrgProgram();
    if (PrgLoaded) return 0;
    // 3.
    PrgMarks = PRG_MARKS{};
    PrgEdit = PRG_EDIT{};
    PrgChanged = 0;
    if (!PlainFileName(PrgName)) {
        ShowPrgError("The program name \"" + std::string(PrgName) + "\" is no plain file name!");
        return 0;
    }
    const std::string path = PrgFilePath(PrgName);
    // 4. A program that does not exist is made with the defaults, without a message.
    if (FileHandle probe = FileOpen(path.c_str(), "rb")) {
        // The probe only tests whether the file opens. A new program is written out and then read
        // back like an existing one, so both take the same way into Prg.
        FileClose(probe);
    } else if (!WritePrgFile(path, NewProgram(), "*.prg file can't create!")) {
        return 0;
    }
    // 5 to 9; an open that fails part-way frees what it took.
    if (!ReadPrgFile(path, Prg, true) || !BindPrgEnvironment(RecordDoc)) {
        FreePrgEnvironment();
        FreePrgProgram(Prg);
        return 0;
    }
    PrgLoaded = 1;
    ResetPrgScroll();
    ClearPrgMarks();
    return 1;
}

// The target comes from PrgName at the time of the call, so PrgName must still name the loaded
// program here and in ClosePrgProgram. After a failed write PrgChanged stays set.
int SavePrgProgram() {
    plat::HCURSOR old = plat::SetCursor(WaitCursor);
    const bool ok = WritePrgFile(PrgFilePath(PrgName), Prg, "*.prg file can't open!");
    plat::SetCursor(old);
    if (!ok) return 0;
    PrgChanged = 0;
    return 1;
}

// With nothing loaded it returns 1 at once, so it can be called again without effect.
int ClosePrgProgram() {
    if (!PrgLoaded) return 1;
    FreePrgEnvironment();
    // Releases only the data blocks. The table entries and the grid stay, because SavePrgProgram
    // may still have to write them; FreePrgProgram empties the record after that.
    FreeUserVarData(Prg);
    if (PrgChanged &&
        ShowMessageBox(MainWindow, "The program was changed! Do you like to UPDATE?", "Saveing", 1) == 1)
        SavePrgProgram();
    FreePrgProgram(Prg);
    PrgList.clear();
    PrgLoaded = 0;
    PrgChanged = 0;
    return 1;
}

// Does not check the version itself, so it must be called for version 1 files only: a second run
// would move the references again, 1 to 2 and so on.
int ConvertPrgVersion1(const char* path) {
    FileHandle file = FileOpen(path, "rb");
    if (!file) {
        ShowPrgError("*.prg file can't open!");
        return 0;
    }
    PRG_HEADER_TYPE header;
    ReadHeader(file, &header);
    std::string fault = CheckPrgHeader(header);
    if (fault.empty()) fault = CutFault(file, header);
    if (!fault.empty()) {
        FileClose(file);
        ShowPrgError("The program file \"" + std::string(path) + "\" can't be converted: " + fault + ".");
        return 0;
    }
    // The whole file is rewritten through a temporary one; bytes behind the grid stay.
    std::vector<std::uint8_t> bytes;
    const long long expected = PrgFileSize(header);
    plat::KFile* k = FileKernelHandle(file);
    // The real size is used so that bytes behind the grid are carried over; the size from the
    // header serves only when there is no kernel handle.
    const long long size = k ? plat::KFileSize(k) : expected;
    try {
        bytes.assign(static_cast<std::size_t>(std::max(size, 0LL)), 0);
    } catch (const std::bad_alloc&) {
        FileClose(file);
        ShowPrgError("[CS_PRG_INSTRUCTION] malloc error!");
        return 0;
    }
    FileSeek(file, 0, 0);
    const std::size_t held = ReadAsFarAsItGoes(file, bytes.data(), bytes.size());
    FileClose(file);
    // Drops what could not be read, so that no filler zeros are written to the new file.
    bytes.resize(held);
    // 2. System-variable references 0..4 move up by one ("start_min" came in front); any
    // other becomes "start_min".
    const std::size_t gridAt = static_cast<std::size_t>(PrgGridOffset(header));
    const std::size_t cells = static_cast<std::size_t>(header.columns) * header.rows;
    for (std::size_t c = 0; c < cells; ++c) {
        const std::size_t cellAt = gridAt + c * kPrgCellSize;
        for (int s = 0; s < kPrgOperandSlots; ++s) {
            // A cell's operand slots begin at its byte 30. In a slot, byte 2 is the kind and the
            // four bytes from 3 on are the index, so the cells are patched in place without
            // decoding.
            const std::size_t slot = cellAt + 30 + s * kPrgOperandSize;
            if (slot + kPrgOperandSize > bytes.size()) break;
            if (bytes[slot + 2] != kPrgSystem) continue;
            const std::int32_t index = static_cast<std::int32_t>(GetU32(&bytes[slot + 3]));
            // Index 0 becomes 1 and 4 becomes 5, while 7 or -1 becomes 0.
            PutU32(&bytes[slot + 3], index >= 0 && index <= 4 ? index + 1 : 0);
        }
    }
    // 3.
    if (bytes.size() < kPrgHeaderSize) bytes.resize(kPrgHeaderSize, 0);
    // The new version number goes out in the same replacement as the moved references, so the file
    // on disk never has one without the other.
    header.version = kPrgVersion;
    EncodePrgHeader(header, bytes.data());
    const std::string temporary = std::string(path) + ".tmp";
    FileHandle out = FileOpen(temporary.c_str(), "w+b");
    if (!out) {
        ShowPrgError("*.prg file can't open!");
        return 0;
    }
    bool ok = FileWrite(bytes.data(), bytes.size(), 1, out) == 1 && plat::KFileFlush(FileKernelHandle(out)) == 0;
    FileClose(out);
    if (!ok || !plat::KFileReplace(temporary, path)) {
        FileDelete(temporary.c_str());
        ShowPrgError("The program file \"" + std::string(path) + "\" could not be converted; it is kept as it was.");
        return 0;
    }
    return 1;
}

// The review screens reach this code through these two pointers, so both functions must keep the
// signatures the hooks expect.
void InstallScriptHooks() {
    ScriptHooks.drawPane = DrawScriptPane;
    ScriptHooks.closeProgram = ClosePrgProgram;
}
