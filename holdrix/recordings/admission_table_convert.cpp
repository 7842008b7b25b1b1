// Admission-table conversions, as tables of moves.
//   kV1Blocks, kV2Lists, kV2Blocks   what moves where
//   ConvertAdmissionTableV1toV2, ConvertAdmissionTableV2toV3
#include "holdrix/recordings/admission_table_convert.h"

#include <cstring>
#include <iterator>

#include "holdrix/recordings/ih_tab.h"

namespace {

constexpr std::size_t kCodeItem = 14;
// Neighbouring text blocks start exactly this far apart, e.g. 1507 + 189 = 1696.
constexpr std::size_t kTextBlock = 189;

struct BLOCK_MOVE {
    int from;  // old offset, or -1: the new block is emptied (first byte 0)
    int to;
};

// Version 1 -> 2: the 189-byte text blocks.
const BLOCK_MOVE kV1Blocks[] = {
    {1465, 1507}, {1654, 1696}, {1843, 1885}, {-1, 2074}, {-1, 2263}, {-1, 2452},
    {2032, 2641}, {2221, 2830}, {2410, 3019}, {2599, 3208}, {2788, 3397}, {2977, 3586},
    {3166, 3775}, {3355, 3964}, {-1, 4153}, {-1, 4342},
};

// Offsets are bytes from the table start and entries are kCodeItem bytes long. A `from` of -1
// marks a list that is only cleared.
struct LIST_MOVE {
    int from;
    int to;
    int copied;    // entries copied
    int capacity;  // entries of the new list whose first byte is cleared first
};

// Version 2 -> 3: the code lists grow.
const LIST_MOVE kV2Lists[] = {
    {681, 681, 6, 16},   {765, 905, 6, 6},    {849, 989, 6, 16},   {933, 1213, 6, 6},
    {1017, 1297, 2, 2},  {1045, 1325, 6, 16}, {1129, 1549, 2, 2},  {-1, 1577, 0, 2},
    {1157, 1605, 6, 6},  {1241, 1689, 1, 1},  {1255, 1703, 6, 10}, {1339, 1843, 6, 10},
    {1423, 1983, 6, 10},
};

// Version 2 -> 3: the 189-byte diary blocks.
const BLOCK_MOVE kV2Blocks[] = {
    {1507, 2123}, {1696, 2312}, {1885, 2501}, {2074, 2690}, {2263, 2879}, {2452, 3068},
    {-1, 3257},   {-1, 3446},   {-1, 3635},   {-1, 3824},
    {2641, 4013}, {2830, 4202}, {3019, 4391}, {3208, 4580}, {3397, 4769}, {3586, 4958},
    {3775, 5147}, {3964, 5336}, {-1, 5525},   {-1, 5714},
};

// Sources are read from the old table because the targets overlap them: writing 1465 to 1507
// covers bytes up to 1695, which include the start of the block at 1654. An emptied block loses
// only its first byte, and the bytes behind it keep what the initial copy left there.
void MoveBlocks(const BLOCK_MOVE* moves, std::size_t count, const std::uint8_t* oldTable, std::uint8_t* newTable) {
    for (std::size_t i = 0; i < count; ++i) {
        if (moves[i].from < 0)
            newTable[moves[i].to] = 0;
        else
            std::memcpy(newTable + moves[i].to, oldTable + moves[i].from, kTextBlock);
    }
}

}  // namespace

// The buffers must not overlap and must hold kIhTabV1Size and kIhTabV2Size bytes.
void ConvertAdmissionTableV1toV2(const std::uint8_t* oldTable, std::uint8_t* newTable) {
    std::memset(newTable, 0, kIhTabV2Size);
    std::memcpy(newTable, oldTable, kIhTabV1Size);
    // Three code items of 14 bytes fill the gap from 1465 to 1507 that the first text block
    // leaves. Their first bytes still hold old text from the copy, so they are cleared.
    for (int entry : {1465, 1479, 1493}) newTable[entry] = 0;
    MoveBlocks(kV1Blocks, std::size(kV1Blocks), oldTable, newTable);
    std::memset(newTable + 4531, 0, 50 * 4);
}

void ConvertAdmissionTableV2toV3(const std::uint8_t* oldTable, std::uint8_t* newTable) {
    std::memset(newTable, 0, kIhTabSize);
    std::memcpy(newTable, oldTable, kIhTabV2Size);
    for (const LIST_MOVE& list : kV2Lists) {
        // Clearing covers the whole new capacity, since the copy left other lists' bytes there.
        // The list at 681 grows from 6 to 16 entries and now reaches 905, over the old list at
        // 765. It has to come before the memcpy, which would otherwise lose its entries' first
        // bytes.
        for (int i = 0; i < list.capacity; ++i) newTable[list.to + kCodeItem * i] = 0;
        if (list.from >= 0)
            std::memcpy(newTable + list.to, oldTable + list.from, kCodeItem * static_cast<std::size_t>(list.copied));
    }
    // The last list ends at 1983 + 10 * 14 = 2123, where the first diary block begins, so the two
    // steps do not disturb each other.
    MoveBlocks(kV2Blocks, std::size(kV2Blocks), oldTable, newTable);
    std::memset(newTable + 5918, 0, kIhTabSize - 5918);
}
