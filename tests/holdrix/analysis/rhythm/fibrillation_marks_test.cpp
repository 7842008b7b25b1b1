#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "holdrix/analysis/rhythm/fibrillation_marks.h"
#include "holdrix/analysis/rhythm/sfib_stage.h"

namespace {

constexpr std::uint16_t kN = 0x0002;

RHYTHM_ENTRY Beat(int rr, std::uint16_t label = kN) {
    return RHYTHM_ENTRY{static_cast<std::uint16_t>((rr & 0x3FF) << 1), label, 0};
}

// A fixed-seed generator, so that the irregular series are the same on every run.
struct Lcg {
    std::uint32_t s = 12345;
    double Next() {  // -1 .. 1
        s = s * 1103515245u + 12345u;
        return ((s >> 8) & 0xFFFF) / 32767.5 - 1.0;
    }
};

std::vector<RHYTHM_ENTRY> Series(int n, int rr, double spread, Lcg* g = nullptr) {
    std::vector<RHYTHM_ENTRY> out;
    for (int i = 0; i < n; ++i) out.push_back(Beat(static_cast<int>(std::lround(rr * (1 + (g ? spread * g->Next() : 0))))));
    return out;
}

int MarkedCount(const std::vector<RHYTHM_ENTRY>& list, int from, int to) {
    int c = 0;
    for (int i = from; i < to; ++i) c += (list[i].flags & kEntryMarked) ? 1 : 0;
    return c;
}

bool Marked(const RHYTHM_ENTRY& e) { return (e.flags & kEntryMarked) != 0; }

}  // namespace

TEST(FibrillationMarksTest, RegularAndSinusoidalSeriesStayUnmarked) {
    std::vector<RHYTHM_ENTRY> regular;
    for (int i = 0; i < 600; ++i) regular.push_back(Beat(100 + (i % 3 == 0 ? 3 : i % 3 == 1 ? -3 : 0)));
    MarkFibrillation(regular);
    EXPECT_EQ(MarkedCount(regular, 0, 600), 0);
    std::vector<RHYTHM_ENTRY> sinus;
    for (int i = 0; i < 600; ++i) sinus.push_back(Beat(static_cast<int>(std::lround(100 + 6 * std::sin(2 * M_PI * i / 5)))));
    MarkFibrillation(sinus);
    EXPECT_EQ(MarkedCount(sinus, 0, 600), 0);
}

TEST(FibrillationMarksTest, IrregularSeriesIsMarkedSoonAfterItsOnset) {
    Lcg g;
    std::vector<RHYTHM_ENTRY> list = Series(300, 100, 0.0);
    const std::vector<RHYTHM_ENTRY> irregular = Series(400, 100, 0.25, &g);
    list.insert(list.end(), irregular.begin(), irregular.end());
    MarkFibrillation(list);
    int first = -1;
    for (int i = 0; i < static_cast<int>(list.size()); ++i)
        if (Marked(list[i])) {
            first = i;
            break;
        }
    // The first decision needs the deviations of several irregular intervals; it marks the
    // entries four to six back.
    ASSERT_GE(first, 300);
    EXPECT_LE(first, 320);
    EXPECT_EQ(MarkedCount(list, 0, 300), 0);
    EXPECT_GT(MarkedCount(list, 300, 700), 150);
    // The gaps of the stretch close in step C.
    SmoothFibrillationMarks(list);
    EXPECT_GT(MarkedCount(list, 320, 700), 250) << MarkedCount(list, 320, 700);
}

// The irregularity a stretch needs grows with the RR, as the envelope step does: +-25 % is
// enough at RR 75 (100 a minute), +-45 % at RR 125 (60 a minute). Such a stretch between two
// regular ones comes out of steps A and C as one stretch; step C moves its edges by at most
// a few tens of entries.
TEST(FibrillationMarksTest, IrregularEnoughStretchBecomesOneStretch) {
    struct Case {
        int rr;
        double spread;
    } cases[] = {{75, 0.25}, {125, 0.45}};
    for (const Case& c : cases) {
        Lcg g;
        std::vector<RHYTHM_ENTRY> list = Series(300, c.rr, 0.0);
        const std::vector<RHYTHM_ENTRY> irregular = Series(750, c.rr, c.spread, &g);
        list.insert(list.end(), irregular.begin(), irregular.end());
        const std::vector<RHYTHM_ENTRY> after = Series(300, c.rr, 0.0);
        list.insert(list.end(), after.begin(), after.end());
        MarkFibrillation(list);
        SmoothFibrillationMarks(list);
        std::vector<std::pair<int, int>> stretches;
        for (int i = 0; i < static_cast<int>(list.size()); ++i) {
            if (!Marked(list[i])) continue;
            if (i == 0 || !Marked(list[i - 1])) stretches.push_back({i, i});
            stretches.back().second = i;
        }
        ASSERT_EQ(stretches.size(), 1u) << c.rr;
        EXPECT_GE(stretches[0].first, 270) << c.rr;
        EXPECT_LE(stretches[0].first, 320) << c.rr;
        EXPECT_GE(stretches[0].second, 1010) << c.rr;
        EXPECT_LE(stretches[0].second, 1080) << c.rr;
    }
}

TEST(FibrillationMarksTest, NoDecisionBeforeBeatSeventeenAndExcludedEntriesLoseTheirMark) {
    Lcg g;
    std::vector<RHYTHM_ENTRY> list = Series(300, 100, 0.25, &g);
    list[150].flags = kEntryExcluded;
    list[160].flags = kEntryExcluded | kEntryForcedFib;
    list[170].flags = kEntryForcedNone;
    MarkFibrillation(list);
    EXPECT_EQ(MarkedCount(list, 0, 11), 0);  // the first decision (i = 17) reaches back to entry 11
    EXPECT_GT(MarkedCount(list, 11, 40), 20);
    EXPECT_TRUE(Marked(list[149]) && Marked(list[151]));
    EXPECT_FALSE(Marked(list[150]));
    EXPECT_FALSE(Marked(list[160]));
    EXPECT_TRUE(Marked(list[170]));
    ApplyForcedMarks(list);
    EXPECT_TRUE(Marked(list[160]));   // a forced mark wins over the exclusion
    EXPECT_FALSE(Marked(list[170]));
    EXPECT_FALSE(Marked(list[150]));
}

TEST(FibrillationMarksTest, IrregularityAndClustersOfHandComputedSeries) {
    struct Case {
        std::array<int, 16> nn;
        int sd, high, low, centre;
    } cases[] = {
        // flat: no difference, everything in the centre cluster, no value beyond +-20 %
        {{100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100}, 0, 0, 0, 16},
        // one long interval: its two differences (+50, -50) are among the four zeroed
        {{100, 100, 100, 100, 100, 100, 100, 150, 100, 100, 100, 100, 100, 100, 100, 100}, 0, 1, 0, 15},
        // alternating 80/120: differences +-40, four zeroed at the end (later of equals),
        // |(-40) - 40| = 80 for the 10 neighbours among d0..d10, and |0 - d10| = 40
        {{80, 120, 80, 120, 80, 120, 80, 120, 80, 120, 80, 120, 80, 120, 80, 120}, 840, 8, 8, 0},
        // a ramp: all differences 10, d11..d14 zeroed: SD = |0 - 10|; mean16 125: the six
        // values >= 150 (mean 175, +-17: 160..190), the six <= 100 (mean 75, +-7: 70, 80),
        // around 125 (+-12: 120, 130)
        {{50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200}, 10, 4, 2, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NnIrregularity(c.nn), c.sd) << c.nn[1];
        const NN_CLUSTERS k = NnClusters(c.nn);
        EXPECT_EQ(k.high, c.high) << c.nn[1];
        EXPECT_EQ(k.low, c.low) << c.nn[1];
        EXPECT_EQ(k.centre, c.centre) << c.nn[1];
    }
    EXPECT_EQ(DeviationMeasure(400, 200), 40);  // 400 / (200 / 20)
    EXPECT_EQ(DeviationMeasure(400, 39), 400);
    EXPECT_EQ(DeviationMeasure(400, 19), 0);
}

TEST(FibrillationMarksTest, EnvelopesAndDeviationsOfHandComputedValues) {
    struct Step {
        int mean4, step;
    } steps[] = {{111, 1}, {112, 1}, {127, 1}, {128, 2}, {144, 3}, {160, 4}, {176, 6},
                 {192, 8}, {208, 10}, {224, 13}, {240, 16}, {255, 16}, {256, 19}, {600, 19}};
    for (const Step& s : steps) EXPECT_EQ(EnvelopeStep(s.mean4), s.step) << s.mean4;
    // One sequence from the start values (upper 250, lower 125); each row gives the value,
    // mean4, then the envelopes and the deviation by hand.
    struct Row {
        int nn, mean4, upper, lower, deviation;
    } rows[] = {
        {200, 200, 242, 133, 0},   // step 8; on mean4: deviation 0
        {180, 190, 236, 139, 10},  // step 6; 56 below, 41 above, 10 from mean4
        {300, 100, 300, 140, 0},   // step 1; a new top: the upper envelope is the value
        {150, 260, 281, 150, 0},   // step 19; a new bottom: the lower envelope is the value
        {200, 240, 265, 166, 34},  // step 16; 65 below, 34 above, 40 from mean4
        {600, 499, 500, 185, 0},   // both at most 500; the value lies above the upper one
        {400, 500, 481, 204, 0},   // mean4 of 500: no deviation
        {300, 240, 465, 220, 60},  // step 16; 165 below, 80 above, 60 from mean4
        // The deviation is taken after the move: a value less than a step inside an
        // envelope becomes that envelope and has no deviation, although it lies 5 below
        // the old upper one (or 4 above the old lower one) and far from mean4.
        {460, 240, 460, 236, 0},   // the old upper envelope 465 moves down to 460
        {240, 200, 452, 240, 0},   // step 8; the old lower envelope 236 moves up to 240
    };
    NN_ENVELOPES e;
    for (const Row& r : rows) {
        EXPECT_EQ(e.Enter(r.nn, r.mean4), r.deviation) << r.nn;
        EXPECT_EQ(e.upper, r.upper) << r.nn;
        EXPECT_EQ(e.lower, r.lower) << r.nn;
    }
}

namespace {

// 240 entries: entry 100 of the minority kind (w 300 or 100 beside 150 or 200 for the
// majority, so that the means keep them apart), then `gap` artefacts, then majority.
std::vector<RHYTHM_ENTRY> Island(bool majorityMarked, int gap) {
    std::vector<RHYTHM_ENTRY> list;
    for (int i = 0; i < 260; ++i) {
        RHYTHM_ENTRY e = Beat(majorityMarked ? 75 : 100);
        if (majorityMarked) e.flags = kEntryMarked;
        list.push_back(e);
    }
    list[100] = Beat(majorityMarked ? 150 : 50);
    if (!majorityMarked) list[100].flags = kEntryMarked;
    for (int k = 1; k <= gap; ++k) list[100 + k].label = 0x1000;
    return list;
}

}  // namespace

TEST(FibrillationMarksTest, GapsAndIslandsCloseUpToTwentyEntries) {
    for (int gap : {20, 21}) {
        std::vector<RHYTHM_ENTRY> gapList = Island(true, gap);
        SmoothFibrillationMarks(gapList);
        EXPECT_EQ(Marked(gapList[100]), gap == 20) << gap;
        std::vector<RHYTHM_ENTRY> islandList = Island(false, gap);
        SmoothFibrillationMarks(islandList);
        EXPECT_EQ(Marked(islandList[100]), gap == 21) << gap;
    }
}

// A whole run of the minority kind is weighed at once: a longer island or gap stays when its
// mean interval keeps it apart from the majority (faster fibrillation in a regular rhythm,
// slower regular beats in fibrillation) and goes when the means agree. An excluded entry at
// the edge of a gap keeps its own mark but does not hold the rest of the gap open.
TEST(FibrillationMarksTest, LongIslandsAndGapsGoOnlyWhenTheirMeansAgree) {
    struct Case {
        const char* name;
        bool majorityMarked;
        int majorityRr, runRr, runLength;
        bool excludedLast;  // the run's last entry is excluded
        int expectMarkedInRun;
    } cases[] = {
        {"fast island in a regular rhythm stays", false, 100, 60, 40, false, 40},
        {"island at the regular rate goes", false, 100, 95, 40, false, 0},
        {"slow gap in fibrillation stays", true, 75, 125, 40, false, 0},
        {"gap at the fibrillation rate closes", true, 75, 80, 40, false, 40},
        {"short gap closes up to its excluded last entry", true, 75, 125, 10, true, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RHYTHM_ENTRY> list = Series(300, c.majorityRr, 0.0);
        const std::vector<RHYTHM_ENTRY> run = Series(c.runLength, c.runRr, 0.0);
        list.insert(list.end(), run.begin(), run.end());
        const std::vector<RHYTHM_ENTRY> after = Series(300, c.majorityRr, 0.0);
        list.insert(list.end(), after.begin(), after.end());
        for (int i = 0; i < static_cast<int>(list.size()); ++i) {
            const bool inRun = i >= 300 && i < 300 + c.runLength;
            if (inRun != c.majorityMarked) list[i].flags = kEntryMarked;
        }
        if (c.excludedLast) list[300 + c.runLength - 1].flags |= kEntryExcluded;
        SmoothFibrillationMarks(list);
        EXPECT_EQ(MarkedCount(list, 300, 300 + c.runLength), c.expectMarkedInRun);
        // the majority around the run keeps its mark
        const int majority = c.majorityMarked ? 300 : 0;
        EXPECT_EQ(MarkedCount(list, 0, 300), majority);
        EXPECT_EQ(MarkedCount(list, 300 + c.runLength, 600 + c.runLength), majority);
    }
}

// A recording that begins in fibrillation: step A leaves its first entries unmarked, and
// the start of the list bounds that run as an entry of the other kind would.
TEST(FibrillationMarksTest, FibrillationFromTheFirstBeatIsMarkedFromTheStart) {
    std::vector<RHYTHM_ENTRY> list = Series(400, 75, 0.0);
    for (int i = 12; i < 400; ++i) list[i].flags = kEntryMarked;
    SmoothFibrillationMarks(list);
    EXPECT_EQ(MarkedCount(list, 1, 400), 399);
}

TEST(FibrillationMarksTest, ShortRecordingCodesMarkAllNoneOrByWindowMeans) {
    std::vector<RHYTHM_ENTRY> list = Series(100, 100, 0.0);
    MarkShortRecording(list, 23);
    EXPECT_EQ(MarkedCount(list, 0, 100), 100);
    MarkShortRecording(list, 7);
    EXPECT_EQ(MarkedCount(list, 0, 100), 0);
    // Code 21: half slow unmarked (w 240), half fast marked (w 160): m = 200.
    std::vector<RHYTHM_ENTRY> mixed;
    for (int i = 0; i < 100; ++i) mixed.push_back(Beat(120));
    for (int i = 0; i < 100; ++i) {
        RHYTHM_ENTRY e = Beat(80);
        e.flags = kEntryMarked;
        mixed.push_back(e);
    }
    mixed[50].flags = kEntryMarked;  // a slow entry marked wrongly
    MarkShortRecording(mixed, 21);
    EXPECT_FALSE(Marked(mixed[50]));
    EXPECT_TRUE(Marked(mixed[150]));
    EXPECT_FALSE(Marked(mixed[100]));  // the windows 93..96 are mostly slow
    EXPECT_TRUE(Marked(mixed[110]));
}

namespace {

SFIB_VALUES Values(int minutes, int code = -1) {
    SFIB_VALUES v;
    v.minutes = minutes;
    v.rhythmCode = code;
    return v;
}

std::uint16_t LabelAfter(int rr, int next, int minutes, int n = 300, int code = -1) {
    std::vector<RHYTHM_ENTRY> list = Series(n, 100, 0.0);
    const int at = n - 20;
    list[at] = Beat(rr);
    list[at + 1] = Beat(next);
    LabelSves(list, Values(minutes, code));
    return list[at].label;
}

}  // namespace

TEST(SvesLabelsTest, PrematureBeatsBecomeS) {
    EXPECT_EQ(LabelAfter(79, 121, 60), 0x0006);
    EXPECT_EQ(LabelAfter(81, 119, 60), kN);
    // 3 minutes, or 150 beats, give no S label.
    EXPECT_EQ(LabelAfter(79, 121, 3), kN);
    EXPECT_EQ(LabelAfter(79, 121, 60, 150), kN);
    EXPECT_EQ(LabelAfter(79, 121, 60, 151), 0x0006);
    // A beat in fibrillation or with the operator's label is left alone.
    std::vector<RHYTHM_ENTRY> list = Series(300, 100, 0.0);
    list[200] = Beat(79);
    list[200].flags = kEntryMarked;
    list[250] = Beat(79);
    list[250].word |= 0x1000;
    LabelSves(list, Values(60));
    EXPECT_EQ(list[200].label, kN);
    EXPECT_EQ(list[250].label, kN);
    // S + B keeps B; rhythm code 2 makes an artefact.
    list = Series(300, 100, 0.0);
    list[200] = Beat(70, 0x0010);
    LabelSves(list, Values(60));
    EXPECT_EQ(list[200].label, 0x0006);
    list = Series(300, 100, 0.0);
    list[200] = Beat(70, 0x0014 | 0x0100);
    LabelSves(list, Values(60));
    EXPECT_EQ(list[200].label, 0x0114);
    EXPECT_EQ(LabelAfter(79, 121, 60, 300, 2), 0x1000);
}

TEST(SvesLabelsTest, IsolatedRulesOfShortRecordings) {
    // 88 after 100 and before 115: not premature by the threshold; in a 16..34-minute
    // recording the isolated rule makes it S, in a longer one it stays N.
    EXPECT_EQ(LabelAfter(88, 115, 20), 0x0006);
    EXPECT_EQ(LabelAfter(88, 115, 16), 0x0006);
    EXPECT_EQ(LabelAfter(88, 115, 34), 0x0006);
    EXPECT_EQ(LabelAfter(88, 115, 35), kN);
    EXPECT_EQ(LabelAfter(88, 115, 15), kN);
    EXPECT_EQ(LabelAfter(88, 115, 60), kN);
    EXPECT_EQ(LabelAfter(88, 115, 60, 300, 4), kN);   // code 4 keeps labels
    EXPECT_EQ(LabelAfter(88, 115, 60, 300, 9), kN);   // code 9 has no isolated rule
    EXPECT_EQ(LabelAfter(88, 110, 20), kN);           // the next RR is not long enough
}

namespace {

constexpr std::uint16_t kS = 0x0006;
constexpr std::uint16_t kArtefact = 0x1000;

// 300 beats at RR 100 with a run of `length` beats at RR 60 from entry 100 (0: none). The
// S-run mean takes the RR of a beat with three S codes before it: eight beats give it six
// samples, seven beats five. A labelled run carries S labels; an unlabelled one is found by
// the prematurity rule, which also leaves its last S RR at 60.
std::vector<RHYTHM_ENTRY> AfterAnSRun(int length, bool labelled = true) {
    std::vector<RHYTHM_ENTRY> list = Series(300, 100, 0.0);
    for (int k = 100; k < 100 + length; ++k) list[k] = Beat(60, labelled ? kS : kN);
    return list;
}

}  // namespace

TEST(SvesLabelsTest, IsolatedRuleAAfterAnSRun) {
    // Entry 198 is a long RR (code 16), so the prematurity rule is closed to entry 200 (its
    // c2 is 16); the next RR (80) is too short for the rule of the single early beat. What
    // is left is the rule of the S-run: RR below the run's mean + 10 and below 8/10 of the
    // previous RR, or after an S beat below the last S RR + 12.
    struct Case {
        int rr, minutes, run;
        bool labelled;
        int previous;              // RR of entry 199
        std::uint16_t previousLabel;
        std::uint16_t label;
    } cases[] = {
        {65, 20, 8, true, 100, kN, kS},    // 65 < 60 + 10 and 65 < 100 x 8 / 10
        {69, 20, 8, true, 100, kN, kS},
        {70, 20, 8, true, 100, kN, kN},    // not below the run's mean + 10
        {63, 20, 8, true, 80, kN, kS},     // below 80 x 8 / 10
        {64, 20, 8, true, 80, kN, kN},
        {69, 20, 8, false, 60, kS, kS},    // after an S beat: below the last S RR (60) + 12
        {69, 20, 8, true, 60, kS, kN},     // a labelled run leaves no last S RR
        {65, 20, 7, true, 100, kN, kN},    // five samples of the run are not enough
        {65, 20, 0, true, 100, kN, kN},    // no S run before
        {65, 60, 8, true, 100, kN, kN},    // a long recording has no such rule
        {65, 35, 8, true, 100, kN, kN},
    };
    for (const Case& c : cases) {
        std::vector<RHYTHM_ENTRY> list = AfterAnSRun(c.run, c.labelled);
        list[198] = Beat(170);
        list[199] = Beat(c.previous, c.previousLabel);
        list[200] = Beat(c.rr);
        list[201] = Beat(80);
        LabelSves(list, Values(c.minutes));
        EXPECT_EQ(list[200].label, c.label) << c.rr << " " << c.minutes << " " << c.run << " " << c.previous;
        EXPECT_EQ(list[199].label, c.previousLabel);
    }
    // The rule wants no artefact and no V among the four codes before (here the previous
    // beat, which closes the other rules too).
    for (std::uint16_t neighbour : {kArtefact, std::uint16_t{0x0008}}) {
        std::vector<RHYTHM_ENTRY> list = AfterAnSRun(8);
        list[198] = Beat(170);
        list[199] = Beat(100, neighbour);
        list[200] = Beat(65);
        LabelSves(list, Values(20));
        EXPECT_EQ(list[200].label, kN) << neighbour;
    }
}

TEST(SvesLabelsTest, IsolatedRuleBAmongSAndArtefactBeats) {
    // Entries 196..199 carry the codes given below (S or artefact labels); entry 200 follows
    // an S beat, but with an artefact among the four codes neither the prematurity rule nor
    // rule (a) may act. Rule (b) wants four codes that are all S or artefact (or all S or
    // plain) with at least two S, and an RR below the S-run mean + 10 or the last S RR + 12.
    const std::uint16_t S = kS, A = kArtefact, N = kN;
    struct Case {
        std::uint16_t c4, c3, c2, c1;
        int rr, run;
        bool labelled;
        std::uint16_t label;
    } cases[] = {
        {S, S, A, S, 65, 8, true, kS},    // three S and an artefact
        {A, A, S, S, 69, 8, true, kS},    // two S are enough
        {A, A, A, S, 65, 8, true, kN},    // one S is not
        {S, S, A, S, 70, 8, true, kN},    // not below the run's mean + 10
        {S, S, A, S, 71, 8, false, kS},   // but below the last S RR (60) + 12
        {S, S, A, S, 72, 8, false, kN},
        {S, S, A, S, 65, 7, true, kN},    // five samples of the run are not enough
        {S, S, A, S, 65, 0, true, kN},    // no S run before
        {N, S, A, S, 65, 8, true, kN},    // a plain beat beside an artefact fits neither set
    };
    for (const Case& c : cases) {
        std::vector<RHYTHM_ENTRY> list = AfterAnSRun(c.run, c.labelled);
        const std::uint16_t codes[4] = {c.c4, c.c3, c.c2, c.c1};
        for (int k = 0; k < 4; ++k) list[196 + k] = Beat(100, codes[k]);
        list[200] = Beat(c.rr);
        LabelSves(list, Values(20));
        EXPECT_EQ(list[200].label, c.label) << c.c4 << " " << c.c3 << " " << c.c2 << " " << c.c1 << " " << c.rr;
    }
    // The S or plain set: S, plain, S, S before entry 200 (c1 S). The S beats carry their
    // labels, so no last S RR was taken: 69 is not premature for the prematurity rule nor for
    // rule (a) (both against the last S RR), only for rule (b); a long recording has no (b).
    for (int minutes : {20, 60}) {
        std::vector<RHYTHM_ENTRY> list = AfterAnSRun(8);
        list[196] = Beat(60, kS);
        list[198] = Beat(60, kS);
        list[199] = Beat(60, kS);
        list[200] = Beat(69);
        LabelSves(list, Values(minutes));
        EXPECT_EQ(list[200].label, minutes == 20 ? kS : kN) << minutes;
    }
}

TEST(SvesLabelsTest, QrsMixMarksFollowTheLabel) {
    struct Case {
        std::uint16_t before, classCode, after;
        std::int16_t mark;
        std::uint16_t code;
    } cases[] = {
        {0x0006, 6, 0x0002, 237, 2},     // lost S
        {0x0014, 20, 0x0010, 238, 16},   // lost S, B stays
        {0x0002, 2, 0x0006, 239, 6},     // became S
        {0x0010, 16, 0x0014, 239, 20},   // became S + B
        {0x0006, 2, 0x0002, 5, 2},       // its class has no S: unchanged
    };
    for (const Case& c : cases) {
        BEAT_RECORD r{};
        r.label = c.before;
        r.classCode = c.classCode;
        r.classNumber = 5;
        r.mixItem = 3;
        r.rrWord = 200;
        RHYTHM_ENTRY e{200, c.after, kEntryMarked};
        WriteBackRhythmEntry(e, true, r);
        EXPECT_EQ(r.label, c.after);
        EXPECT_EQ(r.classNumber, c.mark) << c.before << " " << c.after;
        EXPECT_EQ(r.classCode, c.code) << c.before << " " << c.after;
        EXPECT_EQ(r.rrWord, 200 | 0x2000);
    }
    BEAT_RECORD inserted{};
    inserted.rrWord = 0x2000 | 200;
    inserted.mixItem = 0xFFFFFFFEu;
    inserted.classCode = 8;
    WriteBackRhythmEntry(RHYTHM_ENTRY{200, 0x0106, 0}, true, inserted);
    EXPECT_EQ(inserted.label, 0x0108);
    EXPECT_EQ(inserted.rrWord, 200);
    // Without the class switch the label alone goes back.
    BEAT_RECORD plain{};
    plain.label = 0x0006;
    plain.classCode = 6;
    WriteBackRhythmEntry(RHYTHM_ENTRY{200, 0x0002, 0}, false, plain);
    EXPECT_EQ(plain.classCode, 6);
    // The entry of a beat: S cleared under the switch, the forced and excluded flags.
    BEAT_RECORD r{};
    r.label = 0x0006;
    r.previousLabel = 0x0300;
    r.filteredAtrial[1] = 4;
    const RHYTHM_ENTRY e = RhythmEntryOf(r, true);
    EXPECT_EQ(e.label, 0x0002);
    EXPECT_EQ(e.flags, kEntryForcedFib | kEntryForcedNone | kEntryExcluded);
    EXPECT_EQ(RhythmEntryOf(r, false).label, 0x0006);
}
