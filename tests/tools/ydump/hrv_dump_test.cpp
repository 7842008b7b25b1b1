// The END stage seen through the tools: a synthetic recording with a sinusoidal RR,
// analysed, and hx-ydump's --spectra and --hrv listings of it.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

#include "scratch_dir.h"

namespace {

// Runs the built tools as child processes. Each test gets its own scratch directory, which holds
// the recordings, the analysis results and the stderr capture.
class HrvDumpTest : public ::testing::Test {
protected:
    // Runs one tool and returns its output. Without exitCode a nonzero exit fails the test and
    // shows the captured stderr; with it, checking the code is left to the caller.
    std::string Run(const std::string& arguments, int* exitCode = nullptr) {
        int code = 0;
        const std::string out = testsupport::RunCommand(bin_ + arguments, &code, dir_.path() / "stderr.txt");
        if (exitCode) *exitCode = code;
        else EXPECT_EQ(code, 0) << arguments << "\n" << testsupport::ReadWholeFile(dir_.path() / "stderr.txt");
        return out;
    }
    testsupport::ScratchDir dir_;
    // Ends in a slash because Run appends its arguments directly, so these must begin with the
    // tool's name.
    const std::string bin_ = std::string(HOLDRIX_BINARY_DIR) + "/bin/";
};

TEST_F(HrvDumpTest, AnRrSineOfFourSecondsPeaksAtBinsOneHundredTwentySixToOneHundredTwentyEight) {
    const std::string d = dir_.str();
    Run("hx-synthrec --minutes 30 --rr-sine 4:50 " + d + " sine");
    Run("hx-analyse " + d + "/sine.X00");
    std::istringstream rows(Run("hx-ydump --spectra " + d + "/sine.Y00"));
    const std::regex line(R"(row (\d+) peak (\d+) value (\d+))");
    int count = 0;
    for (std::string text; std::getline(rows, text);) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(text, m, line)) << text;
        EXPECT_GE(std::stoi(m[2]), 126) << text;
        EXPECT_LE(std::stoi(m[2]), 128) << text;
        EXPECT_LT(std::stoi(m[3]), 800) << text;
        ++count;
    }
    // 30 minutes from 03:04: rows 4 .. 28 are computed, the last few without a full window.
    EXPECT_GE(count, 20);
    std::istringstream one(Run("hx-ydump --spectra 10 " + d + "/sine.Y00"));
    int bins = 0;
    // The running count doubles as the expected bin number: each line must start with it, so a gap
    // or a repeat fails at the line where it occurs.
    for (std::string text; std::getline(one, text);) {
        EXPECT_EQ(text.substr(0, text.find(' ')), std::to_string(bins)) << text;
        ++bins;
    }
    EXPECT_EQ(bins, 256);
    // The newlines on both sides make this match the complete last line; "255 12" would not pass.
    EXPECT_NE(Run("hx-ydump --spectra 10 " + d + "/sine.Y00").find("\n255 1\n"), std::string::npos);

    // A 50-ms sine: SDNN about 50 / sqrt 2, every minute's segments alike.
    const std::string hrv = Run("hx-ydump --hrv " + d + "/sine.Y00");
    std::smatch m;
    // Groups by number: 1 is nn, 2 the mean, 3 sdnn, 4 sdann. The pattern runs on into "hour 0",
    // so the hour row must follow the whole-recording row directly.
    ASSERT_TRUE(std::regex_search(hrv, m,
                                  std::regex(R"(^hours 1\nwhole nn=(\d+) mean=(\d+) sdnn=(\d+) sdann=(\d+) sdnnidx=(\d+) )"
                                             R"(nn50=(\d+) pnn50=(\d+) rmssd=(\d+)\nhour 0 nn=)")))
        << hrv;
    EXPECT_NEAR(std::stoi(m[2]), 800, 2);
    // 50 / sqrt 2 is 35.4, so values from 33 to 37 pass.
    EXPECT_NEAR(std::stoi(m[3]), 35, 2);
    EXPECT_LE(std::stoi(m[4]), 2);
    EXPECT_NE(hrv.find("\nrrhist 100 "), std::string::npos);
    EXPECT_NE(hrv.find("\nnnpairs "), std::string::npos);
}

TEST_F(HrvDumpTest, RefusesARowOutsideTheTableAndAFileWithoutTheSections) {
    const std::string d = dir_.str();
    testsupport::WriteWholeFile(dir_.path() / "short.Y00", std::string(400, '\0'));
    int code = 0;
    // Passing &code switches off Run's own check for exit code 0, as a failure is expected here.
    Run("hx-ydump --hrv " + d + "/short.Y00", &code);
    EXPECT_NE(code, 0);
    Run("hx-synthrec --minutes 2 " + d + " two");
    Run("hx-analyse " + d + "/two.X00");
    // 1500 is the first row past the accepted range 0 .. 1499.
    Run("hx-ydump --spectra 1500 " + d + "/two.Y00", &code);
    EXPECT_EQ(code, 2) << "a value the option does not take is a usage error";
    // Must be read before the next Run, which directs stderr to the same path.
    EXPECT_NE(testsupport::ReadWholeFile(dir_.path() / "stderr.txt").find("--spectra takes ROW 0 .. 1499"), std::string::npos);
    // No exit code is taken here, so Run also insists on 0: an empty listing counts as success.
    EXPECT_EQ(Run("hx-ydump --spectra " + d + "/two.Y00"), "") << "two minutes give no spectrum";
    // The sine is given without its ":50" part, which must be refused as a usage error.
    Run("hx-synthrec --rr-sine 4 " + d + " bad", &code);
    EXPECT_EQ(code, 2);
}

}  // namespace
