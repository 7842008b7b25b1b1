#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "beat_fixture.h"

namespace {

// Window index of the sample k after R.
int IndexOfSample(int k) { return 2 * k + 49; }

struct SHAPE_CASE {
    const char* name;
    std::vector<WAVE_SHAPE> waves;
    int morphologyCode;
    int morphologyClass;
};

TEST(BeatMeasurement, SyntheticShapesGiveTheirMorphologyCodes) {
    const SHAPE_CASE cases[] = {
        {"upright R", {{0, 1.5, 100}}, 21, 2},
        {"qR", {{-4, 1.5, -50}, {0, 1.5, 100}}, 22, 2},
        {"Rs, terminal S", {{0, 1.5, 100}, {4, 1.5, -50}}, 23, 2},
        {"qRs", {{-4, 1.5, -50}, {0, 1.5, 100}, {4, 1.5, -50}}, 24, 2},
        {"QS", {{0, 2, -100}}, 11, 1},
        {"RS, deep S", {{-2, 1.2, 60}, {2, 1.5, -100}}, 31, 3},
        {"rSr'", {{-4, 1.5, 50}, {0, 1.5, -100}, {4, 1.5, 50}}, 41, 4},
    };
    for (const auto& sc : cases) {
        SCOPED_TRACE(sc.name);
        BeatFixture fx;
        fx.Draw(0, 500, sc.waves);
        const BEAT_CONTEXT* c = fx.Measure(0, 500);
        EXPECT_EQ(c->morphologyCode, sc.morphologyCode);
        EXPECT_EQ(c->morphologyClass, sc.morphologyClass);
        EXPECT_EQ(c->qrsDuration, c->offsetIndex - c->onsetIndex);
        EXPECT_EQ(c->peakToPeak, c->windowMaximum - c->windowMinimum);
        EXPECT_EQ(c->isoelectricLevel, 255);
        // class 2 and class 4: width and area of the main wave; 1 and 3: of the negative wave
        if (sc.morphologyClass == 2) {
            EXPECT_GT(c->totalArea, 0);
            EXPECT_EQ(c->qrsWidth, c->mainWidth);
        } else {
            EXPECT_LT(c->totalArea, 0);
        }
    }
}

// A complex that opens with its negative wave (class 1) keeps that wave as its initial wave:
// the class comparisons of codes 11 and 12 and the wave-sum rules read it there. A positive
// wave after it is the main wave; without one the main wave stays empty.
TEST(BeatMeasurement, NegativeWaveOfClassOneIsTheInitialWave) {
    struct CASE { const char* name; std::vector<WAVE_SHAPE> waves; int code; bool mainWave; };
    const CASE cases[] = {
        {"QS", {{0, 2, -100}}, 11, false},
        {"QS with a late r'", {{0, 1.5, -100}, {5, 1.5, 60}}, 12, true},
    };
    for (const CASE& cs : cases) {
        SCOPED_TRACE(cs.name);
        BeatFixture fx;
        fx.Draw(0, 500, cs.waves);
        const BEAT_CONTEXT* c = fx.Measure(0, 500);
        ASSERT_EQ(c->morphologyClass, 1);
        EXPECT_EQ(c->morphologyCode, cs.code);
        EXPECT_EQ(c->initialWidth, c->qrsWidth);
        EXPECT_GT(c->initialWidth, 0);
        EXPECT_EQ(c->initialArea, c->totalArea);
        EXPECT_LT(c->initialArea, 0);
        EXPECT_EQ(c->terminalWidth, 0);
        EXPECT_EQ(c->terminalArea, 0);
        EXPECT_EQ(c->mainWidth > 0, cs.mainWave);
        EXPECT_EQ(c->mainArea > 0, cs.mainWave);
    }
}

// A flat stretch before the onset (window index 41, 5 samples before R) puts the atrial
// position 16 samples before the onset: sample 9979 for a beat at 10000 (the first case of
// AtrialDistanceAndPostQrsDeflection). The previous beat's post-QRS deflection on the lead
// drops a position that lies less than 15 samples after it (it is still that deflection)
// and keeps one that lies further on, as atrial activity after a T wave does.
TEST(BeatMeasurement, AtrialPositionNearThePreviousPostQrsDeflectionIsDropped) {
    struct CASE { std::uint32_t lastPostQrs; int atrial; };
    const CASE cases[] = {
        {0, 16},            // no deflection before
        {9979 - 100, 16},   // a T wave 100 samples before the position
        {9979 - 15, 16},    // 15 samples after it: no longer the deflection
        {9979 - 14, 1},     // 14 samples: still on it
        {9979 - 1, 1},
    };
    for (const CASE& cs : cases) {
        SCOPED_TRACE(cs.lastPostQrs);
        BeatFixture fx;
        fx.Draw(0, 500, {{0, 1.5, 100}});
        CurrentContext(fx.ch.get(), 0)->detectorValue[2] = 0;
        fx.ch->measure.lead[0].lastPostQrsTime = cs.lastPostQrs;
        const BEAT_CONTEXT* c = fx.Measure(0, 500);
        ASSERT_EQ(c->onsetIndex, 41);
        EXPECT_EQ(c->atrialDistance, cs.atrial);
    }
}

// A context slot is reused every eight beats. The filtered atrial distance is the
// decision's: a beat that the check ends before the decision (artefact-marked, paced, both
// leads noisy) has none, whatever the slot's previous beat was given; a decided beat gets
// its stable value (the flat stretch's distance 16, as eight beats before it had).
TEST(BeatMeasurement, FilteredAtrialDistanceIsThatOfTheDecidedBeatOnly) {
    struct CASE {
        const char* name;
        void (*set)(BeatFixture&);
        std::uint16_t result;
        std::uint16_t filtered;
    };
    const CASE cases[] = {
        {"decided", [](BeatFixture&) {}, kLabelN, 16},
        {"artefact-marked", [](BeatFixture& f) { f.ch->measure.artefactFlag = 1; }, kLabelArtefact, 0},
        {"paced", [](BeatFixture& f) { f.ch->measure.spikeFlag = 1; }, kLabelPaced, 0},
        {"both leads noisy",
         [](BeatFixture& f) {
             for (int l = 0; l < 2; ++l) CurrentContext(f.ch.get(), l)->noiseScore[0] = 101;
         },
         kLabelNone, 0},
    };
    for (const CASE& cs : cases) {
        SCOPED_TRACE(cs.name);
        BeatFixture fx;
        for (int l = 0; l < 2; ++l) {
            DECISION_LEAD& dl = fx.ch->decision.lead[l];
            for (int i = 0; i < 8; ++i) dl.atrialRing[i] = 16;
            dl.fitIndex = 8;
            fx.Draw(l, 500, {{0, 1.5, 100}});
            BEAT_CONTEXT* c = CurrentContext(fx.ch.get(), l);
            c->detectorValue[0] = 40;
            c->detectorValue[2] = 0;
            c->atrialDistanceFiltered = 30;  // given to the slot's previous beat
        }
        cs.set(fx);
        for (int l = 0; l < 2; ++l) {
            BEAT_CONTEXT* c = fx.Measure(l, 500);
            ASSERT_EQ(c->atrialDistance, 16);
        }
        EXPECT_EQ(CheckBeat(fx.ch.get(), fx.ch->contextSlot), cs.result);
        for (int l = 0; l < 2; ++l) EXPECT_EQ(CurrentContext(fx.ch.get(), l)->atrialDistanceFiltered, cs.filtered);
    }
}

// A triangular R whose edges are known: onset 5 samples before R, offset 5 after. The
// window is a running mean of the 5 indexes up to each one, so it runs 2 indexes late.
TEST(BeatMeasurement, OnsetAndOffsetOfATriangleWithinOneSample) {
    struct CASE { int halfWidth; double amplitude; int lead; };
    const CASE cases[] = {{5, 120, 0}, {4, 90, 1}, {7, 150, 0}, {6, -110, 1}};
    for (const CASE& cs : cases) {
        SCOPED_TRACE(cs.halfWidth * 1000 + cs.amplitude);
        BeatFixture fx;
        const int r = 300;
        for (int k = -120; k <= 120; ++k) {
            const int p = (r + k) & kRingMask;
            const double v = std::abs(k) < cs.halfWidth ? cs.amplitude * (1.0 - std::abs(k) / double(cs.halfWidth)) : 0;
            fx.ch->rings.raw[cs.lead][p] = static_cast<std::uint16_t>(255 + std::lround(v));
            fx.ch->rings.baseline[cs.lead][p] = 255;
            fx.ch->rings.qrs[cs.lead][p] = static_cast<std::uint16_t>(std::abs(k) < cs.halfWidth ? 40 : 0);
        }
        const BEAT_CONTEXT* c = fx.Measure(cs.lead, r);
        EXPECT_NEAR(c->onsetIndex, IndexOfSample(-cs.halfWidth) + 2, 2);
        EXPECT_NEAR(c->offsetIndex, IndexOfSample(cs.halfWidth) + 2, 2);
        EXPECT_EQ(c->onsetTime, 10000u + c->onsetIndex / 2 - 25);
        EXPECT_EQ(c->offsetTime, 10000u + c->offsetIndex / 2 - 25);
        EXPECT_EQ(static_cast<int>(c->extremeValue), 255 + static_cast<int>(cs.amplitude));
        EXPECT_EQ(c->extremeTime, 10000u);
        EXPECT_EQ(c->morphologyCode, cs.amplitude > 0 ? 21 : 11);
    }
}

TEST(BeatMeasurement, ThirdLeadIsMeasuredButGetsNoShapeCode) {
    BeatFixture fx;
    fx.ch->rings.thirdLead = true;
    fx.Draw(2, 500, {{0, 1.5, 100}});
    BEAT_CONTEXT* c = fx.Measure(2, 500);
    EXPECT_EQ(c->leadNumber, 3);
    EXPECT_EQ(c->morphologyCode, 21);
    EXPECT_EQ(ShapeTreeLookup(*c, fx.ch->levels), -1);
    EXPECT_EQ(ShapeTreeClassify(c, fx.ch->levels), kNoTemplate);
    EXPECT_EQ(c->shapeCode, kNoTemplate);
    // leads 1 and 2 have their trees
    fx.Draw(0, 500, {{0, 1.5, 100}});
    EXPECT_EQ(ShapeTreeClassify(fx.Measure(0, 500), fx.ch->levels), 0);
}

TEST(BeatMeasurement, AtrialDistanceAndPostQrsDeflection) {
    struct CASE {
        const char* name;
        std::vector<WAVE_SHAPE> waves;
        std::uint16_t minActivity;
        int atrial;          // expected atrial distance
        int postPosition;    // expected post-QRS position, 0 none
        int postAmplitude;
    };
    // Onset at window index 41 (5 samples before R): the atrial search looks at the 50
    // samples before the onset from position 34 on (16 before it). A flat stretch there
    // gives 50 - 34; a P wave over it leaves no flat position before 40; a busy detector
    // (minimum activity above level 400) skips the search. The post-QRS search starts 12
    // samples after the offset and reports a deviation beyond level 100 from the level 3
    // samples after it.
    const CASE cases[] = {
        {"flat before and after", {{0, 1.5, 100}}, 0, 16, 0, 0},
        {"P wave 20 samples before R", {{0, 1.5, 100}, {-20, 2.5, 15}}, 0, 1, 0, 0},
        {"busy detector", {{0, 1.5, 100}}, 100, 1, 0, 0},
        {"T wave 22 samples after R", {{0, 1.5, 100}, {22, 3, 40}}, 0, 16, 17, 40},
        {"inverted T wave", {{0, 1.5, 100}, {18, 3, -40}}, 0, 16, 13, -40},
    };
    for (const CASE& cs : cases) {
        SCOPED_TRACE(cs.name);
        BeatFixture fx;
        fx.Draw(0, 500, cs.waves);
        CurrentContext(fx.ch.get(), 0)->detectorValue[2] = cs.minActivity;
        const BEAT_CONTEXT* c = fx.Measure(0, 500);
        ASSERT_EQ(c->onsetIndex, 41);
        EXPECT_EQ(c->atrialDistance, cs.atrial);
        EXPECT_EQ(c->postQrsPosition, cs.postPosition);
        EXPECT_EQ(c->postQrsAmplitude, cs.postAmplitude);
        // distances above 1 enter the lead's ring
        EXPECT_EQ(fx.ch->measure.lead[0].atrialSum, cs.atrial > 1 ? static_cast<std::uint32_t>(cs.atrial) : 0u);
        EXPECT_EQ(fx.ch->measure.lead[0].lastPostQrsTime != 0, cs.postPosition != 0);
    }
}

// A triangular R (onset 5 samples before it) and a T wave that rises slowly from sample
// 14 to its peak at 30 and falls back in a straight line: the steep line of the fall meets
// the level after the QRS (255) at the T wave's end. QT runs from the onset to that end:
// result 2 in whole samples from the onset time, result 3 in 2-ms units from the onset's
// window index, which the running mean puts 2 indexes late (index 51 is R).
TEST(BeatMeasurement, QtFromTheOnsetToWhereTheTWavesSteepLineEnds) {
    struct CASE {
        const char* name;
        int peakAt;     // samples after R
        int peak;       // T amplitude there
        int fall;       // units per sample back towards 255
        double end;     // samples after R where the falling line meets 255
        bool measured;  // QT results expected
    };
    const CASE cases[] = {
        {"upright T ending at 40", 30, 40, 4, 40.0, true},
        {"upright T ending between two samples", 30, 42, 4, 40.5, true},
        {"steeper T ending at 38", 30, 48, 6, 38.0, true},
        {"inverted T ending at 40", 30, -40, 4, 40.0, true},
        // within the first four samples of the search (it starts about 17 after R)
        {"a deflection at the start of its search", 18, 40, 4, 28.0, false},
        // the middle three of the five steepest samples lie flat: a step, no line
        {"a step down", 30, 40, 40, 31.0, false},
    };
    for (const CASE& cs : cases) {
        SCOPED_TRACE(cs.name);
        BeatFixture fx;
        const int r = 300;
        const int peakAt = cs.peakAt, riseFrom = 14;
        const int sign = cs.peak < 0 ? -1 : 1;
        for (int k = -120; k <= 120; ++k) {
            const int p = (r + k) & kRingMask;
            double v = std::abs(k) < 5 ? 120.0 * (1.0 - std::abs(k) / 5.0) : 0.0;
            if (k > riseFrom && k <= peakAt) v += cs.peak * double(k - riseFrom) / (peakAt - riseFrom);
            if (k > peakAt) v += sign * std::max(0.0, std::abs(cs.peak) - double(cs.fall) * (k - peakAt));
            fx.ch->rings.raw[0][p] = static_cast<std::uint16_t>(255 + std::lround(v));
            fx.ch->rings.baseline[0][p] = 255;
            fx.ch->rings.qrs[0][p] = static_cast<std::uint16_t>(std::abs(k) < 5 ? 40 : 0);
        }
        const BEAT_CONTEXT* c = fx.Measure(0, r);
        const int on = c->onsetIndex;
        ASSERT_NEAR(on, IndexOfSample(-5) + 2, 2);
        EXPECT_EQ(c->postQrsAmplitude, cs.peak);
        EXPECT_EQ(c->postQrsPosition, peakAt - (c->offsetIndex / 2 - 25));
        if (!cs.measured) {
            // the three results go together
            EXPECT_EQ(c->postQrsFit[0], 0);
            EXPECT_EQ(c->postQrsFit[1], 0);
            EXPECT_EQ(c->postQrsFit[2], 0);
            continue;
        }
        EXPECT_EQ(c->postQrsFit[1], static_cast<int>(cs.end) - (on / 2 - 25));
        EXPECT_EQ(c->postQrsFit[2], static_cast<int>(4 * cs.end) - 2 * (on - 51));
        // QT from the true onset (5 samples before R) to the end, within a sample
        EXPECT_NEAR(c->postQrsFit[1], cs.end + 5, 1.0);
        EXPECT_NEAR(c->postQrsFit[2], 4 * (cs.end + 5), 4.0);
        // the end relative to R in whole samples, which with result 2 gives back the onset
        // time as the strips mark it: R + result 1 - result 2
        EXPECT_EQ(c->postQrsFit[0], static_cast<int>(cs.end));
        EXPECT_EQ(c->onsetTime, 10000u + c->postQrsFit[0] - c->postQrsFit[1]);
    }
}

TEST(BeatMeasurement, FlatSignal) {
    BeatFixture fx;
    fx.Draw(0, 200, {}, 0.0);
    const BEAT_CONTEXT* c = fx.Measure(0, 200);
    EXPECT_EQ(c->peakToPeak, 0);
    // a search range of one sample each side: indexes 48..52, every slope 0 at the first
    EXPECT_EQ(c->steepestRiseIndex, 48);
    EXPECT_EQ(c->steepestFallIndex, 48);
    // the first try of the flat-stretch search (from the slope index 48) already has no
    // deviation: level 255 at 48 - 5
    EXPECT_EQ(c->baselineLevel, 255);
    EXPECT_EQ(c->baselineIndex, 43);
    for (int i = 0; i < kWindowSize; ++i) ASSERT_EQ(c->window[i], 255);
    EXPECT_EQ(c->postQrsPosition, 0);
    EXPECT_EQ(c->atrialDistance, 1);
}

TEST(BeatMeasurement, WindowIsLevelledAndClipped) {
    BeatFixture fx;
    const int r = 600;
    for (int k = -120; k <= 120; ++k) {
        const int p = (r + k) & kRingMask;
        fx.ch->rings.raw[0][p] = 255;
        fx.ch->rings.qrs[0][p] = 0;
        // a baseline sloping from 300 at R - 25 to 200 at R + 25
        fx.ch->rings.baseline[0][p] = static_cast<std::uint16_t>(std::clamp(250 - 2 * k, 0, 511));
    }
    // sample sums beyond 2..510 are clipped before they enter the window
    fx.ch->rings.raw[0][(r - 25) & kRingMask] = 0;    // 0 + c(0) = 0 + 255 - 250 = 5
    fx.ch->rings.raw[0][(r + 10) & kRingMask] = 511;  // far above 510
    fx.ch->rings.raw[0][(r + 11) & kRingMask] = 0;    // below 2
    BEAT_CONTEXT* c = fx.Measure(0, r);
    // c(k) = trunc(k x 100 x 0.02) + 255 - 250 = 2k + 5: a level 255 signal becomes 2k + 260
    // (before smoothing); window index 2k - 1 holds s(k).
    EXPECT_LE(c->window[70], 510);
    EXPECT_GE(c->window[72], 2);
    int maxValue = 0;
    for (int i = 0; i < kWindowSize; ++i) maxValue = std::max<int>(maxValue, c->window[i]);
    EXPECT_LE(maxValue, 510);
    // unsmoothed s(1) = 255 + 7 = 262, s(0) = 5: window[0] = (5 + 262) / 2 = 133, and the
    // running mean of index 0 is the value itself
    EXPECT_EQ(c->window[0], 133);
}

TEST(BeatMeasurement, OnsetBelowTwelveResetsOnsetAndOffset) {
    BeatFixture fx;
    const int r = 400;
    // a slow ramp rising over the whole window: the onset search runs down to its floor
    for (int k = -120; k <= 120; ++k) {
        const int p = (r + k) & kRingMask;
        fx.ch->rings.raw[0][p] = static_cast<std::uint16_t>(std::clamp(255 + 6 * k, 2, 510));
        fx.ch->rings.baseline[0][p] = 255;
        fx.ch->rings.qrs[0][p] = 40;
    }
    const BEAT_CONTEXT* c = fx.Measure(0, r);
    EXPECT_EQ(c->onsetIndex, 13);
    EXPECT_EQ(c->offsetIndex, 35);
    EXPECT_EQ(c->qrsDuration, 22);
}

TEST(BeatMeasurement, PaceSpikesAtMostTenAndArtefactMarks) {
    BeatFixture fx;
    fx.ch->spikeSwitch = 1;
    fx.ch->measure.lastSpikeRingPos = 100;
    for (int p = 110; p < 140; p += 2) fx.ch->rings.flags[p] |= 1;  // 15 spikes
    CollectPaceSpikes(fx.ch.get(), 130, 130, 5000);
    EXPECT_EQ(fx.ch->measure.spikeFlag, 1u);
    EXPECT_EQ(fx.ch->measure.spikeCount, kMaxSpikes);
    EXPECT_EQ(fx.ch->measure.spikeIndex[0], 110);
    // span 100 .. 155: the first at offset 10 -> 5000 - 55 + 10 + 25
    EXPECT_EQ(fx.ch->measure.spikeTime[0], 4980u);
    EXPECT_EQ(fx.ch->measure.lastSpikeRingPos, 130);
    // the next span starts at this beat: no marks left in it
    for (int p = 110; p < 140; p += 2) fx.ch->rings.flags[p] = 0;
    CollectPaceSpikes(fx.ch.get(), 300, 300, 5170);
    EXPECT_EQ(fx.ch->measure.spikeFlag, 0u);
    EXPECT_EQ(fx.ch->measure.spikeCount, 0);

    fx.ch->rings.flags[(700 - 250 + 15 * 24) & kRingMask] = 0x8000;  // R + 110
    CheckArtefactMarks(fx.ch.get(), 700, 700);
    EXPECT_EQ(fx.ch->measure.artefactFlag, 1u);
    CheckArtefactMarks(fx.ch.get(), 701, 701);  // off the 15-sample grid
    EXPECT_EQ(fx.ch->measure.artefactFlag, 0u);
    fx.ch->spikeSwitch = 0;
    CheckArtefactMarks(fx.ch.get(), 700, 700);
    EXPECT_EQ(fx.ch->measure.artefactFlag, 0u);

    fx.ch->spikeSwitch = 1;
    fx.ch->rings.flags[(700 - 250 + 15 * 24) & kRingMask] = 0x8000;
    CheckArtefactMarks(fx.ch.get(), 700, 700);
    fx.ch->measure.spikeFlag = 1;
    fx.Draw(0, 700, {{0, 1.5, 100}});
    const BEAT_CONTEXT* c = fx.Measure(0, 700);
    EXPECT_EQ(c->paced, 1u);
    EXPECT_EQ(c->artefactMarked, 1u);
}

// Valley depth of the second of two beats `gap` samples apart on both leads.
int ValleyDepthOfPair(BeatFixture& fx, int gap) {
    DETECTION_CHANNEL* ch = fx.ch.get();
    for (int l = 0; l < 2; ++l) {
        fx.Draw(l, 300, {{0, 3.0, 100}, {static_cast<double>(gap), 3.0, 100}});
        for (int k = -5; k <= 5; ++k) ch->rings.qrs[l][(300 + gap + k) & kRingMask] = ch->rings.qrs[l][(300 + k) & kRingMask];
    }
    const int r[2] = {300, 300 + gap};
    for (int s = 0; s < 2; ++s) {
        ch->contextSlot = s;
        const std::uint32_t t = 1000u + static_cast<std::uint32_t>(s * gap);
        for (int l = 0; l < 2; ++l) {
            BEAT_CONTEXT* c = CurrentContext(ch, l);
            MeasureBeat(ch, static_cast<std::uint16_t>(r[s]), static_cast<std::uint16_t>(r[s]), t, c);
            c->beatTime = t;
        }
    }
    MeasureValleyDepth(ch, 1);
    return ch->contexts[0][1].valleyDepth;
}

TEST(BeatMeasurement, ValleyDepthAndFlutter) {
    // beats apart: the lines meet outside the gap, d = 1001, depth 1001 x 10 / 41; beats
    // whose waves merge: the lines meet inside it, and the shallow valley gives a low depth
    BeatFixture apart, close;
    EXPECT_EQ(ValleyDepthOfPair(apart, 40), 1001 * 10 / 41);
    const int depthClose = ValleyDepthOfPair(close, 14);
    EXPECT_GT(depthClose, 0);
    EXPECT_LT(depthClose, 1001 * 10 / 15);

    BeatFixture fx;
    DETECTION_CHANNEL* ch = fx.ch.get();
    ValleyDepthOfPair(fx, 40);
    // a missing onset time: 10010 / (interval + 1)
    ch->contexts[1][0].onsetTime = 0;
    MeasureValleyDepth(ch, 1);
    EXPECT_EQ(ch->contexts[1][1].valleyDepth, 10010 / 41);
    ch->detector.altMode = 1;
    MeasureValleyDepth(ch, 1);
    EXPECT_EQ(ch->contexts[0][1].valleyDepth, 3);
    EXPECT_EQ(ch->contexts[1][1].valleyDepth, 3);

    // flutter on: short interval, wide, large, low valleys, quiet detector bytes
    for (int s = 0; s < 2; ++s)
        for (int l = 0; l < 2; ++l) {
            BEAT_CONTEXT& c = ch->contexts[l][s];
            c.qrsWidth = 14;
            c.peakToPeak = 60;
            c.valleyDepth = 3;
            c.detectorByte[1] = 0;
        }
    UpdateFlutterState(ch, 1);
    EXPECT_EQ(ch->measure.flutterState, 1u);
    // stays on while the interval is short
    ch->contexts[0][1].qrsWidth = ch->contexts[1][1].qrsWidth = 5;
    UpdateFlutterState(ch, 1);
    EXPECT_EQ(ch->measure.flutterState, 1u);
    // off once the interval exceeds 56 with narrow complexes
    ch->contexts[0][1].beatTime = 1100;
    UpdateFlutterState(ch, 1);
    EXPECT_EQ(ch->measure.flutterState, 0u);
}

}  // namespace
