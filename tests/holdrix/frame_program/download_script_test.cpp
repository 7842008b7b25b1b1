// The shipped download.script against simulated recorders made from MIT-BIH record 100: the
// program reads the recorder with Read Recorder, names the patient while the transfer runs,
// opens the dated recording and analyses it; the figures against 100.ref are those of the
// source recording analysed directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <cairo.h>

#include "program_run.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

testsupport::ScratchDir* g_sources = nullptr;
std::string g_two, g_three, g_reference;  // 10 minutes of record 100: as converted, three-lead

std::string Tool(const std::string& line, int* code) {
    return testsupport::RunCommand(std::string(HOLDRIX_BINARY_DIR) + "/bin/" + line, code);
}

// "beats=... Se=..." of a result against the reference.
std::string Figures(const std::string& result) {
    int code = -1;
    const std::string out = Tool("hx-beatcmp '" + result + "' '" + g_reference + "'", &code);
    const std::size_t at = out.find("beats=");
    return code == 0 && at != std::string::npos ? out.substr(at, out.find('\n', at) - at) : "hx-beatcmp failed: " + out;
}

std::string SourceFigures(const std::string& recording) {
    const fs::path copy = fs::path(g_sources->path()) / ("check-" + fs::path(recording).filename().string());
    fs::copy_file(recording, copy, fs::copy_options::overwrite_existing);
    int code = -1;
    Tool("hx-analyse '" + copy.string() + "' 2>&1", &code);
    std::string y = copy.string();
    y[y.size() - 3] = 'Y';
    return Figures(y);
}

class DownloadScriptRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        g_sources = new testsupport::ScratchDir;
        const std::string dir = g_sources->str();
        if (!testsupport::ConvertMitdbRecord("100", g_sources->path())) return;
        g_reference = dir + "/100.ref";
        int code = -1;
        Tool("hx-synthrec --from '" + dir + "/100.X00' --minutes 10 --leads 2 '" + dir + "' two", &code);
        if (code == 0) g_two = dir + "/two.X00";
        Tool("hx-synthrec --from '" + dir + "/100.X00' --minutes 10 --leads 3 '" + dir + "' three", &code);
        if (code == 0) g_three = dir + "/three.X00";
    }
    static void TearDownTestSuite() {
        delete g_sources;
        g_sources = nullptr;
    }
    void SetUp() override {
        if (g_three.empty() || g_two.empty()) GTEST_SKIP() << "record 100 of the shared data is not here";
        release = testsupport::InstallRuntimeTree(dir.path());
    }
    // The shipped script with the recorder-type row (and without the record list for Oka-I).
    void WriteScript(int row, bool recordList) {
        std::string script = testsupport::ReadWholeFile(release / "download.script");
        script = std::regex_replace(script, std::regex("dialog 741\nselect 1000 0\n"), "dialog 741\nselect 1000 " + std::to_string(row) + "\n");
        if (!recordList) script = std::regex_replace(script, std::regex("dialog 778\nselect 1000 0\nclick 1\n"), "");
        testsupport::WriteWholeFile(release / "run.script", script);
    }
    // The program's run: the one dated recording it left and its analysis.
    std::string Run(const std::string& kind, const std::string& source, const std::string& rate) {
        int code = -1;
        const std::string made =
            Tool("hx-recsim make --kind " + kind + " " + rate + " '" + (dir.path() / "sim").string() + "' '" + source + "'", &code);
        EXPECT_EQ(code, 0) << made;
        const int status = testsupport::RunProgram(release, "--headless --script run.script",
                                                   "HOLDRIX_RECORDER_SIM='" + (dir.path() / "sim").string() + "'");
        EXPECT_EQ(status, 0) << testsupport::ReadWholeFile(release / "program.out");
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path() / "data")) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names.size(), 4u) << "the recording, its result, its QRS-mix file and .keep";
        for (const std::string& n : names)
            if (std::regex_match(n, std::regex("[0-9]{8}\\.X[0-5][a-m]"))) return (dir.path() / "data" / n).string();
        ADD_FAILURE() << "no dated recording in the data folder";
        return "";
    }
    std::string Journal() { return testsupport::ReadWholeFile(dir.path() / "params" / "journal.txt"); }

    testsupport::ScratchDir dir;
    fs::path release;
};

TEST_F(DownloadScriptRun, ACvr5RecordingIsReadNamedAndAnalysed) {
    WriteScript(0, true);
    const std::string recording = Run("cvr5", g_three, "--rate 60");
    ASSERT_FALSE(recording.empty());
    std::string y = recording;
    y[y.size() - 3] = 'Y';
    ASSERT_TRUE(fs::exists(y)) << Journal();
    EXPECT_EQ(Figures(y), SourceFigures(g_three));
    const std::string journal = Journal();
    EXPECT_NE(journal.find("Start Read CVR-5"), std::string::npos);
    EXPECT_NE(journal.find("End Read CVR-5"), std::string::npos);
    EXPECT_EQ(testsupport::ReadWholeFile(recording).substr(25, 11), std::string("MIT-BIH 100"));
    // READ PATIENT DATA during the transfer: its bar (settings colour 63) partly filled.
    const fs::path png = dir.path() / "print" / "read-patient-data.png";
    ASSERT_TRUE(fs::exists(png));
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.string().c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    cairo_surface_flush(image);
    const unsigned char* bits = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    int widest = 0;
    for (int y0 = 0; y0 < cairo_image_surface_get_height(image); ++y0) {
        int run = 0;
        for (int x = 0; x < cairo_image_surface_get_width(image); ++x) {
            std::uint32_t pixel;
            std::memcpy(&pixel, bits + y0 * stride + 4 * x, 4);
            run += (pixel & 0xFFFFFF) == 0x0000FF;  // pure blue: settings colour 63
        }
        widest = std::max(widest, run);
    }
    cairo_surface_destroy(image);
    EXPECT_GT(widest, 0);
    EXPECT_LT(widest, 200) << "the bar is full: the snapshot came after the transfer";
}

// A headless download onto a full disk: the recording cannot be written (every file of the
// run is limited to 100,000 bytes, its writes then fail as on a full disk), the writer says
// why (the header that could not be written), the transfer ends broken, and the script waits
// for "Transfer Done." in vain. The script's time-out ends the run (it used to hang for good):
// exit 1, the step it waited on named on stderr and in the record, and no recording left
// behind.
TEST_F(DownloadScriptRun, AFullDiskEndsTheHeadlessDownloadAtTheScriptsTimeOut) {
    WriteScript(0, true);
    std::string script = testsupport::ReadWholeFile(release / "run.script");
    script = std::regex_replace(script, std::regex("timeout 600000"), "timeout 3000");
    testsupport::WriteWholeFile(release / "run.script", script);
    int code = -1;
    Tool("hx-recsim make --kind cvr5 '" + (dir.path() / "sim").string() + "' '" + g_three + "'", &code);
    ASSERT_EQ(code, 0);
    // The run's writes past the limit fail (EFBIG) instead of ending it with SIGXFSZ.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    const int status = testsupport::RunProgram(
        release, "--headless --script run.script --record record.txt",
        "HOLDRIX_RECORDER_SIM='" + (dir.path() / "sim").string() + "' prlimit --fsize=100000 env");
    std::signal(SIGXFSZ, previous);
    const std::string out = testsupport::ReadWholeFile(release / "program.out");
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("[ERROR] The header of the recording \"..\\data\\x.tr\" cannot be written (error 27); no "
                       "recording was made."),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("CompressOpen"), std::string::npos) << out;
    EXPECT_NE(out.find("holdrix: automation: line 23 (until): item 1037 shows \"Transfer Break !\""), std::string::npos)
        << out;
    const std::string record = testsupport::ReadWholeFile(release / "record.txt");
    EXPECT_NE(record.find("error line 23 (until)"), std::string::npos) << record;
    EXPECT_NE(record.find("end 274 2"), std::string::npos) << record;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path() / "data")) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{".keep"});
}

TEST_F(DownloadScriptRun, ACvr4RecordingIsReadAndAnalysed) {
    WriteScript(1, true);
    const std::string recording = Run("cvr4", g_three, "");
    ASSERT_FALSE(recording.empty());
    std::string y = recording;
    y[y.size() - 3] = 'Y';
    EXPECT_EQ(Figures(y), SourceFigures(g_three));
    EXPECT_NE(Journal().find("End Read CVR-4"), std::string::npos);
}

TEST_F(DownloadScriptRun, AnOkaRecordingIsReadAndAnalysed) {
    WriteScript(4, false);
    const std::string recording = Run("oka", g_two, "");
    ASSERT_FALSE(recording.empty());
    std::string y = recording;
    y[y.size() - 3] = 'Y';
    EXPECT_EQ(Figures(y), SourceFigures(g_two));
}

}  // namespace
