// Open Data on a damaged record, in the whole program over a scratch runtime tree.
// A damaged result file ('Y'): one message says what is wrong and where the file was kept,
// the damaged file is kept byte for byte beside the recording, the record opens without it,
// and the road analyses the record anew into a sound result file.
// A recording the analysis must refuse (a damaged offset, another run holding it): the
// refusal is said before the parameter block is written, and the recording stays byte for
// byte: the load checks it before its open stamps, so nothing is stamped into a recording
// that is then said not to have changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../frame_files/probe_listener.h"
#include "foreign_lock.h"
#include "headless_ui.h"
#include "holdrix/analysis/beats/beat_list_reader.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/frame/instance_probe.h"
#include "holdrix/frame/main_window.h"
#include "holdrix/frame/startup.h"
#include "holdrix/frame/window_classes.h"
#include "platform/ui/automation.h"
#include "platform/ui/system_message_box.h"
#include "platform/ui/window.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBeatBlockBytes = 18262;

std::uint32_t GetU32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
}
void PutU32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

class DamagedRecordOpenTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ResetHeadlessUi();
        plat::SetMessageBoxEcho(false);
        plat::TakeShownMessageBoxes();
        ProbePort = testsupport::UnusedLoopbackPort();
        // One analysed two-minute recording, made and analysed by the tools.
        const fs::path work = scratch.path() / "made";
        fs::create_directories(work);
        const std::string bin = std::string(HOLDRIX_BINARY_DIR) + "/bin/";
        int code = -1;
        testsupport::RunCommand("cd '" + work.string() + "' && '" + bin + "hx-synthrec' --minutes 2 --v-every 7 . " +
                                    kName + " >/dev/null && '" + bin + "hx-records' tag " + kName + ".X00 " + kName +
                                    " && cp " + kName + ".X00 fresh && '" + bin + "hx-analyse' " +
                                    kName + ".X00",
                                &code, work / "made.err");
        ASSERT_EQ(code, 0) << testsupport::ReadWholeFile(work / "made.err");
        analysedX = testsupport::ReadWholeFile(work / (std::string(kName) + ".X00"));
        freshX = testsupport::ReadWholeFile(work / "fresh");
        soundY = testsupport::ReadWholeFile(work / (std::string(kName) + ".Y00"));
        soundQ = testsupport::ReadWholeFile(work / (std::string(kName) + ".Q00"));
        ASSERT_GT(soundY.size(), 338u);
    }
    void TearDown() override {
        ProbePort = kDefaultProbePort;
        plat::ClearAutomationScript();
        plat::ResetThreadUi();
        plat::SetMessageBoxEcho(true);
    }
    // A runtime tree whose data folder holds the recording with `y` as its result file; the
    // program runs `script` there. The automation record, as text.
    std::vector<std::string> RunProgram(const fs::path& root, const std::string& y, const std::string& script) {
        Install(root, analysedX);
        testsupport::WriteWholeFile(Y(root), y);
        testsupport::WriteWholeFile(root / "data" / (std::string(kName) + ".Q00"), soundQ);
        return RunScript(script);
    }
    void Install(const fs::path& root, const std::string& x) {
        release = testsupport::InstallRuntimeTree(root);
        for (const fs::path& f : fs::directory_iterator(root / "data")) fs::remove_all(f);
        testsupport::WriteWholeFile(X(root), x);
    }
    std::vector<std::string> RunScript(const std::string& script) {
        testsupport::WorkingDir cwd(release);
        for (const char* name : {kMainClassName, kDrawClassName, kPrintClassName, kToolbarClassName, "InfoClass",
                                 "StatusLineClass"})
            plat::UnregisterClass(name);
        plat::TakeAutomationRecord();
        EXPECT_TRUE(plat::SetAutomationScript(script, nullptr));
        EXPECT_EQ(WinMain(nullptr, nullptr, "", 0), 0);
        EXPECT_TRUE(plat::AutomationFinished()) << script;
        std::vector<std::string> record;
        for (const auto& e : plat::TakeAutomationRecord()) record.push_back(plat::FormatAutomationEntry(e));
        return record;
    }
    static fs::path X(const fs::path& root) { return root / "data" / (std::string(kName) + ".X00"); }
    static fs::path Y(const fs::path& root) { return root / "data" / (std::string(kName) + ".Y00"); }

    static constexpr const char* kName = "12011230";
    testsupport::ScratchDir scratch;
    fs::path release;
    std::string analysedX, freshX, soundY, soundQ;
};

TEST_F(DamagedRecordOpenTest, ADamagedResultIsToldOnceKeptAsideAndTheRecordIsAnalysedAnew) {
    const std::uint32_t beatsAt = GetU32(soundY, 1), beatsEnd = GetU32(soundY, 5);
    const struct {
        const char* name;
        std::string (*damage)(std::string y, std::uint32_t beatsAt, std::uint32_t beatsEnd);
        const char* says;
    } cases[] = {
        {"block count past the file",
         [](std::string y, std::uint32_t, std::uint32_t end) {
             PutU32(y, 5, end + 1000 * kBeatBlockBytes);
             return y;
         },
         "the beat list's offsets do not describe whole blocks inside the file"},
        {"end before start",
         [](std::string y, std::uint32_t at, std::uint32_t) {
             PutU32(y, 5, at - kBeatBlockBytes);
             return y;
         },
         "the beat list's offsets do not describe whole blocks inside the file"},
        {"extremes at 0xFFFFFFFF",
         [](std::string y, std::uint32_t, std::uint32_t) {
             PutU32(y, 181, 0xFFFFFFFFu);
             return y;
         },
         "its extremes section (offset 4294967295, 360 bytes) does not lie inside the file"},
        {"spectra at 0xFFFFFFFF",
         [](std::string y, std::uint32_t, std::uint32_t) {
             PutU32(y, 173, 0xFFFFFFFFu);
             return y;
         },
         "its spectra section (offset 4294967295"},
        {"cut tail",
         [](std::string y, std::uint32_t, std::uint32_t) { return y.substr(0, y.size() - 4096); },
         "section (offset"},
        {"cut inside the beat list",
         [](std::string y, std::uint32_t at, std::uint32_t) { return y.substr(0, at + 100); },
         "the beat list's offsets do not describe whole blocks inside the file"},
        {"no result mark",
         [](std::string y, std::uint32_t, std::uint32_t) {
             y[0] = 'Z';
             return y;
         },
         "not an analysis result file"},
    };
    ASSERT_GT(beatsEnd, beatsAt);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string damaged = c.damage(soundY, beatsAt, beatsEnd);
        std::string error;
        const fs::path root = scratch.path() / ("case" + std::to_string(n++));
        const std::vector<std::string> record =
            RunProgram(root, damaged,
                       "timeout 60000\ncommand 4091\ndialog 744\nclick 1\ndialog 277\nclick 1\ndialog 101\n"
                       "ended 101\ncommand 4093\n");
        // One message, naming the file, the fault and where the file was kept.
        std::vector<std::string> boxes;
        for (const std::string& line : record)
            if (line.rfind("message-box", 0) == 0) boxes.push_back(line);
        ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(record);
        const std::string yName = "../data/" + std::string(kName) + ".Y00";
        EXPECT_EQ(boxes[0].rfind("message-box 277 WARNING | The analysis result cannot be shown: " + yName + ": ", 0),
                  0u)
            << boxes[0];
        EXPECT_NE(boxes[0].find(c.says), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[0].find("It is kept as \"..\\data\\" + std::string(kName) +
                                ".Y00.bad\" and the record opens without its analysis."),
                  std::string::npos)
            << boxes[0];
        // The damaged file is kept byte for byte; the road analysed the record into a sound one.
        EXPECT_EQ(testsupport::ReadWholeFile(root / "data" / (std::string(kName) + ".Y00.bad")), damaged);
        EXPECT_TRUE(CheckResultFile(Y(root).string(), &error)) << error;
        EXPECT_EQ(testsupport::FilesEndingIn(root / "data", ".tmp"), "");
    }
}

// A sound result file opens as it is: no message, nothing set aside, nothing analysed.
TEST_F(DamagedRecordOpenTest, ASoundResultOpensWithoutAMessage) {
    std::string error;
    ASSERT_TRUE(CheckResultFile((scratch.path() / "made" / (std::string(kName) + ".Y00")).string(), &error)) << error;
    const fs::path root = scratch.path() / "sound";
    const std::vector<std::string> record =
        RunProgram(root, soundY, "timeout 60000\ncommand 4091\ndialog 744\nclick 1\nwait 500\ncommand 4093\n");
    for (const std::string& line : record) EXPECT_NE(line.rfind("message-box", 0), 0u) << line;
    EXPECT_EQ(std::count(record.begin(), record.end(), "dialog 101"), 0) << "no analysis ran";
    EXPECT_EQ(testsupport::ReadWholeFile(Y(root)), soundY);
    EXPECT_FALSE(fs::exists(root / "data" / (std::string(kName) + ".Y00.bad")));
}

constexpr std::size_t kParamsBlockAt = 161, kParamsBlockSize = 136, kDataEndAt = 132 + 1104, kFirstBlockAt = 14;

// With working files too small for the record (the road on which the parameter block goes
// straight to the disk), a recording the analysis refuses keeps its block and signal: the
// refusal is the one message, and no analysis starts.
TEST_F(DamagedRecordOpenTest, ARecordingTheAnalysisRefusesKeepsItsParameterBlockAndSignal) {
    SetMemoryFileSizes(1 << 16, 1 << 16, 1 << 16);
    struct Restore {
        ~Restore() { SetMemoryFileSizes(kDefaultXBufferSize, kDefaultYBufferSize, kDefaultQBufferSize); }
    } restore;
    std::string pastTheEnd = freshX, insideTheSignal = freshX, notARecording = freshX;
    PutU32(pastTheEnd, kDataEndAt, 0xFFFFFFFFu);
    PutU32(insideTheSignal, kDataEndAt, GetU32(freshX, kFirstBlockAt));
    notARecording[1] = 'x';
    const struct {
        const char* name;
        const std::string& x;
        bool locked;
        std::string says;
    } cases[] = {
        {"data end past the file", pastTheEnd, false,
         "its data end (4294967295) lies behind the end of the file (" + std::to_string(freshX.size()) +
             " bytes); it was not changed."},
        {"data end at the first signal block", insideTheSignal, false,
         "holds no whole minute of signal; it was not changed."},
        {"format mark not a recording's", notARecording, false, "its format mark ("},
        {"another run holds it", freshX, true, "is being analysed by another run; it was not changed."},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path root = scratch.path() / ("refused" + std::to_string(n++));
        Install(root, c.x);
        std::unique_ptr<testsupport::FOREIGN_LOCK> other;
        if (c.locked) {
            other = std::make_unique<testsupport::FOREIGN_LOCK>(testsupport::StandingLock(X(root).string(), "recording"));
            ASSERT_TRUE(other->held());
        }
        const std::vector<std::string> record =
            RunScript("timeout 30000\ncommand 4091\ndialog 744\nclick 1\ndialog 277\nclick 1\ncommand 4093\n");
        other.reset();
        std::vector<std::string> boxes;
        for (const std::string& line : record)
            if (line.rfind("message-box", 0) == 0) boxes.push_back(line);
        ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(record);
        EXPECT_EQ(boxes[0].rfind("message-box 277 ERROR | ", 0), 0u) << boxes[0];
        EXPECT_NE(boxes[0].find(c.says), std::string::npos) << boxes[0];
        EXPECT_EQ(std::count(record.begin(), record.end(), "dialog 101"), 0) << "no analysis ran";
        const std::string after = testsupport::ReadWholeFile(X(root));
        ASSERT_EQ(after.size(), c.x.size());
        // Checked before the load stamps anything: byte for byte, as the refusal says.
        EXPECT_TRUE(after == c.x) << "the recording changed";
        EXPECT_EQ(after.substr(kParamsBlockAt, kParamsBlockSize), c.x.substr(kParamsBlockAt, kParamsBlockSize));
        const std::uint32_t signal = GetU32(c.x, kFirstBlockAt);
        EXPECT_EQ(after.substr(signal), c.x.substr(signal)) << "the signal and what follows it";
        EXPECT_EQ(GetU32(after, kDataEndAt), GetU32(c.x, kDataEndAt));
        EXPECT_FALSE(fs::exists(Y(root)));
        EXPECT_EQ(testsupport::FilesEndingIn(root / "data", ".tmp"), "");
        const std::string journal = testsupport::ReadWholeFile(root / "params" / "journal.txt");
        EXPECT_NE(journal.find("anal <FAILED>"), std::string::npos);
    }
}

}  // namespace

namespace {

// A recording cut inside its last minute is analysed up to the cut by the program as by the
// analysis tool: one warning names the minute (no error claims a refusal), the analysis
// runs, its result reads whole, and the signal before the cut stays byte for byte.
TEST_F(DamagedRecordOpenTest, ACutRecordingIsAnalysedUpToTheCutWithOneWarning) {
    const std::string cut = freshX.substr(0, freshX.size() - 1500);
    const fs::path root = scratch.path() / "cut";
    Install(root, cut);
    const std::vector<std::string> record = RunScript(
        "timeout 60000\ncommand 4091\ndialog 744\nclick 1\ndialog 277\nclick 1\nended 101\ncommand 4093\n");
    std::vector<std::string> boxes;
    for (const std::string& line : record)
        if (line.rfind("message-box", 0) == 0) boxes.push_back(line);
    ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(record);
    EXPECT_EQ(boxes[0], "message-box 277 WARNING | The recording \"..\\data\\" + std::string(kName) +
                            ".X00\" ends inside minute 2: its signal data is cut or damaged there. Only the 1 whole "
                            "minutes before it are analysed.");
    EXPECT_EQ(std::count(record.begin(), record.end(), "dialog 101"), 1) << "one analysis ran";
    std::string error;
    EXPECT_TRUE(CheckResultFile(Y(root).string(), &error)) << error;
    const std::string after = testsupport::ReadWholeFile(X(root));
    const std::uint32_t signal = GetU32(cut, kFirstBlockAt);
    ASSERT_GE(after.size(), cut.size());
    EXPECT_TRUE(after.compare(signal, cut.size() - signal, cut, signal, cut.size() - signal) == 0) << "signal bytes";
}

}  // namespace
