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
//     "CompressOpen";
//   - a recorder whose memory ends inside the record: the download keeps what was read and
//     says so (box and journal) with the minutes read and announced;
//   - a Cancel after "Transfer Done." (in READ PATIENT DATA, or in admission mode in the
//     admission list) asks whether to delete the recording: OK deletes it, Cancel keeps it
//     listed under "-", the journal says which;
//   - SIGTERM, SIGHUP or SIGINT while READ PATIENT DATA asks: the recording is listed at once
//     under the patient typed so far (or "-"), said on stderr and in the journal;
//   - what a run killed inside a download left ("x.tr", a patient write's "patient.tmp") is
//     taken and told by the next start.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "program_run.h"
#include "foreign_lock.h"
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

// Read Recorder of the CVR-5 recorder's first record for a new patient, up to the transfer's
// end with READ PATIENT DATA open; `typed` are its steps (the name, the ID, ...).
std::string ReadUpToTransferDone(const std::string& typed) {
    return "timeout 300000\ncommand 4092\ndialog 741\nselect 1000 0\nclick 1\ndialog 778\nselect 1000 0\nclick 1\n"
           "dialog 268\nclick 1033\ndialog 274\n" + typed + "until 1037 Transfer Done.\n";
}

// The recorder's memory ends halfway through the record its directory gives whole: the
// download keeps the minutes read, says how many of the announced ones it holds in a box and
// the journal, and the recording opens under its patient.
TEST_F(DownloadKill, ARecordTheRecordersMemoryEndsInsideIsToldInABoxAndTheJournal) {
    const fs::path memory = dir.path() / "sim" / "memory.bin";
    fs::resize_file(memory, fs::file_size(memory) / 2);
    const std::string script =
        "timeout 300000\ncommand 4092\ndialog 741\nselect 1000 0\nclick 1\ndialog 778\nselect 1000 0\nclick 1\n"
        "dialog 268\nclick 1033\ndialog 274\nset 1040 Short Patient\nset 1041 SHORT-1\ncheck 1053 1\ntimeout 60000\ndialog 277\n"
        "click 1\nuntil 1037 Transfer Done.\nclick 1\ndialog 101\nended 101\nwait 500\ncommand 4093\n";
    ASSERT_EQ(Run(script), 0) << Output() << Record();
    ASSERT_EQ(Recordings().size(), 1u);
    const std::string samples = Samples(Recordings()[0].string());
    const long minutes = static_cast<long>(std::count(samples.begin(), samples.end(), '\n')) / 7500;
    ASSERT_GE(minutes, 1);
    ASSERT_LT(minutes, 20);
    const std::string told = "The recording keeps the " + std::to_string(minutes) + " minutes read of the 20 minutes the "
                             "recorder announced";
    EXPECT_NE(Record().find("message-box 277 Warning | The download is short: the recorder's memory ends inside the "
                            "record"),
              std::string::npos)
        << Record();
    EXPECT_NE(Record().find(told), std::string::npos) << Record();
    EXPECT_NE(Journal().find(told), std::string::npos) << Journal();
    EXPECT_NE(Listed().find("Short Patient\tSHORT-1\t"), std::string::npos) << Listed();
}

// A Cancel after a download the recorder's memory cut short asks whether to delete it as cut
// short, never as read whole.
TEST_F(DownloadKill, ACancelAfterAShortDownloadAsksOfItAsCutShort) {
    const fs::path memory = dir.path() / "sim" / "memory.bin";
    fs::resize_file(memory, fs::file_size(memory) / 2);
    const std::string script = ReadUpToTransferDone("set 1040 Cancel Patient\ntimeout 60000\ndialog 277\nclick 1\n") +
                               "click 2\ntimeout 20000\ndialog 262\nclick 2\nwait 500\ncommand 4093\n";
    ASSERT_EQ(Run(script), 0) << Output() << Record();
    const std::size_t asked = Record().find("message-box 262 Warning | The download \"..\\data\\");
    ASSERT_NE(asked, std::string::npos) << Record();
    EXPECT_NE(Record().find("minutes) was cut short by the end of the recorder's memory: it holds only the minutes read, "
                            "not the whole record, and its patient was not given.\nDelete the downloaded recording?",
                            asked),
              std::string::npos)
        << Record();
    EXPECT_EQ(Record().find("was read whole", asked), std::string::npos) << Record();
    ASSERT_EQ(Recordings().size(), 1u);
}

// The station's admission mode on: the admissions name the patient in place of READ PATIENT
// DATA. False when the settings hold no [Main] section.
bool TurnAdmissionModeOn(const fs::path& release) {
    const fs::path ini = release / ".." / "params" / "Corventa.ini";
    std::string text = testsupport::ReadWholeFile(ini);
    if (text.find("AdmissionMode=1") != std::string::npos) return true;
    const std::size_t main = text.find("[Main]");
    if (main == std::string::npos) return false;
    text.insert(main + 6, "\r\nAdmissionMode=1");
    testsupport::WriteWholeFile(ini, text);
    return true;
}

// Cancel once the transfer is done, in READ PATIENT DATA or, in admission mode, in the
// admission list (the recorder's record brings no patient): the operator is asked, naming the
// recording and its minutes; OK deletes it, Cancel keeps it listed at once under "-". The
// journal says which.
TEST_F(DownloadKill, ACancelAfterTheTransferAsksWhetherToDeleteTheRecording) {
    const std::string admissionListUpToTransferDone =
        "timeout 300000\ncommand 4092\ndialog 741\nselect 1000 0\nclick 1\ndialog 778\nselect 1000 0\nclick 1\n"
        "dialog 752\nuntil 1037 Transfer Done.\n";
    const struct {
        bool admissionMode;
        int answer;
        bool kept;
        const char* journal;
    } cases[] = {
        {false, 1, false, "(20 minutes) was deleted at the operator's word (the read was cancelled)."},
        {false, 2, true, "(20 minutes) was kept without its patient at the operator's word (the read was cancelled): it "
                         "is listed under the name \"-\" until a patient is written into it."},
        {true, 2, true, "(20 minutes) was kept without its patient at the operator's word (the read was cancelled): it "
                        "is listed under the name \"-\" until a patient is written into it."},
        {true, 1, false, "(20 minutes) was deleted at the operator's word (the read was cancelled)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.admissionMode ? "admission mode, " : "") + "answer " + std::to_string(c.answer));
        for (const fs::path& old : Recordings()) fs::remove(old);
        if (c.admissionMode) ASSERT_TRUE(TurnAdmissionModeOn(release));
        const std::string upToTransferDone =
            c.admissionMode ? admissionListUpToTransferDone : ReadUpToTransferDone("set 1040 Cancel Patient\n");
        const std::string script = upToTransferDone + "click 2\ntimeout 20000\ndialog 262\nclick " +
                                   std::to_string(c.answer) + "\nwait 500\ncommand 4093\n";
        ASSERT_EQ(Run(script), 0) << Output() << Record();
        const std::size_t asked = Record().find("message-box 262 Warning | The download \"..\\data\\");
        ASSERT_NE(asked, std::string::npos) << Record();
        EXPECT_NE(Record().find("(20 minutes) was read whole, but its patient was not given.\nDelete the downloaded "
                                "recording?",
                                asked),
                  std::string::npos)
            << Record();
        EXPECT_NE(Journal().find(c.journal), std::string::npos) << Journal();
        ASSERT_EQ(Recordings().size(), c.kept ? 1u : 0u);
        if (!c.kept) continue;
        EXPECT_EQ(static_cast<unsigned char>(testsupport::ReadWholeFile(Recordings()[0])[24]), 0u);
        EXPECT_NE(Listed().find("-\t-\t"), std::string::npos) << Listed();
        EXPECT_NE(Listed().find(Recordings()[0].filename().string()), std::string::npos) << Listed();
        EXPECT_TRUE(Samples(Recordings()[0].string()) == Samples(source));
    }
}

// An end signal while READ PATIENT DATA asks, the transfer done: the recording is listed at
// once under what was typed (or "-"), and stderr and the journal say so; one while the
// transfer runs breaks it off, and says that nothing was kept.
TEST_F(DownloadKill, AnEndSignalWhileThePatientIsAskedListsTheRecordingWithWhatWasTyped) {
    const struct {
        int signal;
        const char* name;
        const char* typed;
        const char* listed;
        const char* said;
    } cases[] = {
        {SIGTERM, "SIGTERM", "set 1040 Term Patient\nset 1041 TERM-1\n", "Term Patient\tTERM-1\t",
         "listed under the patient typed so far (name \"Term Patient\", ID \"TERM-1\")."},
        {SIGHUP, "SIGHUP", "set 1040 Hup Patient\n", "Hup Patient\t-\t",
         "listed under the patient typed so far (name \"Hup Patient\", no ID)."},
        {SIGINT, "SIGINT", "", "-\t-\t", "listed under the name \"-\" (no patient was typed)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const fs::path& old : Recordings()) fs::remove(old);
        const pid_t pid = Start(ReadUpToTransferDone(c.typed) + "wait 600000\n");
        ASSERT_GT(pid, 0);
        const bool read = WaitFor([&] { return Recordings().size() == 1 && !fs::exists(data / "x.tr"); }, 300000);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ASSERT_EQ(kill(pid, c.signal), 0);
        ASSERT_TRUE(read) << Journal() << testsupport::ReadWholeFile(release / "kill.out");
        ASSERT_TRUE(WaitFor([&] { return kill(pid, 0) != 0; }, 60000));
        const std::string name = Recordings()[0].filename().string();
        const std::string out = testsupport::ReadWholeFile(release / "kill.out");
        const std::string said = std::string(c.name) + " received while the patient of the download \"..\\data\\" + name +
                                 "\" (20 minutes) was asked: it is kept and " + c.said;
        EXPECT_NE(out.find("holdrix: " + said), std::string::npos) << out;
        EXPECT_NE(Journal().find("  ->-> " + said), std::string::npos) << Journal();
        EXPECT_EQ(static_cast<unsigned char>(testsupport::ReadWholeFile(Recordings()[0])[24]), 0u);
        EXPECT_NE(Listed().find(std::string(c.listed)), std::string::npos) << Listed();
        EXPECT_NE(Listed().find(name), std::string::npos) << Listed();
        EXPECT_TRUE(Samples(Recordings()[0].string()) == Samples(source));
    }
    // During the transfer (the recorder slowed down): it is broken off, nothing is kept, and
    // that is said.
    for (const fs::path& old : Recordings()) fs::remove(old);
    int code = -1;
    Tool("hx-recsim make --kind cvr5 --rate 40 '" + (dir.path() / "sim").string() + "' '" + source + "' 2>&1", &code);
    ASSERT_EQ(code, 0);
    const pid_t pid = Start("timeout 300000\ncommand 4092\ndialog 741\nselect 1000 0\nclick 1\ndialog 778\nselect 1000 0\n"
                            "click 1\ndialog 268\nclick 1033\ndialog 274\nset 1040 Early Patient\nwait 600000\n");
    ASSERT_GT(pid, 0);
    const bool running = WaitFor([&] { return fs::exists(data / "x.tr"); }, 60000);
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    ASSERT_TRUE(running) << testsupport::ReadWholeFile(release / "kill.out");
    ASSERT_TRUE(WaitFor([&] { return kill(pid, 0) != 0; }, 60000));
    const std::string said = "SIGTERM received during a download: the transfer was broken off and nothing of it was kept";
    EXPECT_NE(testsupport::ReadWholeFile(release / "kill.out").find("holdrix: " + said), std::string::npos)
        << testsupport::ReadWholeFile(release / "kill.out");
    EXPECT_NE(Journal().find(said), std::string::npos);
    EXPECT_TRUE(Recordings().empty());
    EXPECT_FALSE(fs::exists(data / "x.tr"));
}

// What a run killed inside a download left, taken and told by the next start as the next Read
// Recorder would take it: an "x.tr" killed before its first whole minute is removed, one that
// holds whole minutes is recovered under a dated name and listed under "-"; a patient write's
// copy "patient.tmp" is removed (its recording, still hidden, listed as such).
TEST_F(DownloadKill, TheNextStartTakesAndTellsWhatAKilledDownloadLeft) {
    int code = -1;
    const std::string read = testsupport::RunCommand(Sim() + " " + kBin + "hx-recread cvr5 '" + data.string() + "' 2>&1", &code);
    ASSERT_EQ(code, 0) << read;
    ASSERT_EQ(Recordings().size(), 1u);
    // Under a name of its own: the recovery takes the dated name of these ten seconds.
    const fs::path hidden = data / "01010101.X0m";
    fs::rename(Recordings()[0], hidden);
    const std::string whole = testsupport::ReadWholeFile(hidden);
    // The writer killed: no data end, the file cut behind its header and info block (plus a
    // part of a minute), or two and a half minutes in.
    const std::size_t signal = 147817;
    const auto cutAt = [&](std::size_t size) {
        std::string bytes = whole.substr(0, size);
        bytes.replace(132 + 1104, 4, std::string(4, '\0'));
        return bytes;
    };
    testsupport::WriteWholeFile(data / "x.tr", cutAt(signal + 3000));
    testsupport::WriteWholeFile(data / "patient.tmp", whole.substr(0, 70000));
    ASSERT_EQ(Run("timeout 20000\ndialog 277\nclick 1\ndialog 277\nclick 1\ndialog 277\nclick 1\nwait 500\ncommand 4093\n"), 0)
        << Output() << Record();
    EXPECT_NE(Record().find("message-box 277 WARNING | A patient's write into a recording was cut short: the program "
                            "ended during it. Its unfinished copy \"..\\data\\patient.tmp\" was removed"),
              std::string::npos)
        << Record();
    EXPECT_NE(Record().find("message-box 277 WARNING | A download was cut short: the program ended before it was done. "
                            "The unfinished download \"..\\data\\x.tr\" held no whole minute of signal; it was removed."),
              std::string::npos)
        << Record();
    EXPECT_NE(Journal().find("  ->-> A download was cut short: the program ended before it was done. The unfinished "
                             "download \"..\\data\\x.tr\" held no whole minute"),
              std::string::npos)
        << Journal();
    EXPECT_FALSE(fs::exists(data / "x.tr"));
    EXPECT_FALSE(fs::exists(data / "patient.tmp"));
    EXPECT_NE(Listed().find(hidden.filename().string()), std::string::npos) << Listed();

    fs::remove(hidden);
    testsupport::WriteWholeFile(data / "x.tr", cutAt(signal + (whole.size() - signal) * 5 / 40));
    ASSERT_EQ(Run("timeout 20000\ndialog 277\nclick 1\nwait 500\ncommand 4093\n"), 0) << Output() << Record();
    ASSERT_EQ(Recordings().size(), 1u);
    EXPECT_FALSE(fs::exists(data / "x.tr"));
    const fs::path recovered = Recordings()[0];
    const std::string samples = Samples(recovered.string());
    const long minutes = static_cast<long>(std::count(samples.begin(), samples.end(), '\n')) / 7500;
    EXPECT_GE(minutes, 1);
    const std::string told = "A download was cut short: the program ended before it was done. The unfinished download "
                             "\"..\\data\\x.tr\" was recovered as \"..\\data\\" + recovered.filename().string() +
                             "\": the recording is partial and holds " +
                             std::to_string(minutes) + (minutes == 1 ? " minute." : " minutes.") +
                             " It is listed under the name \"-\" until a patient is written into it; read the recorder "
                             "again for its whole record.";
    EXPECT_NE(Record().find("message-box 277 WARNING | " + told), std::string::npos) << Record();
    EXPECT_NE(Journal().find(told), std::string::npos) << Journal();
    EXPECT_EQ(Record().find("never given its patient"), std::string::npos) << Record();
    EXPECT_NE(Listed().find(recovered.filename().string()), std::string::npos) << Listed();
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

    const int lock = open(testsupport::StandingLock(held.string(), "recording").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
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
