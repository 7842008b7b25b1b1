// From lead templates to classes: MergeLeadClasses merges each lead's templates that share
// a shape code and gives every beat the class of its pair of lead codes; QRS_CLASS_II
// learns the class outlines again and gives each class a joint group for its pair of new
// codes; AssignMixClasses links the beats to their QRS-mix items and gives both a QRS-mix
// class (even numbers for large joint groups, 248 to 255 for small ones).
//   PAIR_TABLE, InitPairTable, PairNumber     numbering of (code, code) pairs, capped at 1022
//   MERGED_TEMPLATE, MergedCodeCount, MergeTemplatesByCode   one lead's templates merged by shape code
//   MergeLeadClasses, RelearnClassCodes, QRS_CLASS_II, AssignMixClasses
//   kMixClassN .. kMixClassA                   the reserved QRS-mix classes
#pragma once

#include <cstdint>
#include <vector>

#include "holdrix/analysis/beats/beat_block.h"
#include "holdrix/analysis/beats/class_table.h"
#include "holdrix/analysis/beats/level_table.h"
#include "holdrix/analysis/beats/template_table.h"
#include "holdrix/analysis/beats/unset_allocator.h"
#include "holdrix/base/file_layer.h"

constexpr std::uint16_t kPairEmpty = 65535;
constexpr std::uint16_t kPairCap = 1022;

// First level: a row number per first code; second level: a number per (row, second code).
// The numbers of row r are emptied when r is handed out: the table touches only the rows it
// hands out, whatever its storage held before.
struct PAIR_TABLE {
    std::vector<std::uint16_t> row;                                     // 1,024
    std::vector<std::uint16_t, UnsetAllocator<std::uint16_t>> number;  // 1,024 x 1,024
    std::uint16_t nextRow;
    std::uint16_t nextNumber;
};
// False when the table cannot be allocated.
bool InitPairTable(PAIR_TABLE* t);
// The number of (c1, c2) (each 0..1023), handed out in order of first appearance.
std::uint16_t PairNumber(PAIR_TABLE* t, std::uint16_t c1, std::uint16_t c2);

struct MERGED_TEMPLATE {
    std::uint32_t population;
    std::int64_t measure[6];        // words 4, 8, 12, 16, 20, 24 of the template entry
    std::int64_t outline[kTemplateSamples];
    std::uint16_t label;
    std::uint32_t otherCount, ventricularCount;
};
// The number of codes below kNoTemplate the table's entries name at byte 240: one more than
// the largest (0 when none names one).
int MergedCodeCount(const TEMPLATE_ENTRY* table);
// Merged entries indexed by the templates' codes at byte 240 (averaged templates in), for the
// first `codes` codes (MergedCodeCount of the table).
void MergeTemplatesByCode(const TEMPLATE_ENTRY* table, MERGED_TEMPLATE* merged, int codes);

// Clears the class table and fills it from the beats of the file (class index at word 12
// of each beat written back). False when the beat list cannot be read or written, or the
// pair table cannot be allocated (nothing is changed then).
bool MergeLeadClasses(FileHandle file, const TEMPLATE_ENTRY* const templates[2], CLASS_ENTRY* classes);

// Steps 1 to 3 of QRS_CLASS_II on two cleared trees; returns the node counters in counters.
void RelearnClassCodes(CLASS_ENTRY* classes, std::uint16_t* const trees[2], const LEVEL_TABLE& levels, int mode,
                       std::uint16_t counters[2]);
// The re-learning into two fresh trees, the journal line
// "  ->-> ... anal <QRS_CLASS_II ch1:%d, ch2:%d" and the joint groups. False when a tree or
// the pair table cannot be allocated.
bool QRS_CLASS_II(CLASS_ENTRY* classes, const LEVEL_TABLE& levels, int mode);

constexpr std::uint32_t kMixClassN = 248;
constexpr std::uint32_t kMixClassB = 249;
constexpr std::uint32_t kMixClassFlagged = 250;
constexpr std::uint32_t kMixClassF = 251;
constexpr std::uint32_t kMixClassV = 252;
constexpr std::uint32_t kMixClassP = 253;
constexpr std::uint32_t kMixClassOther = 254;
constexpr std::uint32_t kMixClassA = 255;
constexpr std::uint32_t kMixClassLastEven = 246;  // large groups never reach the reserved range

// Links beats and items by position and writes the QRS-mix class and code into both.
// False when the beat list cannot be read or written.
bool AssignMixClasses(FileHandle file, const CLASS_ENTRY* classes, QRSMIX_ITEM* items, std::uint32_t itemCount);
