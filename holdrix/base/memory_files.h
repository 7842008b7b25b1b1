// The memory-resident working files: the open record's recording ('X'), analysis result
// ('Y') and QRS-mix beat list ('Q') held whole in three RAM buffers (a long file's pieces are
// read into its buffer as they are needed: memory_files_fill.h).
//   MEMFILE_TAB / MemFiles          the program's one table: buffers, slots, flags
//   MEMFILE_SLOT / MEMFILE_BUFFER   one handle slot, one file's buffer
//   kMemFileSlots                   handles 1-10 belong to x, 11-20 to y, 21-30 to q
//   SetMemoryFileSizes              buffer sizes (40/50/25 MB by default; tests make them small)
//   AllocMemoryFiles / FreeMemoryFiles / ClearMemFileHandles
//   xFileOpen / xFileSeek / xFileRead / f_FileWrite / xFileTell / xFileClose, IsMemoryFileHandle,
//   EmptyMemoryFile, ShortenMemoryFile
//   LoadMemoryFiles / ReloadMemoryFiles / FlushMemoryFiles / RestoreWorkingFileSet
//                                   (memory_files_load.cpp)
//   MemoryFilesModified / UnwrittenWorkingFiles   what a write-back has still to write
//   CloseDocumentFile               the open document's hold on the recording, let go before
//                                   another record's files are loaded (the document sets it)
// A handle 1 to 30 is a slot of the table; any other handle belongs to the file layer.
// The table has no lock: the command gate keeps it to one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "holdrix/base/file_layer.h"

constexpr int kMemFileSlots = 30;
constexpr int kSlotsPerFile = 10;
constexpr int kMemFilePathLength = 400;
constexpr std::size_t kDefaultXBufferSize = 41943040;  // 40 MB
constexpr std::size_t kDefaultYBufferSize = 52428800;  // 50 MB
constexpr std::size_t kDefaultQBufferSize = 26214400;  // 25 MB
constexpr std::uint64_t kMemFileMinMegabytes = 150;    // physical memory needed, in MB

enum MemFileIndex { kMemX = 0, kMemY = 1, kMemQ = 2 };

struct MEMFILE_BUFFER {
    std::uint8_t* start = nullptr;    // buffer start
    std::uint8_t* dataEnd = nullptr;  // start + the file's length
    std::uint8_t* capEnd = nullptr;   // start + the buffer size
    int modified = 0;
    char path[kMemFilePathLength + 1] = {};      // full path in upper case (names are matched on it)
    char diskPath[kMemFilePathLength + 1] = {};  // the same path as the caller wrote it (the disk's name)
};

struct MEMFILE_SLOT {
    int inUse = 0;
    std::uint8_t* position = nullptr;  // an address inside the buffer
};

// Values of the analysis-state word, set by the analysis run control.
constexpr int kMemStateEnded = 5;         // the run reached its END stage
constexpr int kMemStateRunning = 6;       // a run writes the record's files
constexpr int kMemStateParamsWritten = 7; // the parameter block is being written before a run

struct MEMFILE_TAB {
    int available = 0;  // all three buffers were allocated
    int ramMode = 0;    // the buffers hold the current record's files
    int analysisState = 0;
    // Counts the changes of the buffers (each write, emptied or shortened file): the same
    // count later means nothing was written into them in between.
    std::uint64_t writes = 0;
    MEMFILE_BUFFER file[3];
    char folder[kMemFilePathLength + 1] = {};  // drive and directory of the loaded x file, separator kept
    MEMFILE_SLOT slot[kMemFileSlots + 1];      // index 1 to 30
};

extern MEMFILE_TAB MemFiles;

void SetMemoryFileSizes(std::size_t x, std::size_t y, std::size_t q);
void AllocMemoryFiles();
void FreeMemoryFiles();
void ClearMemFileHandles();

// The mode is not looked at for a loaded file. When the file's ten slots are all in use,
// "MAX_HANDLE overstep!" is shown and the file is opened on disk.
FileHandle xFileOpen(const char* name, const char* mode);
// Empties the buffer behind an open slot (its data end becomes its start) and marks it
// modified, for a writer that makes the file anew; 1, or 0 for any other handle.
int EmptyMemoryFile(FileHandle handle);
// When `name` is a loaded working file (matched as xFileOpen matches it) no shorter than
// `length`: its data end becomes start + length and it is marked modified; 1. Otherwise 0
// and nothing changes.
int ShortenMemoryFile(const char* name, std::size_t length);
// Whether a handle of xFileOpen is a slot of the working files (the file is loaded in RAM).
bool IsMemoryFileHandle(FileHandle handle);
// Origin 0 from the start, 2 from the data end. 0, or -1 when refused (position unchanged).
int xFileSeek(FileHandle handle, long offset, int origin);
std::size_t xFileRead(void* buffer, std::size_t size, std::size_t count, FileHandle handle);
std::size_t f_FileWrite(const void* buffer, std::size_t size, std::size_t count, FileHandle handle);
long xFileTell(FileHandle handle);
int xFileClose(FileHandle handle);

// Set by the record document, which lies above the working files: closes its open file
// handles (none when there is no document). Empty in a program without a document.
using CLOSE_DOCUMENT_FILE = void (*)();
inline constinit CLOSE_DOCUMENT_FILE CloseDocumentFile = nullptr;

// 1 when loaded (or the buffers are not available), 0 when RAM mode stays off.
int LoadMemoryFiles(const char* xPath);
int ReloadMemoryFiles();
// 0 when RAM mode is off, 1 when every modified file was written back, -1 when they could
// not all be written back: then none was, every modified file stays modified and the
// record's files stay as they were. The modified files go back as one set (see
// memory_files_load.cpp); a file that another program changed on the disk since this run
// read it is not written over (told once per load, and -1).
int FlushMemoryFiles();
// At a record's open, under its claim, before the leftovers go: a write-back of the
// working files that was cut short is settled (the earlier set put back when not every new
// file took its name, the new set kept when all did). The message to show (the journal has
// it too), or an empty text when nothing was cut short.
std::string RestoreWorkingFileSet(const char* xPath);
// Whether a buffer holds changes that are not on disk.
bool MemoryFilesModified();
// The files whose buffers hold such changes, quoted and separated by ", " as the disk names
// them; empty when none does.
std::string UnwrittenWorkingFiles();
