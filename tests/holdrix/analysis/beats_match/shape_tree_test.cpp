#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "holdrix/analysis/beats/shape_tree.h"

namespace {

// A tree, its counter and levels of a recording with level 1000 = 60 (step q = 10).
struct TreeFixture {
    std::vector<std::uint16_t> tree = std::vector<std::uint16_t>(kTreeEntries);
    std::uint16_t counter = 0;
    LEVEL_TABLE levels{};
    TreeFixture() {
        ClearShapeTree(tree.data(), &counter);
        for (int i = 0; i < kLevelCount; ++i) levels.level[i] = static_cast<std::uint16_t>(kLevelValues[i] * 6 / 100);
    }
    // A beat whose window holds iso + steps x 10 at the samples of `steps` from sample 20.
    BEAT_CONTEXT Beat(const std::vector<int>& steps, std::uint16_t label = kLabelN, int cls = 2, int iso = 255) {
        BEAT_CONTEXT c{};
        c.shapeTree = tree.data();
        c.shapeNodeCounter = &counter;
        c.isoelectricLevel = iso;
        c.labelWord = label;
        c.morphologyClass = static_cast<std::uint16_t>(cls);
        c.peakToPeak = 10;  // below level 500: tolerance 1
        for (int i = 0; i < kWindowSize; ++i) c.window[i] = iso;
        for (std::size_t k = 0; k < steps.size(); ++k) {
            c.window[2 * (20 + k)] = iso + 10 * steps[k];
            c.window[2 * (20 + k) + 1] = iso + 10 * steps[k];
        }
        c.onsetIndex = 2 * 22;   // lookup starts at sample 20
        c.offsetIndex = 2 * 36;  // 14 samples
        return c;
    }
};

const std::vector<int> kOutline = {0, 0, 1, 3, 6, 9, 6, 2, 0, 0, 0, 1, 2, 1, 0, 0, 0};

TEST(ShapeTree, SymbolsCarryLabelAndMorphologyAndWrap) {
    TreeFixture fx;
    BEAT_CONTEXT c = fx.Beat({5, -1, 2, 70});
    SHAPE_SYMBOLS s = BuildShapeSymbols(c, 20, 30, 0, fx.levels);
    EXPECT_EQ(s.symbol[0], (2 - 1) | 44);  // N, class 2
    EXPECT_EQ(s.symbol[1], 63);             // -1 wraps into the low 6 bits
    EXPECT_EQ(s.symbol[2], 2);
    EXPECT_EQ(s.symbol[3], 70 & 63);
    c.labelWord = kLabelV;
    c.morphologyClass = 1;
    EXPECT_EQ(BuildShapeSymbols(c, 20, 30, 0, fx.levels).symbol[0], 16);
    c.labelWord = kLabelB;
    EXPECT_EQ(BuildShapeSymbols(c, 20, 30, 0, fx.levels).symbol[0], 4);
    c.labelWord = kLabelPaced;
    c.morphologyClass = 4;
    EXPECT_EQ(BuildShapeSymbols(c, 20, 30, 0, fx.levels).symbol[0], 3 | 32);
    // the level offset moves the zero line: one step of q = 10 changes no symbol, eleven do
    c.labelWord = kLabelN;
    EXPECT_EQ(BuildShapeSymbols(c, 20, 30, 9, fx.levels).symbol[2], 1);  // (20 - 9) / 10
}

TEST(ShapeTree, SymbolCountsForShortAndLongQrs) {
    TreeFixture fx;
    BEAT_CONTEXT c = fx.Beat({});
    struct CASE { int start, end, span, count; };
    const CASE cases[] = {
        {20, 23, 11, 29},  // a QRS of 3 samples still spans 11 positions
        {20, 60, 19, 29},  // one of 40 samples at most 19
        {10, 25, 15, 32},  // up to 32 symbols
        {40, 50, 11, 9},   // never beyond window index 48 (sample 48)
    };
    for (const CASE& cs : cases) {
        SHAPE_SYMBOLS s = BuildShapeSymbols(c, cs.start, cs.end, 0, fx.levels);
        EXPECT_EQ(s.clippedSpan, cs.span) << cs.start << ".." << cs.end;
        EXPECT_EQ(s.count, cs.count) << cs.start << ".." << cs.end;
    }
}

TEST(ShapeTree, FirstCodeZeroAndToleranceBand) {
    TreeFixture fx;
    BEAT_CONTEXT a = fx.Beat(kOutline);
    EXPECT_EQ(ShapeTreeLookup(a, fx.levels), -1);
    EXPECT_EQ(ShapeTreeClassify(&a, fx.levels), 0);
    EXPECT_EQ(a.shapeCode, 0);
    EXPECT_EQ(fx.counter, 1);
    // within the band of 1 at every position after the label symbol: the same code
    std::vector<int> near = kOutline;
    for (std::size_t k = 0; k < near.size(); ++k) near[k] += (k % 2) ? 1 : -1;
    BEAT_CONTEXT b = fx.Beat(near);
    EXPECT_EQ(ShapeTreeClassify(&b, fx.levels), 0);
    EXPECT_EQ(fx.counter, 1);
    // two steps off at one position (past the level retries): a new code
    std::vector<int> far = kOutline;
    far[6] += 5;
    BEAT_CONTEXT d = fx.Beat(far);
    EXPECT_EQ(ShapeTreeClassify(&d, fx.levels), 1);
    EXPECT_EQ(fx.counter, 2);
    // the larger tolerance of a tall beat
    TreeFixture tall;
    BEAT_CONTEXT t = tall.Beat(kOutline);
    t.peakToPeak = tall.levels[L2400];  // tolerance 4
    ShapeTreeClassify(&t, tall.levels);
    std::vector<int> off3 = kOutline;
    off3[8] += 3;
    BEAT_CONTEXT t2 = tall.Beat(off3);
    t2.peakToPeak = tall.levels[L2400];
    EXPECT_EQ(ShapeTreeLookup(t2, tall.levels), 0);
}

TEST(ShapeTree, NormalAndVentricularNeverSharePath) {
    TreeFixture fx;
    BEAT_CONTEXT n = fx.Beat(kOutline, kLabelN);
    BEAT_CONTEXT v = fx.Beat(kOutline, kLabelV);
    EXPECT_EQ(ShapeTreeClassify(&n, fx.levels), 0);
    EXPECT_EQ(ShapeTreeLookup(v, fx.levels), -1);
    EXPECT_EQ(ShapeTreeClassify(&v, fx.levels), 1);
    // each finds its own afterwards; another class is another path again
    EXPECT_EQ(ShapeTreeLookup(n, fx.levels), 0);
    EXPECT_EQ(ShapeTreeLookup(v, fx.levels), 1);
    BEAT_CONTEXT n3 = fx.Beat(kOutline, kLabelN, 3);
    EXPECT_EQ(ShapeTreeLookup(n3, fx.levels), -1);
}

TEST(ShapeTree, LevelOffsetRetriesFindShiftedBeatAndLearnNothing) {
    for (int shift : {-2, -1, 1, 2}) {
        TreeFixture fx;
        // level 1000 of 6 sample units: one quantisation step per unit
        fx.levels.level[L1000] = 6;
        BEAT_CONTEXT a = fx.Beat(kOutline);
        ShapeTreeClassify(&a, fx.levels);
        BEAT_CONTEXT b = a;
        for (int& w : b.window) w += shift;  // every sample `shift` steps off
        const std::vector<std::uint16_t> before = fx.tree;
        const int start = b.onsetIndex / 2, length = b.offsetIndex / 2 - start;
        if (shift == 2 || shift == -2) {
            EXPECT_EQ(ShapeTreeWalk(start, start + length, 0, b, fx.levels), -1);
        }
        EXPECT_EQ(ShapeTreeClassify(&b, fx.levels), 0) << shift;
        EXPECT_EQ(fx.counter, 1);
        EXPECT_TRUE(fx.tree == before);
    }
}

TEST(ShapeTree, LookupTriesLaterStarts) {
    TreeFixture fx;
    BEAT_CONTEXT a = fx.Beat(kOutline);
    ShapeTreeClassify(&a, fx.levels);  // learned from sample 22 (onset / 2)
    // the same outline two samples later, with the same onset and offset
    BEAT_CONTEXT b = a;
    for (int i = 0; i < kWindowSize; ++i) b.window[i] = 255;
    for (std::size_t k = 0; k < kOutline.size(); ++k)
        b.window[2 * (22 + k)] = b.window[2 * (22 + k) + 1] = 255 + 10 * kOutline[k];
    const int start = b.onsetIndex / 2, length = b.offsetIndex / 2 - start;
    EXPECT_EQ(ShapeTreeWalk(start, start + length, 0, b, fx.levels), -1);
    EXPECT_EQ(ShapeTreeLookup(b, fx.levels), 0);
}

TEST(ShapeTree, NodeCounterStopsAt1022) {
    TreeFixture fx;
    fx.counter = 1021;
    // distinct first symbols after the label: each a new path
    std::vector<int> codes;
    for (int k = 0; k < 4; ++k) {
        std::vector<int> outline = kOutline;
        outline[3] = 10 * k + 20;
        BEAT_CONTEXT c = fx.Beat(outline);
        codes.push_back(ShapeTreeClassify(&c, fx.levels));
    }
    EXPECT_EQ(codes[0], 1021);
    EXPECT_EQ(codes[1], 1022);
    EXPECT_EQ(codes[2], 1022);
    EXPECT_EQ(codes[3], 1022);
    EXPECT_EQ(fx.counter, 1022);
}

// Beats of varied outlines, starts, lengths and zero lines: the learning material and the
// probes of the tests below. Onsets at the window's start and near its end (where no
// position remains) are among them.
std::vector<BEAT_CONTEXT> VariedBeats(TreeFixture& fx) {
    std::vector<BEAT_CONTEXT> beats;
    struct SHAPE { int onset, offset, iso, scale; };
    const SHAPE shapes[] = {{22, 36, 255, 10}, {0, 30, 250, 7},  {2, 9, 260, 13}, {30, 48, 255, 9},
                            {46, 52, 240, 11}, {50, 60, 255, 10}, {20, 45, 270, 5}, {12, 23, 255, 17}};
    for (int k = 0; k < 48; ++k) {
        const SHAPE& sh = shapes[k % 8];
        BEAT_CONTEXT c = fx.Beat({}, k % 3 == 0 ? kLabelV : (k % 3 == 1 ? kLabelN : kLabelB), 1 + k % 4, sh.iso);
        for (int i = 0; i < kWindowSize; ++i)
            c.window[i] = sh.iso + ((i * (k + 3) * 7) % 41 - 20) * sh.scale / 3 + (k % 5 == 0 ? (i / 8) % 3 : 0);
        c.onsetIndex = 2 * sh.onset;
        c.offsetIndex = 2 * sh.offset;
        c.peakToPeak = static_cast<std::uint16_t>(k % 2 ? 10 : fx.levels[L2400]);
        beats.push_back(c);
    }
    return beats;
}

// The lookup as the five starts by five level offsets of whole symbol strings.
int ReferenceLookup(const BEAT_CONTEXT& c, const LEVEL_TABLE& levels) {
    const int onset = c.onsetIndex / 2, length = c.offsetIndex / 2 - onset;
    for (int s = onset - 2; s < onset + 3; ++s)
        for (int d = -2; d <= 2; ++d) {
            const int node = WalkShapePath(c.shapeTree, BuildShapeSymbols(c, s, s + length, d, levels));
            if (node != -1) return node;
        }
    return -1;
}

TEST(ShapeTree, LookupOfSeveralLabelsMatchesWholeSymbolStrings) {
    TreeFixture fx;
    std::vector<BEAT_CONTEXT> beats = VariedBeats(fx);
    // learn every other beat, then probe all of them (slightly moved) with the three labels
    for (std::size_t k = 0; k < beats.size(); k += 2) ShapeTreeClassify(&beats[k], fx.levels);
    ASSERT_GT(fx.counter, 10);
    const std::uint16_t labels[3] = {kLabelN, kLabelB, kLabelV};
    int found = 0;
    for (int shift : {0, 1, -3}) {
        for (BEAT_CONTEXT c : beats) {
            for (int& w : c.window) w += shift;
            int nodes[3];
            ShapeTreeLookupLabels(c, fx.levels, labels, 3, nodes);
            for (int q = 0; q < 3; ++q) {
                BEAT_CONTEXT probe = c;
                probe.labelWord = labels[q];
                const int expected = ReferenceLookup(probe, fx.levels);
                EXPECT_EQ(nodes[q], expected) << "onset " << c.onsetIndex / 2 << " label " << labels[q];
                EXPECT_EQ(ShapeTreeLookup(probe, fx.levels), expected);
                if (expected >= 0) ++found;
            }
        }
    }
    EXPECT_GT(found, 40);  // the probes do reach learned paths
    // no tree (lead 3): every label -1
    BEAT_CONTEXT none = beats[0];
    none.shapeTree = nullptr;
    int nodes[3] = {7, 7, 7};
    ShapeTreeLookupLabels(none, fx.levels, labels, 3, nodes);
    EXPECT_EQ(nodes[0], -1);
    EXPECT_EQ(nodes[2], -1);
}

TEST(ShapeTree, StartedTreeOverStaleMemoryLearnsAsAClearedOne) {
    // Storage holding anything (0 and 1 are node codes a walk would follow) learns and looks
    // up exactly as a cleared tree once started, up to the last node the counter reaches.
    for (std::uint16_t stale : {std::uint16_t{0}, std::uint16_t{1}, std::uint16_t{0x1234}}) {
        TreeFixture cleared;
        TreeFixture started;
        std::fill(started.tree.begin(), started.tree.end(), stale);
        StartShapeTree(started.tree.data(), &started.counter);
        std::vector<BEAT_CONTEXT> a = VariedBeats(cleared);
        std::vector<BEAT_CONTEXT> b = VariedBeats(started);
        for (int round = 0; round < 2; ++round)
            for (std::size_t k = 0; k < a.size(); ++k) {
                for (int& w : a[k].window) w += round;
                for (int& w : b[k].window) w += round;
                ASSERT_EQ(ShapeTreeClassify(&a[k], cleared.levels), ShapeTreeClassify(&b[k], started.levels))
                    << "stale " << stale << " beat " << k;
            }
        EXPECT_EQ(started.counter, cleared.counter);
        ASSERT_GT(cleared.counter, 10);
        // every node the counter reached holds what the cleared tree holds
        const std::size_t used = (cleared.counter + 1u) * kTreeNodeEntries;
        EXPECT_TRUE(std::equal(cleared.tree.begin(), cleared.tree.begin() + used, started.tree.begin()));
    }
}

}  // namespace
