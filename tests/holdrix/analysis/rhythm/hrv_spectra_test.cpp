// The RR spectra: the real FFT against a direct DFT, the resampling onto the half-second
// grid, the cleaning of the RR series, the rows a recording gets and their smoothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "holdrix/analysis/rhythm/hrv_spectra.h"

namespace {

constexpr std::uint16_t kN = 0x0002, kS = 0x0004, kV = 0x0008, kArtefact = 0x1000;

TEST(RealFftTest, KernelMatchesALongDoubleDft) {
    for (int l : {3, 6, 10}) {
        SCOPED_TRACE(l);
        REAL_FFT fft;
        ASSERT_EQ(realFFT(&fft, l), 0);
        const int n = 1 << l;
        std::mt19937 random(2026 + l);
        std::uniform_real_distribution<double> value(-50.0, 150.0);
        std::vector<double> x(n);
        for (double& v : x) v = value(random);
        std::vector<long double> re(n / 2 + 1), im(n / 2 + 1);
        const long double pi = 3.141592653589793238462643383279502884L;
        for (int k = 0; k <= n / 2; ++k)
            for (int j = 0; j < n; ++j) {
                re[k] += x[j] * std::cos(2 * pi * k * j / n);
                im[k] -= x[j] * std::sin(2 * pi * k * j / n);
            }
        long double largest = 0;
        for (int k = 0; k <= n / 2; ++k) largest = std::max(largest, std::hypot(re[k], im[k]) * 2 / n);
        std::vector<double> y = x;
        RealFftKernel(&fft, y.data());
        const double tolerance = static_cast<double>(largest) * 1e-9;
        EXPECT_NEAR(y[0], static_cast<double>(re[0] * 2 / n), tolerance) << "X_0";
        EXPECT_NEAR(y[1], static_cast<double>(re[n / 2] * 2 / n), tolerance) << "X_N/2";
        for (int k = 1; k < n / 2; ++k) {
            EXPECT_NEAR(y[2 * k], static_cast<double>(re[k] * 2 / n), tolerance) << k;
            EXPECT_NEAR(y[2 * k + 1], static_cast<double>(im[k] * 2 / n), tolerance) << k;
        }
        FreeRealFft(&fft);
        EXPECT_EQ(fft.n, 0);
        EXPECT_EQ(fft.l, 0);
    }
}

TEST(RealFftTest, WindowedSineOfFrequencyFPeaksAtBinFTimes512) {
    // The grid has two points a second: bin b is b / 512 Hz. The Blackman window keeps 0.42
    // of an exact bin's amplitude; the mean does not show.
    REAL_FFT fft;
    ASSERT_EQ(realFFT(&fft, 10), 0);
    for (double f : {0.0625, 0.25, 0.3125}) {
        SCOPED_TRACE(f);
        for (int j = 0; j < 1024; ++j) fft.data[j] = 100.0 + 6.0 * std::sin(2 * M_PI * f * j * 0.5);
        WindowedSpectrum(&fft);
        int peak = 1;
        for (int k = 1; k < 512; ++k)
            if (fft.data[k] > fft.data[peak]) peak = k;
        EXPECT_EQ(peak, static_cast<int>(f * 512));
        EXPECT_NEAR(fft.data[peak], 6.0 * 0.42, 1e-9);
        EXPECT_EQ(fft.data[0], 0.0);
    }
}

struct Grid {
    std::vector<double> nv;
    std::vector<std::uint16_t> nl;
    int points = 0;
};

Grid Resample(const std::vector<std::int16_t>& rr, const std::vector<std::uint16_t>& valid, int capacity = 10000) {
    Grid g;
    g.nv.assign(capacity + 1, -1);
    g.nl.assign(capacity + 1, 9);
    g.points = ResampleRrSeries(rr.data(), valid.data(), static_cast<int>(rr.size()), capacity, g.nv.data(), g.nl.data());
    return g;
}

TEST(ResampleRrSeriesTest, AveragesTwoHalfSecondUnitsOfTheStepFunction) {
    // RR 125 (1 s) for four beats, then 250 (2 s): one point a half second from time 0 on;
    // the point whose two units lie on both sides of the change takes their mean.
    const Grid g = Resample({125, 125, 125, 125, 250, 250}, {1, 1, 1, 1, 1, 1});
    ASSERT_EQ(g.points, 2 * 8 + 1);
    for (int k = 0; k <= 8; ++k) EXPECT_DOUBLE_EQ(g.nv[k], 125) << k;
    EXPECT_DOUBLE_EQ(g.nv[9], 187.5);
    for (int k = 10; k < g.points; ++k) EXPECT_DOUBLE_EQ(g.nv[k], 250) << k;
    // A beat that ends inside a unit shares it with the next: 110 units end at 2.88 s, so
    // the unit after it holds 0.76 of 110 and 0.24 of 125.
    const Grid h = Resample({125, 125, 110, 125}, {1, 1, 1, 1});
    EXPECT_NEAR(h.nv[5], (110 + 125) / 2.0, 1e-9);
    EXPECT_NEAR(h.nv[6], (110 + (0.76 * 110 + 0.24 * 125)) / 2, 1e-9);
}

TEST(ResampleRrSeriesTest, APointIsValidFromNineHundredNinetyNineThousandths) {
    // Rounding over a long series of odd lengths never makes a point invalid; the shortest
    // invalid beat (8 ms, 0.016 of a unit) makes the two points over its unit invalid.
    std::vector<std::int16_t> rr;
    for (int i = 0; i < 3000; ++i) rr.push_back(static_cast<std::int16_t>(97 + (i * 7) % 23));
    std::vector<std::uint16_t> valid(rr.size(), 1);
    Grid g = Resample(rr, valid, 20000);
    for (int k = 0; k < g.points; ++k) ASSERT_EQ(g.nl[k], 1) << k;
    g = Resample({125, 125, 125, 1, 124, 125, 125}, {1, 1, 1, 0, 1, 1, 1});
    int invalid = 0;
    for (int k = 0; k < g.points; ++k) invalid += g.nl[k] == 0;
    EXPECT_EQ(invalid, 2);
    EXPECT_EQ(g.nl[7], 0);
    EXPECT_EQ(g.nl[8], 0);
}

TEST(ResampleRrSeriesTest, EachValueTakesItsBeatsOwnSpan) {
    // The third beat's value (145) is a pause of 4 s cut down; it lasts its 4 s, from 2 s to
    // 6 s, and the series its whole 7 s.
    Grid g;
    const std::vector<std::int16_t> rr = {125, 125, 145, 125}, span = {125, 125, 500, 125};
    const std::vector<std::uint16_t> valid(4, 1);
    g.nv.assign(100, -1);
    g.nl.assign(100, 9);
    g.points = ResampleRrSeries(rr.data(), valid.data(), 4, 99, g.nv.data(), g.nl.data(), span.data());
    ASSERT_EQ(g.points, 2 * 7 + 1);
    for (int k = 0; k <= 4; ++k) EXPECT_DOUBLE_EQ(g.nv[k], 125) << k;
    EXPECT_DOUBLE_EQ(g.nv[5], 135);
    for (int k = 6; k <= 12; ++k) EXPECT_DOUBLE_EQ(g.nv[k], 145) << k;
    EXPECT_DOUBLE_EQ(g.nv[13], 135);
    EXPECT_DOUBLE_EQ(g.nv[14], 125);
}

TEST(ResampleRrSeriesTest, StopsAtItsCapacity) {
    const Grid g = Resample(std::vector<std::int16_t>(100, 125), std::vector<std::uint16_t>(100, 1), 7);
    EXPECT_EQ(g.points, 7);
    EXPECT_EQ(g.nv[7], -1);
}

// A beat series of RR words (4-ms units) and labels for ComputeRrSpectra.
struct Series {
    std::vector<std::uint16_t> words, labels, corrected;
    void Add(int count, int rr4, std::uint16_t label = kN, std::uint16_t flags = 0) {
        for (int i = 0; i < count; ++i) {
            words.push_back(static_cast<std::uint16_t>(rr4 | flags));
            labels.push_back(label);
        }
    }
    SPECTRUM_BEATS Beats() {
        corrected.assign(words.size(), 0);
        SPECTRUM_BEATS b;
        b.count = static_cast<int>(words.size());
        b.word = [this](int i) { return words[i]; };
        b.label = [this](int i) { return labels[i]; };
        b.corrected = [this](int i, std::uint16_t v) { corrected[i] = v; };
        return b;
    }
};

std::vector<std::uint16_t> Rows(std::uint16_t fill = 0) {
    return std::vector<std::uint16_t>(static_cast<std::size_t>(kSpectrumRows) * kSpectrumBins, fill);
}

const double* Weights300() {
    static double w[kSpectrumBins];
    for (double& v : w) v = 300;
    return w;
}

std::uint16_t At(const std::vector<std::uint16_t>& rows, int row, int bin) { return rows[row * kSpectrumBins + bin]; }

TEST(ComputeRrSpectraTest, MinutesFiveOrLessGiveNoRowAndSixGiveOne) {
    // seconds / 60 = M: rows start .. start + M - 6. Six minutes are too short for a valid
    // window (1,024 points need 512 s), so the one row is cleared and left unmarked.
    for (int minutes : {5, 6}) {
        SCOPED_TRACE(minutes);
        Series s;
        s.Add(minutes * 60 + 30, 250);  // 1 s a beat
        auto rows = Rows(0xEEEE);
        ASSERT_EQ(ComputeRrSpectra(s.Beats(), Weights300(), 12, rows.data()), 1);
        EXPECT_EQ(At(rows, 11, 0), 0xEEEE);
        EXPECT_EQ(At(rows, 12, 0), minutes == 6 ? 0 : 0xEEEE);
        EXPECT_EQ(At(rows, 12, 255), minutes == 6 ? 0 : 0xEEEE);
        EXPECT_EQ(At(rows, 13, 0), 0xEEEE);
    }
}

TEST(ComputeRrSpectraTest, ARowWithOneHundredTwentyInvalidPointsStaysEmpty) {
    // 1-s beats; from 299.8 s on (five beats of 0.96 s) an invalid stretch (artefacts and
    // the beat after the last one) of 58.496 s touches 118 half-second units, so 119 points
    // are invalid; one of 59 s touches 119 units: 120 points. Rows 1 and 2 read points
    // 120 .. 1,263, which hold the stretch; row 0 also holds the first beat, which has no
    // pair and is invalid.
    for (bool longer : {false, true}) {
        SCOPED_TRACE(longer);
        Series s;
        s.Add(295, 250);
        s.Add(5, 240);
        if (longer) {
            s.Add(58, 250, kArtefact);
            s.Add(1, 250);
        } else {
            s.Add(4, 254, kArtefact);
            s.Add(53, 252, kArtefact);
            s.Add(1, 252);
        }
        s.Add(900, 250);
        auto rows = Rows();
        ASSERT_EQ(ComputeRrSpectra(s.Beats(), Weights300(), 0, rows.data()), 1);
        for (int r = 1; r <= 2; ++r) EXPECT_EQ(At(rows, r, 255), longer ? 0 : 1) << r;
        EXPECT_EQ(At(rows, 0, 255), 0);
        EXPECT_EQ(At(rows, 3, 255), longer ? 0 : 1);
    }
}

TEST(ComputeRrSpectraTest, LongPausesKeepTheSeriesAsLongAsTheRecording) {
    // An hour of 1-s beats with a pause of 4 s after every ninth (13 s a round): the step
    // limit cuts each pause to 1.08 s, yet each value keeps its beat's time, so the series
    // lasts the hour and every row whose window it fills (0 .. 52 of 0 .. 54) has its spectrum.
    Series s;
    for (int round = 0; round < 277; ++round) {
        s.Add(9, 250);
        s.Add(1, 1000);
    }
    s.Add(1, 250);
    auto rows = Rows();
    ASSERT_EQ(ComputeRrSpectra(s.Beats(), Weights300(), 0, rows.data()), 1);
    EXPECT_EQ(s.corrected[9], 270);
    for (int r = 0; r <= 52; ++r) EXPECT_EQ(At(rows, r, 255), 1) << r;
    for (int r = 53; r <= 54; ++r) EXPECT_EQ(At(rows, r, 255), 0) << r;
}

TEST(ComputeRrSpectraTest, AnIsolatedEctopicBeatTakesTheRrBeforeIt) {
    Series s;
    s.Add(20, 200);
    s.Add(1, 140, kS);  // premature
    s.Add(1, 260);      // compensatory pause
    s.Add(10, 200);
    s.Add(1, 150, kV);
    s.Add(1, 250);
    s.Add(20, 200);
    auto rows = Rows();
    ComputeRrSpectra(s.Beats(), Weights300(), 0, rows.data());
    for (std::size_t i = 0; i < s.corrected.size(); ++i) EXPECT_EQ(s.corrected[i], 200) << i;
    // An S beat next to an artefact is not replaced (then limited in steps of 20).
    Series t;
    t.Add(20, 200);
    t.Add(1, 200, kArtefact);
    t.Add(1, 170, kS);
    t.Add(20, 200);
    auto b = t.Beats();
    ComputeRrSpectra(b, Weights300(), 0, rows.data());
    EXPECT_EQ(t.corrected[21], 180);
    EXPECT_EQ(t.corrected[22], 200);
}

TEST(ComputeRrSpectraTest, AJumpOfTheRrBecomesARampOfTwentyABeat) {
    Series s;
    s.Add(10, 200);
    s.Add(10, 300);
    s.Add(4, 190);
    s.Add(10, 190);
    auto rows = Rows();
    ComputeRrSpectra(s.Beats(), Weights300(), 0, rows.data());
    const std::vector<int> expected = {200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 220, 240, 260, 280, 300,
                                       300, 300, 300, 300, 300, 280, 260, 240, 220, 200, 190, 190, 190, 190, 190};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(s.corrected[i], expected[i]) << i;
    // The first and the last four beats are left alone.
    Series edge;
    edge.Add(3, 200);
    edge.Add(30, 300);
    edge.words.back() = 100;
    ComputeRrSpectra(edge.Beats(), Weights300(), 0, rows.data());
    EXPECT_EQ(edge.corrected[3], 300);
    EXPECT_EQ(edge.corrected[32], 100);
}

TEST(ComputeRrSpectraTest, ASinusoidalRrPeaksAtItsFrequencyAfterTheSmoothingShift) {
    // RR 0.8 s modulated by 40 ms with a 4-s period (0.25 Hz, bin 128): the smoothing over
    // bins b .. b + 3 moves the peak down by one and a half bins.
    Series s;
    double t = 0;
    for (int i = 0; i < 30 * 75; ++i) {
        const double rr = 0.8 + 0.04 * std::sin(2 * M_PI * t / 4.0);
        const int rr4 = static_cast<int>(std::lround(rr / 0.004));
        s.Add(1, rr4);
        t += rr4 * 0.004;
    }
    auto rows = Rows();
    ComputeRrSpectra(s.Beats(), Weights300(), 3, rows.data());
    int marked = 0;
    for (int r = 0; r < kSpectrumRows; ++r) {
        if (At(rows, r, 255) != 1) continue;
        ++marked;
        int peak = 1;
        for (int b = 1; b <= 254; ++b)
            if (At(rows, r, b) > At(rows, r, peak)) peak = b;
        EXPECT_GE(peak, 126) << r;
        EXPECT_LE(peak, 128) << r;
        EXPECT_LT(At(rows, r, peak), kSpectrumScale);
    }
    EXPECT_GT(marked, 15);
    EXPECT_EQ(At(rows, 2, 255), 0);
}

// Rows from..to of `rows` against `original` smoothed over rows first..last: each bin
// 0 .. 251 of those rows is the mean of eight rows' original values, then of that and the
// row's next three original bins; everything else is as it was.
void ExpectSmoothed(const std::vector<std::uint16_t>& original, const std::vector<std::uint16_t>& rows, int first,
                    int last, int from, int to) {
    auto at = [&](int r, int b) { return original[r * kSpectrumBins + b]; };
    for (int r = from; r <= to; ++r)
        for (int b = 0; b < kSpectrumBins; ++b) {
            std::uint16_t expected = at(r, b);
            if (r >= first && r <= last && b <= 251) {
                unsigned sum = 0;
                for (int j = 0; j < 8; ++j) sum += at(r + j, b);
                expected = static_cast<std::uint16_t>(((sum >> 3) + at(r, b + 1) + at(r, b + 2) + at(r, b + 3)) >> 2);
            }
            ASSERT_EQ(rows[r * kSpectrumBins + b], expected) << r << " " << b;
        }
}

TEST(SmoothSpectrumRowsTest, EachBinAveragesEightRowsThenFourBinsOfTheUnsmoothedValues) {
    auto rows = Rows();
    std::mt19937 random(7);
    for (auto& v : rows) v = static_cast<std::uint16_t>(random() % 800);
    const auto original = rows;
    SmoothSpectrumRows(rows.data(), 100, 140);
    ExpectSmoothed(original, rows, 100, 140, 95, 159);
    // Rows whose eight would pass row 1,499 are not smoothed.
    rows = original;
    SmoothSpectrumRows(rows.data(), 1490, 1499);
    ExpectSmoothed(original, rows, 1490, 1492, 1485, 1499);
}

}  // namespace
