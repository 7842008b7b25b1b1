// The shipped rk450.script on a memory card made from MIT-BIH record 119 (hx-wfdb2wavrec
// --gain 0.5): the program imports the card with Read Recorder, names the patient while it
// runs, opens the new recording and analyses it; its figures against 119.ref stay within 0.5
// of those of record 119 converted directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "program_run.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

std::string Tool(const std::string& line, int* code) {
    return testsupport::RunCommand(std::string(HOLDRIX_BINARY_DIR) + "/bin/" + line, code);
}

// Se and +P of "beats=N Se=.. +P=.. ...".
std::pair<double, double> SeAndPlusP(const std::string& line) {
    std::smatch m;
    if (!std::regex_search(line, m, std::regex("Se=([0-9.]+) \\+P=([0-9.]+)"))) return {-1, -1};
    return {std::stod(m[1]), std::stod(m[2])};
}

TEST(Rk450ScriptRun, Record119FromTheCardIsNamedAndAnalysed) {
    const std::string mitdb = testsupport::SharedDataDir() + "/mitdb/119";
    if (!fs::exists(mitdb + ".hea")) GTEST_SKIP() << "record 119 of the shared data is not here";
    testsupport::ScratchDir dir;
    const fs::path release = testsupport::InstallRuntimeTree(dir.path());
    const fs::path card = dir.path() / "card";
    fs::create_directories(card);
    int code = -1;
    Tool("hx-wfdb2wavrec --gain 0.5 " + mitdb + " '" + (card / "Stenvik.res").string() + "'", &code);
    ASSERT_EQ(code, 0);
    // The service information names the card folder (its 82-byte path field).
    std::string info(688, '\0');
    info[0] = 1;
    info[188] = 1;
    const std::string path = card.string() + "/";
    ASSERT_LT(path.size(), 82u);
    info.replace(189, path.size(), path);
    info[271] = 2;
    fs::create_directories(dir.path() / "ih_codes");
    testsupport::WriteWholeFile(dir.path() / "ih_codes" / "srvinf.v01", info);

    const int status = testsupport::RunProgram(release, "--headless --script rk450.script", "");
    ASSERT_EQ(status, 0) << testsupport::ReadWholeFile(release / "program.out");
    std::string recording;
    for (const auto& e : fs::directory_iterator(dir.path() / "data"))
        if (std::regex_match(e.path().filename().string(), std::regex("[0-9]{8}\\.X[0-5][a-m]"))) recording = e.path().string();
    ASSERT_FALSE(recording.empty()) << "no dated recording in the data folder";
    EXPECT_FALSE(fs::exists(dir.path() / "data" / "Stenvik.res"));
    std::string y = recording;
    y[y.size() - 3] = 'Y';
    ASSERT_TRUE(fs::exists(y));
    EXPECT_EQ(testsupport::ReadWholeFile(recording).substr(25, 10), std::string("RK450 CARD"));
    const std::string journal = testsupport::ReadWholeFile(dir.path() / "params" / "journal.txt");
    EXPECT_NE(journal.find("Start Read-RK450"), std::string::npos);
    EXPECT_NE(journal.find("End Read-RK450"), std::string::npos);

    // Record 119 converted directly, analysed.
    const fs::path direct = dir.path() / "direct";
    fs::create_directories(direct);
    ASSERT_TRUE(testsupport::AnalyseMitdbRecord("119", direct));
    const std::string reference = (direct / "119.ref").string();
    const std::string viaCard = Tool("hx-beatcmp '" + y + "' '" + reference + "'", &code);
    const std::string viaDirect = Tool("hx-beatcmp '" + (direct / "119.Y00").string() + "' '" + reference + "'", &code);
    const auto [se, plusP] = SeAndPlusP(viaCard);
    const auto [directSe, directPlusP] = SeAndPlusP(viaDirect);
    ASSERT_GE(se, 0) << viaCard;
    ASSERT_GE(directSe, 0) << viaDirect;
    EXPECT_NEAR(se, directSe, 0.5) << viaCard << " / " << viaDirect;
    EXPECT_NEAR(plusP, directPlusP, 0.5) << viaCard << " / " << viaDirect;
    std::printf("card: %s\ndirect: %s\n", viaCard.c_str(), viaDirect.c_str());
}

}  // namespace
