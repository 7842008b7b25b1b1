// The whole analysis on one synthetic recording that reaches every stage (V and S beats, a
// fibrillation stretch, a sinusoidal RR, an ST shift, two clock hours): the stages run in
// their order, each section of the result file keeps its stored SHA-256, and re-analyses
// in a row write the same bytes.
//
// An intended change of what a stage writes updates tests/fixtures/golden_sections.txt in a
// commit of its own that names the stage: run this test with HOLDRIX_UPDATE_GOLDEN=1 to
// write the file anew, and look at what changed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "holdrix/analysis/beats/trend_layout.h"
#include "scratch_dir.h"
#include "sha256.h"

namespace {

const std::string kGoldenFile = std::string(HOLDRIX_SOURCE_DIR) + "/tests/fixtures/golden_sections.txt";

class GoldenSectionsTest : public ::testing::Test {
protected:
    // Runs a tool of bin/; returns its stdout, its stderr in *err.
    std::string Run(const std::string& arguments, std::string* err = nullptr) {
        int code = 0;
        const std::string out = testsupport::RunCommand(bin_ + arguments, &code, dir_.path() / "stderr.txt");
        const std::string e = testsupport::ReadWholeFile(dir_.path() / "stderr.txt");
        EXPECT_EQ(code, 0) << arguments << "\n" << e;
        if (err) *err = e;
        return out;
    }
    // The stage numbers of hx-analyse's reports, in the order they came.
    static std::vector<int> Stages(const std::string& err) {
        std::vector<int> stages;
        std::istringstream in(err);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("stage ", 0) == 0) stages.push_back(std::atoi(line.c_str() + 6));
        return stages;
    }
    std::string Bytes() { return testsupport::ReadWholeFile(dir_.path() / "gold.Y00"); }
    testsupport::ScratchDir dir_;
    const std::string bin_ = std::string(HOLDRIX_BINARY_DIR) + "/bin/";
};

std::string SectionDigests(const std::string& file) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
    std::string out;
    for (const RESULT_SECTION& s : ListResultSections(bytes, static_cast<long>(file.size())))
        out += s.name + " " + std::to_string(s.offset) + " " + std::to_string(s.size) + " " +
               testsupport::Sha256Hex(bytes + s.offset, s.size) + "\n";
    return out + "file " + std::to_string(file.size()) + " " +
           testsupport::Sha256Hex(bytes, file.size()) + "\n";
}

TEST_F(GoldenSectionsTest, EverySectionKeepsItsDigestAndReanalysesRepeatThemselves) {
    const std::string d = dir_.str();
    Run("hx-synthrec --minutes 40 --leads 3 --v-every 11 --s-every 17 --af 22-27 --rr-sine 4:50 "
        "--st-shift 300:30-35 --start 02:41 " + d + " gold");
    std::string err;
    Run("hx-analyse " + d + "/gold.X00", &err);
    // Start, allocation, filling, NVCLASS, RRBUFF, SFIB, TREND, EVENT, END, done (the
    // detection minutes, stage 3, are reported with --verbose only).
    EXPECT_EQ(Stages(err), (std::vector<int>{0, 1, 2, 4, 5, 7, 6, 8, 9, 10}));
    const std::string first = Bytes();
    const std::string digests = SectionDigests(first);
    if (std::getenv("HOLDRIX_UPDATE_GOLDEN")) {
        testsupport::WriteWholeFile(kGoldenFile, digests);
        GTEST_SKIP() << "wrote " << kGoldenFile;
    }
    EXPECT_EQ(digests, testsupport::ReadWholeFile(kGoldenFile))
        << "an intended change updates " << kGoldenFile << " (HOLDRIX_UPDATE_GOLDEN=1) in a commit of its own";

    // Two re-analyses of the rhythm stages in a row: SFIB, TREND, EVENT and END again.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Run("hx-analyse --reanalyse misc " + d + "/gold.X00", &err);
        EXPECT_EQ(Stages(err), (std::vector<int>{0, 7, 6, 8, 9, 10}));
    }
    const std::string once = Bytes();
    Run("hx-analyse --reanalyse misc " + d + "/gold.X00");
    EXPECT_TRUE(Bytes() == once) << "a second re-analysis changed the result file";
}

}  // namespace
