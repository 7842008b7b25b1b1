#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "detect_harness.h"
#include "holdrix/analysis/beats/detection_channel.h"

namespace {

std::unique_ptr<DETECTION_CHANNEL> NewChannel() {
    auto ch = std::make_unique<DETECTION_CHANNEL>();
    SetUpDetectionChannel(ch.get(), 350.0f, 2500000.0f, 512.0f, false, false);
    return ch;
}

// Runs `bursts` bursts of 15 samples of f(i) on both leads.
template <typename F>
void RunBursts(DETECTION_CHANNEL* ch, long* i, int bursts, F f) {
    for (int b = 0; b < bursts; ++b) {
        for (int k = 0; k < 15; ++k, ++*i) {
            std::uint16_t v = f(*i);
            const std::uint16_t leads[3] = {v, v, 255};
            AppendSample(ch, leads);
        }
        RunDetectionStages(ch);
    }
}

BEAT_NOISE_RECORD Record(const LEVEL_TABLE& lv, LevelIndex measure, LevelIndex filter, LevelIndex peak,
                         LevelIndex minimum) {
    return BEAT_NOISE_RECORD{1, lv[measure], lv[filter], lv[peak], lv[minimum], 0};
}

}  // namespace

TEST(NoiseDetection, FlatSignalKeepsEverythingClean) {
    auto ch = NewChannel();
    long i = 0;
    RunBursts(ch.get(), &i, 600, [](long) { return std::uint16_t(255); });
    for (int l = 0; l < 2; ++l) {
        const NOISE_LEAD& n = ch->noise.lead[l];
        EXPECT_EQ(n.deviationHold, 0);
        for (int k = 0; k < 8; ++k) {
            EXPECT_EQ(n.deviationHistory[k], 0);
            EXPECT_EQ(n.slowHistory[k], 0);
            EXPECT_EQ(n.meanHistory[k], 255);
        }
        EXPECT_EQ(n.baselineNoiseState, kNoiseClean);
        EXPECT_EQ(n.beatNoiseState, kNoiseClean);
        BEAT_NOISE_SUMMARY beat{l + 1, 500, 100, 70, 10, 40, 3, 0};
        EXPECT_EQ(BeatNoiseScore(*ch, beat), 0);
        // Nothing moves on a flat line, so the activity term is held at its floor of 1:
        // (1 x (3 + 1) x a x 10) / 10 with a = (2 x L800) / (40 + 1).
        const int a = std::max(1, 2 * ch->levels[L800] / 41);
        EXPECT_EQ(BeatShapeNoiseScore(*ch, beat), 4 * a);
    }
}

TEST(NoiseDetection, BaselineWanderRaisesTheBaselineState) {
    auto ch = NewChannel();
    long i = 0;
    // Steps of 2 mV every second: far beyond level 500 between 50-sample history points.
    RunBursts(ch.get(), &i, 400, [](long n) { return std::uint16_t((n / 125) % 2 ? 255 + 140 : 255 - 140); });
    EXPECT_EQ(ch->noise.lead[0].baselineNoiseState, kNoiseNoisy);
    // And back to a quiet line: noisy falls to doubtful, then to clean.
    RunBursts(ch.get(), &i, 600, [](long) { return std::uint16_t(255); });
    EXPECT_EQ(ch->noise.lead[0].baselineNoiseState, kNoiseClean);
}

TEST(NoiseDetection, OneHistoryAndOneStateStepPerCall) {
    auto ch = NewChannel();
    for (int k = 0; k < 300; ++k) {
        const std::uint16_t leads[3] = {255, 255, 255};
        AppendSample(ch.get(), leads);
    }
    NoiseStep2(ch.get());
    EXPECT_EQ(ch->noise.historyPos, 50);
    EXPECT_EQ(ch->noise.statePos, 50);
    NoiseStep2(ch.get());
    EXPECT_EQ(ch->noise.historyPos, 100);
    // The slow history takes one entry every fourth history step.
    ch->noise.lead[0].deviationHistory[7] = 80;
    NoiseStep2(ch.get());
    EXPECT_EQ(ch->noise.lead[0].slowHistory[7], 0);
    NoiseStep2(ch.get());
    EXPECT_EQ(ch->noise.lead[0].slowHistory[7], (80 + 0) >> 3);  // the 80 moved one place down
}

TEST(NoiseDetection, ThreeLowBeatsOfFourGiveLowBeatsFromAnyState) {
    auto ch = NewChannel();
    const LEVEL_TABLE& lv = ch->levels;
    for (std::uint8_t from : {kNoiseClean, kNoiseLowBeats, kNoiseDoubtful, kNoiseNoisy}) {
        NOISE_LEAD lead = ch->noise.lead[0];
        lead.beatNoiseState = from;
        PushBeatNoiseRecord(&lead, Record(lv, L1000, L500, L80, L40));
        for (int k = 0; k < 3; ++k) PushBeatNoiseRecord(&lead, Record(lv, L200, L100, L50, L50));
        EXPECT_EQ(BeatNoise(&lead, lv), kNoiseLowBeats) << int(from);
        EXPECT_EQ(lead.beatRecords[3].fresh, 0);
        // Without a fresh record the state stays.
        lead.beatNoiseState = from;
        EXPECT_EQ(BeatNoise(&lead, lv), from);
    }
    // Two low beats of four are not enough; clean beats with a strong measure stay clean.
    NOISE_LEAD lead = ch->noise.lead[0];
    for (int k = 0; k < 2; ++k) PushBeatNoiseRecord(&lead, Record(lv, L1000, L500, L80, L40));
    for (int k = 0; k < 2; ++k) PushBeatNoiseRecord(&lead, Record(lv, L200, L100, L50, L50));
    EXPECT_NE(BeatNoise(&lead, lv), kNoiseLowBeats);
}

TEST(NoiseDetection, ShapeScoreDivisorFollowsShortIntervals) {
    auto ch = NewChannel();
    for (int k = 0; k < kRingSize; ++k) ch->rings.activity[0][k] = 200;
    struct Case {
        std::uint16_t rr;
        int divisor;
    };
    const Case cases[] = {{37, 10}, {38, 250}, {50, 19}, {61, 10}, {62, 10}, {120, 10}};
    for (const Case& c : cases) {
        BEAT_NOISE_SUMMARY beat{1, 500, c.rr, 70, 20, 1000, 1, 0};
        // act = 200 / 20 = 10; a = (2 x L800) / 1001 -> at least 1; (10 x 2 x 1 x 10) / divisor.
        EXPECT_EQ(BeatShapeNoiseScore(*ch, beat), std::min(100, 200 / c.divisor)) << c.rr;
    }
}

TEST(WaveformCheck, FastRegularWavesAreDetectedWithTheirRule) {
    // A 4 Hz wave on both leads: no beat for the detector, no regular rhythm, regular waves.
    std::vector<std::vector<std::uint16_t>> s(2, std::vector<std::uint16_t>(125 * 30));
    for (std::size_t i = 0; i < s[0].size(); ++i) {
        double v = 60.0 * std::sin(2 * M_PI * i / 30.0);
        s[0][i] = static_cast<std::uint16_t>(std::lround(255 + v));
        s[1][i] = static_cast<std::uint16_t>(std::lround(255 + 0.7 * v));
    }
    std::vector<HARNESS_WAVE_EVENT> events;
    auto ch = std::make_unique<DETECTION_CHANNEL>();
    RunDetectionHarness(s, HARNESS_OPTIONS{}, ch.get(), &events);
    bool held = false, detected = false, going = false;
    for (const auto& e : events) {
        if (e.waveReason == 99) held = true;
        if (e.waveDetected) {
            detected = true;
            EXPECT_EQ(e.waveCode, 1);  // flatness x irregularity below 5 on both leads
            EXPECT_GT(e.position, 50 * 15) << "the hold-off counter must run out first";
        }
        if (e.waveDetected && e.waveReason == 100) going = true;
    }
    EXPECT_TRUE(held);
    EXPECT_TRUE(detected);
    EXPECT_TRUE(going);
    EXPECT_EQ(ch->wave.waveDetected, 1u);

    // Slow waves afterwards end the stretch (102 while the tests run, then 103).
    std::vector<std::vector<std::uint16_t>> t = s;
    for (std::size_t i = 0; i < 125 * 40; ++i) {
        double v = 60.0 * std::sin(2 * M_PI * i / 30.0) * (i < 125 * 30 ? 1.0 : 0.0) +
                   (i >= 125 * 30 ? 50.0 * std::sin(2 * M_PI * i / 110.0) + 20.0 * std::sin(2 * M_PI * i / 17.0) : 0.0);
        if (i >= s[0].size()) {
            t[0].push_back(0);
            t[1].push_back(0);
        }
        t[0][i] = static_cast<std::uint16_t>(std::lround(255 + v));
        t[1][i] = static_cast<std::uint16_t>(std::lround(255 + 0.7 * v));
    }
    events.clear();
    RunDetectionHarness(t, HARNESS_OPTIONS{}, ch.get(), &events);
    bool ended = false;
    for (const auto& e : events)
        if (e.position > 125 * 30 && e.waveReason == 103 && e.waveDetected == 0) ended = true;
    EXPECT_TRUE(ended);
}

TEST(WaveformCheck, RegularBeatsBlockTheFastWaveTest) {
    const int length = 125 * 40;
    std::vector<std::vector<std::uint16_t>> s(2, std::vector<std::uint16_t>(length, 255));
    for (int p = 200; p < length - 10; p += 100)
        for (int k = -5; k <= 5; ++k) {
            s[0][p + k] = static_cast<std::uint16_t>(255 + 70 * (5 - std::abs(k)) / 5);
            s[1][p + k] = static_cast<std::uint16_t>(255 + 40 * (5 - std::abs(k)) / 5);
        }
    std::vector<HARNESS_WAVE_EVENT> events;
    RunDetectionHarness(s, HARNESS_OPTIONS{}, nullptr, &events);
    bool regular = false;
    for (const auto& e : events) {
        EXPECT_EQ(e.waveDetected, 0u);
        if (e.waveReason >= 30 && e.waveReason <= 32) regular = true;
    }
    EXPECT_TRUE(regular);
}

TEST(WaveformCheck, FlatSignalSetsAndABeatClearsTheFlatState) {
    auto ch = NewChannel();
    long i = 0;
    auto wiggle = [](long n) { return std::uint16_t(std::lround(255 + 2 * std::sin(2 * M_PI * n / 20.0))); };
    RunBursts(ch.get(), &i, 60, wiggle);
    ASSERT_EQ(ch->wave.flatState, 1u);
    EXPECT_EQ(ch->wave.flatCode, 100);
    // The mixer's beat entry sets the reset: the next decision leaves the flat state with 101.
    NoteBeatForWaveCheck(&ch->wave);
    for (int b = 0; b < 10 && ch->wave.flatCode == 100; ++b) RunBursts(ch.get(), &i, 1, wiggle);
    EXPECT_EQ(ch->wave.flatState, 0u);
    EXPECT_EQ(ch->wave.flatCode, 101);
    EXPECT_EQ(ch->wave.flatReset, 0u);
    // Still flat: it comes back with code 1 at the next crossing, and holds with 100.
    RunBursts(ch.get(), &i, 3, wiggle);
    EXPECT_EQ(ch->wave.flatState, 1u);
    // A big wave breaks the flat run: 102.
    RunBursts(ch.get(), &i, 12, [](long n) { return std::uint16_t(255 + ((n / 30) % 2 ? 80 : -80)); });
    EXPECT_EQ(ch->wave.flatState, 0u);
    EXPECT_EQ(ch->wave.flatCode, 0);
}

TEST(WaveformCheck, SpikeConditionStoresTheBracketCode) {
    std::vector<std::vector<std::uint16_t>> s(2, std::vector<std::uint16_t>(125 * 20));
    for (std::size_t i = 0; i < s[0].size(); ++i) {
        double v = 60.0 * std::sin(2 * M_PI * i / 30.0);
        s[0][i] = s[1][i] = static_cast<std::uint16_t>(std::lround(255 + v));
    }
    auto ch = std::make_unique<DETECTION_CHANNEL>();
    SetUpDetectionChannel(ch.get(), 350.0f, 2500000.0f, 512.0f, false, false);
    long i = 0;
    // Three narrow, tall spikes on L1 shortly before the detector's progress, all along.
    bool bracket = false;
    for (int b = 0; b < 100; ++b) {
        for (int k = 0; k < 3; ++k) {
            SPIKE_RECORD spike{{1, 0}, {10, 0}, {-300, 0}, ch->detector.progress};
            RecordSpike(&ch->wave, spike);
        }
        RunBursts(ch.get(), &i, 1, [&](long n) { return s[0][n]; });
        ASSERT_EQ(ch->wave.waveDetected, 0u) << b;
        if (ch->wave.waveReason == 21) bracket = true;
    }
    EXPECT_TRUE(bracket);
}
