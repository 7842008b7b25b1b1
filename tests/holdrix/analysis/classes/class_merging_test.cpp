// Class merging by lead codes, pair numbering, joint groups and QRS-mix classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "class_fixture.h"
#include "holdrix/analysis/beats/analysis_file.h"
#include "holdrix/analysis/beats/class_merging.h"
#include "holdrix/analysis/beats/class_table_file.h"
#include "scratch_dir.h"

namespace {

struct Templates {
    std::vector<TEMPLATE_ENTRY> t[2];
    const TEMPLATE_ENTRY* tables[2];
    Templates() {
        for (int l = 0; l < 2; ++l) {
            t[l].resize(kTemplateEntries);
            ClearTemplateTable(t[l].data());
            tables[l] = t[l].data();
        }
    }
    // An averaged template with its final code.
    TEMPLATE_ENTRY& Set(int lead, int number, std::uint32_t n, std::uint16_t code, std::uint32_t duration,
                        std::uint16_t label = 2) {
        TEMPLATE_ENTRY& e = t[lead][number];
        e.count = n;
        e.finalShapeCode = code;
        e.durationSum = duration;
        e.label = label;
        e.peakToPeakSum = 90;
        e.onsetSum = 30;
        e.jPointSum = 50;
        e.areaSum = -40;
        e.otherCount = n;
        for (int i = 0; i < kTemplateSamples; ++i) e.sampleSums[i] = duration + i;
        return e;
    }
};

}  // namespace

TEST(PairTable, NumbersInOrderOfFirstAppearanceCappedAt1022) {
    PAIR_TABLE t;
    ASSERT_TRUE(InitPairTable(&t));
    EXPECT_EQ(PairNumber(&t, 5, 7), 0);
    EXPECT_EQ(PairNumber(&t, 5, 1023), 1);
    EXPECT_EQ(PairNumber(&t, 1023, 7), 2);
    EXPECT_EQ(PairNumber(&t, 5, 7), 0);
    // Pairs 4 to 1,022 take 3 .. 1021; the 1,023rd and later new pairs all take 1022.
    int made = 3;
    for (std::uint16_t c1 = 0; c1 < 4 && made < 1025; ++c1)
        for (std::uint16_t c2 = 0; c2 < 1023 && made < 1025; ++c2) {
            if (c1 == 5) continue;
            const std::uint16_t n = PairNumber(&t, c1, c2);
            EXPECT_EQ(n, std::min(made, 1022)) << made;
            ++made;
        }
    EXPECT_EQ(PairNumber(&t, 5, 7), 0);
    EXPECT_EQ(PairNumber(&t, 900, 900), 1022);
}

TEST(PairTable, ATableSetUpAgainNumbersAsANewOne) {
    // The second set-up finds the first run's numbers in the storage (and 0 and 1, numbers
    // a lookup would take, written over all of it): it numbers exactly as a new table.
    struct PAIR { std::uint16_t c1, c2; };
    std::vector<PAIR> pairs;
    for (int k = 0; k < 3000; ++k)
        pairs.push_back({static_cast<std::uint16_t>((k * 37) % 1024), static_cast<std::uint16_t>((k * k + 5) % 1024)});
    for (std::uint16_t stale : {std::uint16_t{0}, std::uint16_t{1}}) {
        PAIR_TABLE fresh, reused;
        ASSERT_TRUE(InitPairTable(&fresh));
        ASSERT_TRUE(InitPairTable(&reused));
        for (std::size_t k = 0; k < pairs.size(); k += 3) PairNumber(&reused, pairs[k].c2, pairs[k].c1);
        std::fill(reused.number.begin() + 1024 * 500, reused.number.end(), stale);
        ASSERT_TRUE(InitPairTable(&reused));
        for (const PAIR& p : pairs)
            ASSERT_EQ(PairNumber(&reused, p.c1, p.c2), PairNumber(&fresh, p.c1, p.c2)) << p.c1 << " " << p.c2;
        EXPECT_EQ(reused.nextRow, fresh.nextRow);
        EXPECT_EQ(reused.nextNumber, kPairCap);  // the numbers ran to the cap
    }
}

TEST(MergeLeadClasses, TemplatesMergeByCodeAndBeatsGetTheClassOfTheirPair) {
    testsupport::ScratchDir dir;
    Templates tp;
    // Lead 1: templates 3 and 8 share code 0 (weighted merge), template 5 has code 1.
    tp.Set(0, 3, 30, 0, 10);
    tp.Set(0, 8, 10, 0, 30);
    tp.Set(0, 5, 4, 1, 50, 8);
    // Lead 2: template 2 has code 0.
    tp.Set(1, 2, 40, 0, 7);
    std::vector<BEAT_RECORD> beats;
    beats.push_back(MakeBeat(1022, 200, 2, 3, 2));    // (0, 0) -> class 0
    beats.push_back(MakeBeat(1022, 200, 8, 5, 1023)); // (1, none) -> class 1
    beats.push_back(MakeBeat(1022, 200, 2, 8, 2));    // (0, 0) -> class 0
    beats.push_back(MakeBeat(1023, 200, 0x1000, 1023, 1023));  // no template: skipped
    beats.push_back(MakeBeat(1022, 200, 2, 1023, 1023));       // neither lead: class 2, A
    beats[0].ectopyScore[0] = 10;
    beats[2].ectopyScore[0] = -3;
    beats[2].filteredAtrial[1] = 4;
    FileHandle f = WriteBeatFile((dir.path() / "a.Y").string(), beats);
    ASSERT_NE(f, 0);
    std::vector<CLASS_ENTRY> classes(kClassEntries);
    ASSERT_TRUE(MergeLeadClasses(f, tp.tables, classes.data()));
    const auto out = ReadBeats(f);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0].classIndex, 0);
    EXPECT_EQ(out[1].classIndex, 1);
    EXPECT_EQ(out[2].classIndex, 0);
    EXPECT_EQ(out[3].classIndex, 1023);
    EXPECT_EQ(out[4].classIndex, 2);

    const CLASS_ENTRY& c0 = classes[0];
    EXPECT_EQ(c0.population, 2u);
    EXPECT_EQ(c0.code[0], 0);
    EXPECT_EQ(c0.code[1], 0);
    EXPECT_EQ(c0.measure1[0], 15u);  // (30 x 10 + 10 x 30) / 40
    EXPECT_EQ(c0.measure1[1], 7u);
    EXPECT_EQ(c0.amplitude[0], 90u);
    EXPECT_EQ(c0.onset[0], 30u);
    EXPECT_EQ(c0.offset[1], 50u);
    EXPECT_EQ(c0.measure6[0], -40);
    EXPECT_EQ(c0.outline[0][10], 25);
    EXPECT_EQ(c0.ectopyMean[0], 3);  // (10 - 3) / 2
    EXPECT_EQ(c0.atrialPercent, 50);
    EXPECT_EQ(c0.newLabel, 2);
    EXPECT_EQ(c0.jointGroup, 0xFFFF);
    EXPECT_EQ(c0.state, 0);

    const CLASS_ENTRY& c1 = classes[1];
    EXPECT_EQ(c1.code[1], 1023);
    EXPECT_EQ(c1.newLabel, 8);
    EXPECT_EQ(c1.measure1[1], 0u);
    EXPECT_EQ(c1.outline[1][0], 255);
    EXPECT_EQ(c1.outline[1][49], 255);
    EXPECT_EQ(c1.atrialPercent, 0);
    EXPECT_EQ(classes[2].newLabel, 0x1000);
    EXPECT_EQ(classes[3].population, 0u);
    FileClose(f);
}

TEST(MergeLeadClasses, TheMergedEntriesReachTheLargestCodeOfAnyTemplate) {
    // The merged entries run to the largest code a table names, counted templates or not: a
    // beat on a template that took no beats of its own still finds its code's (empty) entry.
    Templates counts;
    EXPECT_EQ(MergedCodeCount(counts.tables[0]), 0);  // a cleared table names none
    counts.Set(0, 4, 10, 5, 20);
    counts.Set(0, 6, 0, 700, 20);                     // no beats, the largest code
    counts.Set(0, 9, 3, kNoTemplate, 20);             // "no template" is no code
    EXPECT_EQ(MergedCodeCount(counts.tables[0]), 701);

    testsupport::ScratchDir dir;
    Templates tp;
    tp.Set(0, 3, 30, 0, 10);
    tp.Set(0, 9, 0, 700, 60);
    tp.Set(1, 2, 40, 0, 7);
    std::vector<BEAT_RECORD> beats;
    beats.push_back(MakeBeat(1022, 200, 2, 3, 2));  // (0, 0) -> class 0
    beats.push_back(MakeBeat(1022, 200, 2, 9, 2));  // (700, 0) -> class 1
    FileHandle f = WriteBeatFile((dir.path() / "a.Y").string(), beats);
    ASSERT_NE(f, 0);
    std::vector<CLASS_ENTRY> classes(kClassEntries);
    ASSERT_TRUE(MergeLeadClasses(f, tp.tables, classes.data()));
    const auto out = ReadBeats(f);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].classIndex, 1);
    const CLASS_ENTRY& c1 = classes[1];
    EXPECT_EQ(c1.population, 1u);
    EXPECT_EQ(c1.code[0], 700);
    EXPECT_EQ(c1.code[1], 0);
    EXPECT_EQ(c1.measure1[0], 0u);  // the code's entry holds no beats
    EXPECT_EQ(c1.measure1[1], 7u);
    EXPECT_EQ(c1.newLabel, 0);
    EXPECT_EQ(classes[0].measure1[0], 10u);
    FileClose(f);
}

TEST(MergeLeadClasses, DamagedBeatListIsRefused) {
    testsupport::ScratchDir dir;
    Templates tp;
    const std::string path = (dir.path() / "b.Y").string();
    FileHandle f = WriteBeatFile(path, {MakeBeat(1022, 200)});
    ASSERT_NE(f, 0);
    // Header word 5 points beyond the file.
    std::uint8_t word[4] = {0xFF, 0xFF, 0xFF, 0x0F};
    FileSeek(f, 5, 0);
    FileWrite(word, 4, 1, f);
    std::vector<CLASS_ENTRY> classes(kClassEntries);
    EXPECT_FALSE(MergeLeadClasses(f, tp.tables, classes.data()));
    FileClose(f);
}

TEST(QrsClassII, JointGroupsFollowTheRelearnedCodePairs) {
    const LEVEL_TABLE lv = TenthLevels();
    std::vector<CLASS_ENTRY> classes(kClassEntries);
    auto make = [&](int i, std::uint32_t pop, int peak, bool lead2, std::uint16_t label = 2) {
        CLASS_ENTRY& c = classes[i];
        c.population = pop;
        c.newLabel = label;
        for (int l = 0; l < 2; ++l) {
            c.code[l] = (l == 0 || lead2) ? 0 : 1023;
            c.onset[l] = 34;
            c.offset[l] = 56;
            c.amplitude[l] = 100;
            for (int k = 0; k < kOutlineValues; ++k)
                c.outline[l][k] = (l == 0 || lead2) ? 300 + (k >= 19 && k < 26 ? peak : 0) : 255;
        }
    };
    make(0, 50, 400, true);
    make(1, 70, 400, false);     // lead 2 none: its group rests on lead 1 alone
    make(2, 20, 400, true, 8);   // V: another path on both leads
    make(3, 10, 405, true);      // within the tolerance of class 0
    ASSERT_TRUE(QRS_CLASS_II(classes.data(), lv, 1));
    EXPECT_EQ(classes[1].relearnedCode[0], 0);  // the most frequent learns first
    EXPECT_EQ(classes[1].relearnedCode[1], 1023);
    EXPECT_EQ(classes[0].relearnedCode[0], 0);
    EXPECT_EQ(classes[0].relearnedCode[1], 0);
    // Joint groups are numbered in table order: (0, 0) for class 0, (0, none) for class 1.
    EXPECT_EQ(classes[0].jointGroup, 0);
    EXPECT_EQ(classes[1].jointGroup, 1);
    EXPECT_NE(classes[2].relearnedCode[0], 0);
    EXPECT_EQ(classes[2].jointGroup, 2);
    EXPECT_EQ(classes[3].jointGroup, classes[0].jointGroup);
    EXPECT_EQ(classes[4].jointGroup, 0);  // unpopulated: untouched
}

TEST(AssignMixClasses, ItemsLinkByPositionAndGroupsGetEvenOrReservedClasses) {
    testsupport::ScratchDir dir;
    std::vector<CLASS_ENTRY> classes(kClassEntries);
    // Class 0 and 1: joint group 0 (large: 30 beats); class 2: group 1 (large, 12);
    // classes 3..6: group 2 (small, 4 beats in all).
    const std::uint16_t labels[7] = {2, 2, 8, 8, 0x2000, 0x1000, 16};
    const std::uint32_t pops[7] = {20, 10, 12, 1, 1, 1, 1};
    const std::uint16_t groups[7] = {0, 0, 1, 2, 2, 2, 2};
    for (int i = 0; i < 7; ++i) {
        classes[i].population = pops[i];
        classes[i].newLabel = labels[i];
        classes[i].jointGroup = groups[i];
    }
    // Beats at their RR; the beat's own label flags it: S (bit 2) alone, S and B (bits 2 and
    // 4), B alone (no flag). The RR words' low bytes hold bits 2 and 4 here too (RR 102 gives
    // 204 = 0b11001100, RR 110 gives 220 = 0b11011100): they flag nothing.
    std::vector<BEAT_RECORD> beats;
    const std::uint16_t cls[10] = {2, 0, 3, 6, 4, 5, 1, 0, 3, 6};
    const int rr[10] = {100, 102, 110, 100, 100, 100, 102, 110, 104, 100};
    const std::uint16_t label[10] = {2, 2, 2, 2, 2, 2, 4, 0x14, 0x10, 2};
    std::uint32_t pos = 0;
    std::vector<QRSMIX_ITEM> items;
    for (int k = 0; k < 10; ++k) {
        beats.push_back(MakeBeat(cls[k], rr[k], label[k]));
        pos += rr[k];
        if (k == 3) continue;  // beat 3 has no item
        QRSMIX_ITEM it{};
        it.classIndex = 0xFFFFFFFFu;
        it.classCode = 0x2000;
        it.position = pos;
        items.push_back(it);
    }
    // An item of a beat that is not in the list (passed over).
    QRSMIX_ITEM stray{};
    stray.position = 50;
    items.insert(items.begin(), stray);
    FileHandle f = WriteBeatFile((dir.path() / "m.Y").string(), beats);
    ASSERT_TRUE(AssignMixClasses(f, classes.data(), items.data(), static_cast<std::uint32_t>(items.size())));
    const auto out = ReadBeats(f);
    struct Expect { std::uint32_t item; std::uint16_t mix; std::uint16_t code; };
    // Label B alone (bit 4 only) -> no flag.
    const Expect expect[10] = {
        {1, 0, 8},                // group 1, first large group seen: 0
        {2, 2, 2},                // group 0: 2
        {3, 252, 8},              // small V
        {0xFFFFFFFFu, 65535, 0},  // no item
        {4, 254, 0x2000},         // small, undecided
        {5, 255, 0x1000},         // small A
        {6, 3, 6},                // group 0, labelled S: odd class and code 6
        {7, 3, 20},               // labelled S and B: code 20
        {8, 252, 8},
        {9, 249, 16},             // small B
    };
    ASSERT_EQ(out.size(), 10u);
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(out[k].mixItem, expect[k].item) << k;
        EXPECT_EQ(static_cast<std::uint16_t>(out[k].classNumber), expect[k].mix) << k;
        EXPECT_EQ(out[k].classCode, expect[k].code) << k;
        if (expect[k].item != 0xFFFFFFFFu) {
            EXPECT_EQ(items[expect[k].item].classIndex, expect[k].mix) << k;
            EXPECT_EQ(items[expect[k].item].classCode, expect[k].code) << k;
        }
    }
    EXPECT_EQ(items[0].classIndex, 0u);  // the stray item is left as it was
    FileClose(f);
}

TEST(ClassTableFile, ClassesSurviveTheResultFileThroughTheCodec) {
    testsupport::ScratchDir dir;
    FileHandle f = WriteBeatFile((dir.path() / "t.Y").string(), {MakeBeat(0, 200)});
    ASSERT_NE(f, 0);
    // The tables go behind the beat list.
    std::uint8_t head[kAnalysisHeaderSize];
    FileSeek(f, 0, 0);
    ASSERT_EQ(FileRead(head, sizeof head, 1, f), 1u);
    ANALYSIS_FILE_HEADER h = DecodeAnalysisHeader(head);
    h.sectionOffsets[kTemplateLead1Word] = h.beatListEnd;
    EncodeAnalysisHeader(h, head);
    FileSeek(f, 0, 0);
    FileWrite(head, sizeof head, 1, f);
    Templates tp;
    std::vector<CLASS_ENTRY> classes(kClassEntries), back(kClassEntries);
    classes[3].population = 17;
    classes[3].newLabel = 0x2000;
    classes[3].outline[1][7] = -5;
    classes[1023].jointGroup = 4;
    std::vector<std::uint8_t> bytes(kClassTableSize), reloaded(kClassTableSize);
    EncodeClassTable(classes.data(), bytes.data());
    ASSERT_TRUE(SaveTemplateAndClassTables(f, tp.tables[0], tp.tables[1], bytes.data()));
    ASSERT_TRUE(ReloadClassTable(f, reloaded.data()));
    DecodeClassTable(reloaded.data(), back.data());
    EXPECT_EQ(back[3].population, 17u);
    EXPECT_EQ(back[3].newLabel, 0x2000);
    EXPECT_EQ(back[3].outline[1][7], -5);
    EXPECT_EQ(back[1023].jointGroup, 4);
    FileClose(f);
}
