// The classification passes over a beat list: statistics and artefact beats, the V review
// window and the B pass.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "class_fixture.h"
#include "holdrix/analysis/beats/beat_context.h"
#include "holdrix/analysis/beats/nv_classification.h"
#include "scratch_dir.h"

namespace {

struct Passes {
    testsupport::ScratchDir dir;
    std::vector<CLASS_ENTRY> classes = std::vector<CLASS_ENTRY>(kClassEntries);
    std::unique_ptr<CLASS_WORK> work = std::make_unique<CLASS_WORK>();
    LEVEL_TABLE levels = TenthLevels();
    std::uint8_t limits[2] = {40, 60};
    FileHandle file = 0;
    ~Passes() {
        if (file) FileClose(file);
    }
    // Populations and codes from the beats; each class's label before classification.
    void Open(const std::vector<BEAT_RECORD>& beats, std::vector<std::uint16_t> labels = {}) {
        for (const BEAT_RECORD& r : beats)
            if (r.classIndex != kNoClass) ++classes[r.classIndex].population;
        for (std::size_t i = 0; i < labels.size(); ++i) classes[i].newLabel = labels[i];
        file = WriteBeatFile((dir.path() / "p.Y").string(), beats);
        ASSERT_NE(file, 0);
    }
    void Gather() {
        OrderClassStats(classes.data(), work.get());
        ASSERT_TRUE(GatherClassStats(file, classes.data(), work.get(), levels, limits));
        AverageClassStats(work.get());
    }
    const CLASS_STATS& Of(int cls) { return work->stats[classes[cls].statsIndex]; }
};

}  // namespace

TEST(ClassStatistics, OrderingPresetsAndAverages) {
    Passes p;
    std::vector<BEAT_RECORD> beats;
    for (int k = 0; k < 6; ++k) beats.push_back(MakeBeat(1, 200));
    for (int k = 0; k < 6; ++k) beats.push_back(MakeBeat(0, 300, 8));  // equal population: table order
    beats.push_back(MakeBeat(2, 100, 64));
    beats[0].rrWord = 2 * 800;  // RR 800: left out of the averages, still counted for atrial beats
    beats[0].filteredAtrial[0] = 9;
    beats[1].filteredAtrial[1] = 7;
    beats[1].qrsDurationHalf[0] = 13;
    beats[1].ectopyScore[1] = -12;
    beats[1].morphology[0] = 99;
    beats[6].waveWidth[0][0] = 3;
    beats[6].waveArea[0][0] = -41;
    beats[7].waveWidth[0][0] = 4;
    beats[7].waveArea[0][0] = -20;
    p.Open(beats, {8, 2, 64});
    p.Gather();
    ASSERT_EQ(p.work->count, 3);
    EXPECT_EQ(p.work->stats[0].classIndex, 0);
    EXPECT_EQ(p.work->stats[1].classIndex, 1);
    EXPECT_EQ(p.work->stats[2].classIndex, 2);
    EXPECT_EQ(p.classes[1].statsIndex, 1);
    EXPECT_EQ(p.Of(0).label, 8);
    EXPECT_EQ(p.Of(1).label, 0);
    EXPECT_EQ(p.Of(2).label, 64);
    EXPECT_EQ(p.Of(1).nearestN, 1);
    const CLASS_STATS& n = p.Of(1);
    EXPECT_EQ(n.counted, 5);
    EXPECT_EQ(n.atrialBeats, 2);
    EXPECT_EQ(n.atrialPercent, 20);  // one of the five counted beats
    EXPECT_EQ(n.rr, 200);
    EXPECT_EQ(n.width[0], 9);        // (13 + 4 x 8) / 5
    EXPECT_EQ(n.score[1], -2);       // -12 / 5, toward zero
    EXPECT_EQ(n.morphology[0][2], 4);
    EXPECT_EQ(n.morphology[0][8], 1);
    const CLASS_STATS& v = p.Of(0);
    EXPECT_EQ(v.waveCount[0][0], 2);
    EXPECT_EQ(v.waveWidth[0][0], 3);  // (3 + 4) / 2
    EXPECT_EQ(v.waveArea[0][0], -30); // -61 / 2
    EXPECT_EQ(v.waveWidth[0][1], 8);
}

TEST(ClassStatistics, AtrialDistanceMatchesTheRecentAverage) {
    Passes p;
    std::vector<BEAT_RECORD> beats;
    // The rings start at 15. Unfiltered distances within 5 of the average count.
    const int a1[6] = {20, 21, 9, 10, 1, 0};
    const int a2[6] = {0, 0, 0, 0, 12, 21};
    for (int k = 0; k < 6; ++k) {
        beats.push_back(MakeBeat(0, 200));
        beats.back().atrialDistance[0] = static_cast<std::uint8_t>(a1[k]);
        beats.back().atrialDistance[1] = static_cast<std::uint8_t>(a2[k]);
    }
    p.Open(beats);
    p.Gather();
    EXPECT_EQ(p.Of(0).atrialMatches, 3);  // 20, 10 and lead 2's 12
}

TEST(ClassStatistics, SingleNoisyBeatBecomesAnArtefactOnlyAwayFromEdgesAndV) {
    struct Case { int position; bool vNeighbour; bool lead1; bool lead2; int noise1; int noise2; int ptp; bool artefact; const char* why; };
    // Noise limits 40 and 60: a lead without code counts the other lead's scores against half
    // that lead's limit.
    const Case cases[] = {
        {5, false, false, true, 0, 31, 100, true, "no lead 1: lead 2 scores above 30"},
        {5, false, false, true, 0, 30, 100, false, "no lead 1: lead 2 scores at 30"},
        {5, false, true, false, 21, 0, 100, true, "no lead 2: lead 1 scores above 20"},
        {5, false, true, true, 90, 90, 100, false, "both leads: scores do not count"},
        {5, false, true, true, 0, 0, 39, true, "both peak-to-peaks below level 400"},
        {5, false, true, true, 0, 0, 40, false, "peak-to-peak at level 400"},
        {0, false, true, true, 0, 0, 10, false, "first record of its block"},
        {99, false, true, true, 0, 0, 10, false, "last record of its block"},
        {5, true, true, true, 0, 0, 10, false, "next to a V beat"},
    };
    for (const Case& c : cases) {
        Passes p;
        std::vector<BEAT_RECORD> beats;
        for (int k = 0; k < 101; ++k) beats.push_back(MakeBeat(0, 200));
        BEAT_RECORD& r = beats[c.position];
        r.classIndex = 1;
        r.noiseScore[0] = static_cast<std::uint8_t>(c.noise1 / 2);
        r.shapeNoiseScore[0] = static_cast<std::uint8_t>(c.noise1 - c.noise1 / 2);
        r.noiseScore[1] = static_cast<std::uint8_t>(c.noise2);
        r.peakToPeak[0] = r.peakToPeak[1] = static_cast<std::uint8_t>(c.ptp);
        if (c.vNeighbour) beats[c.position + 1].label = 8;
        p.Open(beats, {2, 2});
        p.classes[1].code[0] = c.lead1 ? 0 : kNoClass;
        p.classes[1].code[1] = c.lead2 ? 0 : kNoClass;
        p.Gather();
        const auto out = ReadBeats(p.file);
        EXPECT_EQ(out[c.position].label == 0x1000, c.artefact) << c.why;
        EXPECT_EQ(p.classes[1].newLabel == 0x1000, c.artefact) << c.why;
        EXPECT_EQ(p.Of(1).label == 0x1000, c.artefact) << c.why;
        EXPECT_EQ(p.Of(1).counted, c.artefact ? 0 : 1) << c.why;
    }
}

TEST(ClassStatistics, BeatsLeftAloneTakeNoPart) {
    Passes p;
    std::vector<BEAT_RECORD> beats;
    for (int k = 0; k < 4; ++k) beats.push_back(MakeBeat(0, 200));
    beats[1].label = 0x1002;
    beats[2].label = 0x0003;
    p.Open(beats);
    p.Gather();
    EXPECT_EQ(p.Of(0).counted, 2);
    const auto out = ReadBeats(p.file);
    EXPECT_EQ(out[1].label, 0x1002);
    EXPECT_EQ(out[2].label, 0x0003);
}

namespace {

// A run of normal beats of class 0 (RR 200) with undecided class 1 beats at given places.
std::vector<BEAT_RECORD> Rhythm(int count, const std::vector<int>& ectopic, int rr = 150, int s1 = 70, int s2 = 40) {
    std::vector<BEAT_RECORD> beats;
    for (int k = 0; k < count; ++k) beats.push_back(MakeBeat(0, 200));
    for (int at : ectopic) {
        beats[at] = MakeBeat(1, rr, 8);
        beats[at].ectopyScore[0] = static_cast<std::int16_t>(s1);
        beats[at].ectopyScore[1] = static_cast<std::int16_t>(s2);
        beats[at + 1].rrWord = static_cast<std::uint16_t>(2 * (400 - rr));
    }
    return beats;
}

void ReviewSetUp(Passes& p, const std::vector<BEAT_RECORD>& beats) {
    p.Open(beats, {kLabelN, kLabelUndecided});
    p.Gather();
    p.work->stats[p.classes[0].statsIndex].label = kLabelN;
}

}  // namespace

TEST(VReviewPass, PrematureBeatsBetweenNormalsMakeTheClassV) {
    Passes p;
    // Four premature beats, all examined (positions 14 .. count - 17).
    ReviewSetUp(p, Rhythm(120, {30, 50, 70, 90}));
    ASSERT_TRUE(VReviewPass(p.file, p.classes.data(), p.work.get(), p.levels));
    EXPECT_EQ(p.Of(1).vHits, 4);
    EXPECT_EQ(p.Of(1).label, 8);
    EXPECT_EQ(p.classes[1].newLabel, 8);
}

TEST(VReviewPass, ConditionsOfThePrematureTest) {
    struct Case { int rr; int s1; int s2; int dv; bool hit; const char* why; };
    const Case cases[] = {
        {150, 70, 40, 0, true, "premature, lead 1 score 61 above its neighbours"},
        {150, 40, 70, 0, true, "premature, lead 2 score 61 above its neighbours"},
        {150, 60, 60, 0, false, "scores not 61 above the neighbours"},
        {150, 30, 30, 0, false, "both scores below 31"},
        {190, 70, 40, 0, false, "RR step not above a tenth of the pair"},
        {150, 70, 40, 6, false, "detector value 3 of the neighbours at 6"},
    };
    for (const Case& c : cases) {
        Passes p;
        auto beats = Rhythm(60, {30}, c.rr, c.s1, c.s2);
        beats[29].detectorValue3[0] = static_cast<std::uint8_t>(c.dv);
        ReviewSetUp(p, beats);
        ASSERT_TRUE(VReviewPass(p.file, p.classes.data(), p.work.get(), p.levels));
        EXPECT_EQ(p.Of(1).vHits, c.hit ? 1 : 0) << c.why;
    }
}

TEST(VReviewPass, WindowEdgesLargeScoresAndTheQuarterRule) {
    // Beats 0..13 and the last 16 are never examined.
    {
        Passes p;
        ReviewSetUp(p, Rhythm(60, {13, 44}));
        ASSERT_TRUE(VReviewPass(p.file, p.classes.data(), p.work.get(), p.levels));
        EXPECT_EQ(p.Of(1).vHits, 0);
    }
    {
        Passes p;
        ReviewSetUp(p, Rhythm(60, {14, 43}));
        ASSERT_TRUE(VReviewPass(p.file, p.classes.data(), p.work.get(), p.levels));
        EXPECT_EQ(p.Of(1).vHits, 2);
    }
    // Large scores need 5 counted beats of the class; 1 hit of 5 is not above a quarter.
    {
        Passes p;
        auto beats = Rhythm(100, {20, 30, 40, 50, 60}, 200, 0, 0);
        beats[40].ectopyScore[0] = 70;
        beats[40].ectopyScore[1] = 91;
        ReviewSetUp(p, beats);
        ASSERT_TRUE(VReviewPass(p.file, p.classes.data(), p.work.get(), p.levels));
        EXPECT_EQ(p.Of(1).vHits, 1);
        EXPECT_EQ(p.Of(1).label, 0);
        EXPECT_EQ(p.classes[1].newLabel, kLabelUndecided);
    }
    // Scores of a lead whose peak-to-peak is not above level 500 count as 0.
    {
        Passes p;
        auto beats = Rhythm(60, {30});
        beats[30].peakToPeak[0] = beats[30].peakToPeak[1] = 50;
        ReviewSetUp(p, beats);
        ASSERT_TRUE(VReviewPass(p.file, p.classes.data(), p.work.get(), p.levels));
        EXPECT_EQ(p.Of(1).vHits, 0);
    }
}

TEST(VReviewPass, NormalMeansAndNeighbourhood) {
    for (bool thirdV : {true, false}) {
        // N beats with scores -30 on both leads (mean sum -60). Beat 31 follows a V beat with a
        // score sum of 21: a hit against the normal means. Beat 32 follows beat 31 (V in the
        // window now) but its predecessor's detector value rules the mean tests out: only the
        // neighbourhood (30, 31 and 33 labelled V, score sum 81) can make it a hit.
        Passes p;
        auto beats = Rhythm(70, {}, 200);
        for (auto& b : beats) b.ectopyScore[0] = b.ectopyScore[1] = -30;
        for (int at : {30, 33}) beats[at] = MakeBeat(2, 200, 8);
        if (!thirdV) beats[33] = MakeBeat(0, 200);
        for (int at : {31, 32, 40, 41, 42}) beats[at] = MakeBeat(1, 200, 8);
        beats[31].ectopyScore[0] = 11;
        beats[31].ectopyScore[1] = 10;
        beats[31].detectorValue3[0] = 25;
        beats[32].ectopyScore[0] = 50;
        beats[32].ectopyScore[1] = 31;
        p.Open(beats, {kLabelN, kLabelUndecided, kLabelV});
        p.Gather();
        p.work->stats[p.classes[0].statsIndex].label = kLabelN;
        ASSERT_TRUE(VReviewPass(p.file, p.classes.data(), p.work.get(), p.levels));
        EXPECT_EQ(p.Of(1).vHits, thirdV ? 2 : 1);
    }
}

TEST(BPass, WideNormalClassesBecomeBAndBeatsConfirmOrWithdraw) {
    // Class 0: wide N (widths 16, areas 400, peak-to-peak 100 above level 550 = 55).
    Passes p;
    std::vector<BEAT_RECORD> beats;
    for (int k = 0; k < 60; ++k) {
        beats.push_back(MakeBeat(0, 200));
        beats.back().qrsDurationHalf[0] = beats.back().qrsDurationHalf[1] = 16;
        beats.back().waveArea[0][1] = beats.back().waveArea[1][1] = 400;
    }
    // Class 1: narrow N whose beats sit between B beats with wide leads: confirmed.
    for (int at : {20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40, 42})
        beats[at] = [&] {
            BEAT_RECORD r = MakeBeat(1, 200);
            r.qrsDurationHalf[0] = r.qrsDurationHalf[1] = 14;
            return r;
        }();
    p.Open(beats, {kLabelN, kLabelN});
    p.Gather();
    for (int i = 0; i < p.work->count; ++i) p.work->stats[i].label = kLabelN;
    ASSERT_TRUE(BPass(p.file, p.classes.data(), p.work.get(), p.levels));
    EXPECT_EQ(p.Of(0).label, kLabelB);
    EXPECT_EQ(p.classes[0].newLabel, kLabelB);
    EXPECT_EQ(p.Of(1).bConfirmations, 12);
    EXPECT_EQ(p.Of(1).label, kLabelB);  // 12 of 12 counted beats confirmed
    EXPECT_EQ(p.Of(0).bWithdrawals, 0);
}

TEST(BPass, BBeatsWithoutWideLeadsAreWithdrawn) {
    struct Case { int dv; std::uint16_t expected; const char* why; };
    const Case cases[] = {
        {0, kLabelB, "wide leads on every beat: B kept"},
        {10, kLabelN, "no lead counts as wide (detector value 3 of 10): every B withdrawn"},
    };
    for (const Case& c : cases) {
        Passes p;
        std::vector<BEAT_RECORD> beats;
        for (int k = 0; k < 60; ++k) beats.push_back(MakeBeat(0, 200));
        // Class 1: 12 wide beats every second record: the class becomes B.
        for (int at = 14; at < 38; at += 2) {
            BEAT_RECORD r = MakeBeat(1, 200);
            r.qrsDurationHalf[0] = r.qrsDurationHalf[1] = 16;
            r.waveArea[0][1] = r.waveArea[1][1] = 400;
            r.detectorValue3[0] = r.detectorValue3[1] = static_cast<std::uint8_t>(c.dv);
            beats[at] = r;
        }
        p.Open(beats, {kLabelN, kLabelN});
        p.Gather();
        for (int i = 0; i < p.work->count; ++i) p.work->stats[i].label = kLabelN;
        ASSERT_TRUE(BPass(p.file, p.classes.data(), p.work.get(), p.levels));
        EXPECT_EQ(p.Of(1).label, c.expected) << c.why;
        EXPECT_EQ(p.classes[1].newLabel, c.expected) << c.why;
        EXPECT_EQ(p.Of(1).bWithdrawals, c.dv ? 12 : 0) << c.why;
        EXPECT_EQ(p.Of(0).label, kLabelN) << c.why;
    }
}

TEST(ClassifyTemplates, WideHighScoreBeatsMakeAVClassBesideTheDominantN) {
    // 10 % wide beats whose ectopy scores are high: their class is V; the rest N.
    Passes p;
    std::vector<BEAT_RECORD> beats;
    for (int k = 0; k < 300; ++k) {
        const bool v = k % 10 == 5;
        BEAT_RECORD r = MakeBeat(v ? 1 : 0, v ? 150 : 200, v ? 8 : 2);
        r.ectopyScore[0] = r.ectopyScore[1] = static_cast<std::int16_t>(v ? 150 : -20);
        if (v)
            for (int l = 0; l < 2; ++l) {
                r.qrsDurationHalf[l] = 16;
                r.waveWidth[l][1] = 16;
                r.waveArea[l][1] = 700;
            }
        beats.push_back(r);
    }
    p.Open(beats, {kLabelN, kLabelV});
    ASSERT_TRUE(ClassifyTemplates(p.file, p.classes.data(), p.work.get(), p.levels, p.limits));
    ASSERT_TRUE(VReviewPass(p.file, p.classes.data(), p.work.get(), p.levels));
    ASSERT_TRUE(BPass(p.file, p.classes.data(), p.work.get(), p.levels));
    EXPECT_EQ(p.classes[0].newLabel, kLabelN);
    EXPECT_EQ(p.classes[1].newLabel, kLabelV);
    // The same beats with the scores a ruled V beat carries (0): the class is withdrawn to
    // undecided and its beats keep the beat check's V.
    Passes q;
    for (auto& r : beats)
        if (r.classIndex == 1) r.ectopyScore[0] = r.ectopyScore[1] = 0;
    q.Open(beats, {kLabelN, kLabelV});
    // No outlines to compare (the nearest-class rule would find the flat ones equal).
    for (int c = 0; c < 2; ++c) q.classes[c].code[0] = q.classes[c].code[1] = kNoClass;
    ASSERT_TRUE(ClassifyTemplates(q.file, q.classes.data(), q.work.get(), q.levels, q.limits));
    ASSERT_TRUE(VReviewPass(q.file, q.classes.data(), q.work.get(), q.levels));
    EXPECT_EQ(q.classes[0].newLabel, kLabelN);
    EXPECT_EQ(q.classes[1].newLabel, kLabelUndecided);
    EXPECT_EQ(ReadBeats(q.file)[5].label, kLabelV);
}
