#include "holdrix/recordings/block_decoder.h"

#include "z_encoder.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Builds one sub-block by hand: the ten head bytes, then the bit stream MSB first.
class SubBlockWriter {
public:
    explicit SubBlockWriter(std::uint16_t flags, bool nibbleCoded = false, std::uint16_t stamp = 0) {
        out_.bytes = {0, 0, 0, static_cast<std::uint8_t>(stamp & 0xFF), static_cast<std::uint8_t>(stamp >> 8),
                      static_cast<std::uint8_t>(nibbleCoded ? 0x00 : 0x01), 0, 0,
                      static_cast<std::uint8_t>(flags & 0xFF), static_cast<std::uint8_t>(flags >> 8)};
    }
    SubBlockWriter& Bits(unsigned value, int n) {
        out_.Put(value, n);
        return *this;
    }
    // A channel in mode 1 (s = 3, t = 2) with every delta as a 7-bit literal.
    SubBlockWriter& LiteralChannel(const std::vector<int>& samples) {
        Bits(1, 2).Bits(static_cast<unsigned>(samples[0]), 9);
        for (int i = 1; i < kSubBlockSamples; ++i) Bits(1, 1).Bits(static_cast<unsigned>(samples[i] - samples[i - 1]) & 0x7F, 7);
        return *this;
    }
    std::vector<std::uint8_t> Done() {
        out_.bytes[0] = static_cast<std::uint8_t>(out_.bytes.size());
        return out_.bytes;
    }

private:
    ztest::BitWriter out_;
};

struct Rings {
    static constexpr int kSize = 8192;
    std::vector<std::uint16_t> ecg[3], level[2], low[3];
    std::vector<std::uint8_t> pace, value;
    BlockDecoderState state{};

    Rings() {
        for (auto& r : ecg) r.assign(kSize, 0);
        for (auto& r : level) r.assign(kSize, 0);
        for (auto& r : low) r.assign(kSize, 0);
        pace.assign(kSize, 0xEE);
        value.assign(kSize, 0);
        for (int c = 0; c < 3; ++c) state.ecg[c] = ecg[c].data();
        state.pace = pace.data();
        state.value = value.data();
        state.levelA = level[0].data();
        state.levelB = level[1].data();
        for (int c = 0; c < 3; ++c) state.lowRate[c] = low[c].data();
        state.ringMask = kSize - 1;
        state.nibble = 255;
        BlockDecoderInit(&state);
    }
    bool Decode(const std::vector<std::uint8_t>& block, int position) {
        state.source = block.data();
        state.position = static_cast<std::uint16_t>(position);
        return DecodeBlock(&state);
    }
};

}  // namespace

TEST(BlockDecoder, EmptySubBlockGivesTheFillPatterns) {
    Rings r;
    auto block = SubBlockWriter(0).Done();
    r.Decode(block, 100);
    int counter = 0;
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < kSubBlockSamples; ++i) {
            ++counter;
            ASSERT_EQ(r.ecg[c][100 + i], (counter & 2) ? 235 : 275) << c << " " << i;
        }
    EXPECT_EQ(r.ecg[0][100], 275);
    EXPECT_EQ(r.ecg[0][101], 235);
    EXPECT_EQ(r.ecg[0][102], 235);
    EXPECT_EQ(r.ecg[0][103], 275);
    for (int i = 0; i < kSubBlockSamples; ++i) {
        EXPECT_EQ(r.pace[100 + i], 0);
        EXPECT_EQ(r.value[100 + i], 255);
        EXPECT_EQ(r.level[0][100 + i], 2047);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(r.low[k][100 + i], (i & 1) ? 2148 : 1948);
    }
    EXPECT_EQ(r.pace[99], 0xEE);  // nothing outside the sub-block
    EXPECT_EQ(r.pace[125], 0xEE);
}

TEST(BlockDecoder, HeadItemsPaceFlagsAndChannelsInStreamOrder) {
    Rings r;
    std::vector<int> samples(kSubBlockSamples);
    for (int i = 0; i < kSubBlockSamples; ++i) samples[i] = 255 + (i % 7) * 5 - 10 * (i % 3);  // deltas within a 7-bit literal
    SubBlockWriter wr(kZEvent | kZWide | kZPace | kZEcg2 | kZValue | kZLevelB, true, 0xBEEF);
    wr.Bits(0xA, 4).Bits(0x5A5, 12);
    for (int i = 0; i < kSubBlockSamples; ++i) wr.Bits(i % 4 == 0, 1);
    wr.LiteralChannel(samples).Bits(0x3C, 8).Bits(1234, 12);
    auto block = wr.Done();
    r.Decode(block, 8180);  // wraps at the end of the ring
    EXPECT_EQ(r.state.nibble, 0xA);
    EXPECT_EQ(r.state.wide, 0x5A5);
    EXPECT_EQ(r.state.eventMark, 1);
    EXPECT_EQ(r.state.stamp, 0xBEEF);
    for (int i = 0; i < kSubBlockSamples; ++i) {
        int at = (8180 + i) & 8191;
        EXPECT_EQ(r.ecg[1][at], samples[i]) << i;
        EXPECT_EQ(r.pace[at], i % 4 == 0 ? '@' : 0) << i;
        EXPECT_EQ(r.value[at], 0x3C);
        EXPECT_EQ(r.level[1][at], 1234);
        EXPECT_EQ(r.level[0][at], 2047);
    }
    // Absent channels 1 and 3 share one fill counter: channel 3 continues at 26.
    EXPECT_EQ(r.ecg[0][8180], 275);
    EXPECT_EQ(r.ecg[2][8180], (26 & 2) ? 235 : 275);
}

TEST(BlockDecoder, RunsAreCutAtTheTwentyFourthDelta) {
    Rings r;
    SubBlockWriter wr(kZEcg1 | kZValue);
    wr.Bits(2, 2).Bits(300, 9);                       // mode 2: s = 4, t = 3
    for (int i = 0; i < 20; ++i) wr.Bits(1, 1).Bits(1, 8);  // +1 literals
    wr.Bits(0, 1).Bits(4, 4).Bits(0b1110, 4);         // a run of 6 with base -2
    for (int k = 0; k < 4; ++k) wr.Bits(static_cast<unsigned>(k), 3);  // only four of the six are read
    wr.Bits(0x81, 8);                                  // the value follows at once
    auto block = wr.Done();
    r.Decode(block, 0);
    EXPECT_EQ(r.ecg[0][0], 300);
    EXPECT_EQ(r.ecg[0][20], 320);
    EXPECT_EQ(r.ecg[0][21], 318);  // 0 - 2
    EXPECT_EQ(r.ecg[0][22], 317);  // 1 - 2
    EXPECT_EQ(r.ecg[0][23], 317);  // 2 - 2
    EXPECT_EQ(r.ecg[0][24], 318);  // 3 - 2
    EXPECT_EQ(r.value[0], 0x81);
}

TEST(BlockDecoder, ModeZeroFirstAfterStartReadsFourBitDeltas) {
    // A fresh decoder's widths are zero: mode 0 reads 4-bit literals and a 0-bit run base.
    Rings r;
    SubBlockWriter wr(kZEcg1);
    wr.Bits(0, 2).Bits(100, 9);
    for (int i = 0; i < 12; ++i) wr.Bits(1, 1).Bits(0xF, 4);  // -1 each
    wr.Bits(0, 1).Bits(10, 4);                                // a run of 12, zero-width base and values
    auto block = wr.Done();
    r.Decode(block, 0);
    EXPECT_EQ(r.ecg[0][12], 88);
    EXPECT_EQ(r.ecg[0][24], 88);
}

TEST(BlockDecoder, LevelSmoothingClampsFromTheThirtySecondSubBlock) {
    for (int jumpAt : {31, 32}) {
        Rings r;
        std::uint16_t last = 0;
        for (int n = 1; n <= jumpAt; ++n) {
            SubBlockWriter wr(kZLevelA);
            wr.Bits(n == jumpAt ? 200 : 100, 12);
            auto block = wr.Done();
            r.Decode(block, n * 25);
            last = r.level[0][n * 25];
        }
        EXPECT_EQ(last, jumpAt == 32 ? 103 : 200) << jumpAt;
    }
}

TEST(BlockDecoder, LowRateStreamsHoldThenInterpolate) {
    Rings r;
    // Mode 0 points on a line: +3 for every 5 samples, carried across sub-blocks.
    int p0 = 1536 + 400;
    for (int n = 0; n < 4; ++n) {
        SubBlockWriter wr(kZLow2);
        wr.Bits(0, 2).Bits(static_cast<unsigned>(p0 - 1536), 10);
        for (int k = 0; k < 4; ++k) wr.Bits(3, 3);
        auto block = wr.Done();
        r.Decode(block, 1000 + 25 * n);
        p0 += 15;
    }
    // Coded points stand at multiples of 5; the samples between them that the last
    // sub-block interpolated (up to 14 past its start) lie on the line, cut toward zero.
    const int start = 1000 + 25 * 3;
    for (int x = start - 9; x <= start + 14; ++x) {
        int off = x - 1000;
        int expected = 1936 + (3 * off) / 5;
        EXPECT_EQ(r.low[1][x], expected) << x;
    }
    // Beyond that the held points stay until the next sub-block.
    EXPECT_EQ(r.low[1][start + 16], 1936 + 3 * 18);
    // Streams not flagged get the missing-signal pattern.
    EXPECT_EQ(r.low[0][start], 1948);
    EXPECT_EQ(r.low[2][start + 1], 2148);
}

TEST(BlockDecoder, CubicInterpolationThroughACurve) {
    Rings r;
    // Mode 3 points: (v + 16) * 64; a parabola in the point index across two sub-blocks.
    auto point = [](int j) { return (16 + j * j / 4) * 64; };
    for (int n = 0; n < 2; ++n) {
        SubBlockWriter wr(kZLow1);
        wr.Bits(3, 2);
        for (int k = 0; k < 5; ++k) wr.Bits(static_cast<unsigned>(point(5 * n + k) / 64 - 16), 5);
        auto block = wr.Done();
        r.Decode(block, 25 * n);
    }
    // Between support points j and j+1 (x = 5j..5j+5), the cubic through points
    // w..w+3 at x, computed here directly with rational arithmetic.
    const int p = 25;
    int y[8];
    for (int j = 0; j < 8; ++j) y[j] = r.low[0][(p - 15 + 5 * j) & 8191];
    for (int win = 0; win < 5; ++win)
        for (int n = 1; n <= 4; ++n) {
            double x = 5 * (win + 1) + n, value = 0;
            for (int i = 0; i < 4; ++i) {
                double li = 1;
                for (int k = 0; k < 4; ++k)
                    if (k != i) li *= (x - 5 * (win + k)) / (5.0 * (i - k));
                value += li * y[win + i];
            }
            EXPECT_NEAR(r.low[0][(p - 15 + static_cast<int>(x)) & 8191], value, 1.0) << win << " " << n;
        }
}

TEST(BlockDecoder, PaceFlagEntryCountsFlaggedSamples) {
    Rings r;
    SubBlockWriter wr(kZPace | kZWide | kZEcg1, true);
    wr.Bits(0, 4).Bits(77, 12);
    for (int i = 0; i < kSubBlockSamples; ++i) wr.Bits(i == 3 || i == 24, 1);
    auto block = wr.Done();
    // The index builder's use: a 65,536-entry ring; the flags wrap past its end.
    std::vector<std::uint8_t> indexRing(65536, 0xEE);
    r.state.pace = indexRing.data();
    r.state.ringMask = 65535;
    r.state.source = block.data();
    r.state.position = 65530;
    r.state.nibble = 9;
    EXPECT_EQ(DecodePaceFlags(&r.state), 2);
    EXPECT_EQ(r.state.nibble, 0);  // the flag-only entry stores a zero nibble too
    EXPECT_EQ(r.state.wide, 77);
    EXPECT_EQ(indexRing[65530 + 3], '@');
    EXPECT_EQ(indexRing[(65530 + 24) & 65535], '@');
    EXPECT_EQ(indexRing[65530 + 4], 0);
    EXPECT_EQ(indexRing[(65530 + 25) & 65535], 0xEE);

    SubBlockWriter none(0);
    auto plain = none.Done();
    r.state.source = plain.data();
    EXPECT_EQ(DecodePaceFlags(&r.state), 0);
}

TEST(BlockDecoder, TruncatedSubBlocksReadAsEmpty) {
    Rings r;
    // A length byte that cuts the bit stream: missing bits read as zero, nothing past it is read.
    SubBlockWriter wr(kZEcg1);
    wr.Bits(1, 2).Bits(0x1FF, 9);
    auto block = wr.Done();
    std::vector<std::uint8_t> cut(block.begin(), block.begin() + 11);
    cut[0] = 11;
    EXPECT_FALSE(r.Decode(cut, 0));
    EXPECT_EQ(r.ecg[0][0], 0x1FF & ~0x7);  // six of the nine bits lie inside byte 10
    EXPECT_EQ(r.ecg[0][24], 0x1FF & ~0x7);
    std::vector<std::uint8_t> tiny = {3, 0xFF, 0xFF};
    EXPECT_FALSE(r.Decode(tiny, 50));
    EXPECT_EQ(r.state.flags, 0);
    EXPECT_EQ(r.ecg[0][50], 275);
}

TEST(BlockDecoder, RandomEcgRoundTrip) {
    std::mt19937 rng(1234);
    Rings r;
    std::vector<int> truth[3];
    int level[3] = {255, 240, 270};
    const int subBlocks = 700;  // wraps the 8,192-entry ring twice
    for (int n = 0; n < subBlocks; ++n) {
        ztest::SubBlockContent c;
        c.flags = kZEcg1 | kZEcg2 | kZEcg3 | kZPace;
        int spread = (n % 5 == 0) ? 120 : (n % 3 == 0 ? 2 : 12);  // QRS-like jumps, flat runs, noise
        for (int ch = 0; ch < 3; ++ch) {
            c.ecg[ch].resize(kSubBlockSamples);
            for (int i = 0; i < kSubBlockSamples; ++i) {
                level[ch] = std::clamp(level[ch] + std::uniform_int_distribution<int>(-spread, spread)(rng), 0, 511);
                c.ecg[ch][i] = level[ch];
                truth[ch].push_back(level[ch]);
            }
        }
        for (bool& b : c.pace) b = std::uniform_int_distribution<int>(0, 40)(rng) == 0;
        auto block = ztest::EncodeSubBlock(c);
        ASSERT_LE(block.size(), 255u);
        int pos = (n * kSubBlockSamples) & 8191;
        ASSERT_TRUE(r.Decode(block, pos));
        for (int ch = 0; ch < 3; ++ch)
            for (int i = 0; i < kSubBlockSamples; ++i)
                ASSERT_EQ(r.ecg[ch][(pos + i) & 8191], c.ecg[ch][i]) << "sub-block " << n << " ch " << ch << " i " << i;
        for (int i = 0; i < kSubBlockSamples; ++i) ASSERT_EQ(r.pace[(pos + i) & 8191], c.pace[i] ? '@' : 0);
    }
}
