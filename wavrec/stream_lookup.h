// Finding streams and their blocks in a record opened for reading.
//   FindStream                a stream-table entry by name (case-insensitive) and parent
//   StreamBlockEntry, StreamBlockList   one stream's blocks with the item numbers they hold
//   BuildStreamBlockList      walks the record's block table for one stream
//   FindDataBlock             the data block (entries 2 .. count - 2) holding an item
//   NextListEntry, LastListEntry
#pragma once

#include "wavrec/record.h"

#include <cstdint>
#include <vector>

namespace wavrec {

inline constexpr int kNoEntry = -1;

// The stream number of the first entry in table order with this name and parent, or kNoEntry.
int FindStream(const WavrecRecord* record, const char* name, uint16_t parent);

struct StreamBlockEntry {
    uint32_t position = 0;  // in the record's block table
    uint32_t first = 0;     // first item number: the item counts of the stream's earlier blocks
    uint32_t last = 0;      // first + count - 1, or first when the count is 0
    uint32_t items = 0;
    uint16_t tag = 0;
};
// Entry 0 the descriptor, entry 1 the parameter block (signal) or the empty block
// (annotation), the last entry the close block; the data blocks lie between.
using StreamBlockList = std::vector<StreamBlockEntry>;

// false on a record not opened for reading, for a stream whose blocks do not start with its
// descriptor or have fewer than three blocks, or whose item numbers overflow 32 bits.
bool BuildStreamBlockList(const WavrecRecord* record, uint16_t stream, StreamBlockList& list);

// Binary search over the data blocks; kNoEntry for a list of fewer than four entries or an
// item no data block holds. A block without items never holds one.
int FindDataBlock(const StreamBlockList& list, uint32_t item);

// The data block behind entry, or kNoEntry behind entry count - 2.
int NextListEntry(const StreamBlockList& list, int entry);
// The close block.
int LastListEntry(const StreamBlockList& list);

}  // namespace wavrec
