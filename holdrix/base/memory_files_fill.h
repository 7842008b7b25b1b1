// Filling the working files' buffers piece by piece. A file of more than one piece (2 MB) is
// not read at its load: each piece is read the first time something needs it, and a thread
// that runs only while the program waits reads the pieces left, so that opening a long
// record costs what its first screen reads. Every buffer access asks first for what it uses.
//   kMemFilePiece                    the piece size
//   DeferMemoryFile                  a loaded file's pieces left to be read (the handle is kept)
//   StartMemoryFill                  the thread that reads the pieces left, once per load
//   FillMemoryFile / FillWholeMemoryFile   the pieces of a range, of the whole file, read now
//   DropMemoryFill                   a file's pieces are not needed any more (made anew)
//   WaitForMemoryFill                the thread's end, every piece read
//   StopMemoryFill                   the thread stopped and the handles closed, the rest unread
//   MemoryFillDone                   whether every piece of every file was read
//   HoldMemoryFillThread             tests: no filling thread, the accesses read every piece
// The buffers hold from the load on what the files held at that moment: the handles keep
// the files that were loaded, even when a file of that name replaces them.
#pragma once

#include <cstddef>

#include "platform/kernel/file.h"

constexpr std::size_t kMemFilePiece = std::size_t{1} << 21;

// File `f` of the table (its buffer's start and length already set) is read later from
// `file`, which is closed when the file is whole or the fill stops. `length` is more than a
// piece.
void DeferMemoryFile(int f, plat::KFile* file, std::size_t length);
void StartMemoryFill();
// [from, to) of file `f` holds the file's bytes when these return (nothing to do for a file
// read whole at its load). A piece that cannot be read whole keeps zeros past what was read.
void FillMemoryFile(int f, std::size_t from, std::size_t to);
void FillWholeMemoryFile(int f);
void DropMemoryFill(int f);
// Returns when the filling thread has read every piece left (at once when none runs).
void WaitForMemoryFill();
void StopMemoryFill();
bool MemoryFillDone();
// While held, a load starts no filling thread: each piece is read by the access that needs it
// first, so that a test knows which pieces are unread.
void HoldMemoryFillThread(bool held);
