// Stream lookup and stream block lists.
//   FindStream, BuildStreamBlockList, FindDataBlock, NextListEntry, LastListEntry
#include "wavrec/stream_lookup.h"

#include <cctype>

namespace wavrec {

namespace {
bool SameNameIgnoringCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    // Both names must end together, otherwise "Info" would match "Information".
    return i == a.size() && b[i] == '\0';
}
}  // namespace

// The first match in stream order wins. OpenForReading uses the returned number as an index into
// record->streams, so a descriptor's number has to equal its place there.
int FindStream(const WavrecRecord* record, const char* name, uint16_t parent) {
    if (record == nullptr || name == nullptr) return kNoEntry;
    for (const StreamDescriptor& d : record->streams) {
        if (d.parent == parent && SameNameIgnoringCase(d.name, name)) return d.number;
    }
    return kNoEntry;
}

bool BuildStreamBlockList(const WavrecRecord* record, uint16_t stream, StreamBlockList& list) {
    list.clear();
    if (!RecordIsReadable(record)) return false;
    uint64_t next_item = 0;
    for (uint32_t position = 0; position < record->blocks.size(); ++position) {
        const BlockTableEntry& block = record->blocks[position];
        if (block.stream != stream) continue;
        // The descriptor must be the stream's first block and must not occur again.
        if ((block.tag == kTagDescriptor) != list.empty()) return false;
        StreamBlockEntry entry;
        entry.position = position;
        // Item counts add up over the blocks: counts 0, 0, 4096, 100, 0 give data entries 0..4095
        // and 4096..4195, and a close block with first 4196, which OpenForReading compares with
        // the stored length.
        entry.first = static_cast<uint32_t>(next_item);
        entry.items = block.items;
        // An empty block gets last equal to first, as first - 1 would wrap at 0.
        entry.last = block.items == 0 ? entry.first : static_cast<uint32_t>(next_item + block.items - 1);
        entry.tag = block.tag;
        next_item += block.items;
        if (next_item > 0xFFFFFFFFull) return false;
        list.push_back(entry);
    }
    return list.size() >= 3;
}

// Binary search between the two leading entries and the closing one. An empty block never matches;
// the search moves right, to the block that really holds the item.
int FindDataBlock(const StreamBlockList& list, uint32_t item) {
    if (list.size() < 4) return kNoEntry;
    int low = 2;
    int high = static_cast<int>(list.size()) - 2;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const StreamBlockEntry& entry = list[middle];
        if (item < entry.first) {
            high = middle - 1;
        } else if (item <= entry.last && entry.items != 0) {
            return middle;
        } else {
            low = middle + 1;
        }
    }
    return kNoEntry;
}

// Stops at the last data block, so the closing entry is never handed out as data.
int NextListEntry(const StreamBlockList& list, int entry) {
    const int next = entry + 1;
    return (entry >= 0 && next <= static_cast<int>(list.size()) - 2) ? next : kNoEntry;
}

int LastListEntry(const StreamBlockList& list) { return list.empty() ? kNoEntry : static_cast<int>(list.size()) - 1; }

}  // namespace wavrec
