// The N/V label rules on hand-built class statistics.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "holdrix/analysis/beats/nv_classification.h"

namespace {

struct Work {
    std::unique_ptr<CLASS_WORK> w = std::make_unique<CLASS_WORK>();
    std::vector<CLASS_ENTRY> classes = std::vector<CLASS_ENTRY>(kClassEntries);
    Work() { *w = CLASS_WORK{}; }
    // An averaged entry: counted = population, widths, scores, atrial beats.
    CLASS_STATS& Add(int counted, int w1, int w2, int s1, int s2, int atrial = 0, int rr = 200,
                     std::uint16_t label = 0) {
        const int i = w->count++;
        CLASS_STATS& s = w->stats[i];
        s = CLASS_STATS{};
        s.population = counted;
        s.counted = counted;
        s.classIndex = static_cast<std::uint16_t>(i);
        s.label = label;
        s.width[0] = w1;
        s.width[1] = w2;
        s.score[0] = s1;
        s.score[1] = s2;
        s.atrialBeats = atrial;
        s.rr = rr;
        s.nearestN = s.nearestV = 1;
        classes[i].population = static_cast<std::uint32_t>(counted);
        classes[i].statsIndex = static_cast<std::uint16_t>(i);
        return s;
    }
    std::uint16_t Label(int i) const { return w->stats[i].label; }
};

}  // namespace

TEST(FirstNDecision, NoWidthGivesLabelOneAndTakesNoPart) {
    Work t;
    t.Add(100, 0, 0, 0, 0, 100);  // no width: label 1, not in n or P
    t.Add(50, 8, 8, 0, 0, 0);
    FirstNDecision(t.w.get());
    EXPECT_EQ(t.Label(0), 1);
    EXPECT_EQ(t.w->totalCounted, 50);
    EXPECT_EQ(t.Label(1), 2);  // P = 0: N by RR and widths
}

TEST(FirstNDecision, AtrialPercentageDecidesTheThresholds) {
    // P above 60: N only when the class's own atrial share exceeds 80 % (both widths) or
    // 70 % (one lead) of P, whatever its RR and widths.
    {
        Work t;
        t.Add(100, 8, 8, 0, 0, 90);              // P = (90 + 9 + 30 + 6) / 172 = 78
        t.Add(10, 20, 20, 0, 0, 9, 100);         // q 90 > 62: N despite wide, short RR
        t.Add(50, 8, 0, 0, 0, 30);               // one lead: t = 54, q 60 > 54: N
        t.Add(12, 8, 8, 0, 0, 6);                // q 50 < 62: undecided
        FirstNDecision(t.w.get());
        EXPECT_EQ(t.Label(0), 2);
        EXPECT_EQ(t.Label(1), 2);
        EXPECT_EQ(t.Label(2), 2);
        EXPECT_EQ(t.Label(3), 0);
    }
    // P of 41 to 60: the atrial share and RR and widths.
    {
        Work t;
        t.Add(100, 8, 8, 0, 0, 60);             // P = (60 + 10 + 9 + 9) / 160 = 55; average RR ~ 193
        t.Add(20, 8, 8, 0, 0, 10, 200);         // q 50 > 44: N
        t.Add(20, 8, 8, 0, 0, 9, 150);          // q 45 but RR 150 < 85 % of the average
        t.Add(20, 11, 8, 0, 0, 9, 200);         // W1 + 2 reached
        FirstNDecision(t.w.get());
        EXPECT_EQ(t.Label(0), 2);
        EXPECT_EQ(t.Label(1), 2);
        EXPECT_EQ(t.Label(2), 0);
        EXPECT_EQ(t.Label(3), 0);
    }
    // P of 40 or less: RR and widths only; fewer than 8 counted beats stay undecided.
    {
        Work t;
        t.Add(100, 8, 8, 0, 0, 0);
        t.Add(7, 8, 8, 0, 0, 0);
        t.Add(20, 8, 12, 0, 0, 0);
        FirstNDecision(t.w.get());
        EXPECT_EQ(t.Label(0), 2);
        EXPECT_EQ(t.Label(1), 0);
        EXPECT_EQ(t.Label(2), 0);
    }
}

TEST(MarkReliable, LimitsGrowWithTheBeatCount) {
    struct Case { std::int64_t n; int counted; std::uint16_t label; int reliable; };
    const Case cases[] = {
        {5000, 20, 2, 0},   {5000, 21, 2, 1},    {21000, 22, 2, 0},  {21000, 23, 2, 1},  // 20 + 21 / 10
        {300000, 50, 2, 0}, {300000, 51, 2, 1},  // minN = 20 + 300 / 10 = 50
        {5000, 5, 8, 0},    {5000, 6, 8, 1},     {59999, 6, 8, 1},   {60000, 6, 8, 0},
        {60000, 7, 8, 1},   {5000, 100, 0, 0},
    };
    for (const Case& c : cases) {
        Work t;
        t.Add(c.counted, 8, 8, 0, 0, 0, 200, c.label);
        MarkReliable(t.w.get(), c.n);
        EXPECT_EQ(t.w->stats[0].reliable, c.reliable) << c.n << " " << c.counted << " " << c.label;
    }
}

TEST(ConfirmV, ScoresKeepOrWithdrawV) {
    struct Case { int s1, s2; bool kept; };
    const Case cases[] = {{50, 51, true}, {50, 50, false}, {20, 51, true}, {19, 51, false},
                          {51, 20, true}, {51, 19, false}, {100, -29, true}, {-10, 90, true}};
    for (const Case& c : cases) {
        Work t;
        t.Add(10, 8, 8, c.s1, c.s2, 0, 200, 8);
        ConfirmV(t.w.get());
        EXPECT_EQ(t.Label(0), c.kept ? 8 : 0) << c.s1 << " " << c.s2;
    }
}

TEST(EctopyScoreV, ScoreLimitsPerLeadSet) {
    struct Case { int w1, w2, s1, s2, pop; bool v; };
    const Case cases[] = {
        {0, 8, 0, 141, 3, true},   {0, 8, 0, 140, 3, false},  {0, 8, 0, 141, 2, false},
        {8, 0, 141, 0, 3, true},   {8, 0, 140, 0, 3, false},
        {8, 8, 121, 11, 3, true},  {8, 8, 121, 10, 3, false}, {8, 8, 121, 11, 2, false},
        {8, 8, 11, 121, 3, true},  {8, 8, 10, 121, 3, false}, {8, 8, 100, 120, 3, false},
    };
    for (const Case& c : cases) {
        Work t;
        t.Add(c.pop, c.w1, c.w2, c.s1, c.s2);
        EctopyScoreV(t.w.get());
        EXPECT_EQ(t.Label(0), c.v ? 8 : 0) << c.w1 << " " << c.w2 << " " << c.s1 << " " << c.s2 << " " << c.pop;
    }
}

TEST(DominantCode, TiesGoToTheEarlierCode) {
    CLASS_STATS s{};
    EXPECT_EQ(DominantCode(s, 0), -1);
    s.morphology[0][8] = 50;  // "other" never dominates
    EXPECT_EQ(DominantCode(s, 0), -1);
    s.morphology[0][5] = 3;
    s.morphology[0][2] = 3;
    EXPECT_EQ(DominantCode(s, 0), 2);
    s.morphology[0][7] = 4;
    EXPECT_EQ(DominantCode(s, 0), 7);
}

namespace {

// Reliable reference class q and candidate r with code 24 (all three waves) on lead 1 and
// no lead 2.
void WavesOf(CLASS_STATS& s, int init, int main, int term, int width) {
    s.morphology[0][5] = 10;  // code 24
    s.waveWidth[0][0] = s.waveWidth[0][1] = s.waveWidth[0][2] = width;
    s.waveArea[0][0] = init;
    s.waveArea[0][1] = main;
    s.waveArea[0][2] = term;
}

}  // namespace

TEST(SimilarClassExists, WaveWindowsAndLeadPresence) {
    struct Case { int width, init, main, term; bool similar; };
    // r: widths 10, areas -100, +200, -100.
    const Case cases[] = {
        {10, -100, 200, -100, true}, {9, -100, 200, -100, true},  {8, -100, 200, -100, false},
        {12, -100, 200, -100, true}, {13, -100, 200, -100, false},
        {10, -130, 260, -80, true},  {10, -131, 200, -100, false}, {10, -79, 200, -100, false},
        {10, -100, 159, -100, false}, {10, -100, 261, -100, false},
    };
    for (const Case& c : cases) {
        Work t;
        CLASS_STATS& r = t.Add(10, 10, 0, 0, 0);
        WavesOf(r, -100, 200, -100, 10);
        CLASS_STATS& q = t.Add(40, 10, 0, 0, 0, 0, 200, 2);
        q.reliable = 1;
        WavesOf(q, c.init, c.main, c.term, c.width);
        q.width[0] = 10;
        // Both lack lead 2: that lead is not similar, so the test fails on it...
        EXPECT_FALSE(SimilarClassExists(*t.w, 2, 0));
        // ...while a reference that has lead 2 where r has none counts it as similar.
        q.width[1] = 8;
        EXPECT_EQ(SimilarClassExists(*t.w, 2, 0), c.similar)
            << c.width << " " << c.init << " " << c.main << " " << c.term;
        // Only reliable classes of the asked label count.
        EXPECT_FALSE(SimilarClassExists(*t.w, 8, 0));
        q.reliable = 0;
        EXPECT_FALSE(SimilarClassExists(*t.w, 2, 0));
    }
}

TEST(SimilarClassExists, DominantCodesMustAgree) {
    Work t;
    CLASS_STATS& r = t.Add(10, 10, 0, 0, 0);
    WavesOf(r, -100, 200, -100, 10);
    CLASS_STATS& q = t.Add(40, 10, 8, 0, 0, 0, 200, 2);
    q.reliable = 1;
    WavesOf(q, -100, 200, -100, 10);
    EXPECT_TRUE(SimilarClassExists(*t.w, 2, 0));
    q.morphology[0][3] = 11;  // code 22 dominates q
    EXPECT_FALSE(SimilarClassExists(*t.w, 2, 0));
}

TEST(NReference, WithoutReliableNTheReferenceStaysZeroAndNoLeadIsUsed) {
    Work t;
    CLASS_STATS& big = t.Add(500, 8, 8, -20, -20, 400, 200, 2);  // N, not reliable
    big.reliable = 0;
    CLASS_STATS& wide = t.Add(20, 14, 14, 200, 200);
    for (int l = 0; l < 2; ++l) wide.waveArea[l][1] = 400;
    ComputeNReference(t.w.get());
    EXPECT_EQ(t.w->reference.counted, 0);
    EXPECT_EQ(t.w->reference.score[0], 0);
    EXPECT_EQ(t.w->reference.width[1], 0);
    VPasses(t.w.get());
    EXPECT_EQ(t.Label(1), 0);
}

TEST(NReference, CountWeightedAveragesOfReliableN) {
    Work t;
    CLASS_STATS& a = t.Add(30, 8, 0, -20, -10, 30, 200, 2);
    a.reliable = 1;
    CLASS_STATS& b = t.Add(10, 12, 6, -40, -30, 0, 200, 2);
    b.reliable = 1;
    t.Add(100, 20, 20, 100, 100, 100, 200, 8).reliable = 1;  // V: not part of it
    ComputeNReference(t.w.get());
    const N_REFERENCE& r = t.w->reference;
    EXPECT_EQ(r.counted, 40);
    EXPECT_EQ(r.atrialPercent, 75);
    EXPECT_EQ(r.score[0], -25);
    EXPECT_EQ(r.score[1], -15);
    EXPECT_EQ(r.width[0], 9);  // (8 x 30 + 12 x 10) / 40
    EXPECT_EQ(r.width[1], 6);  // lead 2 width only from b
}

namespace {

// A class that uses both leads against the reference A1 = A2 = -20, W1 = W2 = 8.
CLASS_STATS& Candidate(Work& t, int pop, int w, int s1, int s2, std::uint16_t label, int atrial = 0) {
    CLASS_STATS& s = t.Add(pop, w, w, s1, s2, atrial, 200, label);
    for (int l = 0; l < 2; ++l) s.waveArea[l][1] = 250;
    return s;
}

void Reference(Work& t, int atrialPercent) {
    t.w->reference.counted = 1000;
    t.w->reference.atrialPercent = atrialPercent;
    t.w->reference.score[0] = t.w->reference.score[1] = -20;
    t.w->reference.width[0] = t.w->reference.width[1] = 8;
}

}  // namespace

TEST(VPasses, EachPassHasItsMarginsScoresAndGates) {
    struct Case { int pRef; int pop; int width; int s1, s2; std::uint16_t label; int atrial; bool v; const char* why; };
    const Case cases[] = {
        // Pass 1 (P' > 60, N, pop >= 6, p < 20): mb 0, h 70, l 25, k 10.
        {70, 6, 10, 51, 11, 2, 0, true, "pass 1"},
        {70, 6, 10, 51, 10, 2, 0, false, "pass 1: s2 at the floor"},
        {70, 6, 10, 51, 11, 2, 2, false, "pass 1: p = 33; pass 2 needs more"},
        {50, 6, 10, 51, 11, 2, 0, false, "pass 1 off without atrial activity"},
        // Pass 2 (always, N, pop >= 6): mb 4, h 80, l 35, k 20.
        {50, 6, 13, 61, 21, 2, 0, true, "pass 2"},
        {50, 6, 12, 61, 21, 2, 0, false, "pass 2: width at W + mb"},
        {50, 5, 13, 61, 21, 2, 0, false, "pass 2: too few beats"},
        // Pass 4 (always, undecided, pop >= 4): mb 2, h 80, l 35, k 20.
        {50, 4, 11, 61, 21, 0, 0, true, "pass 4"},
        {50, 4, 11, 60, 21, 0, 0, false, "pass 4: s1 not above A1 + h"},
        // Pass 6 (always, undecided): mb 3, h 100, l 55, k 20.
        {50, 1, 12, 81, 36, 0, 0, true, "pass 6"},
        {50, 1, 12, 81, 35, 0, 0, false, "pass 6: s2 not above A2 + l"},
        // Pass 5 (P' > 60, undecided, p = 0): mb 0, h 90, l 45, k 10.
        {70, 1, 10, 71, 26, 0, 0, true, "pass 5"},
        {70, 1, 10, 71, 26, 0, 1, false, "pass 5: some atrial activity"},
        {70, 1, 9, 200, 200, 0, 0, false, "a width below 10 uses no lead"},
        // Pass 3 (P' > 60, undecided, pop >= 4, p < 20): h 70, l 25.
        {70, 4, 10, 51, 11, 0, 0, true, "pass 3"},
        {50, 4, 10, 51, 11, 0, 0, false, "pass 3 off without atrial activity"},
    };
    for (const Case& c : cases) {
        Work t;
        Reference(t, c.pRef);
        Candidate(t, c.pop, c.width, c.s1, c.s2, c.label, c.atrial);
        VPasses(t.w.get());
        EXPECT_EQ(t.Label(0) == 8, c.v) << c.why;
    }
}

TEST(VPasses, SingleLeadUseAndItsConditions) {
    // Lead 1 only (lead 2 without wave areas): width > W1 + m, s1 >= 21, s1 > A1 + h.
    Work t;
    Reference(t, 50);
    CLASS_STATS& a = t.Add(1, 12, 12, 81, 0);  // pass 6: m 3
    a.waveArea[0][0] = -100;
    a.waveArea[0][2] = -100;  // |areas| 200: uses lead 1
    CLASS_STATS& b = t.Add(1, 11, 12, 81, 0);  // width 11 = W1 + 3
    b.waveArea[0][1] = 199;
    b.width[0] = 12;                           // areas 199: no lead used
    CLASS_STATS& c = t.Add(1, 9, 12, 81, 0);   // lead 1 width 9 < 10, lead 2 without areas
    c.waveArea[0][1] = 300;
    VPasses(t.w.get());
    EXPECT_EQ(t.Label(0), 8);
    EXPECT_EQ(t.Label(1), 0);
    EXPECT_EQ(t.Label(2), 0);
    // A reference score of -7 or above uses no lead at all.
    Work u;
    Reference(u, 50);
    u.w->reference.score[0] = u.w->reference.score[1] = -7;
    Candidate(u, 10, 20, 200, 200, 0);
    VPasses(u.w.get());
    EXPECT_EQ(u.Label(0), 0);
}

namespace {

// Outlines: flat 100 with a bump of `height` from the alignment (onset / 2 = 15) on.
void Outline(CLASS_ENTRY& c, int height, int onset = 30, bool lead2 = true) {
    for (int l = 0; l < 2; ++l) {
        c.code[l] = (l == 0 || lead2) ? 1 : kNoClass;
        c.onset[l] = static_cast<std::uint32_t>(onset);
        for (int k = 0; k < kOutlineValues; ++k) c.outline[l][k] = 100 + (k >= onset / 2 + 4 && k < onset / 2 + 9 ? height : 0);
    }
}

}  // namespace

TEST(NearestClasses, NormalisedSegmentDistancesToReliableNAndV) {
    Work t;
    CLASS_STATS& r = t.Add(5, 8, 8, 0, 0);
    r.waveArea[0][1] = 99;   // norm1 = 100
    r.waveArea[1][1] = -199; // norm2 = 200
    Outline(t.classes[0], 50);
    CLASS_STATS& n = t.Add(100, 8, 8, 0, 0, 0, 200, 2);
    n.reliable = 1;
    Outline(t.classes[1], 50, 34);  // same shape two samples later: found at a shifted segment
    CLASS_STATS& v = t.Add(30, 8, 8, 0, 0, 0, 200, 8);
    v.reliable = 1;
    Outline(t.classes[2], 40, 30, false);  // lead 1 only, 10 lower over 5 values
    CLASS_STATS& unreliable = t.Add(30, 8, 8, 0, 0, 0, 200, 8);
    Outline(t.classes[3], 50);
    unreliable.reliable = 0;
    const NEAREST_CLASSES near = NearestClasses(*t.w, t.classes.data(), 0);
    EXPECT_EQ(near.norm[0], 100);
    EXPECT_EQ(near.norm[1], 200);
    EXPECT_EQ(near.n[0], 0);
    EXPECT_EQ(near.n[1], 0);
    EXPECT_EQ(near.v[0], 50);  // 5 x 10 x 100 / 100
    EXPECT_EQ(near.v[1], -1);
}

TEST(NearestClassLabels, NearNormalsMakeNAndWeightedDistancesAreKept) {
    Work t;
    Reference(t, 50);
    CLASS_STATS& r = t.Add(5, 8, 8, 0, 0);
    r.waveArea[0][1] = 99;
    Outline(t.classes[0], 50);
    t.Add(100, 8, 8, 0, 0, 0, 200, 2).reliable = 1;
    Outline(t.classes[1], 50);
    CLASS_STATS& single = t.Add(1, 8, 8, 0, 0);  // population 1: no decision, distances kept
    Outline(t.classes[2], 50);
    NearestClassLabels(t.w.get(), t.classes.data());
    EXPECT_EQ(t.Label(0), 2);
    EXPECT_EQ(t.Label(2), 0);
    EXPECT_EQ(single.nearestN, 1);  // 0 raised to 1
    EXPECT_EQ(single.nearestV, 1);  // -1 x norms raised to 1
}

TEST(NearestClassLabels, HighScoresNearAVAndFarFromNMakeV) {
    Work t;
    Reference(t, 50);  // A1 = A2 = -20
    CLASS_STATS& r = t.Add(5, 8, 8, 80, 0);  // s1 > A1 + 60, s2 > A2 + 15
    r.waveArea[0][1] = 99;
    r.waveArea[1][1] = 99;
    Outline(t.classes[0], 50);
    t.Add(30, 8, 8, 0, 0, 0, 200, 8).reliable = 1;
    Outline(t.classes[1], 50);
    NearestClassLabels(t.w.get(), t.classes.data());
    EXPECT_EQ(t.Label(0), 8);
    // The same with a reliable N at distance 20 on each lead (a + b = 40, not above): stays.
    Work u;
    Reference(u, 50);
    CLASS_STATS& r2 = u.Add(5, 8, 8, 80, 0);
    r2.waveArea[0][1] = 99;
    r2.waveArea[1][1] = 99;
    Outline(u.classes[0], 50);
    u.Add(30, 8, 8, 0, 0, 0, 200, 8).reliable = 1;
    Outline(u.classes[1], 50);
    u.Add(30, 8, 8, 0, 0, 0, 200, 2).reliable = 1;
    Outline(u.classes[2], 46);  // 5 values 4 lower: 20 x 100 / 100 = 20 per lead
    NearestClassLabels(u.w.get(), u.classes.data());
    EXPECT_EQ(u.Label(0), 0);
    EXPECT_EQ(r2.nearestN, 100 * 20 + 100 * 20);
}

TEST(DecideClassLabels, UndecidedClassesWriteTheUndecidedMark) {
    Work t;
    t.Add(200, 8, 8, -20, -20);      // N by the first decision
    t.Add(3, 8, 8, 30, 10, 0, 120);  // short RR, small scores: undecided at the end
    t.classes[1].code[0] = t.classes[1].code[1] = kNoClass;  // no outline to compare
    t.Add(20, 0, 0, 0, 0);           // no width: 1
    t.Add(4, 8, 8, -30, 10, 0, 120); // negative score sum: N by step 12
    DecideClassLabels(t.w.get(), t.classes.data());
    EXPECT_EQ(t.classes[0].newLabel, 2);
    EXPECT_EQ(t.classes[1].newLabel, 0x2000);
    EXPECT_EQ(t.classes[2].newLabel, 1);
    EXPECT_EQ(t.classes[3].newLabel, 2);
}
