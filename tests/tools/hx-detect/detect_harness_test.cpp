/*
 * Checks the beat matcher on short hand-made position lists, then the reader of two-column sample
 * text and the beat label test on good and bad input. No recording is needed, so a failure here
 * points at the harness helpers and not at the detector.
 */
#include "detect_harness.h"

#include <gtest/gtest.h>

#include "scratch_dir.h"

using testsupport::ScratchDir;
using testsupport::WriteWholeFile;

TEST(DetectHarness, MatchingWithinTheWindow) {
    // 102 <- 100 (2), 215 <- 200 (15), 300 has none within 18 (330 is 30 away), 400 <- 418.
    MATCH_RESULT m = MatchBeats({100, 200, 330, 418, 900}, {102, 215, 300, 400}, 18, 0);
    EXPECT_EQ(m.reference, 4);
    EXPECT_EQ(m.detected, 5);
    EXPECT_EQ(m.truePositive, 3);
    // Both figures are percentages: 3 of the 4 reference beats are found, and 3 of the 5
    // detections have a partner.
    EXPECT_DOUBLE_EQ(m.sensitivity, 75.0);
    EXPECT_DOUBLE_EQ(m.positivePredictivity, 60.0);
    // One detection serves one reference beat only.
    m = MatchBeats({100}, {95, 105}, 18, 0);
    EXPECT_EQ(m.truePositive, 1);
    // Beats before `from` are left out on both sides.
    m = MatchBeats({10, 500}, {12, 505}, 18, 100);
    EXPECT_EQ(m.reference, 1);
    EXPECT_EQ(m.detected, 1);
    EXPECT_EQ(m.truePositive, 1);
}

TEST(DetectHarness, SampleFilesAreChecked) {
    ScratchDir dir;
    std::vector<std::vector<std::uint16_t>> s;
    std::string error;
    const std::string good = (dir.path() / "good.txt").string();
    WriteWholeFile(good, "# comment\n255 255\n300 250\n");
    ASSERT_TRUE(ReadSampleText(good, &s, &error)) << error;
    ASSERT_EQ(s.size(), 2u);
    // The first index is the column and the second the row, with the comment line not counted.
    EXPECT_EQ(s[0][1], 300);
    EXPECT_EQ(s[1][1], 250);
    // In turn: one column, a third column appearing in a later row, a value too large, a word for
    // a number, and an empty file.
    const char* bad[] = {"255\n", "255 255\n255 255 255\n", "255 600\n", "255 x\n", ""};
    for (const char* text : bad) {
        const std::string path = (dir.path() / "bad.txt").string();
        WriteWholeFile(path, text);
        EXPECT_FALSE(ReadSampleText(path, &s, &error)) << text;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_FALSE(ReadSampleText((dir.path() / "missing.txt").string(), &s, &error));
    EXPECT_TRUE(IsBeatLabel("V"));
    EXPECT_FALSE(IsBeatLabel("+"));
}
