// Template ranking, averaging and re-learning; the ClassTable codec.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "class_fixture.h"
#include "holdrix/analysis/beats/class_table.h"
#include "holdrix/analysis/beats/shape_tree.h"
#include "holdrix/analysis/beats/template_ranking.h"

namespace {

// Checks ranking on hand-filled template tables, and the class table's byte layout by encoding and
// decoding it. Tables owns the template and tree storage of two leads and hands RankTemplates raw
// pointers into those vectors, so they must not be resized after construction. Set stores sums,
// the value per beat times n, because ranking divides by the population itself. The tests then
// read codes, order and counters back from the entries and the ranking object.
struct Tables {
    std::vector<TEMPLATE_ENTRY> t[2];
    std::vector<std::uint16_t> tree[2];
    TEMPLATE_ENTRY* tables[2];
    std::uint16_t* trees[2];
    std::unique_ptr<TEMPLATE_RANKING> ranking = std::make_unique<TEMPLATE_RANKING>();
    Tables() {
        for (int l = 0; l < 2; ++l) {
            t[l].resize(kTemplateEntries);
            ClearTemplateTable(t[l].data());
            tree[l].resize(kTreeEntries);
            tables[l] = t[l].data();
            trees[l] = tree[l].data();
        }
    }
    // A template of n beats whose every beat had the given outline peak.
    void Set(int lead, int number, std::uint32_t n, int peak, std::uint16_t label = 2) {
        TEMPLATE_ENTRY& e = t[lead][number];
        e.count = n;
        e.label = label;
        e.morphologyClass = 1;
        e.durationSum = 20 * n;
        e.peakToPeakSum = 100 * n;
        e.onsetSum = 34 * n;  // onset 17, offset 28 in samples
        e.jPointSum = 56 * n;
        for (int i = 0; i < kTemplateSamples; ++i) e.sampleSums[i] = 300 * n;
        // The peak is a triangle over samples 19 to 25 on a base of 300: with peak 400 the means
        // run 400, 500, 600, 700, 600, 500, 400. The quarter steps truncate, so peak 810 adds 202
        // at sample 19 where 800 adds 200.
        for (int i = 19; i < 26; ++i) e.sampleSums[i] = static_cast<std::uint32_t>(300 + peak * (4 - std::abs(i - 22)) / 4) * n;
    }
};

}  // namespace

// Entries with population 0 are left out, so eight numbers give six. The two 9s come first as 2
// and 5, then the 5s as 1, 3 and 7.
TEST(TemplateRanking, OrderFallsWithPopulationAndTiesKeepTableOrder) {
    const std::uint32_t pop[8] = {0, 5, 9, 5, 0, 9, 1, 5};
    POPULATION_ORDER order[8];
    ASSERT_EQ(OrderByPopulation(pop, 8, order), 6);
    const int expected[6] = {2, 5, 1, 3, 7, 6};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(order[k].number, expected[k]) << k;
    EXPECT_EQ(order[0].population, 9u);
    EXPECT_EQ(order[5].population, 1u);
}

// The quotients overwrite the sums in place, so a second call would divide again. Rounding down
// would give -4 for -10 / 3 and -3 for -7 / 3; the negative sums tell the two roundings apart.
TEST(TemplateRanking, AveragesAreTruncatingIntegerDivisions) {
    TEMPLATE_ENTRY e{};
    e.count = 3;
    e.durationSum = 10;
    e.ectopySum = -10;
    e.peakToPeakSum = 11;
    e.onsetSum = 8;
    e.jPointSum = 100;
    e.areaSum = -7;
    e.sampleSums[0] = 5;
    e.sampleSums[49] = 902;
    AverageTemplate(&e);
    EXPECT_EQ(e.durationSum, 3u);
    EXPECT_EQ(e.ectopySum, -3);  // toward zero
    EXPECT_EQ(e.peakToPeakSum, 3u);
    EXPECT_EQ(e.onsetSum, 2u);
    EXPECT_EQ(e.jPointSum, 33u);
    EXPECT_EQ(e.areaSum, -2);
    EXPECT_EQ(e.sampleSums[0], 1u);
    EXPECT_EQ(e.sampleSums[49], 300u);
    EXPECT_EQ(e.count, 3u);  // the population stays
}

TEST(TemplateRanking, MostFrequentTemplateLearnsFirstAndNearOutlinesShareItsCode) {
    Tables t;
    const LEVEL_TABLE lv = TenthLevels();  // q = 16
    t.Set(0, 4, 10, 400);
    t.Set(0, 7, 30, 800);   // the most frequent: code 0
    // Against peak 800 the means differ by 2, 5, 7 and 10 at most, each less than the step of 16.
    t.Set(0, 9, 10, 810);   // within one step of template 7 -> its code, nothing learned
    t.Set(0, 2, 5, 400, 8); // the same outline as template 4, but V
    RankTemplates(t.tables, t.trees, lv, t.ranking.get());
    EXPECT_EQ(t.ranking->count[0], 4);
    EXPECT_EQ(t.ranking->order[0][0].number, 7);
    EXPECT_EQ(t.ranking->order[0][1].number, 4);  // 10 beats, before 9 by table order
    EXPECT_EQ(t.ranking->order[0][2].number, 9);
    EXPECT_EQ(t.t[0][7].finalShapeCode, 0);
    EXPECT_EQ(t.t[0][9].finalShapeCode, 0);
    EXPECT_EQ(t.t[0][4].finalShapeCode, 1);
    // An equal outline under another label must not share a code, so this is not template 4's code
    // 1.
    EXPECT_EQ(t.t[0][2].finalShapeCode, 2);
    EXPECT_EQ(t.ranking->nodeCounter[0], 3);
    EXPECT_EQ(t.t[0][7].peakToPeakSum, 100u);  // averaged
    EXPECT_EQ(t.t[0][7].count, 30u);           // populations put back
    // Lead 2 without templates: empty order list, nothing learned.
    EXPECT_EQ(t.ranking->count[1], 0);
    EXPECT_EQ(t.ranking->nodeCounter[1], 0);
    // Code 0 is a real code, so an entry without beats has to read differently from it.
    EXPECT_EQ(t.t[1][0].finalShapeCode, 0xFFFF);
}

TEST(TemplateRanking, ShiftedStartAndLevelFindTheLearnedPath) {
    Tables t;
    const LEVEL_TABLE lv = TenthLevels();
    t.Set(0, 0, 50, 800);
    t.Set(0, 1, 20, 800);
    // Template 1's onset lies one sample later and its outline a step higher.
    t.t[0][1].onsetSum = 36 * 20;
    // Onset and offset move together, 17 to 18 and 28 to 29, so the width stays 11 samples.
    t.t[0][1].jPointSum = 58 * 20;
    // The sums hold 20 beats, so adding 20 * 16 lifts each mean by 16, exactly one step.
    for (auto& s : t.t[0][1].sampleSums) s += 20 * 16;
    RankTemplates(t.tables, t.trees, lv, t.ranking.get());
    EXPECT_EQ(t.t[0][1].finalShapeCode, t.t[0][0].finalShapeCode);
    EXPECT_EQ(t.ranking->nodeCounter[0], 1);
}

TEST(ClassTableCodec, EntryFieldsLandAtTheirOffsetsAndRoundTrip) {
    CLASS_ENTRY e{};
    e.population = 0x01020304;
    e.state = 5;
    e.code[0] = 6;
    e.code[1] = 1023;
    e.relearnedCode[0] = 7;
    e.relearnedCode[1] = 1023;
    e.jointGroup = 0xFFFF;
    e.measure1[1] = 9;
    e.amplitude[0] = 10;
    e.onset[1] = 11;
    e.offset[0] = 12;
    e.measure6[1] = -13;
    e.ectopyMean[0] = -14;
    e.atrialPercent = 15;
    e.statsIndex = 16;
    e.label = 17;
    e.newLabel = 0x2000;
    e.counter[2] = 19;
    e.outline[0][0] = 255;
    e.outline[1][49] = -20;
    std::uint8_t b[kClassEntrySize];
    EncodeClassEntry(e, b);
    EXPECT_EQ(b[0], 4);
    EXPECT_EQ(b[3], 1);
    EXPECT_EQ(b[8] | b[9] << 8, 1023);
    EXPECT_EQ(b[14] | b[15] << 8, 0xFFFF);
    EXPECT_EQ(b[20], 9);
    EXPECT_EQ(b[52], 0xF3);  // -13
    // Top byte of the same four-byte value, filled by its sign.
    EXPECT_EQ(b[55], 0xFF);
    EXPECT_EQ(b[56], 0xF2);
    EXPECT_EQ(b[64], 15);
    EXPECT_EQ(b[66], 16);
    EXPECT_EQ(b[68], 17);
    EXPECT_EQ(b[71], 0x20);
    EXPECT_EQ(b[80], 19);
    EXPECT_EQ(b[84], 255);
    // Outline values take four bytes each from offset 84. With 50 per lead, [1][49] is value 99
    // and lies at 84 + 99 * 4 = 480.
    EXPECT_EQ(b[480], 0xEC);
    const CLASS_ENTRY d = DecodeClassEntry(b);
    std::uint8_t again[kClassEntrySize];
    EncodeClassEntry(d, again);
    // Comparing encoded bytes avoids any padding in the struct. Both buffers start uninitialised,
    // so equality relies on the encoder writing every byte of the record.
    EXPECT_EQ(0, std::memcmp(b, again, kClassEntrySize));
    EXPECT_EQ(d.measure6[1], -13);
    EXPECT_EQ(d.outline[1][49], -20);

    std::vector<CLASS_ENTRY> table(kClassEntries), back(kClassEntries);
    // Filling only a high entry shows a wrong stride: entry 0 must stay empty and 1023 must come
    // back.
    table[1023] = e;
    std::vector<std::uint8_t> bytes(kClassTableSize);
    EncodeClassTable(table.data(), bytes.data());
    DecodeClassTable(bytes.data(), back.data());
    EXPECT_EQ(back[1023].population, e.population);
    EXPECT_EQ(back[1023].newLabel, 0x2000);
    EXPECT_EQ(back[0].population, 0u);
}
