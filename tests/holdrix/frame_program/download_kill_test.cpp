// A download whose program is killed after the transfer, while the new recording's first
// analysis runs, over a scratch runtime tree and a simulated CVR-5 recorder:
//   - the recording is on the disk with its patient and not hidden: hx-records lists it, the
//     next start's Open Data opens it with its whole signal and analyses it;
//   - a recording an earlier run left hidden in that state (opened, its patient not yet
//     written) is listed again at the next start, the dead run's working-file temporaries
//     removed, the operator told (box and journal); so is a download never opened (a kill
//     while READ PATIENT DATA was open, or the tool's, not yet named); one another run holds
//     is left as it is;
//   - a new read that finds its dated name taken says why and what to do, never a bare
//     "CompressOpen".
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "program_run.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

const std::string kBin = std::string(HOLDRIX_BINARY_DIR) + "/bin/";

bool WaitFor(const std::function<bool()>& done, int milliseconds) {
    for (int waited = 0; waited < milliseconds; waited += 10) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

std::string Tool(const std::string& line, int* code) {
    return testsupport::RunCommand(kBin + line, code);
}

class DownloadKill : public ::testing::Test {
protected:
    void SetUp() override {
        release = testsupport::InstallRuntimeTree(dir.path());
        data = dir.path() / "data";
        int code = -1;
        fs::create_directories(dir.path() / "src");
        // Long enough that its first analysis is still running when the kill comes.
        Tool("hx-synthrec --minutes 20 --leads 3 --rate 72 '" + (dir.path() / "src").string() + "' KILL0001 2>&1", &code);
        ASSERT_EQ(code, 0);
        source = (dir.path() / "src" / "KILL0001.X00").string();
        const std::string made =
            Tool("hx-recsim make --kind cvr5 '" + (dir.path() / "sim").string() + "' '" + source + "' 2>&1", &code);
        ASSERT_EQ(code, 0) << made;
    }
    std::string Sim() const { return "HOLDRIX_RECORDER_SIM='" + (dir.path() / "sim").string() + "'"; }
    std::string Samples(const std::string& recording) const {
        int code = -1;
        const std::string out = Tool("hx-recdump --samples '" + recording + "'", &code);
        EXPECT_EQ(code, 0) << recording;
        return out;
    }
    std::string Listed() const {
        int code = -1;
        const std::string out = Tool("hx-records '" + data.string() + "'", &code);
        EXPECT_EQ(code, 0);
        return out;
    }
    // The data folder's dated recordings ("MMDDhhmm.X<tens><year>").
    std::vector<fs::path> Recordings() const {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(data)) {
            const std::string name = e.path().filename().string();
            if (name.size() == 12 && name[8] == '.' && name[9] == 'X') found.push_back(e.path());
        }
        return found;
    }
    int Run(const std::string& script) {
        testsupport::WriteWholeFile(release / "run.script", script);
        fs::remove(release / "record.txt");
        return testsupport::RunProgram(release, "--script run.script --record record.txt", Sim());
    }
    // The program started in the background under `script`, headless, to be killed: its id.
    pid_t Start(const std::string& script) {
        testsupport::WriteWholeFile(release / "kill.script", script);
        testsupport::WriteWholeFile(release / "lsan.supp", "leak:libfontconfig.so\n");
        const std::string command = "cd '" + release.string() + "' && (exec env -u DISPLAY " + Sim() +
                                    " LSAN_OPTIONS=suppressions=lsan.supp '" + kBin +
                                    "holdrix' --script kill.script > kill.out 2>&1 & echo $! > kill.pid)";
        if (std::system(command.c_str()) != 0) return -1;
        return static_cast<pid_t>(std::stol(testsupport::ReadWholeFile(release / "kill.pid")));
    }
    std::string Record() const { return testsupport::ReadWholeFile(release / "record.txt"); }
    std::string Journal() const { return testsupport::ReadWholeFile(dir.path() / "params" / "journal.txt"); }
    std::string Output() const { return testsupport::ReadWholeFile(release / "program.out"); }

    testsupport::ScratchDir dir;
    fs::path release, data;
    std::string source;
};

// Read Recorder of the CVR-5 recorder's first record for a new patient, OK once the transfer
// is done: the recording opens and its analysis runs under dialog 101.
const char kReadAndAnalyse[] = "timeout 300000\ncommand 4092\ndialog 741\nselect 1000 0\nclick 1\ndialog 778\n"
                               "select 1000 0\nclick 1\ndialog 268\nclick 1033\ndialog 274\nset 1040 Kill Patient\n"
                               "set 1041 KILL-1\ncheck 1053 1\nuntil 1037 Transfer Done.\nclick 1\ndialog 101\n"
                               "wait 600000\ncommand 4093\n";
// Open Data opens the first recording of the list; its analysis runs to its end; Exit.
const char kOpenAndAnalyse[] = "timeout 300000\ncommand 4091\ndialog 744\nclick 1\ndialog 101\nended 101\nwait 500\n"
                               "command 4093\n";

TEST_F(DownloadKill, AKillDuringTheFirstAnalysisLeavesTheRecordingListedWithItsWholeSignal) {
    const pid_t pid = Start(kReadAndAnalyse);
    ASSERT_GT(pid, 0);
    // The analysis has its buffers and is reading the recording.
    const bool analysing = WaitFor([&] { return Journal().find("anal <END malloc>") != std::string::npos; }, 300000);
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    ASSERT_TRUE(analysing) << Journal() << testsupport::ReadWholeFile(release / "kill.out");
    ASSERT_TRUE(WaitFor([&] { return kill(pid, 0) != 0; }, 30000));
    ASSERT_EQ(Journal().find("anal <MSG_ANAL_END>"), std::string::npos) << "the analysis ended before the kill";

    const std::vector<fs::path> left = Recordings();
    ASSERT_EQ(left.size(), 1u);
    const std::string recording = left[0].string();
    const std::string header = testsupport::ReadWholeFile(recording).substr(0, 40);
    EXPECT_EQ(static_cast<unsigned char>(header[24]), 0u) << "the recording is still hidden";
    EXPECT_EQ(header.substr(25, 12), "Kill Patient");
    EXPECT_NE(Listed().find("Kill Patient\tKILL-1\t"), std::string::npos) << Listed();

    // The next start lists it: Open Data opens it, it holds the recorder's whole signal and
    // its analysis runs to its end.
    ASSERT_EQ(Run(kOpenAndAnalyse), 0) << Output() << Record();
    EXPECT_NE(Record().find("end 744 1"), std::string::npos) << Record();
    EXPECT_TRUE(Samples(recording) == Samples(source)) << "the recording does not hold the whole signal";
    std::string result = recording;
    result[result.size() - 3] = 'Y';
    EXPECT_TRUE(fs::exists(result)) << Journal();
    EXPECT_EQ(testsupport::FilesEndingIn(data, ".__x"), "");
}

// The program killed while READ PATIENT DATA is open, the transfer done: the recording is
// whole under its dated name, hidden, never opened. The next start lists it with a word; it
// opens from the list with the recorder's whole signal.
TEST_F(DownloadKill, AKillWhileThePatientIsAskedLeavesTheRecordingListedAtTheNextStart) {
    const pid_t pid = Start("timeout 300000\ncommand 4092\ndialog 741\nselect 1000 0\nclick 1\ndialog 778\n"
                            "select 1000 0\nclick 1\ndialog 268\nclick 1033\ndialog 274\nset 1040 Kill Patient\n"
                            "until 1037 Transfer Done.\nwait 600000\n");
    ASSERT_GT(pid, 0);
    // The transfer is done: the recording took its dated name, and the dialog still asks.
    const bool read = WaitFor([&] { return Recordings().size() == 1 && !fs::exists(data / "x.tr"); }, 300000);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    ASSERT_TRUE(read) << Journal() << testsupport::ReadWholeFile(release / "kill.out");
    ASSERT_TRUE(WaitFor([&] { return kill(pid, 0) != 0; }, 30000));
    const std::string recording = Recordings()[0].string();
    ASSERT_EQ(static_cast<unsigned char>(testsupport::ReadWholeFile(recording)[24]), 0xFFu);
    ASSERT_EQ(Listed(), "");

    ASSERT_EQ(Run("timeout 20000\ndialog 277\nclick 1\n" + std::string(kOpenAndAnalyse)), 0) << Output() << Record();
    const std::string name = Recordings()[0].filename().string();
    EXPECT_NE(Record().find("message-box 277 WARNING | The download \"..\\data\\" + name +
                            "\" was read but never given its patient"),
              std::string::npos)
        << Record();
    EXPECT_NE(Journal().find("  ->-> The download \"..\\data\\" + name + "\" was read but never given its patient"),
              std::string::npos)
        << Journal();
    EXPECT_NE(Listed().find("-\t-\t"), std::string::npos) << Listed();
    EXPECT_NE(Listed().find(name), std::string::npos) << Listed();
    EXPECT_NE(Record().find("end 744 1"), std::string::npos) << Record();
    EXPECT_TRUE(Samples(recording) == Samples(source)) << "the recording does not hold the whole signal";
    std::string result = recording;
    result[result.size() - 3] = 'Y';
    EXPECT_TRUE(fs::exists(result)) << Journal();
}

// A dated name for `secondsAhead` from now, as the download names its recording.
std::string DatedName(int secondsAhead) {
    const std::time_t when = std::time(nullptr) + secondsAhead;
    std::tm t{};
    localtime_r(&when, &t);
    char name[16];
    const int year = t.tm_year + 1900;
    const char code = year < 2008 ? static_cast<char>('0' + year % 10) : year <= 2019 ? static_cast<char>('a' + year - 2008) : 'm';
    std::snprintf(name, sizeof name, "%02d%02d%02d%02d.X%d%c", t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min,
                  t.tm_sec / 10, code);
    return name;
}

// What an earlier run killed during the first analysis left: the downloaded recording with
// the open date of its first open stamped and its hide mark still set, and the working
// files' temporaries of a write-back cut before its set file.
TEST_F(DownloadKill, AHiddenRecordingAKilledIntakeLeftIsListedAgainAtTheNextStart) {
    int code = -1;
    const std::string read = testsupport::RunCommand(Sim() + " " + kBin + "hx-recread cvr5 '" + data.string() + "' 2>&1", &code);
    ASSERT_EQ(code, 0) << read;
    ASSERT_EQ(Recordings().size(), 1u);
    const fs::path cut = Recordings()[0];
    // Two more downloads beside it: one never opened (the tool's, not yet named), one opened
    // and held by a live run (an analysis by a tool).
    const fs::path unopened = data / "12312359.X5m", held = data / "01010102.X0m";
    fs::copy_file(cut, unopened);
    std::string bytes = testsupport::ReadWholeFile(cut);
    ASSERT_EQ(static_cast<unsigned char>(bytes[24]), 0xFFu);
    bytes[132 + 9] = 126;  // the open year (since 1900) of the summary head
    bytes[132 + 11] = 100;  // its day of the year
    testsupport::WriteWholeFile(cut, bytes);
    testsupport::WriteWholeFile(held, bytes);
    testsupport::WriteWholeFile(data / "tmp_x.__x", bytes.substr(0, 5000));
    testsupport::WriteWholeFile(data / "tmp_y.__y", "half a result");
    std::string unopenedBytes = testsupport::ReadWholeFile(unopened);
    ASSERT_EQ(Listed(), "");

    const int lock = open(held.c_str(), O_RDONLY);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
    ASSERT_EQ(Run("timeout 20000\ndialog 277\nclick 1\ndialog 277\nclick 1\n" + std::string(kOpenAndAnalyse)), 0)
        << Output() << Record();
    close(lock);
    const std::string record = Record();
    const std::string told = "message-box 277 WARNING | The download \"..\\data\\" + cut.filename().string() +
                             "\" was cut short after it was read";
    EXPECT_NE(record.find(told), std::string::npos) << record;
    EXPECT_NE(record.find("It is listed again with all the signal it holds"), std::string::npos) << record;
    EXPECT_NE(record.find("tmp_x.__x"), std::string::npos) << record;
    EXPECT_NE(Journal().find("  ->-> The download \"..\\data\\" + cut.filename().string() + "\" was cut short"),
              std::string::npos)
        << Journal();
    EXPECT_NE(record.find("message-box 277 WARNING | The download \"..\\data\\12312359.X5m\" was read but never given "
                          "its patient"),
              std::string::npos)
        << record;
    EXPECT_EQ(record.find("01010102"), std::string::npos) << record;
    // Listed, opened from the list with its whole signal and analysed; the leftovers gone;
    // the unopened one listed too, only its hide mark cleared; the held one as it was.
    EXPECT_NE(Listed().find(cut.filename().string()), std::string::npos) << Listed();
    EXPECT_TRUE(Samples(cut.string()) == Samples(source));
    std::string result = cut.string();
    result[result.size() - 3] = 'Y';
    EXPECT_TRUE(fs::exists(result)) << Journal();
    EXPECT_FALSE(fs::exists(data / "tmp_x.__x"));
    EXPECT_FALSE(fs::exists(data / "tmp_y.__y"));
    unopenedBytes[24] = 0;
    EXPECT_TRUE(testsupport::ReadWholeFile(unopened) == unopenedBytes);
    EXPECT_NE(Listed().find("-\t-\t"), std::string::npos) << Listed();
    EXPECT_NE(Listed().find("12312359.X5m"), std::string::npos) << Listed();
    EXPECT_TRUE(testsupport::ReadWholeFile(held) == bytes);
    EXPECT_EQ(Listed().find("01010102"), std::string::npos) << Listed();
}

// A read whose dated name is taken (a recording of the same ten seconds is there) is refused
// with the reason and what to do, once; the recording there is left as it was.
TEST_F(DownloadKill, AReadWhoseNameIsTakenSaysWhyAndNeverABareCompressOpen) {
    std::vector<std::string> taken;
    // Every dated name of the next minute: the read falls on one of them.
    for (int ahead = 0; ahead <= 60; ahead += 10) {
        const std::string name = DatedName(ahead);
        if (fs::exists(data / name)) continue;
        testsupport::WriteWholeFile(data / name, "a patient's recording");
        taken.push_back(name);
    }
    int code = -1;
    const std::string err =
        testsupport::RunCommand(Sim() + " " + kBin + "hx-recread cvr5 '" + data.string() + "' 2>&1 >/dev/null", &code);
    EXPECT_EQ(code, 1) << err;
    EXPECT_NE(err.find("already exists; it is not overwritten. Nothing was read from the recorder; read it again in "
                       "ten seconds: the new recording then takes the next dated name."),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("CompressOpen"), std::string::npos) << err;
    for (const std::string& name : taken) EXPECT_EQ(testsupport::ReadWholeFile(data / name), "a patient's recording");
    EXPECT_NE(testsupport::ReadWholeFile(data / "journal.txt").find("CompressOpen: A recording named"),
              std::string::npos);
}

}  // namespace
