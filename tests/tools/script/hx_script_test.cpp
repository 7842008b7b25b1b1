// hx-script as a user runs it: listings built and dumped back, and programs run over MIT-BIH
// record 119 converted and analysed, checked against the beat list of its result file.
#include <gtest/gtest.h>


#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "holdrix/analysis/beats/beat_list_reader.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string kBin = std::string(HOLDRIX_BINARY_DIR) + "/bin/";
const std::string kListings = std::string(HOLDRIX_SOURCE_DIR) + "/tests/tools/script/";

// "NAME v0 v1 ..." lines of a run report by name.
std::map<std::string, std::vector<long long>> Report(const std::string& text) {
    std::map<std::string, std::vector<long long>> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name;
        words >> name;
        long long v;
        while (words >> v) out[name].push_back(v);
    }
    return out;
}

class HxScriptTest : public ::testing::Test {
protected:
    testsupport::ScratchDir dir_;
    std::string Path(const std::string& name) const { return (dir_.path() / name).string(); }

    // Output and exit code of a command (stderr into `errors` when given). The error text goes
    // into the test's own scratch folder: ctest runs this file's tests side by side in one folder.
    std::string Shell(const std::string& command, int* code, std::string* errors = nullptr) const {
        const std::string errorFile = Path("hx_script_test.err");
        const std::string output = testsupport::RunCommand(command, code, errorFile);
        if (errors) *errors = testsupport::ReadWholeFile(errorFile);
        return output;
    }
};

TEST_F(HxScriptTest, ADumpBuildsBackToTheSameFile) {
    int code = 0;
    for (const char* listing : {"vcount.lst", "rrhist.lst"}) {
        Shell(kBin + "hx-script build " + kListings + listing + " " + Path("a.prg"), &code);
        ASSERT_EQ(code, 0) << listing;
        EXPECT_EQ(fs::file_size(Path("a.prg")), 673004u);
        const std::string dump = Shell(kBin + "hx-script dump " + Path("a.prg"), &code);
        ASSERT_EQ(code, 0);
        testsupport::WriteWholeFile(Path("a.lst"), dump);
        Shell(kBin + "hx-script build " + Path("a.lst") + " " + Path("b.prg"), &code);
        ASSERT_EQ(code, 0);
        EXPECT_TRUE(testsupport::ReadWholeFile(Path("a.prg")) == testsupport::ReadWholeFile(Path("b.prg"))) << listing;
        // The same listing apart from the program's name in the first comment.
        const std::string again = Shell(kBin + "hx-script dump " + Path("b.prg"), &code);
        EXPECT_EQ(again.substr(again.find('\n')), dump.substr(dump.find('\n')));
    }
}

TEST_F(HxScriptTest, BadInputGetsAMessageAndExitsOne) {
    testsupport::WriteWholeFile(Path("bad.lst"), "int i 1\ncell 1 1 5 A int:j\n");
    std::string errors;
    int code = 0;
    Shell(kBin + "hx-script build " + Path("bad.lst") + " " + Path("bad.prg"), &code, &errors);
    EXPECT_EQ(code, 1);
    EXPECT_NE(errors.find("line 2: no int variable \"j\""), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(Path("bad.prg")));
    Shell(kBin + "hx-script dump " + Path("missing.prg"), &code, &errors);
    EXPECT_EQ(code, 1);
    EXPECT_NE(errors.find("*.prg file can't open!"), std::string::npos) << errors;
    Shell(kBin + "hx-script build " + kListings + "vcount.lst " + Path("v.prg"), &code);
    testsupport::WriteWholeFile(Path("REC.X00"), "not a recording");
    Shell(kBin + "hx-script run " + Path("v.prg") + " " + Path("REC.X00"), &code, &errors);
    EXPECT_EQ(code, 1);
    EXPECT_NE(errors.find("is not analysed"), std::string::npos) << errors;
}

TEST_F(HxScriptTest, ProgramsOverRecord119CountTheBeatsOfItsResultFile) {
    const std::string mitdb = testsupport::SharedDataDir() + "/mitdb/119";
    if (!fs::exists(mitdb + ".hea")) GTEST_SKIP() << "no MIT-BIH data at " << mitdb;
    ASSERT_TRUE(testsupport::AnalyseMitdbRecord("119", dir_.path()));
    int code = 0;
    ANALYSIS_FILE_HEADER header;
    std::vector<BEAT_LIST_ENTRY> beats;
    std::string error;
    ASSERT_TRUE(ReadBeatList(Path("119.Y00"), &header, &beats, &error)) << error;
    long long ventricular = 0, binned = 0;
    for (const auto& b : beats) {
        ventricular += (b.record.label & 0x0008) != 0;
        binned += (b.record.rrWord & 0x7FF) * 4 / 20 < 100;
    }
    ASSERT_GT(ventricular, 100);  // record 119 holds many ventricular beats

    Shell(kBin + "hx-script build " + kListings + "vcount.lst " + Path("vcount.prg"), &code);
    ASSERT_EQ(code, 0);
    std::string errors;
    auto report = Report(Shell(kBin + "hx-script run " + Path("vcount.prg") + " " + Path("119.X00"), &code, &errors));
    ASSERT_EQ(code, 0) << errors;
    EXPECT_EQ(report["qrs_num"], std::vector<long long>{static_cast<long long>(beats.size())});
    EXPECT_EQ(report["v"], std::vector<long long>{ventricular});
    EXPECT_EQ(report["i"], std::vector<long long>{static_cast<long long>(beats.size())});

    Shell(kBin + "hx-script build " + kListings + "rrhist.lst " + Path("rrhist.prg"), &code);
    ASSERT_EQ(code, 0);
    report = Report(Shell(kBin + "hx-script run " + Path("rrhist.prg") + " " + Path("119.X00"), &code, &errors));
    ASSERT_EQ(code, 0) << errors;
    long long sum = 0;
    for (long long v : report["bar_100a"]) sum += v;
    EXPECT_EQ(sum, binned);
    EXPECT_GT(report["bar_100a"].size(), 10u);
    // The scratch runtime tree is gone and the recording's folder holds no program.
    EXPECT_FALSE(fs::exists(Path("cs")));
}

}  // namespace
