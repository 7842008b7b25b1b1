// Shape-code paths over averaged outlines: template level and class level.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "class_fixture.h"
#include "holdrix/analysis/beats/class_table.h"
#include "holdrix/analysis/beats/outline_tree.h"

namespace {

struct Tree {
    std::vector<std::uint16_t> t = std::vector<std::uint16_t>(kTreeEntries, kTreeEmpty);
    std::uint16_t counter = 0;
};

// A QRS-like outline: flat at 300, a peak of +400 around 22, a dip at 27.
std::vector<std::int32_t> Outline(int peak = 400) {
    std::vector<std::int32_t> v(50, 300);
    for (int i = 18; i < 26; ++i) v[i] = 300 + peak * (4 - std::abs(i - 22)) / 4;
    for (int i = 26; i < 30; ++i) v[i] = 220;
    return v;
}

}  // namespace

TEST(OutlineTree, StartAndEndAreClippedToTheOutline) {
    const auto v = Outline();
    const SHAPE_SYMBOLS a = OutlineSymbols(v.data(), 2, 60, 0, 25, 7);
    const SHAPE_SYMBOLS b = OutlineSymbols(v.data(), 5, 24, 0, 25, 7);
    EXPECT_EQ(a.clippedSpan, 19);
    EXPECT_EQ(a.count, b.count);
    EXPECT_EQ(a.count, 32);
    EXPECT_EQ(0, std::memcmp(a.symbol, b.symbol, sizeof a.symbol));
    // A late start still stops at index 48 and keeps at least 11 positions of span.
    const SHAPE_SYMBOLS late = OutlineSymbols(v.data(), 40, 42, 0, 25, 7);
    EXPECT_EQ(late.count, 9);
    EXPECT_EQ(late.clippedSpan, 11);
    // Values below the reference wrap into the upper symbols.
    const SHAPE_SYMBOLS dip = OutlineSymbols(v.data(), 20, 30, 0, 25, 7);
    EXPECT_EQ(dip.symbol[0], 7);
    EXPECT_EQ(dip.symbol[6], static_cast<std::uint8_t>(((220 - v[20]) / 25) & 63));
}

TEST(OutlineTree, ClassLabelSymbolFoldsSlopeAndLabel) {
    struct Case { std::uint16_t label; std::int32_t slope; int code; };
    const Case cases[] = {
        {2, 0, 0},        {2, 299, 0},     {2, 300, 1},      {2, 900, 2},       {2, -1, 7},
        {2, -300, 6},     {2, -900, 5},    {8, 0, 48},       {16, 0, 32},       {32, 0, 40},
        {64, 0, 24},      {0x1000, 0, 8},  {0x1001, 600, 10}, {0x2000, 0, 16},  {0x2008, 0, 16},
        {1, 0, 8},        {10, 0, 0},      {8, -1, 55},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassLabelSymbol(c.label, c.slope), c.code) << "label " << c.label << " slope " << c.slope;
}

TEST(OutlineTree, ClassToleranceFollowsTheMode) {
    const LEVEL_TABLE lv = TenthLevels();  // 800 -> 80, 1400 -> 140, 2400 -> 240
    struct Case { int mode; std::uint32_t a; int t; };
    const Case cases[] = {
        {1, 1000, 1}, {0, 1000, 1}, {7, 1000, 1}, {2, 139, 1}, {2, 140, 2}, {3, 79, 1}, {3, 80, 2}, {3, 240, 3},
        {4, 80, 2},   {4, 140, 3},  {5, 79, 2},   {5, 80, 3},  {5, 240, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(ClassTolerance(c.mode, c.a, lv), c.t) << c.mode << " " << c.a;
}

TEST(OutlineTree, SameOutlineWithLabelsNAndVNeverSharesAPath) {
    const LEVEL_TABLE lv = TenthLevels();
    Tree tree;
    const auto v = Outline();
    const int n = ClassShapeLearn(15, 30, 2, tree.t.data(), v.data(), &tree.counter, 100, 0, 1, lv);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(ClassShapeWalk(15, 30, 2, 0, tree.t.data(), v.data(), 0, lv), 0);
    EXPECT_EQ(ClassShapeWalk(15, 30, 8, 0, tree.t.data(), v.data(), 0, lv), -1);
    const int vcode = ClassShapeLearn(15, 30, 8, tree.t.data(), v.data(), &tree.counter, 100, 0, 1, lv);
    EXPECT_EQ(vcode, 1);
}

TEST(OutlineTree, ModeOneAcceptsNeighboursTwoStepsAway) {
    const LEVEL_TABLE lv = TenthLevels();  // q = 25 at class level
    Tree tree;
    const auto v = Outline();
    ClassShapeLearn(15, 30, 2, tree.t.data(), v.data(), &tree.counter, 100, 0, 1, lv);
    for (int steps : {-2, -1, 1, 2}) {
        auto w = v;
        w[22] += steps * 25;  // the peak, a position after the new node was made
        w[17] += steps * 25;  // a position while the path is still being followed
        EXPECT_EQ(ClassShapeWalk(15, 30, 2, 0, tree.t.data(), w.data(), 0, lv), 0) << steps;
    }
    for (int steps : {-3, 3}) {
        auto w = v;
        w[22] += steps * 25;
        EXPECT_EQ(ClassShapeWalk(15, 30, 2, 0, tree.t.data(), w.data(), 0, lv), -1) << steps;
    }
}

TEST(OutlineTree, TemplateLevelUsesTheBeatTreeSymbolAndAmplitudeTolerance) {
    const LEVEL_TABLE lv = TenthLevels();  // q = 16 at template level
    EXPECT_EQ(TemplateLabelSymbol(2, 1), 44);
    EXPECT_EQ(TemplateLabelSymbol(8, 2), 17);
    EXPECT_EQ(TemplateLabelSymbol(16, 1), 4);
    Tree tree;
    const auto v = Outline();
    // Amplitude below level 500 (50): tolerance 1, band of 3 symbols.
    EXPECT_EQ(TemplateShapeLearn(15, 30, 2, tree.t.data(), v.data(), &tree.counter, 40, 1, lv), 0);
    auto w = v;
    w[22] += 16;
    EXPECT_EQ(TemplateShapeWalk(15, 30, 2, 0, tree.t.data(), w.data(), 1, lv), 0);
    w[22] += 16;
    EXPECT_EQ(TemplateShapeWalk(15, 30, 2, 0, tree.t.data(), w.data(), 1, lv), -1);
    EXPECT_EQ(TemplateShapeWalk(15, 30, 2, 0, tree.t.data(), v.data(), 2, lv), -1);  // another morphology
}

TEST(OutlineTree, NodeCounterStopsAt1022) {
    const LEVEL_TABLE lv = TenthLevels();
    Tree tree;
    tree.counter = 1021;
    const auto a = Outline(400), b = Outline(800), c = Outline(1200);
    EXPECT_EQ(ClassShapeLearn(15, 30, 2, tree.t.data(), a.data(), &tree.counter, 100, 0, 1, lv), 1021);
    EXPECT_EQ(tree.counter, 1022);
    // The first position of a fresh tree is taken by the first path; the next two shapes
    // branch off it and both end in 1022.
    EXPECT_EQ(ClassShapeLearn(15, 30, 2, tree.t.data(), b.data(), &tree.counter, 100, 0, 1, lv), 1022);
    EXPECT_EQ(ClassShapeLearn(15, 30, 2, tree.t.data(), c.data(), &tree.counter, 100, 0, 1, lv), 1022);
    EXPECT_EQ(tree.counter, 1022);
}
