/*
 * Checks the two filter banks of a detection channel by feeding made-up leads sample by sample and
 * comparing the rings they fill with values worked out by hand or from the coefficient tables. A
 * test sets up a channel, appends samples around the zero line of 255, and then runs the banks,
 * which filter whatever has waited since their last call. Results are read at fixed offsets: the
 * sum for sample n sits in slot (12 + n) & 63 of a lead's output ring, while the baseline and
 * activity rings lag the input by 90 and 25 positions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "holdrix/analysis/beats/detection_channel.h"

namespace {

// The three float arguments are the same for every test, so two channels differ in nothing but the
// third-lead form and the starting set of the main bank.
std::unique_ptr<DETECTION_CHANNEL> NewChannel(bool thirdLead = false, bool intensive = false) {
    auto ch = std::make_unique<DETECTION_CHANNEL>();
    SetUpDetectionChannel(ch.get(), 350.0f, 2500000.0f, 512.0f, thirdLead, intensive);
    return ch;
}

// Stores one sample per lead without filtering it; the sample waits until a test runs a bank.
// Tests that don't care about L3 leave it on the zero line.
void Append(DETECTION_CHANNEL* ch, std::uint16_t l1, std::uint16_t l2, std::uint16_t l3 = kZeroLine) {
    const std::uint16_t leads[3] = {l1, l2, l3};
    AppendSample(ch, leads);
}

}  // namespace

// All ring slots are compared from the first burst on, when just 15 samples are in, so the setup
// itself must leave the baseline at 255 and the other rings at 0. A start from zeroed baselines
// would fail at burst 0.
TEST(FilterBank, ConstantZeroLineGivesZerosAndBaseline255FromTheFirstSample) {
    auto ch = NewChannel(true);
    for (int burst = 0; burst < 200; ++burst) {  // past several ring turns
        for (int k = 0; k < 15; ++k) Append(ch.get(), 255, 255, 255);
        RunDetectionStages(ch.get());
        for (int l = 0; l < 3; ++l) {
            for (int i = 0; i < kRingSize; ++i) {
                ASSERT_EQ(ch->rings.qrs[l][i], 0) << burst << " " << l << " " << i;
                ASSERT_EQ(ch->rings.alt[l][i], 0);
                ASSERT_EQ(ch->rings.activity[l][i], 0);
                ASSERT_EQ(ch->rings.baseline[l][i], 255);
            }
        }
        for (int l = 0; l < 2; ++l)
            for (int i = 0; i < kRingSize; ++i) ASSERT_EQ(ch->rings.plainQrs[l][i], 0);
    }
    EXPECT_TRUE(ch->detector.started);
}

// With a single sample off the zero line, each of the 20 sums has one term that isn't zero, so the
// output spells out the coefficients one after another. The leads get different heights and signs,
// so a mix-up between them shows.
TEST(FilterBank, ImpulseResponseOfEachSetIsItsCoefficientTable) {
    const FilterSet sets[] = {kDetectStandard, kDetectIntensive, kSecondDetect};
    for (FilterSet set : sets) {
        auto ch = NewChannel(false, set == kDetectIntensive);
        // No setup argument selects this set, so the switch has to come before the samples are
        // appended and filtered.
        if (set == kSecondDetect) SwitchToSecondDetectFilter(ch.get());
        ASSERT_EQ(ch->mainBank.detectSet, set);
        Append(ch.get(), 255 + 200, 255 - 100);  // one impulse, then the zero line
        for (int k = 1; k < 20; ++k) Append(ch.get(), 255, 255);
        RunMainBank(ch.get());
        for (int k = 0; k < 20; ++k) {
            const int tap = k < 10 ? k : 19 - k;  // c0 first and last, c9 in the middle
            const float c = kFilterCoefficients[set][tap];
            const int slot = (12 + k) & 63;
            // The cast cuts toward zero before 255 is added, so a product of 12.7 gives 267 and
            // one of -12.7 gives 243. Adding 255 before the cast would give 242 for the second.
            EXPECT_EQ(ch->mainBank.lead[0].detect.out[slot], static_cast<int>(200.0f * c) + 255) << set << " " << k;
            EXPECT_EQ(ch->mainBank.lead[1].detect.out[slot], static_cast<int>(-100.0f * c) + 255) << set << " " << k;
            const float a = kFilterCoefficients[kAltFilter][tap];
            EXPECT_EQ(ch->mainBank.lead[0].alt.out[slot], static_cast<int>(200.0f * a) + 255) << k;
        }
    }
}

TEST(FilterBank, EachOutputIsTheTwentyTapSumOfTheLastTwentySamples) {
    // A varied signal over three turns of the delay line (clamped values included): each
    // output is the symmetric sum over the last 20 samples, zero line before the first.
    auto ch = NewChannel();
    FILTER_TABLES tables;
    BuildFilterTables(&tables);
    std::vector<int> x;
    // Only the 700 at n = 33 lies above 511; the other values stay between 210 and 419. Sixty
    // outputs fit in the 64 slots without overwriting one another, though from n = 52 on they wrap
    // round to slot 0.
    for (int n = 0; n < 60; ++n) x.push_back(n == 33 ? 700 : 255 + ((n * 37) % 90) - 45 + (n % 7 == 0 ? 120 : 0));
    for (int v : x) Append(ch.get(), static_cast<std::uint16_t>(v), static_cast<std::uint16_t>(510 - v / 2));
    RunMainBank(ch.get());
    // The input as the filter should see it: zero line before the first sample, and values above
    // 511 cut to 511.
    auto at = [&](int n, int lead) {
        if (n < 0) return 255;
        const int v = lead == 0 ? x[n] : 510 - x[n] / 2;
        return v > 511 ? 511 : v;
    };
    for (int lead = 0; lead < 2; ++lead)
        for (int n = 0; n < 60; ++n) {
            // Taps k and 19 - k share a coefficient, so the samples are added in pairs from the
            // outermost inward. Keep this order: float sums can round differently in another one,
            // and the comparison below is exact after the cut to int.
            float y = 0.0f;
            for (int k = 0; k < 10; ++k)
                y = y + tables.row[kDetectStandard][k][at(n - k, lead)] + tables.row[kDetectStandard][k][at(n - 19 + k, lead)];
            EXPECT_EQ(ch->mainBank.lead[lead].detect.out[(12 + n) & 63], static_cast<int>(y) + 255) << lead << " " << n;
        }
}

TEST(FilterBank, RunsOfAnyLengthGiveTheRingsOfOneSampleAtATime) {
    // The banks take the samples waiting since their last call in runs: runs of every
    // length, across the run size and the ring's turn, leave every ring and every chain
    // exactly as the same signal taken one sample a call, with two leads and with three.
    const std::vector<int> runs = {7, 15, 1, 33, 64, 200, 31, 32, 90, 500, 15, 33};
    std::vector<std::uint16_t> x[3];
    // `total` grows by the length of the finished run before n moves on, so i counts samples
    // through all the runs. The signal therefore doesn't restart at a run's border.
    for (int n = 0, total = 0; n < static_cast<int>(runs.size()); total += runs[n++])
        for (int k = 0; k < runs[n]; ++k) {
            const int i = total + k;
            x[0].push_back(static_cast<std::uint16_t>(255 + ((i * 37) % 120) - 60 + (i % 41 == 0 ? 300 : 0)));
            x[1].push_back(static_cast<std::uint16_t>(255 - ((i * 53) % 90) + 45));
            x[2].push_back(static_cast<std::uint16_t>(i % 97 == 0 ? 600 : 200 + (i * 11) % 110));
        }
    for (bool third : {false, true}) {
        auto single = NewChannel(third);
        auto batched = NewChannel(third);
        std::size_t at = 0;
        // Both channels are compared after each run rather than once at the end, so a failure
        // names the number of samples taken when they first differ. That also catches differences
        // which later samples would overwrite.
        for (int run : runs) {
            for (int k = 0; k < run; ++k, ++at) {
                Append(single.get(), x[0][at], x[1][at], x[2][at]);
                RunPlainBank(single.get());
                RunMainBank(single.get());
                Append(batched.get(), x[0][at], x[1][at], x[2][at]);
            }
            RunPlainBank(batched.get());
            RunMainBank(batched.get());
            const SAMPLE_RINGS& a = single->rings;
            const SAMPLE_RINGS& b = batched->rings;
            ASSERT_EQ(std::memcmp(a.qrs, b.qrs, sizeof a.qrs), 0) << third << " " << at;
            ASSERT_EQ(std::memcmp(a.alt, b.alt, sizeof a.alt), 0) << third << " " << at;
            ASSERT_EQ(std::memcmp(a.activity, b.activity, sizeof a.activity), 0) << third << " " << at;
            ASSERT_EQ(std::memcmp(a.baseline, b.baseline, sizeof a.baseline), 0) << third << " " << at;
            ASSERT_EQ(std::memcmp(a.plainQrs, b.plainQrs, sizeof a.plainQrs), 0) << third << " " << at;
            for (int l = 0; l < 3; ++l) {
                ASSERT_EQ(std::memcmp(single->mainBank.lead[l].detect.out, batched->mainBank.lead[l].detect.out,
                                      sizeof single->mainBank.lead[l].detect.out), 0);
                ASSERT_EQ(std::memcmp(single->mainBank.lead[l].alt.rect, batched->mainBank.lead[l].alt.rect,
                                      sizeof single->mainBank.lead[l].alt.rect), 0);
            }
            ASSERT_EQ(single->mainBank.outPos, batched->mainBank.outPos);
            ASSERT_EQ(single->plainBank.readPos, batched->plainBank.readPos);
        }
        // The filters did see the signal.
        int energy = 0;
        // Without this check, two channels whose rings stayed all zero would pass every comparison
        // above.
        for (int i = 0; i < kRingSize; ++i) energy += batched->rings.qrs[third ? 2 : 1][i] + batched->rings.plainQrs[1][i];
        EXPECT_GT(energy, 0) << third;
    }
}

// Both channels get the same impulse on L3 alone, 145 above the zero line at sample 5. Its first
// output is in slot 17, where only the outermost coefficient has reached it.
TEST(FilterBank, TheThreeLeadFormFiltersTheThirdLead) {
    auto two = NewChannel(false);
    auto three = NewChannel(true);
    for (int k = 0; k < 60; ++k) {
        std::uint16_t v = k == 5 ? 400 : 255;
        Append(two.get(), 255, 255, v);
        Append(three.get(), 255, 255, v);
    }
    RunMainBank(two.get());
    RunMainBank(three.get());
    int energy2 = 0, energy3 = 0;
    for (int i = 0; i < kRingSize; ++i) {
        energy2 += two->rings.qrs[2][i] + two->rings.activity[2][i];
        energy3 += three->rings.qrs[2][i] + three->rings.activity[2][i];
    }
    EXPECT_EQ(energy2, 0);  // with two leads L3 is neither read nor written
    EXPECT_GT(energy3, 0);
    EXPECT_EQ(three->mainBank.lead[2].detect.out[(12 + 5) & 63], static_cast<int>(145.0f * kFilterCoefficients[kDetectStandard][0]) + 255);
}

// The plain bank starts from the standard set even in an intensive channel, but the later switch
// moves both banks to the second set.
TEST(FilterBank, IntensiveSwitchOnlyPicksTheMainBankStartingSet) {
    auto standard = NewChannel(false, false);
    auto intensive = NewChannel(false, true);
    EXPECT_EQ(standard->mainBank.detectSet, kDetectStandard);
    EXPECT_EQ(intensive->mainBank.detectSet, kDetectIntensive);
    EXPECT_EQ(intensive->plainBank.detectSet, kDetectStandard);
    SwitchToSecondDetectFilter(intensive.get());
    EXPECT_EQ(intensive->mainBank.detectSet, kSecondDetect);
    EXPECT_EQ(intensive->plainBank.detectSet, kSecondDetect);
}

// One channel gets 900 where the other gets 511, the last table index, so equal outputs mean the
// larger value was cut to 511.
TEST(FilterBank, ValuesOutsideTheTablesAreClampedAndACallWithoutSamplesChangesNothing) {
    auto over = NewChannel();
    auto edge = NewChannel();
    for (int k = 0; k < 40; ++k) {
        std::uint16_t v = (k % 7 == 0) ? 900 : 255;
        Append(over.get(), v, 255);
        Append(edge.get(), v == 900 ? 511 : 255, 255);
    }
    // The plain bank runs here too, so that neither bank has samples waiting when the second calls
    // are made below. The comparison with the other channel covers main bank results alone.
    RunPlainBank(over.get());
    RunMainBank(over.get());
    RunMainBank(edge.get());
    EXPECT_EQ(0, std::memcmp(over->rings.qrs, edge->rings.qrs, sizeof over->rings.qrs));
    EXPECT_EQ(0, std::memcmp(over->mainBank.lead[0].detect.out, edge->mainBank.lead[0].detect.out,
                             sizeof over->mainBank.lead[0].detect.out));

    // A copy of the whole channel is taken once both banks have caught up; running them again must
    // leave the rings, filter states and read positions as they are.
    auto before = std::make_unique<DETECTION_CHANNEL>(*over);
    RunMainBank(over.get());
    RunPlainBank(over.get());
    EXPECT_EQ(0, std::memcmp(&before->rings, &over->rings, sizeof before->rings));
    EXPECT_EQ(0, std::memcmp(&before->mainBank, &over->mainBank, sizeof before->mainBank));
    EXPECT_EQ(0, std::memcmp(&before->plainBank, &over->plainBank, sizeof before->plainBank));
}

TEST(FilterBank, BaselineIsTheCentredMeanAndActivityFollowsTheSlope) {
    auto ch = NewChannel();
    // A ramp of +1 per sample: the 180-sample mean lags the newest sample by 89.5.
    for (int k = 0; k < 400; ++k) Append(ch.get(), static_cast<std::uint16_t>(100 + k / 2), 255);
    RunMainBank(ch.get());
    // Written 90 behind the input: position 399 - 90 holds the mean of samples 220..399.
    int sum = 0;
    // The sum is 45810, and 45810 / 180 = 254.5 is cut to 254. That is also the input at position
    // 309, 100 + 309 / 2, the middle of the window.
    for (int k = 220; k < 400; ++k) sum += 100 + k / 2;
    EXPECT_EQ(ch->rings.baseline[0][(399 - 90) & kRingMask], sum / 180);
    // |x(n) - x(n-1)| is 1 every second sample: 25 of the 50 differences, / 12 = 2.
    EXPECT_EQ(ch->rings.activity[0][(399 - 25) & kRingMask], 25 / 12);
    // L2 stayed at 255 throughout, so activity there would mean the leads' slopes had been mixed.
    EXPECT_EQ(ch->rings.activity[1][(399 - 25) & kRingMask], 0);
}
