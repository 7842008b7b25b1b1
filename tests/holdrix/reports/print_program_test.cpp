// The program run headless on MIT-BIH record 119, converted and analysed: Open Data, then
// Print writes the whole report as one PDF into the print folder, set 'B' with its
// full-disclosure page too; Cancel in the progress dialog leaves none; a print folder that
// cannot take the PDF is said and fails the run. A day not analysed, opened and analysed by
// the open, prints its whole full disclosure.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "program_run.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string kBin = std::string(HOLDRIX_BINARY_DIR) + "/bin/";

// The script's time budget guards against a hang: the report draws its ECG strips and their
// dotted grids, which a sanitized build on a loaded machine can take a minute over.
const char kOpenAndPrint[] =
    "timeout 180000\n"
    "command 4091\n"
    "dialog 744\n"
    "click 1\n"
    "wait 300\n"
    "command 4096\n"
    "dialog 262\n"
    "click 1\n"
    "dialog 272\n";

class PrintProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new testsupport::ScratchDir;
        const std::string dir = folder_->path().string();
        if (!testsupport::ConvertMitdbRecord("119", folder_->path())) return;
        // The record browser lists a recording that names its patient.
        int code = 0;
        testsupport::RunCommand(kBin + "hx-records tag " + dir + "/119.X00 119", &code);
        if (code != 0) return;
        ready_ = testsupport::AnalyseRecording(folder_->path(), "119.X00");
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
        ready_ = false;
    }
    void SetUp() override {
        if (!ready_) GTEST_SKIP() << "no MIT-BIH record 119, or it did not convert and analyse";
        release_ = testsupport::InstallRuntimeTree(dir_.path());
        for (const char* name : {"119.X00", "119.Y00", "119.Q00"})
            fs::copy_file(folder_->path() / name, dir_.path() / "data" / name);
    }
    int Run(const std::string& script) {
        testsupport::WriteWholeFile(release_ / "print.script", script);
        return testsupport::RunProgram(release_, "--script print.script");
    }
    std::string Output() const { return testsupport::ReadWholeFile(release_ / "program.out"); }
    fs::path Print() const { return dir_.path() / "print"; }

    static testsupport::ScratchDir* folder_;
    static bool ready_;
    testsupport::ScratchDir dir_;
    fs::path release_;
};
testsupport::ScratchDir* PrintProgramTest::folder_ = nullptr;
bool PrintProgramTest::ready_ = false;

TEST_F(PrintProgramTest, OpenDataThenPrintWritesOnePdf) {
    ASSERT_EQ(Run(std::string(kOpenAndPrint) + "ended 272\ncommand 4093\n"), 0) << Output();
    EXPECT_EQ(testsupport::FilesEndingIn(Print(), ".pdf"), "119.X00.pdf") << Output();
    int code = 0;
    const std::string info = testsupport::RunCommand("pdfinfo '" + (Print() / "119.X00.pdf").string() + "'", &code);
    EXPECT_NE(info.find("Pages:           4\n"), std::string::npos) << info;
    const std::string journal = testsupport::ReadWholeFile(dir_.path() / "params" / "journal.txt");
    EXPECT_NE(journal.find("-> REPORT_PRINT"), std::string::npos);
}

// Report type 'B' chosen in the print option dialog holds the full-disclosure page: the print
// worker draws it while the screen thread keeps painting and taking the worker's dialog
// updates, and the run ends with the whole report in one PDF.
TEST_F(PrintProgramTest, SetBWithItsFullDisclosurePagePrintsThroughTheDialogs) {
    const std::string script = "timeout 180000\ncommand 4091\ndialog 744\nclick 1\nwait 300\n"
                               "command 4094\ndialog 269\ncheck 1102 1\nclick 1\n"
                               "command 4096\ndialog 262\nclick 1\ndialog 272\nended 272\ncommand 4093\n";
    ASSERT_EQ(Run(script), 0) << Output();
    ASSERT_EQ(testsupport::FilesEndingIn(Print(), ".pdf"), "119.X00.pdf") << Output();
    int code = 0;
    const std::string info = testsupport::RunCommand("pdfinfo '" + (Print() / "119.X00.pdf").string() + "'", &code);
    EXPECT_NE(info.find("Pages:           10\n"), std::string::npos) << info;
    // The last page is the full disclosure of the recording's 30 whole minutes: a row a minute
    // with its time, to the last minute.
    const std::string text =
        testsupport::RunCommand("pdftotext -f 10 -l 10 '" + (Print() / "119.X00.pdf").string() + "' -", &code);
    EXPECT_NE(text.find("Full Disclosure"), std::string::npos) << text;
    std::vector<int> minutes;
    for (std::size_t at = 0; (at = text.find(".00\n", at)) != std::string::npos; ++at) {
        int h = 0, m = 0;
        if (at >= 5 && std::sscanf(text.c_str() + at - 5, "%2d:%2d", &h, &m) == 2) minutes.push_back(h * 60 + m);
    }
    ASSERT_EQ(minutes.size(), 30u) << text;
    for (std::size_t k = 1; k < minutes.size(); ++k) EXPECT_EQ(minutes[k], (minutes[0] + static_cast<int>(k)) % 1440);
}

// The print takes nothing from the screen shown before it: after the ST trend screen, whose
// heart-rate axes label every 40 BPM, every page of the program's report reads as hx-report
// prints it from the recording alone (the trends page labelled its HR, VES, SVES and
// pacemaker axes every 40 BPM). Only the time of the print differs.
TEST_F(PrintProgramTest, APrintAfterTheStTrendScreenIsTheRecordingsOwnReport) {
    ASSERT_EQ(Run("timeout 180000\ncommand 4091\ndialog 744\nclick 1\nwait 300\ncommand 4134\nwait 300\n"
                  "command 4096\ndialog 262\nclick 1\ndialog 272\nended 272\ncommand 4093\n"),
              0)
        << Output();
    const fs::path printed = Print() / "119.X00.pdf";
    ASSERT_TRUE(fs::exists(printed)) << Output();
    const fs::path own = dir_.path() / "hx-report.pdf";
    int code = 0;
    const std::string listed = testsupport::RunCommand(
        kBin + "hx-report '" + (dir_.path() / "data" / "119.X00").string() + "' '" + own.string() + "'", &code);
    ASSERT_EQ(code, 0) << listed;
    auto pageTexts = [](const fs::path& pdf) {
        int exit = 0;
        std::string text = testsupport::RunCommand("pdftotext -layout '" + pdf.string() + "' -", &exit);
        // The time of the print, the one thing two prints of a recording may differ in.
        text = std::regex_replace(text, std::regex("[0-9]+[./-][0-9]+[./-][0-9]+[^0-9\\n]+[0-9]+:[0-9]+"), "<time>");
        std::vector<std::string> pages;
        std::size_t from = 0;
        for (std::size_t end; (end = text.find('\f', from)) != std::string::npos; from = end + 1)
            pages.push_back(text.substr(from, end - from));
        return pages;
    };
    const std::vector<std::string> program = pageTexts(printed), tool = pageTexts(own);
    ASSERT_EQ(program.size(), tool.size());
    ASSERT_GE(program.size(), 2u);
    for (std::size_t page = 0; page < program.size(); ++page) {
        EXPECT_NE(program[page].find("<time>"), std::string::npos) << "page " << page + 1 << ": no time of print found";
        EXPECT_EQ(program[page], tool[page]) << "page " << page + 1;
    }
}

TEST_F(PrintProgramTest, CancelInTheProgressDialogLeavesNoPdf) {
    ASSERT_EQ(Run(std::string(kOpenAndPrint) + "click 2\nwait 1500\ncommand 4093\n"), 0) << Output();
    EXPECT_EQ(testsupport::FilesEndingIn(Print(), ".pdf"), "") << Output();
    EXPECT_EQ(testsupport::FilesEndingIn(Print(), ".tmp"), "");
}

// A print that leaves no PDF says so, the whole report (Print) and the current page (the
// toolbar's print) alike: the print folder that cannot be written (the job cannot be opened:
// "Printer DC") and the one that is full (the PDF's writes fail as every file of the run is
// limited in size) each give the box, the journal line and exit code 1, and leave nothing in
// the folder. (The full folder used to end with no PDF, no word and exit 0, the current page
// with "Printing done.".)
TEST_F(PrintProgramTest, APrintThatLeavesNoPdfIsSaidAndFailsTheRun) {
    const std::string wholeReport = std::string(kOpenAndPrint) + "ended 272\n";
    const std::string currentPage = "timeout 180000\ncommand 4091\ndialog 744\nclick 1\nwait 300\ncommand 4010\n"
                                    "dialog 262\nclick 1\n";
    // The PDF (about 150 kB for the report, 30 kB for its first page) passes the limit; the
    // recording's files are only read. cairo keeps what it allocated for a PDF whose writes
    // failed: no leak check there.
    auto full = [](int bytes) {
        return "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 prlimit --fsize=" + std::to_string(bytes) + " env";
    };
    struct CASE {
        const char* name;
        bool readOnly;
        std::string environment;
        std::string script;
    };
    for (const CASE& c : {CASE{"whole report, print folder not writable", true, "", wholeReport},
                          CASE{"whole report, print folder full", false, full(100000), wholeReport},
                          CASE{"current page, print folder not writable", true, "", currentPage},
                          CASE{"current page, print folder full", false, full(20000), currentPage}}) {
        testsupport::ScratchDir dir;
        const fs::path release = testsupport::InstallRuntimeTree(dir.path());
        for (const char* name : {"119.X00", "119.Y00", "119.Q00"})
            fs::copy_file(folder_->path() / name, dir.path() / "data" / name);
        testsupport::WriteWholeFile(release / "print.script", c.script + "dialog 277\nclick 1\ncommand 4093\n");
        const fs::path print = dir.path() / "print";
        std::string environment = c.environment;
        if (c.readOnly) {
            ASSERT_EQ(std::system(("chmod a-w '" + print.string() + "'").c_str()), 0);
            // Root passes over file modes: the run drops that power, as an operator's account lacks it.
            if (geteuid() == 0) environment = "setpriv --bounding-set=-dac_override,-dac_read_search,-fowner --inh-caps=-all -- env";
        }
        // Writes past the size limit fail (EFBIG) instead of ending the run with SIGXFSZ.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        const int status = testsupport::RunProgram(release, "--script print.script --record record.txt", environment);
        std::signal(SIGXFSZ, previous);
        std::system(("chmod u+w '" + print.string() + "'").c_str());
        const std::string out = testsupport::ReadWholeFile(release / "program.out");
        EXPECT_EQ(status, 1) << c.name << "\n" << out;
        const std::string record = testsupport::ReadWholeFile(release / "record.txt");
        // One box, naming the folder (a bare "Printer DC" came first for the folder not writable).
        EXPECT_NE(record.find("message-box 277 ERROR | The report could not be printed: no PDF was written to the print "
                              "folder \"" + print.lexically_normal().string() + "\".\nend 277 1\ncommand 4093"),
                  std::string::npos)
            << c.name << "\n" << record;
        EXPECT_EQ(record.find("Printer DC"), std::string::npos) << c.name << "\n" << record;
        EXPECT_EQ(out.find("Printer DC"), std::string::npos) << c.name << "\n" << out;
        EXPECT_EQ(record.find("Printing done."), std::string::npos) << c.name << "\n" << record;
        EXPECT_NE(testsupport::ReadWholeFile(dir.path() / "params" / "journal.txt").find("-> REPORT_PRINT <FAILED>"),
                  std::string::npos)
            << c.name;
        EXPECT_EQ(testsupport::FilesEndingIn(print, ".pdf"), "") << c.name;
        EXPECT_EQ(testsupport::FilesEndingIn(print, ".tmp"), "") << c.name;
    }
}

// The road of every download and import: a day made from record 119, not analysed, opened
// through the record browser, analysed by the open, then printed as set 'B'. The report has
// the pages hx-report counts for the analysed day, and its full disclosure a row for each of
// the day's 1,440 minutes. (The page list was built while the day's length was still unknown,
// and kept: one hour of full disclosure, and nothing said of the 23 others.)
TEST(PrintProgramDayTest, ADayAnalysedWhenOpenedPrintsItsWholeFullDisclosure) {
    testsupport::ScratchDir made;
    const std::string key = "unanalysed-day-119-" + testsupport::ToolStamp("hx-wfdb2rec") +
                            testsupport::ToolStamp("hx-synthrec") + testsupport::ToolStamp("hx-records") +
                            testsupport::SharedDataDir();
    const bool ready = testsupport::FromFixtureCache(key, made.path(), [](const fs::path& into) {
        if (!testsupport::ConvertMitdbRecord("119", into)) return false;
        int code = 0;
        testsupport::RunCommand(kBin + "hx-synthrec --from '" + (into / "119.X00").string() +
                                    "' --minutes 1440 --start 08:00 '" + into.string() + "' day 2>&1",
                                &code);
        if (code != 0) return false;
        testsupport::RunCommand(kBin + "hx-records tag '" + (into / "day.X00").string() + "' Day", &code);
        for (const char* name : {"119.X00", "119.ref", "day.ref"}) fs::remove(into / name);
        return code == 0;
    });
    if (!ready) GTEST_SKIP() << "no MIT-BIH record 119, or the day could not be made from it";
    ASSERT_FALSE(fs::exists(made.path() / "day.Y00"));
    testsupport::ScratchDir dir;
    const fs::path release = testsupport::InstallRuntimeTree(dir.path());
    fs::copy_file(made.path() / "day.X00", dir.path() / "data" / "day.X00");
    // Open Data analyses it; then set 'B' is chosen and printed.
    testsupport::WriteWholeFile(release / "print.script",
                                "timeout 600000\ncommand 4091\ndialog 744\nclick 1\ndialog 101\nended 101\nwait 300\n"
                                "command 4094\ndialog 269\ncheck 1102 1\nclick 1\n"
                                "command 4096\ndialog 262\nclick 1\ndialog 272\nended 272\ncommand 4093\n");
    ASSERT_EQ(testsupport::RunProgram(release, "--script print.script"), 0)
        << testsupport::ReadWholeFile(release / "program.out");
    ASSERT_TRUE(fs::exists(dir.path() / "data" / "day.Y00"));
    const fs::path pdf = dir.path() / "print" / "day.X00.pdf";
    ASSERT_TRUE(fs::exists(pdf)) << testsupport::ReadWholeFile(release / "program.out");
    int code = 0;
    const std::string listed =
        testsupport::RunCommand(kBin + "hx-report --set B --list '" + (dir.path() / "data" / "day.X00").string() + "'", &code);
    ASSERT_EQ(code, 0) << listed;
    const std::size_t at = listed.find("pages=");
    ASSERT_NE(at, std::string::npos) << listed;
    const int pages = std::atoi(listed.c_str() + at + 6);
    EXPECT_GT(pages, 24) << listed;
    const std::string info = testsupport::RunCommand("pdfinfo '" + pdf.string() + "'", &code);
    EXPECT_NE(info.find("Pages:           " + std::to_string(pages) + "\n"), std::string::npos) << info << listed;
    // The full-disclosure pages: a row a minute with its time, 08:00 to 07:59, each minute once.
    std::vector<int> minutes;
    int first = 0;
    for (std::size_t line = 0; (line = listed.find(" Full Disclosure\n", line)) != std::string::npos; ++line) {
        std::size_t start = listed.rfind('\n', line);
        const int page = std::atoi(listed.c_str() + (start == std::string::npos ? 0 : start + 1));
        if (first == 0) first = page;
        const std::string text = testsupport::RunCommand(
            "pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf.string() + "' -", &code);
        for (std::size_t row = 0; (row = text.find(".00\n", row)) != std::string::npos; ++row) {
            int h = 0, m = 0;
            if (row >= 5 && std::sscanf(text.c_str() + row - 5, "%2d:%2d", &h, &m) == 2) minutes.push_back(h * 60 + m);
        }
    }
    ASSERT_GT(first, 0) << listed;
    ASSERT_EQ(minutes.size(), 1440u);
    for (std::size_t k = 0; k < minutes.size(); ++k) EXPECT_EQ(minutes[k], static_cast<int>(8 * 60 + k) % 1440) << k;
}

}  // namespace
