// Whole program runs over a scratch copy of the runtime tree: the start-up's early exits,
// the probe of a running copy, the language choice, and a normal run driven by an
// automation script from start to Exit and the ordered shutdown.
#include "holdrix/frame/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../frame_files/probe_listener.h"
#include "foreign_lock.h"
#include "headless_ui.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/hover_labels.h"
#include "holdrix/base/journal.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/frame/instance_probe.h"
#include "holdrix/frame/main_window.h"
#include "holdrix/frame/window_classes.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/paths.h"
#include "platform/ui/automation.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/system_message_box.h"
#include "platform/ui/window.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ResetHeadlessUi();
        for (const char* name : {kMainClassName, kDrawClassName, kPrintClassName, kToolbarClassName, "InfoClass",
                                 "StatusLineClass"})
            plat::UnregisterClass(name);
        plat::SetMessageBoxEcho(false);
        plat::TakeShownMessageBoxes();
        SetMemoryFileSizes(1 << 16, 1 << 16, 1 << 16);
        ProbePort = testsupport::UnusedLoopbackPort();
    }
    void TearDown() override {
        ProbePort = kDefaultProbePort;
        SetMemoryFileSizes(kDefaultXBufferSize, kDefaultYBufferSize, kDefaultQBufferSize);
        plat::ClearAutomationScript();
        plat::ResetThreadUi();
        plat::SetMessageBoxEcho(true);
        plat::UseRealClock();
    }
    // The runtime tree in the scratch folder, with `ini` as the ini file when given.
    fs::path Install(const std::string* ini = nullptr) {
        fs::path release = testsupport::InstallRuntimeTree(dir.path());
        if (ini) testsupport::WriteWholeFile(dir.path() / "params" / "Corventa.ini", *ini);
        return release;
    }
    // The journal's lines without their date and time.
    std::vector<std::string> JournalTexts() {
        std::istringstream in(testsupport::ReadWholeFile(dir.path() / "params" / "journal.txt"));
        std::vector<std::string> out;
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::size_t arrow = line.find("  ---> ");
            if (arrow != std::string::npos) out.push_back(line.substr(arrow + 7));
        }
        return out;
    }
    std::string StartLine(const fs::path& release) {
        return "    | | | | | W8 start (4.57)  <" + fs::canonical(release).string() + "> | | |   ";
    }
    // A start that found another copy: its message and stop line, a failure, and nothing
    // after the test ran (no parameter file, no window).
    // The message is the station's language: Hungarian with Language 2, else English.
    void ExpectStoppedAsARunningCopy(const fs::path& release, bool hungarian) {
        EXPECT_EQ(WinMain(nullptr, nullptr, "", 0), -1);
        auto shown = plat::TakeShownMessageBoxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, hungarian ? "Figyelem!" : "Warning!");
        EXPECT_EQ(shown[0].text, hungarian ? "W8 már fut a számítógépen!" : "The program already runs on this computer!");
        EXPECT_EQ(JournalTexts(),
                  (std::vector<std::string>{StartLine(release), "    | | | | | W8 stop (already run) | | | | |   "}));
        EXPECT_FALSE(fs::exists(dir.path() / "params" / "parms.dat"));
        EXPECT_EQ(MainWindow, nullptr);
    }
    testsupport::ScratchDir dir;
};

const char kStopLine[] = "| | | | | | | W8 stop  | | | | | | | |";

// The stop is a failure to whoever started the program: exit code 1, not 0.
TEST_F(StartupTest, MissingIniEndsBeforeTheJournalWithAFailure) {
    fs::create_directories(dir.path() / "RELEASE");
    testsupport::WorkingDir cwd(dir.path() / "RELEASE");
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 0), 1);
    auto shown = plat::TakeShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "ERROR");
    // The box says where the file was looked for and how a runtime tree is made.
    const std::string& text = shown[0].text;
    EXPECT_EQ(text.rfind("Corventa.ini file can't loaded !\n", 0), 0u) << text;
    const std::string looked = (fs::canonical(dir.path()) / "params" / "Corventa.ini").string();
    EXPECT_NE(text.find(looked + " is not there."), std::string::npos) << text;
    EXPECT_NE(text.find("RELEASE folder of a runtime tree"), std::string::npos) << text;
    EXPECT_NE(text.find("share/holdrix/runtime"), std::string::npos) << text;
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(dir.path()), {}), 1);  // only RELEASE
}

TEST_F(StartupTest, NormalisesTheIniAndJournalsStartExitAndStop) {
    std::string ini = "[Main]\r\nCorventaPath=..\\\r\n";
    fs::path release = Install(&ini);
    testsupport::WorkingDir cwd(release);
    ASSERT_TRUE(plat::SetAutomationScript("command 4093\n", nullptr));
    plat::SetTestClock({2026, 12, 8, 2, 9, 5, 3, 0});
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 0), 0);
    plat::UseRealClock();
    std::string written = testsupport::ReadWholeFile(dir.path() / "params" / "Corventa.ini");
    EXPECT_NE(written.find("DispMMY=210"), std::string::npos);
    EXPECT_NE(written.find("Font_disp_cc=\"Arial\",12,400"), std::string::npos);
    std::string journal = testsupport::ReadWholeFile(dir.path() / "params" / "journal.txt");
    EXPECT_EQ(journal, std::string(65, '-') + "\r\n" + "/2026.12.08/ <09:05.03>  ---> " + StartLine(release) +
                           "\r\n" + "/2026.12.08/ <09:05.03>  --->   -> EXIT\r\n" +
                           "/2026.12.08/ <09:05.03>  ---> " + kStopLine + "\r\n");
}

TEST_F(StartupTest, AnsweredProbeStopsAfterTheStartLine) {
    std::string ini = "[Main]\r\nLanguage=2\r\nCorventaPath=..\\\r\n";
    fs::path release = Install(&ini);
    testsupport::WorkingDir cwd(release);
    testsupport::ProbeListener listener(12);
    ProbePort = listener.port();
    ExpectStoppedAsARunningCopy(release, true);
    // The running copy's ini file is left as it was: it is normalised only by the copy that runs.
    EXPECT_EQ(testsupport::ReadWholeFile(dir.path() / "params" / "Corventa.ini"), ini);
}

TEST_F(StartupTest, ProbeWithoutTheExpectedAnswerLetsTheProgramStart) {
    fs::path release = Install();
    testsupport::WorkingDir cwd(release);
    testsupport::ProbeListener listener(3);
    ProbePort = listener.port();
    ASSERT_TRUE(plat::SetAutomationScript("command 4093\n", nullptr));
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 0), 0);
    EXPECT_EQ(JournalTexts().back(), kStopLine);
}

// Another copy on this runtime tree holds its lock file, where no probe service runs: the start
// stops as for an answered probe. The lock of a run goes with its end, so that the next run
// of this process starts.
TEST_F(StartupTest, ALockedRuntimeTreeStopsTheStartAsARunningCopy) {
    std::string ini = "[Main]\r\nCorventaPath=..\\\r\n";
    fs::path release = Install(&ini);
    testsupport::WorkingDir cwd(release);
    const fs::path lock = dir.path() / "params" / "holdrix.lock";
    {
        testsupport::WriteWholeFile(lock, "");
        testsupport::FOREIGN_LOCK other(lock.string());
        ASSERT_TRUE(other.held());
        // The running copy's journal is long enough to be turned over at a start.
        const fs::path journal = dir.path() / "params" / "journal.txt";
        testsupport::WriteWholeFile(journal, std::string(kJournalRotateBytes, 'j'));
        EXPECT_EQ(WinMain(nullptr, nullptr, "", 0), -1);
        EXPECT_EQ(plat::TakeShownMessageBoxes().size(), 1u);
        // Neither the ini file nor the journal of the running copy was rewritten or turned over.
        EXPECT_EQ(testsupport::ReadWholeFile(dir.path() / "params" / "Corventa.ini"), ini);
        EXPECT_FALSE(fs::exists(dir.path() / "params" / "journal.prv"));
        EXPECT_EQ(testsupport::ReadWholeFile(journal).rfind(std::string(kJournalRotateBytes, 'j'), 0), 0u);
        fs::remove(journal);
        ExpectStoppedAsARunningCopy(release, false);
    }
    for (int run = 0; run < 2; ++run) {
        for (const char* name : {kMainClassName, kDrawClassName, kPrintClassName, kToolbarClassName, "InfoClass",
                                 "StatusLineClass"})
            plat::UnregisterClass(name);
        ASSERT_TRUE(plat::SetAutomationScript("command 4093\n", nullptr));
        EXPECT_EQ(WinMain(nullptr, nullptr, "", 0), 0) << run;
        EXPECT_EQ(JournalTexts().back(), kStopLine);
    }
    EXPECT_TRUE(plat::TakeShownMessageBoxes().empty());
}

// A lock file that can be neither created nor opened (here a link, which is never followed,
// into a folder that is not there) stops the start:
// without it a second copy could not be found. Nothing of the tree is written but the
// journal's two lines.
TEST_F(StartupTest, ALockFileThatCannotBeMadeStopsTheStart) {
    std::string ini = "[Main]\r\nCorventaPath=..\\\r\n";
    fs::path release = Install(&ini);
    testsupport::WorkingDir cwd(release);
    fs::create_symlink(dir.path() / "gone" / "holdrix.lock", dir.path() / "params" / "holdrix.lock");
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 0), 1);
    const auto shown = plat::TakeShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "ERROR");
    const std::string where = fs::absolute(dir.path() / "params" / "holdrix.lock").lexically_normal().string();
    EXPECT_EQ(shown[0].text, "The lock file \"" + where + "\" can't be created or opened: Too many levels of symbolic "
                             "links (error 40). Without it, whether another copy of the program runs on this runtime tree "
                             "can't be told, so this one does not start.");
    EXPECT_EQ(JournalTexts(), (std::vector<std::string>{StartLine(release),
                                                        "    | | | | | W8 stop (lock file not usable, error 40) | | | | |   "}));
    EXPECT_EQ(testsupport::ReadWholeFile(dir.path() / "params" / "Corventa.ini"), ini);
    EXPECT_FALSE(fs::exists(dir.path() / "params" / "parms.dat"));
    EXPECT_EQ(MainWindow, nullptr);
}

// The data folder held by another run (a copy on another runtime tree whose settings name
// it, or an import into it) stops the start before anything is written; once it is free
// the program starts and holds the folder itself until its end.
TEST_F(StartupTest, ADataFolderHeldElsewhereStopsTheStart) {
    std::string ini = "[Main]\r\nCorventaPath=..\\\r\nDataPath=..\\data\\\r\n";
    fs::path release = Install(&ini);
    testsupport::WorkingDir cwd(release);
    {
        testsupport::FOREIGN_LOCK other(testsupport::StandingLock((dir.path() / "data").string(), "folder"));
        ASSERT_TRUE(other.held());
        EXPECT_EQ(WinMain(nullptr, nullptr, "", 0), -1);
        const auto shown = plat::TakeShownMessageBoxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, "Another run (a copy of the program on another runtime tree, a download or an import) is "
                                 "writing into the folder \"..\\data\\\" now; this one was not started and nothing was "
                                 "changed. Try again when it has ended.");
        EXPECT_EQ(testsupport::ReadWholeFile(dir.path() / "params" / "Corventa.ini"), ini);
        EXPECT_FALSE(fs::exists(dir.path() / "params" / "parms.dat"));
        EXPECT_EQ(MainWindow, nullptr);
    }
    ASSERT_TRUE(plat::SetAutomationScript("command 4093\n", nullptr));
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 0), 0);
    // Given back at the end: another run takes it.
    testsupport::FOREIGN_LOCK next(testsupport::StandingLock((dir.path() / "data").string(), "folder"));
    EXPECT_TRUE(next.held());
}

TEST_F(StartupTest, LanguageOutsideOneToThreeLoadsNoLibraryAndSaysNothing) {
    for (int language : {0, 4}) {
        testsupport::ScratchDir run;
        fs::path release = testsupport::InstallRuntimeTree(run.path());
        testsupport::WriteWholeFile(run.path() / "params" / "Corventa.ini",
                                    "[Main]\r\nLanguage=" + std::to_string(language) + "\r\nCorventaPath=..\\\r\n");
        testsupport::WorkingDir cwd(release);
        for (const char* name : {kMainClassName, kDrawClassName, kPrintClassName, kToolbarClassName, "InfoClass",
                                 "StatusLineClass"})
            plat::UnregisterClass(name);
        ASSERT_TRUE(plat::SetAutomationScript("command 4093\n", nullptr));
        EXPECT_EQ(WinMain(nullptr, nullptr, "", 0), 0) << language;
        EXPECT_TRUE(plat::TakeShownMessageBoxes().empty()) << language;
        EXPECT_EQ(LangInstance, nullptr);
        EXPECT_EQ(LoadLangString(51)[0], 0);  // string lookups give empty texts
    }
}

TEST_F(StartupTest, ClassThatCannotBeRegisteredEndsStartUp) {
    fs::path release = Install();
    testsupport::WorkingDir cwd(release);
    plat::WNDCLASS taken;
    taken.lpfnWndProc = plat::DefWindowProc;
    taken.lpszClassName = "ToolbarClass";
    ASSERT_TRUE(plat::RegisterClass(taken));
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 0), 1) << "a start-up that failed";
    auto shown = plat::TakeShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "FATAL ERROR !");
    EXPECT_EQ(shown[0].text, "Registration Class: ToolbarClass");
    EXPECT_EQ(MainWindow, nullptr);
}

// The run of the demo: nothing opened, two timer ticks, Exit; the parameter and print option
// files are made, the timer ran, and the journal ends with the stop line.
TEST_F(StartupTest, ScriptedRunStartsWaitsTwoTicksAndShutsDownInOrder) {
    fs::path release = Install();
    testsupport::WorkingDir cwd(release);
    ASSERT_TRUE(plat::LoadAutomationScriptFile((release / "idle.script").string(), nullptr));
    plat::SetTestClock({2026, 12, 12, 6, 8, 0, 0, 0});
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 0), 0);
    plat::UseRealClock();
    EXPECT_TRUE(plat::AutomationFinished());
    EXPECT_EQ(DbConnectTicks, 2);
    EXPECT_EQ(fs::file_size(dir.path() / "params" / "parms.dat"), 92u);
    EXPECT_EQ(fs::file_size(dir.path() / "params" / "prn_opt.dat"), 362u);
    EXPECT_EQ(JournalTexts(), (std::vector<std::string>{StartLine(release), "  -> EXIT", kStopLine}));
    EXPECT_EQ(MainWindow, nullptr);
    EXPECT_FALSE(HoverLabelsRunning());  // stopped and joined before the files went back
    EXPECT_EQ(MemFiles.available, 0);    // freed at shutdown
    std::vector<std::string> record;
    for (const auto& e : plat::TakeAutomationRecord()) record.push_back(plat::FormatAutomationEntry(e));
    EXPECT_EQ(record, (std::vector<std::string>{"command 4093"}));
}

TEST_F(StartupTest, AcceleratorReachesTheMainWindowDuringTheRun) {
    fs::path release = Install();
    testsupport::WorkingDir cwd(release);
    // Ctrl+F1 (Open Data) goes through the accelerator table to the dispatcher, which opens
    // the record browser; it is cancelled and Exit follows.
    ASSERT_TRUE(plat::SetAutomationScript("timeout 5000\nkey ctrl 112\ndialog 744\nclick 2\ncommand 4093\n", nullptr));
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 0), 0);
    EXPECT_TRUE(plat::AutomationFinished());
    EXPECT_FALSE(plat::AutomationFailed());
}

// An ini file that is empty, holds a line no profile reader can take, or names a base folder
// that does not exist stops the start with one box: the file stays byte for byte as it was
// (the operator's paths are not replaced by defaults), nothing is journalled and the exit
// code tells whoever started the program that it failed. The tree lies where the default
// paths point ("C:\cvr-work\", drive C mapped to the scratch folder) unless the case unmaps it.
TEST_F(StartupTest, AnEmptyDamagedOrHomelessIniStopsTheStartAndStaysAsItWas) {
    const struct {
        const char* name;
        std::string ini;
        bool driveC;       // the default base folder exists
        const char* says;  // empty: the program starts
    } cases[] = {
        {"empty", "", true, "holds no settings. It was left as it is and the program does not start"},
        {"blank lines and a comment", "\r\n  \r\n; none\r\n", true, "holds no settings."},
        {"binary bytes", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\0\x03\0>\0", 15), true,
         "is damaged (line 1 cannot be read). It was left as it is and the program does not start"},
        {"garbage among keys", "[Main]\r\nDispMMX=300\r\nCorventaPath=..\\\r\nthis is no key\r\n\x01\x02\x03\r\n", true,
         "is damaged (line 4 cannot be read)."},
        {"default base folder missing", "[Main]\r\nLanguage=1\r\n", false,
         "The base folder C:\\cvr-work\\ named by the settings file ..\\params\\Corventa.ini does not exist."},
        {"named base folder missing", "[Main]\r\nCorventaPath=..\\nowhere\\\r\n", true,
         "The base folder ..\\nowhere\\ named by"},
        {"sound, default base folder present", "[Main]\r\nLanguage=1\r\n", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScratchDir run;
        fs::path release = testsupport::InstallRuntimeTree(run.path() / "cvr-work");
        plat::SetDriveRoot('C', c.driveC ? run.path().string() : "");
        const fs::path params = run.path() / "cvr-work" / "params";
        const fs::path ini = params / "Corventa.ini";
        testsupport::WriteWholeFile(ini, c.ini);
        const std::string parmsBefore = testsupport::ReadWholeFile(params / "parms.dat");
        testsupport::WorkingDir cwd(release);
        for (const char* name : {kMainClassName, kDrawClassName, kPrintClassName, kToolbarClassName, "InfoClass",
                                 "StatusLineClass"})
            plat::UnregisterClass(name);
        ASSERT_TRUE(plat::SetAutomationScript("command 4093\n", nullptr));
        const int code = WinMain(nullptr, nullptr, "", 0);
        auto shown = plat::TakeShownMessageBoxes();
        if (!*c.says) {
            EXPECT_EQ(code, 0);
            EXPECT_TRUE(shown.empty());
            EXPECT_NE(testsupport::ReadWholeFile(ini).find("DispMMY=210"), std::string::npos);
            EXPECT_TRUE(fs::exists(params / "journal.txt"));
        } else {
            EXPECT_EQ(code, 1);
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].caption, "ERROR");
            EXPECT_NE(shown[0].text.find(c.says), std::string::npos) << shown[0].text;
            EXPECT_EQ(testsupport::ReadWholeFile(ini), c.ini);
            EXPECT_FALSE(fs::exists(params / "journal.txt"));
            EXPECT_EQ(testsupport::ReadWholeFile(params / "parms.dat"), parmsBefore);
            EXPECT_EQ(MainWindow, nullptr);
        }
        plat::SetDriveRoot('C', "");
    }
}

// Open Data on a data folder that is missing, or a file where the folder should be, says so
// and names it instead of showing an empty record list.
TEST_F(StartupTest, OpenDataOnADataFolderThatCannotBeReadSaysWhich) {
    const struct {
        const char* name;
        bool asFile;
        const char* reason;
    } cases[] = {{"missing", false, "No such file or directory"}, {"a file", true, "Not a directory"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScratchDir run;
        fs::path release = testsupport::InstallRuntimeTree(run.path());
        fs::remove_all(run.path() / "data");
        if (c.asFile) testsupport::WriteWholeFile(run.path() / "data", "x");
        testsupport::WorkingDir cwd(release);
        for (const char* name : {kMainClassName, kDrawClassName, kPrintClassName, kToolbarClassName, "InfoClass",
                                 "StatusLineClass"})
            plat::UnregisterClass(name);
        plat::TakeAutomationRecord();
        ASSERT_TRUE(plat::SetAutomationScript("timeout 5000\ncommand 4091\ndialog 277\nclick 1\ncommand 4093\n", nullptr));
        EXPECT_EQ(WinMain(nullptr, nullptr, "", 0), 0);
        EXPECT_TRUE(plat::AutomationFinished());
        std::vector<std::string> record;
        for (const auto& e : plat::TakeAutomationRecord()) record.push_back(plat::FormatAutomationEntry(e));
        EXPECT_EQ(record, (std::vector<std::string>{
                              "command 4091", "dialog 277",
                              std::string("message-box 277 ERROR | The data folder \"..\\data\\\" cannot be read (") +
                                  c.reason + "); no record can be opened from it.",
                              "end 277 1", "command 4093"}));
    }
}

}  // namespace
