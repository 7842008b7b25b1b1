// The QRS shape-code tree: symbol strings, walk, lookup with retries and learning.
//   TemplateLabelSymbol, WalkShapePath, LearnShapePath,
//   ClearShapeTree, StartShapeTree, BuildShapeSymbols, ShapeTreeWalk, ShapeTreeLearn,
//   ShapeTreeLookup, ShapeTreeLookupLabels, ShapeTreeClassify
#include "holdrix/analysis/beats/shape_tree.h"

#include <algorithm>

#include "holdrix/analysis/beats/template_table.h"

namespace {

// Half-width t of the band that FillBand writes, so a path accepts 3, 5, 7 or 9 neighbouring
// symbols. Taller complexes get the wider band; a value equal to a limit falls into the next one,
// so peakToPeak == lv[L1000] gives 3.
int Tolerance(std::uint16_t peakToPeak, const LEVEL_TABLE& lv) {
    if (peakToPeak < lv[L500]) return 1;
    if (peakToPeak < lv[L1000]) return 2;
    if (peakToPeak < lv[L2400]) return 3;
    return 4;
}

// Sets the 2t + 1 entries around `symbol` at position p that are empty.
void FillBand(std::uint16_t* tree, int node, int symbol, int p, int t, std::uint16_t id) {
    for (int k = 0; k <= 2 * t; ++k) {
        // Symbols form a circle of 64, so the band wraps: symbol 1 with t = 2 fills 63, 0, 1, 2
        // and 3.
        const int s = (symbol - t + k) & 63;
        std::uint16_t& e = tree[TreeEntryIndex(node, s, p)];
        // Entries already taken stay as they are. Overwriting one would redirect a path learned
        // earlier and change the code its beats get.
        if (e == kTreeEmpty) e = id;
    }
}

// Works as one fill because TreeEntryIndex keeps the 64 x 32 entries of a node contiguous.
void EmptyNode(std::uint16_t* tree, int node) {
    std::uint16_t* first = tree + TreeEntryIndex(node, 0, 0);
    std::fill(first, first + kTreeNodeEntries, kTreeEmpty);
}

}  // namespace

void ClearShapeTree(std::uint16_t* tree, std::uint16_t* nodeCounter) {
    // Writes all 2,097,152 entries, so the memory of the whole tree is touched, including nodes
    // that are never learned.
    std::fill(tree, tree + kTreeEntries, kTreeEmpty);
    *nodeCounter = 0;
}

void StartShapeTree(std::uint16_t* tree, std::uint16_t* nodeCounter) {
    EmptyNode(tree, 0);
    *nodeCounter = 0;
}

std::uint8_t TemplateLabelSymbol(std::uint16_t label, std::uint16_t morphologyClass) {
    // The class less one goes into the low bits and the label flags are ORed above it: class 2
    // with only kLabelV set gives 1 | 16 = 17.
    std::uint8_t code = static_cast<std::uint8_t>(morphologyClass - 1);
    if (label & kLabelPaced) code |= 32;
    if (label & kLabelF) code |= 8;
    if (label & kLabelB) code |= 4;
    if (label & kLabelV) code |= 16;
    if (label & kLabelN) code |= 44;
    return static_cast<std::uint8_t>(code & 63);
}

// The end shapes only clippedSpan, not the number of symbols: start 10 and end 40 give a span of
// 19, yet symbols are taken for samples 10 to 41.
SHAPE_SYMBOLS BuildShapeSymbols(const BEAT_CONTEXT& c, int start, int end, int levelOffset, const LEVEL_TABLE& levels) {
    SHAPE_SYMBOLS s{};
    if (end - start > 19) end = start + 19;
    if (end - start < 11) end = start + 11;
    s.clippedSpan = end - start;
    // Samples stop at 48, so a start of 30 yields 19 symbols and a start of 49 or more yields
    // none.
    const int limit = std::min(start + kTreePositions, 49);
    s.count = std::max(0, limit - start);
    // One symbol step is a sixth of the L1000 level; the lower bound of 1 prevents a division by
    // zero.
    const int q = std::max(1, levels[L1000] / 6);
    for (int p = 0; p < s.count; ++p) {
        const int i = start + p;
        // A start before the window (an onset near its edge) reads the first value.
        const int w = c.window[std::clamp(2 * i, 0, kWindowSize - 1)];
        const int value = (w - (c.isoelectricLevel + levelOffset)) / q;
        // Negative steps wrap into the upper symbols: with q = 10, a value 35 below the level
        // divides to -3 and becomes 61.
        s.symbol[p] = static_cast<std::uint8_t>(value & 63);
    }
    // Replaces the outline symbol of the first sample, which therefore never influences the path.
    if (s.count > 0) s.symbol[0] = TemplateLabelSymbol(c.labelWord, c.morphologyClass);
    return s;
}

int WalkShapePath(const std::uint16_t* tree, const SHAPE_SYMBOLS& s) {
    if (s.count < 1) return 0;
    int node = 0;
    for (int p = 0;; ++p) {
        node = tree[TreeEntryIndex(node, s.symbol[p], p)];
        if (node == kTreeEmpty) return -1;
        // Position clippedSpan is still read, so a span of 11 consumes positions 0 to 11 unless
        // the symbols run out first.
        if (p >= s.clippedSpan || p + 1 >= s.count) return node;
    }
}

int ShapeTreeWalk(int start, int end, int levelOffset, const BEAT_CONTEXT& c, const LEVEL_TABLE& levels) {
    return WalkShapePath(c.shapeTree, BuildShapeSymbols(c, start, end, levelOffset, levels));
}

// Follows existing entries as far as they lead, then branches off once into a new node and stays
// there for the remaining positions. A path that is already known throughout changes nothing and
// returns its existing node.
int LearnShapePath(std::uint16_t* tree, std::uint16_t* nodeCounter, const SHAPE_SYMBOLS& s, int halfBand) {
    int node = 0;
    bool following = true;
    for (int p = 0; p < s.count; ++p) {
        if (following) {
            const std::uint16_t e = tree[TreeEntryIndex(node, s.symbol[p], p)];
            if (e == kTreeEmpty) {
                const std::uint16_t id = *nodeCounter;
                // Position 0 is written without a band, since its neighbouring symbols stand for
                // other label and class codes. On a fresh tree the first id is 0, so the first
                // path continues inside the root node itself.
                if (p == 0) tree[TreeEntryIndex(node, s.symbol[0], 0)] = id;
                else FillBand(tree, node, s.symbol[p], p, halfBand, id);
                // The id just handed out was emptied when the counter reached it; here the next
                // one is prepared. At 1022 the counter stays put, so all later branches share node
                // 1022.
                if (*nodeCounter < kNodeCap) {
                    ++*nodeCounter;
                    EmptyNode(tree, *nodeCounter);
                }
                node = id;
                following = false;
            } else {
                node = e;
            }
            // Stops where WalkShapePath stops. Once a new node exists, the loop instead fills the
            // band up to s.count, so longer beats can also run through it.
            if (p >= s.clippedSpan) break;
        } else {
            // The new node accepts any continuation within the band.
            FillBand(tree, node, s.symbol[p], p, halfBand, static_cast<std::uint16_t>(node));
        }
    }
    return node;
}

int ShapeTreeLearn(int start, int end, BEAT_CONTEXT* c, const LEVEL_TABLE& levels) {
    const SHAPE_SYMBOLS s = BuildShapeSymbols(*c, start, end, 0, levels);
    return LearnShapePath(c->shapeTree, c->shapeNodeCounter, s, Tolerance(c->peakToPeak, levels));
}

int ShapeTreeLookup(const BEAT_CONTEXT& c, const LEVEL_TABLE& levels) {
    int node = -1;
    ShapeTreeLookupLabels(c, levels, &c.labelWord, 1, &node);
    return node;
}

void ShapeTreeLookupLabels(const BEAT_CONTEXT& c, const LEVEL_TABLE& levels, const std::uint16_t* labels, int n,
                           int* nodes) {
    // The -1 is both the result without a tree and the condition that keeps the search below
    // running.
    for (int k = 0; k < n; ++k) nodes[k] = -1;
    if (!c.shapeTree) return;  // lead 3 has no tree
    const int onset = c.onsetIndex / 2;
    const int length = c.offsetIndex / 2 - onset;
    const int start = onset - 2;
    // Walks from the five starts at the five level offsets, as ShapeTreeWalk over
    // BuildShapeSymbols, with the symbols after position 0 computed once for every walk:
    // they depend on the sample and the level offset alone. A walk reads no further than
    // clippedSpan positions past the last start, and the symbols of a level offset are
    // worked out only when a walk at that offset gets past position 0.
    constexpr int kStarts = 5;
    constexpr int kOffsets = 5;
    constexpr int kSpan = kStarts - 1 + kTreePositions;  // samples start .. start + 35
    // Start and end move together, so one clipped length serves all five starts.
    const int clippedSpan = std::clamp(length, 11, 19);
    const int q = std::max(1, levels[L1000] / 6);
    // For onset 10 and length 15, start is 8 and the last sample is min(44, 48, 27) = 27.
    const int last = std::min({start + kSpan, 48, start + kStarts - 1 + clippedSpan});  // the last sample a walk reads
    int sample[kSpan + 1];
    // Begins at start + 1 because position 0 always carries the label code instead of a sample.
    for (int i = start + 1; i <= last; ++i) sample[i - start] = c.window[std::clamp(2 * i, 0, kWindowSize - 1)];
    std::uint8_t symbol[kOffsets][kSpan + 1];
    bool made[kOffsets] = {};
    auto symbols = [&](int d) -> const std::uint8_t* {
        if (!made[d]) {
            // Index d runs 0 to 4 and stands for level offsets -2 to 2.
            const int level = c.isoelectricLevel + (d - 2);
            for (int i = start + 1; i <= last; ++i)
                symbol[d][i - start] = static_cast<std::uint8_t>(((sample[i - start] - level) / q) & 63);
            made[d] = true;
        }
        return symbol[d];
    };
    for (int k = 0; k < n; ++k) {
        const std::uint8_t first = TemplateLabelSymbol(labels[k], c.morphologyClass);
        // Depends on the label alone: if this entry is empty, all walks for the label fail without
        // any symbols being computed.
        const int root = c.shapeTree[TreeEntryIndex(0, first, 0)];
        for (int s = start; s < start + kStarts && nodes[k] == -1; ++s) {
            const int count = std::max(0, std::min(s + kTreePositions, 49) - s);
            for (int d = 0; d < kOffsets; ++d) {
                if (count < 1) {
                    // Matches WalkShapePath, which returns 0 for an empty symbol string.
                    nodes[k] = 0;
                    break;
                }
                int node = root;
                if (node != kTreeEmpty && count > 1) {
                    // Position p of a walk from s is sample s + p, so shifting the row by s -
                    // start reuses the same symbols.
                    const std::uint8_t* row = symbols(d) + (s - start);
                    for (int p = 1; node != kTreeEmpty && p < clippedSpan + 1 && p < count; ++p)
                        node = c.shapeTree[TreeEntryIndex(node, row[p], p)];
                }
                if (node != kTreeEmpty) {
                    // The first hit wins: the break ends the level offsets and the changed
                    // nodes[k] ends the starts. Earlier starts take precedence over later ones,
                    // even at a larger level offset.
                    nodes[k] = node;
                    break;
                }
            }
        }
    }
}

int ShapeTreeClassify(BEAT_CONTEXT* c, const LEVEL_TABLE& levels) {
    if (!c->shapeTree || !c->shapeNodeCounter) {
        c->shapeCode = kNoTemplate;
        return kNoTemplate;
    }
    int code = ShapeTreeLookup(*c, levels);
    // Learns from the onset itself, the middle of the five starts tried by the lookup, leaving two
    // samples of play either way.
    if (code == -1) code = ShapeTreeLearn(c->onsetIndex / 2, c->offsetIndex / 2, c, levels);
    c->shapeCode = static_cast<std::uint16_t>(code);
    return code;
}
