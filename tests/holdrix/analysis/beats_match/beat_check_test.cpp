#include <gtest/gtest.h>

#include "beat_fixture.h"
#include "holdrix/analysis/beats/decision_features.h"
#include "holdrix/analysis/beats/shape_tree.h"

namespace {

constexpr int kK = 4;  // the slot decided; 0..3 before it, 5 and 6 after it

// Eight measured beats 100 samples apart from `base`, all accepted, narrow and upright,
// with the decision past its first beats.
void RegularBeats(BeatFixture* fx, std::uint32_t base) {
    for (int l = 0; l < 2; ++l)
        for (int s = 0; s < kContextSlots; ++s) {
            BEAT_CONTEXT& c = fx->ch->contexts[l][s];
            c.measured = 1;
            c.accepted = 1;
            c.beatTime = c.referenceTime = base + 100u * static_cast<std::uint32_t>(s);
            c.labelWord = kLabelN;
            c.peakToPeak = 60;
            c.windowMaximum = 300;
            c.windowMinimum = 240;
            c.detectorValue[0] = 20;
            c.qrsWidth = 8;
            c.qrsDuration = 8;
            c.morphologyClass = 2;
            c.mainArea = c.totalArea = 500;
            c.onsetIndex = 44;
            c.offsetIndex = 60;
            c.noiseScore[0] = c.noiseScore[1] = 0;
            c.paced = c.artefactMarked = 0;
        }
    fx->ch->decision.beatCounter = 10;
}

BEAT_CONTEXT& A(BeatFixture& fx) { return fx.ch->contexts[0][kK]; }
BEAT_CONTEXT& B(BeatFixture& fx) { return fx.ch->contexts[1][kK]; }

TEST(CheckBeat, ResultWordsOfTheCheck) {
    struct CASE {
        const char* name;
        void (*set)(BeatFixture&);
        std::uint16_t result, label1, label2;
        std::uint32_t accepted;
    };
    const CASE cases[] = {
        {"artefact-marked", [](BeatFixture& f) { A(f).artefactMarked = 1; }, kLabelArtefact, kLabelNone, kLabelNone, 0},
        {"paced, whatever its shape", [](BeatFixture& f) { A(f).paced = 1; A(f).qrsWidth = 30; }, kLabelPaced,
         kLabelPaced, kLabelPaced, 1},
        {"both leads noisy", [](BeatFixture& f) { A(f).noiseScore[0] = 150; B(f).noiseScore[1] = 101; }, kLabelNone,
         kLabelNone, kLabelNone, 0},
        {"only lead 2 usable", [](BeatFixture& f) { A(f).noiseScore[0] = 60; A(f).noiseScore[1] = 41; }, kLabelN,
         kLabelNone, kLabelN, 1},
        {"only lead 1 usable", [](BeatFixture& f) { B(f).noiseScore[0] = 101; }, kLabelN, kLabelN, kLabelNone, 1},
        {"both peak-to-peaks tiny", [](BeatFixture& f) { A(f).peakToPeak = 1; B(f).peakToPeak = 2; }, kLabelNone,
         kLabelNone, kLabelNone, 0},
        {"lead 1 without a detector value, lead 2 noisy",
         [](BeatFixture& f) { A(f).detectorValue[0] = 0; B(f).noiseScore[0] = 101; }, kLabelNone, kLabelNone,
         kLabelNone, 0},
        {"next beat too close and premature",
         [](BeatFixture& f) { for (int l = 0; l < 2; ++l) { f.ch->contexts[l][kK].beatTime = 1370; f.ch->contexts[l][kK + 1].beatTime = 1390; } },
         kLabelNone, kLabelNone, kLabelNone, 0},
        {"a normal beat", [](BeatFixture&) {}, kLabelN, kLabelN, kLabelN, 1},
    };
    for (const CASE& cs : cases) {
        SCOPED_TRACE(cs.name);
        BeatFixture fx;
        RegularBeats(&fx, 1000);
        cs.set(fx);
        EXPECT_EQ(CheckBeat(fx.ch.get(), kK), cs.result);
        EXPECT_EQ(A(fx).labelWord, cs.label1);
        EXPECT_EQ(B(fx).labelWord, cs.label2);
        EXPECT_EQ(A(fx).accepted, cs.accepted);
        EXPECT_EQ(B(fx).accepted, cs.accepted);
    }
}

TEST(CheckBeat, PrematurityRingSaturatesAtHundred) {
    BeatFixture fx;
    RegularBeats(&fx, 1000);
    DECISION_STATE& d = fx.ch->decision;
    // an irregular rhythm so far (mean 12): the value enters the ring as it stands
    for (auto& v : d.prematurityRing) v = 12;
    d.prematuritySum = 16 * 12;
    // m = 100, t1 = 1300, E = 1400; t0 = 1350, t+1 = 1420, t+2 = 1520:
    // f = 50 / -20 x 100 = -250, P = -250 x 100 / 100 = -250
    for (int l = 0; l < 2; ++l) {
        fx.ch->contexts[l][kK].beatTime = 1350;
        fx.ch->contexts[l][kK + 1].beatTime = 1420;
        fx.ch->contexts[l][kK + 2].beatTime = 1520;
    }
    CheckBeat(fx.ch.get(), kK);
    EXPECT_EQ(A(fx).prematurity, -250);
    EXPECT_EQ(d.prematurityRing[0], 100);
    EXPECT_EQ(d.prematuritySum, 15 * 12 + 100);
    EXPECT_EQ(d.prematurityIndex, 1);
}

TEST(CheckBeat, PrematureBeatInRegularRhythmMovesReferenceTime) {
    BeatFixture fx;
    RegularBeats(&fx, 1000);
    for (int l = 0; l < 2; ++l) {
        fx.ch->contexts[l][kK].beatTime = fx.ch->contexts[l][kK].referenceTime = 1350;
        fx.ch->contexts[l][kK + 1].beatTime = 1420;
        fx.ch->contexts[l][kK + 2].beatTime = 1520;
    }
    CheckBeat(fx.ch.get(), kK);
    EXPECT_EQ(fx.ch->decision.prematurityRing[0], 10);
    EXPECT_EQ(A(fx).referenceTime, (1420u + 1300u) / 2);
    EXPECT_EQ(B(fx).referenceTime, (1420u + 1300u) / 2);
}

TEST(MatchBeat, FirstBeatsAreNormalWithoutRules) {
    BeatFixture fx;
    RegularBeats(&fx, 1000);
    fx.ch->decision.beatCounter = 0;
    A(fx).qrsWidth = B(fx).qrsWidth = 40;
    EXPECT_EQ(CheckBeat(fx.ch.get(), kK), kLabelN);
    EXPECT_EQ(A(fx).decisionReason, 0);
    EXPECT_EQ(fx.ch->decision.beatCounter, 1u);
    EXPECT_EQ(fx.ch->decision.lead[0].normal.count, 1u);
}

// Both leads plausible with an ectopy score of 100 each (5 x (8 - (-17)) for the width,
// 75 - 100 for the interval to the previous beat): a sum above the final threshold of 190
// after the first 3750 samples, below the 290 before them.
TEST(MatchBeat, FinalThresholdEarlyAndLate) {
    struct CASE { std::uint32_t base; std::uint16_t label; std::uint16_t reason; };
    const CASE cases[] = {{1000, kLabelN, 1}, {4000, kLabelV, 700}};
    for (const CASE& cs : cases) {
        BeatFixture fx;
        RegularBeats(&fx, cs.base);
        for (DECISION_LEAD& l : fx.ch->decision.lead) {
            l.normal.average[kRefWidth] = -17;
            l.normal.average[kRefScore] = -20;
        }
        EXPECT_EQ(CheckBeat(fx.ch.get(), kK), cs.label) << cs.base;
        EXPECT_EQ(A(fx).decisionReason, cs.reason);
        EXPECT_EQ(A(fx).ectopyScore, 100);
        EXPECT_EQ(B(fx).ectopyScoreCopy, 100);
    }
    // one lead alone: its score against half the threshold (701)
    BeatFixture fx;
    RegularBeats(&fx, 4000);
    fx.ch->decision.lead[0].normal.average[kRefWidth] = -17;
    fx.ch->decision.lead[0].normal.average[kRefScore] = -20;
    B(fx).noiseScore[0] = 200;
    EXPECT_EQ(CheckBeat(fx.ch.get(), kK), kLabelV);
    EXPECT_EQ(A(fx).decisionReason, 701);
    EXPECT_EQ(B(fx).labelWord, kLabelNone);
}

// A beat that a rule calls ventricular carries its ectopy score too: the class passes judge
// a class by the mean score of its beats.
TEST(MatchBeat, RuledVentricularBeatCarriesItsScore) {
    BeatFixture fx;
    RegularBeats(&fx, 4000);
    for (int l = 0; l < 2; ++l) {
        BEAT_CONTEXT& c = fx.ch->contexts[l][kK];
        c.beatTime = c.referenceTime = 4340;  // 40 samples after the previous beat
        c.qrsWidth = 14;
        c.qrsDuration = 40;
    }
    EXPECT_EQ(CheckBeat(fx.ch.get(), kK), kLabelV);
    EXPECT_EQ(A(fx).decisionReason, 111);
    // 5 x (14 - 7) for the width against the starting reference; for the timing, with a
    // prematurity mean of 0 counting as 1: (E - t0) = 60, (t-1 - 2 t0 + t+1) / 2 = 60 and
    // (2 t-1 - t-2) - t0 = 60
    EXPECT_EQ(A(fx).ectopyScore, 35 + 180);
    EXPECT_EQ(B(fx).ectopyScoreCopy, 35 + 180);
}

// Teaches both leads' shape-code trees the outline of the beat in slot kK and gives its
// templates a population that makes the normal template known and dominant.
void LearnNormalTemplate(BeatFixture* fx) {
    for (int l = 0; l < 2; ++l) {
        BEAT_CONTEXT& c = fx->ch->contexts[l][kK];
        const int code = ShapeTreeClassify(&c, fx->ch->levels);
        ASSERT_GE(code, 0);
        ASSERT_LT(code, kNoTemplate);
        fx->tables->templates[l][code].count = 1000;
    }
    fx->ch->decision.beatCounter = 200;
}

// A regular rhythm that the settled-normal rule decides: its beats are scored like any
// other (the normal template known, 20 off; 100 samples after the previous beat, 25 off;
// nothing premature), so the normal references that the final label's plausibility reads
// fall well below -10.
TEST(MatchBeat, SettledNormalBeatsScoreNegative) {
    BeatFixture fx;
    RegularBeats(&fx, 4000);
    LearnNormalTemplate(&fx);
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(CheckBeat(fx.ch.get(), kK), kLabelN) << i;
        ASSERT_EQ(A(fx).decisionReason, 101) << i;
        EXPECT_LT(A(fx).ectopyScore, 0) << i;
        EXPECT_LT(B(fx).ectopyScoreCopy, 0) << i;
    }
    // the width equals the reference's once it has 5 beats
    EXPECT_EQ(A(fx).ectopyScore, -20 - 25);
    for (const DECISION_LEAD& l : fx.ch->decision.lead) EXPECT_LE(l.normal.average[kRefScore], -10);
}

// With no expected time (no two accepted beats before it) the beat has no prematurity to
// weigh: where it lies in the recording changes nothing of its score.
TEST(MatchBeat, ScoreWithoutExpectedTimeIsTheSameAnywhere) {
    std::int32_t score[2][2];
    std::uint16_t label[2];
    const std::uint32_t t0[2] = {10000, 200000};
    for (int i = 0; i < 2; ++i) {
        BeatFixture fx;
        RegularBeats(&fx, t0[i] - 400);
        for (int l = 0; l < 2; ++l)
            for (int back = 1; back <= 4; ++back) fx.ch->contexts[l][kK - back].accepted = 0;
        label[i] = CheckBeat(fx.ch.get(), kK);
        score[i][0] = A(fx).ectopyScore;
        score[i][1] = B(fx).ectopyScore;
    }
    EXPECT_EQ(label[0], kLabelN);
    EXPECT_EQ(label[1], kLabelN);
    // only the width term: 5 x (8 - 7)
    EXPECT_EQ(score[0][0], 5);
    EXPECT_EQ(score[1][0], score[0][0]);
    EXPECT_EQ(score[1][1], score[0][1]);
}

// After a settled regular rhythm, a beat 30 samples early, 4 samples wider than the normal
// beats and of a shape no template knows, which no rule of the chain takes: the final
// label step finds both leads plausible and its scores (110 each: 20 for the width, 30 + 30
// + 30 for the timing) above the threshold of 190.
TEST(MatchBeat, PrematureWideBeatInSteadyRhythmIsVentricular) {
    BeatFixture fx;
    RegularBeats(&fx, 4000);
    LearnNormalTemplate(&fx);
    for (int i = 0; i < 40; ++i) ASSERT_EQ(CheckBeat(fx.ch.get(), kK), kLabelN) << i;
    for (int l = 0; l < 2; ++l) {
        BEAT_CONTEXT& c = fx.ch->contexts[l][kK];
        c.beatTime = c.referenceTime = 4370;
        c.qrsWidth = 12;
        for (int i = 0; i < kWindowSize; ++i) c.window[i] = 40 * ((i / 2) % 3);
        c.labelWord = kLabelN;
        ASSERT_EQ(ShapeTreeLookup(c, fx.ch->levels), -1);
    }
    EXPECT_EQ(CheckBeat(fx.ch.get(), kK), kLabelV);
    EXPECT_EQ(A(fx).decisionReason, 700);
    EXPECT_EQ(A(fx).ectopyScore, 110);
    EXPECT_EQ(B(fx).ectopyScore, 110);
}

TEST(MatchBeat, PostQrsFieldsDroppedNearTheNextBeat) {
    struct CASE { std::uint16_t position, fit; std::uint32_t next; bool kept; };
    const CASE cases[] = {
        {20, 30, 1500, true},    // next beat 100 samples on
        {57, 30, 1500, false},   // position beyond 56
        {20, 30, 1420, false},   // next beat within 25 samples
        {20, 90, 1500, false},   // 100 - 12 below the fit's end position
        {20, 88, 1500, true},
    };
    for (const CASE& cs : cases) {
        BeatFixture fx;
        RegularBeats(&fx, 1000);
        for (int l = 0; l < 2; ++l) {
            BEAT_CONTEXT& c = fx.ch->contexts[l][kK];
            c.postQrsPosition = cs.position;
            c.postQrsAmplitude = 33;
            c.postQrsFit[0] = cs.fit;
            fx.ch->contexts[l][kK + 1].beatTime = cs.next;
            fx.ch->contexts[l][kK + 2].beatTime = cs.next + 100;
        }
        CheckBeat(fx.ch.get(), kK);
        EXPECT_EQ(A(fx).postQrsPosition != 0, cs.kept) << cs.position << " " << cs.fit << " " << cs.next;
        EXPECT_EQ(B(fx).postQrsAmplitude, cs.kept ? 33 : 0);
    }
}

TEST(MatchBeat, ReferencesCoverTheLast32To64Beats) {
    BeatFixture fx;
    RegularBeats(&fx, 1000);
    const REFERENCE_SET& n = fx.ch->decision.lead[0].normal;
    for (int i = 1; i <= 70; ++i) {
        ASSERT_EQ(CheckBeat(fx.ch.get(), kK), kLabelN);
        const std::uint32_t expected = i < 64 ? static_cast<std::uint32_t>(i) : static_cast<std::uint32_t>(i - 32);
        ASSERT_EQ(n.count, expected) << i;
    }
    EXPECT_EQ(n.average[kRefWidth], 8);
    EXPECT_EQ(n.average[kRefArea], 500);
    EXPECT_EQ(n.average[kRefRr], 100);
    // the width limits follow the mean normal width: 8 + 3, + 5, + 8, + 13
    EXPECT_EQ(fx.ch->decision.widthLimit[0], 11);
    EXPECT_EQ(fx.ch->decision.widthLimit[3], 21);
}

// The rule chain on constructed features.
struct RuleFixture {
    BEAT_CONTEXT c[2]{}, prev[2]{};
    REFERENCE_SET normal[2]{};
    std::uint16_t limits[4] = {10, 12, 15, 20};
    LEVEL_TABLE levels = ComputeLevelTable(350.0f, 2500000.0f, 512.0f);
    BEAT_FEATURES f{};
    RuleFixture() {
        f.t0 = 10000;
        f.t1 = 9900;
        f.m = 100;
        f.e = 10000;
        f.tm1 = 9900;
        f.tm2 = 9800;
        f.tp1 = 10100;
        f.widthLimit = limits;
        f.levels = &levels;
        for (int l = 0; l < 2; ++l) {
            c[l].qrsWidth = 8;
            c[l].qrsDuration = 16;
            c[l].peakToPeak = 100;
            c[l].morphologyClass = 2;
            c[l].totalArea = c[l].mainArea = 600;
            c[l].valleyDepth = 50;
            normal[l].average[kRefWidth] = 7;
            normal[l].average[kRefDuration] = 7;
            normal[l].average[kRefArea] = 600;
            normal[l].average[kRefAbsArea] = 600;
            LEAD_FEATURES& lf = f.lead[l];
            lf.usable = true;
            lf.c = &c[l];
            lf.previous = &prev[l];
            lf.codeN = lf.codeB = lf.codeV = 3;
            lf.ratio = lf.normalRatioMean = 1.0f;
            lf.recentClass = 2;
            lf.recentClassArea = 600;
            lf.normal = &normal[l];
        }
    }
    int Run() {
        for (int l = 0; l < 2; ++l) f.lead[l].halfDuration = c[l].qrsDuration / 2;
        return RunRuleChain(f);
    }
};

TEST(RuleChain, ReasonsOfConstructedBeats) {
    struct CASE { const char* name; void (*set)(RuleFixture&); int reason; };
    const CASE cases[] = {
        {"an ordinary beat", [](RuleFixture&) {}, 0},
        {"settled normal", [](RuleFixture& r) { r.f.normalKnown = r.f.dominant = true; }, 101},
        {"settled, but one lead much wider",
         [](RuleFixture& r) { r.f.normalKnown = r.f.dominant = true; r.c[1].qrsWidth = 14; }, 0},
        {"wide and early on both leads",
         [](RuleFixture& r) {
             r.f.t0 = 9940;
             for (auto& c : r.c) { c.qrsWidth = 14; c.qrsDuration = 40; }
         }, 111},
        {"wide after a ventricular beat on lead 2",
         [](RuleFixture& r) {
             r.prev[1].labelWord = kLabelV;
             r.c[1].qrsWidth = 14;
             r.c[1].qrsDuration = 40;
             r.c[1].valleyDepth = 2;
         }, 112},
        {"wide with a new post-QRS wave on both leads",
         [](RuleFixture& r) {
             for (auto& c : r.c) { c.qrsWidth = 14; c.qrsDuration = 26; c.postQrsAmplitude = 20; }
         }, 211},
        {"close and wide on lead 1 alone",
         [](RuleFixture& r) {
             r.f.t0 = 9945;
             r.f.lead[1].usable = false;
             r.c[0].qrsWidth = 11;
             r.c[0].qrsDuration = 34;
         }, 604},
        {"no known template, short-coupled",
         [](RuleFixture& r) {
             r.f.shortCoupled = r.f.atrialUsable = true;
             for (int l = 0; l < 2; ++l) {
                 r.f.lead[l].codeN = r.f.lead[l].codeB = -1;
                 r.c[l].qrsDuration = 28;
             }
         }, 501},
        {"area turned over against the normal area",
         [](RuleFixture& r) {
             for (int l = 0; l < 2; ++l) {
                 r.f.lead[l].ratioOff = true;
                 r.c[l].totalArea = -900;
             }
         }, 121},
    };
    for (const CASE& cs : cases) {
        RuleFixture r;
        cs.set(r);
        EXPECT_EQ(r.Run(), cs.reason) << cs.name;
    }
}

}  // namespace
