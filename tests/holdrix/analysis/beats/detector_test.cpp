#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "detect_harness.h"
#include "holdrix/analysis/beats/detection_channel.h"

namespace {

// A QRS-like pulse (R and a small S) at each beat position, lead 2 at 60 percent.
std::vector<std::vector<std::uint16_t>> PulseTrain(const std::vector<int>& beats, int length) {
    std::vector<double> sig(length, 255.0);
    for (int p : beats) {
        for (int k = -5; k <= 5; ++k)
            if (p + k >= 0 && p + k < length) sig[p + k] += 70.0 * (1.0 - std::abs(k) / 5.0);
        for (int k = 6; k < 10; ++k)
            if (p + k < length) sig[p + k] -= 15.0 * (1.0 - std::abs(k - 8) / 2.5);
    }
    std::vector<std::vector<std::uint16_t>> s(2, std::vector<std::uint16_t>(length));
    for (int i = 0; i < length; ++i) {
        s[0][i] = static_cast<std::uint16_t>(std::lround(sig[i]));
        s[1][i] = static_cast<std::uint16_t>(std::lround(255.0 + (sig[i] - 255.0) * 0.6));
    }
    return s;
}

std::vector<int> RegularBeats(double perMinute, int first, int length) {
    std::vector<int> beats;
    for (double t = first; t < length - 20; t += 7500.0 / perMinute) beats.push_back(static_cast<int>(std::lround(t)));
    return beats;
}

// A channel whose detector runs on detection values written straight into QrsRing.
struct DirectDetector {
    std::unique_ptr<DETECTION_CHANNEL> ch = std::make_unique<DETECTION_CHANNEL>();
    std::vector<DETECTION> beats;
    long written = 0;
    DirectDetector() {
        SetUpDetectionChannel(ch.get(), 350.0f, 2500000.0f, 512.0f, false, false);
        ch->detector.started = 1;
        ch->handoff = [](DETECTION_CHANNEL* c, const DETECTION& b, void* user) {
            static_cast<DirectDetector*>(user)->beats.push_back(b);
            (void)c;
        };
        ch->handoffUser = this;
    }
    // Appends detection values (L1 gets v, L2 0) and lets the detector examine all it can.
    void Feed(const std::vector<std::uint16_t>& values) {
        for (std::uint16_t v : values) {
            ch->rings.qrs[0][ch->rings.writePos] = v;
            ch->rings.qrs[1][ch->rings.writePos] = 0;
            ch->rings.writePos = (ch->rings.writePos + 1) & kRingMask;
            if (++written % 15 == 0) DetectBurst(ch.get());
        }
    }
    // A one-sample peak of height h, then `gap` - 1 zeros.
    void Peak(std::uint16_t h, int gap) {
        std::vector<std::uint16_t> v(gap, 0);
        v[0] = h;
        Feed(v);
    }
    void Quiet(int n) { Feed(std::vector<std::uint16_t>(n, 0)); }
    // Positions of the beats as sample indexes of the values fed (ring position + turns).
    long PositionOf(const DETECTION& b) const { return static_cast<std::int32_t>(b.peakSample) + 8; }
};

}  // namespace

TEST(Detector, FindsEveryBeatOfPulseTrainsFrom40To180PerMinute) {
    const double rates[] = {40, 50, 60, 75, 90, 110, 130, 150, 165, 180};
    for (double rate : rates) {
        const int length = 125 * 90;
        auto beats = RegularBeats(rate, 200, length);
        auto detections = RunDetectionHarness(PulseTrain(beats, length), HARNESS_OPTIONS{});
        // The first two peaks only teach the detector; it stays 187 samples behind the end.
        std::vector<int> expected;
        for (std::size_t k = 2; k < beats.size(); ++k)
            if (beats[k] < length - 187 - 20) expected.push_back(beats[k]);
        ASSERT_GE(detections.size(), expected.size()) << rate;
        for (std::size_t k = 0; k < expected.size(); ++k)
            EXPECT_NEAR(detections[k].position, expected[k], 2) << rate << "/min, beat " << k;
        EXPECT_LE(detections.size(), expected.size() + 1) << rate;  // at most the one the tail still held
        for (std::size_t k = 1; k < detections.size(); ++k) {
            EXPECT_EQ(detections[k].rr, detections[k].position - detections[k - 1].position) << rate;
            EXPECT_EQ(static_cast<std::int64_t>(static_cast<std::int32_t>(detections[k].peakSample)) + 8,
                      detections[k].position);
        }
    }
}

TEST(Detector, TheFirstTwoPeaksOnlySetTheLastBeatPosition) {
    DirectDetector d;
    d.Quiet(200);
    d.Peak(100, 100);
    d.Peak(100, 100);
    d.Quiet(187);
    EXPECT_EQ(d.ch->detector.skip, 0);
    EXPECT_TRUE(d.beats.empty());
    EXPECT_EQ(d.ch->detector.lastBeatPos, 300);
    d.Peak(100, 100);
    d.Quiet(100);
    ASSERT_EQ(d.beats.size(), 1u);
    EXPECT_EQ(d.PositionOf(d.beats[0]), 200 + 200 + 187);
    EXPECT_EQ(d.beats[0].rr[0], 287);  // from the second learning peak
    EXPECT_EQ(d.beats[0].rr[1], 125);
}

TEST(Detector, AnRrOf25OrLessIsDroppedButStillTeachesTheThreshold) {
    const int gaps[] = {20, 25, 26};
    for (int gap : gaps) {
        DirectDetector d;
        d.Quiet(200);
        for (int k = 0; k < 5; ++k) d.Peak(100, 100);  // two learning peaks, three beats
        d.Peak(100, gap);                               // a beat at X
        d.Peak(100, 100 - gap);                         // X + gap
        d.Peak(140, 100);                               // X + 100
        d.Quiet(200);
        const bool dropped = gap <= 25;
        ASSERT_EQ(d.beats.size(), dropped ? 5u : 6u) << gap;
        const DETECTION& last = d.beats.back();
        EXPECT_EQ(d.PositionOf(last), 200 + 6 * 100) << gap;
        EXPECT_EQ(last.rr[0], dropped ? 100 : 100 - gap) << gap;  // from the beat before a dropped peak
        EXPECT_EQ(d.ch->detector.peaks[0], 140) << gap;
        EXPECT_EQ(d.ch->detector.peaks[1], 100) << gap;
        EXPECT_EQ(d.ch->detector.ampIdx, 6) << gap;  // the amplitude ring moved for every peak past the learning ones
    }
}

TEST(Detector, StallResetAfter250PositionsWithoutABeat) {
    DirectDetector d;
    d.Quiet(200);
    for (int k = 0; k < 8; ++k) d.Peak(400, 60);
    const LEVEL_TABLE& lv = d.ch->levels;
    ASSERT_GT(d.ch->detector.thr, lv[L300]);
    d.Quiet(240);
    EXPECT_NE(d.ch->detector.rrAvg, 125);  // not yet
    d.Quiet(200);
    EXPECT_EQ(d.ch->detector.rrAvg, 125);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(d.ch->detector.rr[k], 125);
        EXPECT_EQ(d.ch->detector.peaks[k], lv[L300]);
    }
    EXPECT_EQ(d.ch->detector.floor, lv[L300]);
    EXPECT_LE(d.ch->detector.thr, lv[L300] / 2);
}

TEST(Detector, ThresholdHoldsAfterABeatAndAHoldThatStartsAtZeroIsNoHold) {
    DirectDetector d;
    d.Quiet(200);
    // Beats 26 samples apart: rrAvg 26, so the hold after each beat is 26 / 8 + 20 = 23.
    for (int k = 0; k < 16; ++k) d.Peak(200, 26);
    // A beat, then 25 samples later a peak that is no beat: it starts a hold whose count
    // the last beat's hold has already run down to 0.
    d.Peak(200, 25);
    d.Peak(200, 1);
    d.Quiet(187 + 30);
    ASSERT_EQ(d.ch->detector.rrAvg, 26);
    ASSERT_EQ(d.ch->detector.lastBeatPos, (200 + 16 * 26) & kRingMask);  // the late peak was no beat
    std::uint16_t thr = d.ch->detector.thr;
    EXPECT_EQ(d.ch->detector.blanking, 0);
    d.Quiet(15);
    EXPECT_LT(d.ch->detector.thr, thr);  // the threshold decays again instead of freezing
}

// After a beat the threshold is half the mean of the last four peaks: beats of 200 every
// 100 samples give 100. It holds for 100 / 8 + 20 = 32 samples after the peak has ended
// (a crossing during the hold is still a beat), then falls by one a sample down to a
// quarter of the mean, 50, and never below: a premature beat whose detection value stays
// at or below the threshold of its moment is not found, however late it comes.
TEST(Detector, ThresholdAfterABeatHoldsThenFallsToAQuarterOfTheMeanPeak) {
    struct CASE {
        int after;             // samples after the last regular beat
        std::uint16_t height;
        bool found;
    };
    const CASE cases[] = {
        {28, 100, false}, {28, 101, true},    // in the hold: 100
        {60, 73, false},  {60, 74, true},     // falling since the hold ended: 100 - 27
        {150, 50, false}, {150, 51, true},    // at the floor: 50
    };
    for (const CASE& cs : cases) {
        SCOPED_TRACE(testing::Message() << cs.after << " " << cs.height);
        DirectDetector d;
        d.Quiet(200);
        for (int k = 0; k < 10; ++k) d.Peak(200, 100);
        d.Peak(200, cs.after);
        d.Peak(cs.height, 1);
        d.Quiet(187 + 40);
        // Two learning peaks, then nine regular beats; a peak not found never reaches `peaks`.
        EXPECT_EQ(d.beats.size(), cs.found ? 10u : 9u);
        EXPECT_EQ(d.ch->detector.peaks[0], cs.found ? cs.height : 200);
    }
}

TEST(Detector, ConstantInputFindsNothingAndKeepsProgress) {
    std::vector<std::vector<std::uint16_t>> flat(2, std::vector<std::uint16_t>(125 * 120, 255));
    auto ch = std::make_unique<DETECTION_CHANNEL>();
    auto detections = RunDetectionHarness(flat, HARNESS_OPTIONS{}, ch.get());
    EXPECT_TRUE(detections.empty());
    // The detector examined all but its 187-sample distance (sample numbers start at -8).
    EXPECT_EQ(static_cast<std::int32_t>(ch->detector.progress), 125 * 120 - 187 - 8);
}
