// The loaded script program: its header, RW_BUFF, user variable tables and grid, and the
// operations that open, convert, save and close it. Exactly one program is loaded at a time.
//   PRG_PROGRAM / Prg                  the loaded program (valid while PrgLoaded is 1)
//   PrgName / PrgLoaded / PrgChanged   its name (base name of its file), loaded and changed flags
//   PrgFilePath                        CorventaPath + "cs\" + name + ".prg"
//   LoadPrgProgram    opens, or creates, the program named PrgName and binds it to the open
//                     record (prg_environment.h); 1, or 0 after a message
//   SavePrgProgram    writes the loaded program through a temporary file; 1, or 0
//   ClosePrgProgram   frees the program, first asking to save it when changed; 1
//   ConvertPrgVersion1  turns a version-1 file into version 2 in place; 1, or 0
//   ReadPrgFile / WritePrgFile / FreePrgProgram   a program file into and out of a record
//   ShowPrgError      a message under "ERROR"
//   InstallScriptHooks   hands the pane painter and ClosePrgProgram to the review screens
//                     (ScriptHooks, review/script_hooks.h); the frame calls it at start-up
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "holdrix/script/prg_file.h"

struct PRG_PROGRAM {
    PRG_HEADER_TYPE header{};
    std::vector<std::uint8_t> rwBuff;          // kPrgRwBuffSize bytes, carried unchanged
    std::vector<CS_VAR_ENTRY_TYPE> intVars;    // header.intSlots entries
    std::vector<CS_VAR_ENTRY_TYPE> doubleVars; // header.doubleSlots entries
    std::vector<CS_PRG_INSTRUCTION> grid;      // columns x rows cells, row by row
    int rowLength = 0;                         // C: the grid's row length for all cell addressing
};

constexpr int kPrgNameSize = 64;
constexpr int kPrgNameMaxLength = 12;

extern PRG_PROGRAM Prg;
extern char PrgName[kPrgNameSize];
extern int PrgLoaded;
extern int PrgChanged;

std::string PrgFilePath(const char* name);

int LoadPrgProgram();
int SavePrgProgram();
int ClosePrgProgram();
void InstallScriptHooks();
int ConvertPrgVersion1(const char* path);

void ShowPrgError(const std::string& text);

// Reads a program file (version 1 converted first when asked): header limits, tables, grid
// and a zeroed block for every user variable in use; 1, or 0 after a message (what was read
// stays in `program` for FreePrgProgram). A short file reads as far as it goes.
int ReadPrgFile(const std::string& path, PRG_PROGRAM& program, bool convertVersion1);
// Writes the whole program to a temporary file beside `path`, flushed and renamed over it;
// a failed write leaves the old file as it was. `openMessage` is shown when the temporary
// file can't be made.
bool WritePrgFile(const std::string& path, const PRG_PROGRAM& program, const char* openMessage);
// Frees the data blocks and empties the record.
void FreePrgProgram(PRG_PROGRAM& program);

// The cell at (row, column) of the loaded program; the caller keeps both inside the grid.
inline CS_PRG_INSTRUCTION& PrgCell(int row, int column) {
    return Prg.grid[static_cast<std::size_t>(row) * Prg.rowLength + column];
}
// Releases a variable's data block (the entry stays).
void FreePrgVarData(CS_VAR_ENTRY_TYPE& entry);
// Allocates and zeroes a data block of `count` elements of `width` bytes; false when the
// memory is not there.
bool AllocPrgVarData(CS_VAR_ENTRY_TYPE& entry, std::size_t width);
