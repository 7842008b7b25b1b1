// The reference variability of annotated beats: only N to N intervals, differences of three
// N beats in a row, non-beat annotations passed over.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tools/annhrv/reference_hrv.h"

namespace {

std::vector<WFDB_ANNOTATION> Annotations(const std::vector<std::pair<long, const char*>>& list) {
    std::vector<WFDB_ANNOTATION> out;
    for (const auto& [sample, mnemonic] : list) {
        WFDB_ANNOTATION a;
        a.sample = sample;
        a.code = MitCode(mnemonic);
        out.push_back(a);
    }
    return out;
}

TEST(ReferenceHrvTest, NormalToNormalIntervalsAndTheirDifferences) {
    // At 100 samples a second: N N N V N N + N N, intervals 800, 900 ms between N; the V
    // takes two intervals out, the rhythm mark none.
    const auto a = Annotations({{0, "N"}, {80, "N"}, {170, "N"}, {230, "V"}, {340, "N"}, {420, "N"},
                                {425, "+"}, {500, "N"}, {606, "N"}});
    const REFERENCE_HRV r = ReferenceHrv(a, 100.0);
    // NN: 800, 900, 800, 800, 1060; differences: 100 (N N N), 0 and 260 (N N N after the V).
    EXPECT_EQ(r.nn, 5);
    EXPECT_DOUBLE_EQ(r.mean, 4360.0 / 5);
    const double m = 872;
    EXPECT_NEAR(r.sdnn, std::sqrt(((800 - m) * (800 - m) * 3 + (900 - m) * (900 - m) + (1060 - m) * (1060 - m)) / 4), 1e-9);
    EXPECT_EQ(r.differences, 3);
    EXPECT_NEAR(r.rmssd, std::sqrt((100.0 * 100 + 0 + 260.0 * 260) / 3), 1e-9);
    EXPECT_EQ(r.nn50, 2);
    EXPECT_NEAR(r.pnn50, 200.0 / 3, 1e-9);
    EXPECT_EQ(ReferenceHrv({}, 360.0).nn, 0);
}

}  // namespace
