// Steps shared by the block readers: reading a prepared head and the parts of a block,
// each bounded by the signal end and the reader's buffers.
//   ReadPreparedHead, BlockEnd, ReadBlockParts, ReportDamagedBlock
//   HEAD_WINDOW        the heads (and parts) of a walk over a recording on disk read in large pieces
#pragma once

#include <cstdint>
#include <vector>

#include "holdrix/base/file_layer.h"
#include "holdrix/recordings/plain_decoder.h"

// 1 and the head with the head transform undone; 0 at the end of a walk: a short read,
// or a position at or beyond the signal end less 1.
int ReadPreparedHead(FileHandle handle, long position, long signalEnd, BLOCK_HEAD* head);

// A walk over the heads of a whole recording reads the file in pieces of 64 KB, not with a
// seek and a read a head (a day has some 6,000 heads). A handle of the working files is read
// directly: its bytes are in memory already. A walk that also reads the blocks' parts (the
// minutes of an analysis) goes through the same window. Larger pieces would save few reads
// and cost more in fresh pages: a piece of this size comes from the heap, whose pages the
// next window reuses.
constexpr std::size_t kHeadWindowPiece = 64 * 1024;  // the bytes a refill reads (at least those asked for)
struct HEAD_WINDOW {
    FileHandle handle = 0;
    long start = 0;            // the file offset of bytes[0]
    std::size_t length = 0;    // the bytes held
    std::vector<std::uint8_t> bytes;
};
// As ReadPreparedHead, through the window.
int ReadPreparedHead(HEAD_WINDOW* window, long position, long signalEnd, BLOCK_HEAD* head);
// The offset behind the block whose head stands at position.
long BlockEnd(long position, const BLOCK_HEAD& head);
// Reads the data and mask parts of the block at position into buffer (head already in
// buffer->head). False after a message when they do not fit the buffers or the signal.
bool ReadBlockParts(FileHandle handle, long position, long signalEnd, PLAIN_BLOCK_BUFFER* buffer);
// As ReadBlockParts, through the window.
bool ReadBlockParts(HEAD_WINDOW* window, long position, long signalEnd, PLAIN_BLOCK_BUFFER* buffer);
void ReportDamagedBlock(long position, const char* what);
