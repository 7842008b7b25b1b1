// The file layer: the stdio-like surface every file of the program goes through.
// Failures of opens (in the creating modes), reads and writes are shown at once in a
// plain message box captioned "FILE I/O", so callers only test the result.
//   FileOpen/FileClose, FileRead/FileWrite (whole items), FileSeek/FileTell,
//   FileMove/FileDelete, FileReadLine, FileGetInfo, FilePrintf
//   FileReplaceWhole (a stored file rewritten through a temporary file beside it), FileCreateWhole,
//   FileOpenTemporary
//
// A handle is an opaque non-zero value; 0 is "no file". Handles of this layer never take
// the values 1 to 30, which belong to the memory-resident working files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/kernel/file.h"

using FileHandle = std::intptr_t;

// Modes "rb", "r+b", "wb", "w+b", "ab"; "wbx" / "w+bx" create the file only when the name is
// free, and fail without a box (LastError EEXIST) when it is taken.
FileHandle FileOpen(const char* name, const char* mode);
// Returns the number of whole items moved (0 when size is 0).
std::size_t FileRead(void* buffer, std::size_t size, std::size_t count, FileHandle handle);
std::size_t FileWrite(const void* buffer, std::size_t size, std::size_t count, FileHandle handle);
// The error of the first write to a disk file that failed through this handle (0: none; a
// memory-file slot has none).
int FileWriteError(FileHandle handle);
// Origin 0 from the start, 2 from the end; any other origin (1, from the current position,
// too) leaves the position. Returns 0, or -1 when the seek failed or the origin is not 0 or
// 2 (position unchanged), so that a caller never writes at a place it did not reach.
int FileSeek(FileHandle handle, long offset, int origin);
long FileTell(FileHandle handle);
// Positions are signed 32-bit: the longest file the layer reaches the end of. A longer one is
// no stored file of the program.
constexpr std::int64_t kLargestLayerFile = 2147483647;
int FileClose(FileHandle handle);
// 0 on success, 1 on failure; the target must not exist.
int FileMove(const char* from, const char* to);
// 0 on success, -1 on failure.
int FileDelete(const char* name);
// One line, its newline kept and a zero after it; null when the line does not fit in
// length - 2 bytes or the file ends before a newline (a last line without one gives null).
char* FileReadLine(char* buffer, int length, FileHandle handle);
// 1 and the file's information, or 0 after a message.
int FileGetInfo(FileHandle handle, plat::KFileInformation* information);
// Formats into 512 bytes and writes the text; returns what FileWrite returns.
std::size_t FilePrintf(FileHandle handle, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Writes `bytes` into a temporary file beside the file (FileOpenTemporary), flushes it and
// renames it over `path`, so a failed write never leaves a half-written or empty file; the
// file keeps its mode. 1 on success; 0 when the temporary file could not be written or
// renamed (it is then deleted and `path` is as it was).
int FileReplaceWhole(const char* path, const void* bytes, std::size_t size);
// The same for a new file: it takes the name only while the name is free, so a file another
// run made meanwhile is never replaced. 1 on success; -1 when the name is taken; 0 when the
// file could not be written.
int FileCreateWhole(const char* path, const void* bytes, std::size_t size);
// A new, empty temporary file "<path>.XXXXXX.tmp" beside `path`, read-write (the X's make a
// name no other run can take; only its owner may read it until it replaces a file); its
// native name in *temporary. 0 after a box when it cannot be made.
FileHandle FileOpenTemporary(const char* path, std::string* temporary);

// The kernel file behind a handle of this layer (for neighbours that need sizes or flushes).
plat::KFile* FileKernelHandle(FileHandle handle);
