// The QRS shape-code tree: one per lead (leads 1 and 2), learned while a recording is
// analysed. A path through the tree is the quantised outline of one QRS complex; a beat
// that follows a known path within its tolerance gets that path's code, one that leaves
// every path learns a new one. The code is the index of the beat's template entry.
//   kTreeNodes, kTreeSymbols, kTreePositions, kTreeEntries, kTreeEmpty, kNodeCap
//   TreeEntryIndex, ClearShapeTree, StartShapeTree, SHAPE_TREE_STORE
//   SHAPE_SYMBOLS, BuildShapeSymbols   the symbol string of a beat
//   TemplateLabelSymbol                the label-and-morphology code of position 0
//   WalkShapePath, LearnShapePath      walk and learning over any symbol string
//   ShapeTreeWalk, ShapeTreeLearn, ShapeTreeLookup, ShapeTreeLookupLabels, ShapeTreeClassify
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "holdrix/analysis/beats/beat_context.h"
#include "holdrix/analysis/beats/level_table.h"
#include "holdrix/analysis/beats/large_page_allocator.h"

constexpr int kTreeNodes = 1024;
constexpr int kTreeSymbols = 64;
constexpr int kTreePositions = 32;
constexpr std::size_t kTreeEntries = static_cast<std::size_t>(kTreeNodes) * kTreeSymbols * kTreePositions;
constexpr std::uint16_t kTreeEmpty = 65535;
constexpr std::uint16_t kNodeCap = 1022;  // 1023 is the "no template" code, never a node

// Node-major, then symbol, then position.
inline std::size_t TreeEntryIndex(int node, int symbol, int position) {
    return (static_cast<std::size_t>(node) * kTreeSymbols + static_cast<std::size_t>(symbol)) * kTreePositions +
           static_cast<std::size_t>(position);
}

// The entries of one node: a walk or a learning step reads and writes inside them alone.
constexpr std::size_t kTreeNodeEntries = static_cast<std::size_t>(kTreeSymbols) * kTreePositions;

// Every entry empty (the run's start) and the node counter 0.
void ClearShapeTree(std::uint16_t* tree, std::uint16_t* nodeCounter);
// The same start for a tree whose counter then moves only by LearnShapePath: only node 0's
// entries are emptied here, and LearnShapePath empties each further node's as the counter
// reaches it, before any path can lead there. Such a tree touches only the memory of the
// nodes it learns and may be allocated without setting its entries.
void StartShapeTree(std::uint16_t* tree, std::uint16_t* nodeCounter);

// The storage of a tree started by StartShapeTree: allocated in large pages without setting
// its entries. The nodes are handed out in order, 4 KB each, so that the nodes of a run
// mostly lie in the first large page: one page fault where they were one each.
using SHAPE_TREE_STORE = std::vector<std::uint16_t, LargePageUnsetAllocator<std::uint16_t>>;

struct SHAPE_SYMBOLS {
    int count;        // n: symbols taken, at most 32
    int clippedSpan;  // the clipped end - start (11..19)
    std::uint8_t symbol[kTreePositions];
};

// The label-and-morphology code of position 0: beats of different labels or morphology
// classes never share a path.
std::uint8_t TemplateLabelSymbol(std::uint16_t label, std::uint16_t morphologyClass);

// The node reached from node 0, -1 when the path leaves the tree, 0 when no position remains.
int WalkShapePath(const std::uint16_t* tree, const SHAPE_SYMBOLS& s);
// Learns the path; each entry written at a position after the first covers the symbol and
// halfBand symbols on either side. The counter stops at 1022; the node it moves on to is
// emptied.
int LearnShapePath(std::uint16_t* tree, std::uint16_t* nodeCounter, const SHAPE_SYMBOLS& s, int halfBand);

// Symbols of the beat's window from sample `start` towards `end` at the given level offset;
// position 0 carries the label-and-morphology code.
SHAPE_SYMBOLS BuildShapeSymbols(const BEAT_CONTEXT& c, int start, int end, int levelOffset, const LEVEL_TABLE& levels);

// The node reached along the beat's path, or -1 when the path leaves the tree.
int ShapeTreeWalk(int start, int end, int levelOffset, const BEAT_CONTEXT& c, const LEVEL_TABLE& levels);
// Learns the beat's path (level offset 0) and returns the node it ends in.
int ShapeTreeLearn(int start, int end, BEAT_CONTEXT* c, const LEVEL_TABLE& levels);
// Five starts by five level offsets; the first path found, else -1 (also without a tree).
// Never changes the tree.
int ShapeTreeLookup(const BEAT_CONTEXT& c, const LEVEL_TABLE& levels);
// ShapeTreeLookup of the beat once for each of `n` labels in place of its own (they change
// position 0 alone); nodes[k] is the node of labels[k].
void ShapeTreeLookupLabels(const BEAT_CONTEXT& c, const LEVEL_TABLE& levels, const std::uint16_t* labels, int n,
                           int* nodes);
// Lookup, else learning; stores the code in the context's shape code and returns it. A
// context without a tree (lead 3) gets 1023, no template.
int ShapeTreeClassify(BEAT_CONTEXT* c, const LEVEL_TABLE& levels);
