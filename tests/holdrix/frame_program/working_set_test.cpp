// The program as an unlucky operator runs it, over a scratch runtime tree: a second copy on
// the same tree, a kill inside the write-back of the working files, a kill after an edit.
//   - A second start on a tree where a copy runs refuses with the running-copy message and a
//     non-zero exit; the lock goes with the first copy however it ends.
//   - Killed before, between and after the renames of the working files' write-back, the
//     next open finds X, Y and Q as one set (all earlier or all new), says so and leaves
//     no second names or temporary files.
//   - An edit whose re-analysis did not run before a kill is re-analysed at the next open.
//   - A result left without its QRS-mix file by a kill is analysed again at the next open,
//     which makes the QRS-mix file anew.
//   - A QRS-mix file that is not the analysis's own is refused, kept aside as "<name>.bad", and
//     made anew by one full analysis at the next open, which keeps the operator's inserted
//     beat and relabels; a later open of the session analyses nothing.
//   - The full analysis a refused QRS-mix file asks for is its own recording's: another
//     recording opened after it in the session is not analysed and gets no marks.
//   - Analysis Total drops the operator's relabels (it clears the analysed mark first);
//     hx-analyse of the same relabelled recording keeps them.
//   - A QRS-mix file made anew on a full disk: Exit and stderr say that only that analysis's
//     results are lost, the edits kept and the analysis run again at the next open.
//   - A SIGTERM ends the program as a lost display does: an edit kept in the working files
//     reaches the disk, the journal says why the run ended, the exit code is 128 + 15; when
//     the disk still refuses it, stderr and the journal say that the changes are lost.
//   - A tag of the open recording by another program costs only the re-analysis Exit runs,
//     and Exit says so (the relabel stays, and the next open runs the re-analysis).
//   - A toolbar click that would leave the diagnosis form with typed text asks first; the
//     form's OK puts the diagnosis on the disk at once: a kill right after it keeps it. A
//     SIGTERM, with nobody to ask, keeps the typed text in the recording and says so.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "holdrix/base/command_ids.h"
#include "holdrix/frame/main_toolbar.h"
#include "program_run.h"
#include "foreign_lock.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kName = "12011230";

bool WaitFor(const std::function<bool()>& done, int milliseconds) {
    for (int waited = 0; waited < milliseconds; waited += 20) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

// Whether a process holds the exclusive lock of `path` now.
bool LockedElsewhere(const fs::path& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    const bool taken = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd);
    return taken;
}

class WorkingSetRun : public ::testing::Test {
protected:
    void SetUp() override {
        release = testsupport::InstallRuntimeTree(dir.path());
        data = dir.path() / "data";
        x = data / (std::string(kName) + ".X00");
        y = data / (std::string(kName) + ".Y00");
        q = data / (std::string(kName) + ".Q00");
    }
    // A two-minute recording that names its patient, analysed by the tool with event
    // thresholds of its own (`params`): the program's analysis with its defaults gives
    // another result.
    void MakeAnalysedRecording(const std::string& params) {
        const std::string bin = std::string(HOLDRIX_BINARY_DIR) + "/bin/";
        int code = -1;
        testsupport::RunCommand("cd '" + data.string() + "' && '" + bin + "hx-synthrec' --minutes 2 --v-every 7 . " +
                                    kName + " >/dev/null && '" + bin + "hx-records' tag " + kName + ".X00 'Set Test' " +
                                    kName + " >/dev/null && '" + bin + "hx-analyse' " + params + " " + kName + ".X00",
                                &code, dir.path() / "made.err");
        ASSERT_EQ(code, 0) << testsupport::ReadWholeFile(dir.path() / "made.err");
    }
    struct SET {
        std::string x, y, q;
        bool operator==(const SET&) const = default;
    };
    SET Files() const {
        return {testsupport::ReadWholeFile(x), fs::exists(y) ? testsupport::ReadWholeFile(y) : "-",
                fs::exists(q) ? testsupport::ReadWholeFile(q) : "-"};
    }
    void Put(const SET& set) {
        testsupport::WriteWholeFile(x, set.x);
        testsupport::WriteWholeFile(y, set.y);
        testsupport::WriteWholeFile(q, set.q);
    }
    // What a write-back, an analysis or an edit leaves in the data folder besides the set:
    // second names, set files, temporary files, re-analysis marks.
    std::string Others() const {
        std::string names;
        for (const char* suffix : {".old", ".set", ".__x", ".__y", ".__q", ".tmp", ".pending"})
            names += testsupport::FilesEndingIn(data, suffix);
        return names;
    }
    int Run(const std::string& script, const std::string& environment = "") {
        testsupport::WriteWholeFile(release / "run.script", script);
        fs::remove(release / "record.txt");
        return testsupport::RunProgram(release, "--script run.script --record record.txt", environment);
    }
    std::string Record() const { return testsupport::ReadWholeFile(release / "record.txt"); }
    std::string Journal() const { return testsupport::ReadWholeFile(dir.path() / "params" / "journal.txt"); }
    std::string Output() const { return testsupport::ReadWholeFile(release / "program.out"); }
    // Starts the program in the background; its process id.
    pid_t Start(const std::string& script, const std::string& out) {
        testsupport::WriteWholeFile(release / "background.script", script);
        testsupport::WriteWholeFile(release / "lsan.supp", "leak:libfontconfig.so\n");
        const std::string command = "cd '" + release.string() + "' && (env -u DISPLAY LSAN_OPTIONS=suppressions=lsan.supp '" +
                                    std::string(HOLDRIX_BINARY_DIR) + "/bin/holdrix' --script background.script > " + out +
                                    " 2>&1 & echo $! > background.pid)";
        if (std::system(command.c_str()) != 0) return -1;
        return static_cast<pid_t>(std::stol(testsupport::ReadWholeFile(release / "background.pid")));
    }

    testsupport::ScratchDir dir;
    fs::path release, data, x, y, q;
};

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Open Data opens the only recording; the script goes on with `then`.
std::string OpenData(const std::string& then) { return "timeout 120000\ncommand 4091\ndialog 744\nclick 1\n" + then; }
// Analysis Total asked and confirmed, its progress dialog to its end, Exit.
const char kAnalysisTotal[] = "command 4087\ndialog 262\nclick 1\ndialog 101\nended 101\nwait 500\ncommand 4093\n";

TEST_F(WorkingSetRun, ASecondCopyOnTheSameTreeRefusesUntilTheFirstIsGone) {
    const fs::path lock = dir.path() / "params" / "holdrix.lock";
    const pid_t first = Start("timeout 120000\nwait 100000\ncommand 4093\n", "first.out");
    ASSERT_GT(first, 0);
    ASSERT_TRUE(WaitFor([&] { return LockedElsewhere(lock); }, 60000)) << Journal();
    // The second copy: the running-copy message, its journal line, a failure to its caller.
    EXPECT_EQ(Run("command 4093\n"), 255) << Output();
    EXPECT_NE(Output().find("[Warning!] The program already runs on this computer!"), std::string::npos) << Output();
    EXPECT_NE(Journal().find("W8 stop (already run)"), std::string::npos) << Journal();
    // Killed, the first copy holds nothing: a third start runs to its Exit.
    ASSERT_EQ(kill(first, SIGKILL), 0);
    ASSERT_TRUE(WaitFor([&] { return !LockedElsewhere(lock); }, 30000));
    EXPECT_EQ(Run("command 4093\n"), 0) << Output();
}

// A copy on another runtime tree whose settings name the first copy's data folder refuses,
// naming the folder, while the first runs; the folder goes with the first copy however it
// ends.
TEST_F(WorkingSetRun, ACopyOnAnotherTreeWithTheSameDataFolderRefusesUntilTheFirstIsGone) {
    const pid_t first = Start("timeout 120000\nwait 100000\ncommand 4093\n", "first.out");
    ASSERT_GT(first, 0);
    ASSERT_TRUE(WaitFor([&] { return LockedElsewhere(testsupport::StandingLock(data.string(), "folder")); }, 60000)) << Journal();
    testsupport::ScratchDir other;
    const fs::path otherRelease = testsupport::InstallRuntimeTree(other.path());
    const fs::path otherIni = other.path() / "params" / "Corventa.ini";
    std::string ini = testsupport::ReadWholeFile(otherIni);
    const std::size_t at = ini.find("DataPath=..\\data\\");
    ASSERT_NE(at, std::string::npos) << ini;
    ini.replace(at, std::strlen("DataPath=..\\data\\"), "DataPath=" + data.string() + "/");
    testsupport::WriteWholeFile(otherIni, ini);
    testsupport::WriteWholeFile(otherRelease / "run.script", "command 4093\n");
    EXPECT_EQ(testsupport::RunProgram(otherRelease, "--script run.script"), 255);
    const std::string told = testsupport::ReadWholeFile(otherRelease / "program.out");
    EXPECT_NE(told.find("is writing into the folder \"" + data.string() + "/\" now"), std::string::npos) << told;
    ASSERT_EQ(kill(first, SIGKILL), 0);
    ASSERT_TRUE(WaitFor([&] { return !LockedElsewhere(testsupport::StandingLock(data.string(), "folder")); }, 30000));
    EXPECT_EQ(testsupport::RunProgram(otherRelease, "--script run.script"), 0)
        << testsupport::ReadWholeFile(otherRelease / "program.out");
}

TEST_F(WorkingSetRun, AKillInsideTheWriteBackLeavesOneWholeSetAndTheNextOpenSaysSo) {
    MakeAnalysedRecording("--param vtRate=60 --param pauseSeconds=1");
    const SET analysed = Files();
    const std::string openAndExit = OpenData("wait 500\ncommand 4093\n");
    // The two sets a run may leave, as a plain open of each leaves them.
    ASSERT_EQ(Run(openAndExit), 0) << Output();
    const SET earlier = Files();
    ASSERT_EQ(Run(OpenData(kAnalysisTotal)), 0) << Output() << Record();
    ASSERT_EQ(Run(openAndExit), 0) << Output();
    const SET later = Files();
    ASSERT_NE(earlier.y, later.y);
    ASSERT_NE(earlier.x, later.x);
    EXPECT_EQ(Others(), "");

    // The analysis's write-back replaces X, Y and Q in this order: step 2 comes between the
    // renames of X and Y, step 3 between those of Y and Q. (The kills before the first and
    // after the last rename are the cheaper cases of memory_files_test.)
    for (int step = 2; step <= 3; ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        Put(analysed);
        EXPECT_NE(Run(OpenData(kAnalysisTotal), "HOLDRIX_WRITEBACK_KILL_STEP=" + std::to_string(step)), 0);
        ASSERT_TRUE(fs::exists(x.string() + ".set")) << Others();
        // The kill left a mixed set: the new X beside the earlier Y, or the new X and Y beside
        // the earlier Q (here the same list as the new one: the thresholds that differ do
        // not change it).
        const SET killed = Files();
        EXPECT_EQ(killed.x, later.x);
        EXPECT_EQ(killed.y, step == 2 ? earlier.y : later.y);
        // The next open puts the set right and says which way.
        ASSERT_EQ(Run(OpenData("dialog 277\nclick 1\nwait 500\ncommand 4093\n")), 0) << Output() << Record();
        const std::string said = "was cut short between its files; the earlier files were put back";
        EXPECT_NE(Record().find("message-box 277 WARNING | The last write-back of the working files "
                                "\"..\\data\\12011230.X00\", \"..\\data\\12011230.Y00\", \"..\\data\\12011230.Q00\""),
                  std::string::npos)
            << Record();
        EXPECT_NE(Record().find(said), std::string::npos) << Record();
        EXPECT_TRUE(Files() == earlier);
        EXPECT_EQ(Others(), "");
    }
    // The tool's analysis of the recording settles a torn set the same way before it runs.
    Put(analysed);
    EXPECT_NE(Run(OpenData(kAnalysisTotal), "HOLDRIX_WRITEBACK_KILL_STEP=2"), 0);
    int code = -1;
    testsupport::RunCommand("cd '" + data.string() + "' && '" + std::string(HOLDRIX_BINARY_DIR) +
                                "/bin/hx-analyse' --keep-params " + kName + ".X00",
                            &code, dir.path() / "tool.err");
    EXPECT_EQ(code, 0) << testsupport::ReadWholeFile(dir.path() / "tool.err");
    EXPECT_NE(testsupport::ReadWholeFile(data / "journal.txt").find("was cut short between its files; the earlier "
                                                                    "files were put back"),
              std::string::npos);
    EXPECT_EQ(Others(), "");
}

TEST_F(WorkingSetRun, AnEditWhoseReanalysisWasCutShortIsReanalysedAtTheNextOpen) {
    MakeAnalysedRecording("");
    const fs::path pending = x.string() + ".pending";
    // An ST offset edit asks for the re-analysis; the program is killed before it runs.
    const pid_t first = Start(OpenData("wait 500\ncommand 4134\ncommand 2383\nwait 100000\ncommand 4093\n"), "first.out");
    ASSERT_GT(first, 0);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(pending); }, 90000)) << Journal();
    ASSERT_EQ(kill(first, SIGKILL), 0);
    EXPECT_NE(testsupport::ReadWholeFile(pending).find("class 1\n"), std::string::npos);
    ASSERT_TRUE(WaitFor([&] { return !LockedElsewhere(dir.path() / "params" / "holdrix.lock"); }, 30000));

    // The next open finds the mark and re-analyses before the view; at Exit its result is
    // on the disk and the mark is gone.
    const std::size_t before = Journal().size();
    ASSERT_EQ(Run(OpenData("dialog 101\nended 101\nwait 500\ncommand 4093\n")), 0) << Output() << Record();
    const std::string journal = Journal().substr(before);
    const std::size_t taken = journal.find("  ->-> anal_need (earlier session)");
    EXPECT_NE(taken, std::string::npos) << journal;
    EXPECT_NE(journal.find("  ->-> reanal_2:<", taken), std::string::npos) << journal;
    EXPECT_FALSE(fs::exists(pending));
    EXPECT_EQ(Others(), "");
}

// A run killed between the renames of the result and the QRS-mix file leaves the new result
// and the QRS-mix file under its temporary name. The next open says so, analyses the
// recording again (as a re-analysis an edit asked for) and leaves the set whole.
TEST_F(WorkingSetRun, AResultLeftWithoutItsMixFileIsAnalysedAgainAtTheNextOpen) {
    MakeAnalysedRecording("");
    const std::string mix = testsupport::ReadWholeFile(q);
    fs::rename(q, q.string() + ".tmp");
    const std::size_t before = Journal().size();
    ASSERT_EQ(Run(OpenData("dialog 277\nclick 1\ndialog 101\nended 101\nwait 500\ncommand 4093\n")), 0)
        << Output() << Record();
    EXPECT_NE(Record().find("has a result file without its QRS-mix file"), std::string::npos) << Record();
    // Noted and taken at this open: one analysis, which carries the beat list over.
    const std::string journal = Journal().substr(before);
    EXPECT_EQ(Count(journal, "  ->-> anal:<"), 1u) << journal;
    EXPECT_NE(journal.find("the beat list as it stands is carried over"), std::string::npos) << journal;
    ASSERT_TRUE(fs::exists(q)) << Journal();
    EXPECT_EQ(testsupport::ReadWholeFile(q).size(), mix.size());
    EXPECT_EQ(Others(), "");
}

int FusionBeats(const fs::path& result) { return testsupport::BeatsLabelled(result, 0x20); }

// Full disclosure, a right drag over its first strip and TO_F: the range's beats become F.
const std::string kRelabelF = "command 4108\nwait 1000\nmouse rdown 150 859\nmouse move 700 859\nmouse move 1250 859\n"
                              "mouse rup 1250 859\ncommand 2373\n";

// The operator relabels a range F; Analysis Total starts afresh and the F beats are gone,
// while hx-analyse of the same relabelled recording carries them over (as the docs say).
TEST_F(WorkingSetRun, AnalysisTotalDropsTheRelabelsThatHxAnalyseKeeps) {
    MakeAnalysedRecording("");
    ASSERT_EQ(Run(OpenData("wait 1000\n" + kRelabelF + "wait 500\ncommand 4093\n")), 0)
        << Output() << Record();
    const int relabelled = FusionBeats(y);
    ASSERT_GE(relabelled, 2) << Journal();
    // The same relabelled recording beside it, for hx-analyse.
    const fs::path copy = dir.path() / "copy";
    fs::create_directory(copy);
    for (const fs::path& f : {x, y, q}) fs::copy_file(f, copy / f.filename());
    ASSERT_EQ(Run(OpenData(kAnalysisTotal)), 0) << Output() << Record();
    EXPECT_NE(Journal().find("  -> ANALTOT"), std::string::npos);
    EXPECT_EQ(FusionBeats(y), 0);
    int code = -1;
    testsupport::RunCommand("'" + std::string(HOLDRIX_BINARY_DIR) + "/bin/hx-analyse' '" + (copy / x.filename()).string() + "'",
                            &code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(FusionBeats(copy / y.filename()), relabelled);
}

// Each beat of a result file as hx-ydump prints it: position, label and first word (its RR
// and the operator's edit mark); one line a beat.
std::string BeatList(const fs::path& result) {
    int code = -1;
    std::istringstream in(testsupport::RunCommand(std::string(HOLDRIX_BINARY_DIR) + "/bin/hx-ydump '" +
                                                      result.string() + "'",
                                                  &code));
    if (code != 0) return "hx-ydump failed";
    std::string list;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream f(line);
        std::string field[15];
        for (std::string& v : field) f >> v;
        list += field[1] + " " + field[3] + " " + field[14] + "\n";
    }
    return list;
}

// On record 208 the operator inserts two beats (a click on the ECG strip, Insert, TO_N), one
// of them 7 samples behind a beat the analysis found, and relabels a range F. The QRS-mix
// file is then not the analysis's own (another recording's took its name): its screen
// refuses it and keeps it aside, the next open analyses the recording once, carrying the
// beat list as it stands over, and every edit stays (both inserted beats among them); the
// opens after it analyse nothing, and the new QRS-mix file opens.
TEST_F(WorkingSetRun, ARefusedMixFileIsMadeAnewOnceAndTheEditsStay) {
    const fs::path other = dir.path() / "other";
    fs::create_directory(other);
    if (!testsupport::AnalyseMitdbRecord("208", data) || !testsupport::AnalyseMitdbRecord("119", other))
        GTEST_SKIP() << "no MIT-BIH records 208 and 119 in " << testsupport::SharedDataDir();
    x = data / "208.X00";
    y = data / "208.Y00";
    q = data / "208.Q00";
    int code = -1;
    testsupport::RunCommand("cd '" + data.string() + "' && '" + std::string(HOLDRIX_BINARY_DIR) +
                                "/bin/hx-records' tag 208.X00 'Set Test' 208",
                            &code);
    ASSERT_EQ(code, 0);
    const std::string analysed = BeatList(y);
    // Two beats inserted: at x 491 (sample 24995, between found beats) and at x 465 (24962,
    // 7 samples behind the found beat at 24955).
    std::string insert = "command 4108\nwait 1000\nmouse down 400 300\nmouse up 400 300\nwait 1000\n";
    for (const char* x : {"491", "465"})
        insert += std::string("mouse down ") + x + " 836\nmouse up " + x + " 836\nwait 500\nmouse down 15 886\nmouse up 15 886\n" +
                  "wait 500\ncommand 2370\nwait 1000\n";
    ASSERT_EQ(Run(OpenData("wait 1000\n" + insert + kRelabelF + "wait 500\ncommand 4093\n")), 0) << Output() << Record();
    const std::string edited = BeatList(y);
    ASSERT_EQ(Count(edited, "\n"), Count(analysed, "\n") + 2) << "the inserted beats";
    ASSERT_NE(edited.find("\n24962 "), std::string::npos) << edited;
    const int relabelled = FusionBeats(y);
    ASSERT_GE(relabelled, 2);

    const std::string foreign = testsupport::ReadWholeFile(other / "119.Q00");
    testsupport::WriteWholeFile(q, foreign);
    const std::size_t before = Journal().size();
    const std::string open = "command 4091\ndialog 744\nclick 1\n";
    ASSERT_EQ(Run("timeout 120000\n" + open + "wait 1000\ncommand 2431\ndialog 277\nclick 1\nwait 500\n" + open +
                  "dialog 101\nended 101\nwait 500\n" + open + "wait 1000\n" + open +
                  "wait 1000\ncommand 2431\nwait 1000\ncommand 4093\n"),
              0)
        << Output() << Record();
    const std::string record = Record();
    EXPECT_NE(record.find("message-box 277 Error! | The QRS-mix file \"..\\data\\208.Q00\" is not this analysis's: "),
              std::string::npos)
        << record;
    EXPECT_NE(record.find("It is kept as \"..\\data\\208.Q00.bad\" and not shown. The recording is analysed again at "
                          "its next open, which makes the QRS-mix file anew; the beat list as it stands, with the "
                          "beats relabelled or inserted here, is carried over."),
              std::string::npos)
        << record;
    EXPECT_EQ(Count(record, "message-box"), 1u) << "the new QRS-mix file opens: " << record;
    EXPECT_EQ(testsupport::ReadWholeFile(q.string() + ".bad"), foreign);
    const std::string journal = Journal().substr(before);
    EXPECT_EQ(Count(journal, "  ->-> anal:<"), 1u) << journal;
    EXPECT_NE(journal.find("  ->-> !!! The QRS-mix file \"..\\data\\208.Q00\" is not this analysis's"), std::string::npos)
        << journal;
    EXPECT_NE(journal.find("  ->-> QRS-mix file made anew by a full analysis of <..\\data\\208.X00>: the beat list "
                           "as it stands is carried over"),
              std::string::npos)
        << journal;
    EXPECT_EQ(BeatList(y), edited);
    EXPECT_EQ(FusionBeats(y), relabelled);
    EXPECT_NE(testsupport::ReadWholeFile(q), foreign);
    EXPECT_EQ(Others(), "");
}

// The QRS-mix screen refuses recording A's file (another recording's took its name): the full
// analysis that makes it anew is asked for A alone. Recording B, opened twice after it in the
// same session, is not analysed, its result files are not rewritten and it gets no marks file; A's
// marks file still asks for A's analysis.
TEST_F(WorkingSetRun, ARefusedMixFileAsksForItsOwnRecordingsAnalysisOnly) {
    MakeAnalysedRecording("");
    const std::string other = "12011231";
    const fs::path otherX = data / (other + ".X00"), otherY = data / (other + ".Y00"), otherQ = data / (other + ".Q00");
    const std::string bin = std::string(HOLDRIX_BINARY_DIR) + "/bin/";
    int code = -1;
    testsupport::RunCommand("cd '" + data.string() + "' && '" + bin + "hx-synthrec' --minutes 3 --v-every 5 . " + other +
                                " >/dev/null && '" + bin + "hx-records' tag " + other + ".X00 'Zed Other' " + other +
                                " >/dev/null && '" + bin + "hx-analyse' " + other + ".X00 >/dev/null",
                            &code, dir.path() / "made.err");
    ASSERT_EQ(code, 0) << testsupport::ReadWholeFile(dir.path() / "made.err");
    testsupport::WriteWholeFile(q, testsupport::ReadWholeFile(otherQ));
    // The open stamps its date into the recording; the result files are the analysis's.
    const std::string resultBefore = testsupport::ReadWholeFile(otherY), mixBefore = testsupport::ReadWholeFile(otherQ);
    const auto otherTime = fs::last_write_time(otherY);
    const std::size_t journalBefore = Journal().size();
    // The browser lists the patients by name: "Set Test" (this recording), then "Zed Other".
    const std::string openA = "command 4091\ndialog 744\nselect 1016 0\nclick 1\nwait 1000\n";
    const std::string openB = "command 4091\ndialog 744\nselect 1016 1\nclick 1\nwait 1000\n";
    ASSERT_EQ(Run("timeout 120000\n" + openA + "command 2431\ndialog 277\nclick 1\nwait 500\n" + openB + "command 4108\n" +
                  "wait 500\n" + openB + "wait 500\ncommand 4093\n"),
              0)
        << Output() << Record();
    const std::string journal = Journal().substr(journalBefore);
    EXPECT_NE(journal.find("load ECG record:<..\\data\\" + other + ".X00>"), std::string::npos) << journal;
    EXPECT_NE(Record().find("is not this analysis's"), std::string::npos) << Record();
    EXPECT_EQ(Count(journal, "  ->-> anal:<"), 0u) << journal;
    EXPECT_EQ(Count(journal, "  ->-> reanal_"), 0u) << journal;
    EXPECT_TRUE(testsupport::ReadWholeFile(otherY) == resultBefore) << "the other recording's result was rewritten";
    EXPECT_TRUE(testsupport::ReadWholeFile(otherQ) == mixBefore) << "the other recording's QRS-mix file was rewritten";
    EXPECT_TRUE(fs::last_write_time(otherY) == otherTime);
    EXPECT_FALSE(fs::exists(otherX.string() + ".pending"));
    EXPECT_NE(testsupport::ReadWholeFile(x.string() + ".pending").find("mixfile 1\n"), std::string::npos);
}

// The operator relabels a range F, and the QRS-mix screen refuses the QRS-mix file (another
// recording's took its name). The next open runs the full analysis that makes it anew on a
// full disk (every file of the run is limited to 100,000 bytes, as in the download test): its
// results cannot be written back. Exit says what quitting loses and what is kept: only that
// analysis's results (the relabel is on the disk, and the next open runs the analysis again),
// never "Quit and lose the changes?"; stderr says the same. The next open with room on the
// disk does run it, and the relabel stays.
TEST_F(WorkingSetRun, AMixFileRemakeOnAFullDiskSaysWhatIsKept) {
    const std::string bin = std::string(HOLDRIX_BINARY_DIR) + "/bin/";
    int code = -1;
    testsupport::RunCommand("cd '" + data.string() + "' && '" + bin + "hx-synthrec' --minutes 40 --v-every 7 . " + kName +
                                " >/dev/null && '" + bin + "hx-records' tag " + kName + ".X00 'Set Test' " + kName +
                                " >/dev/null && '" + bin + "hx-analyse' " + kName + ".X00 >/dev/null && mkdir ../other && cd ../other && '" +
                                bin + "hx-synthrec' --minutes 3 . other >/dev/null && '" + bin + "hx-analyse' other.X00 >/dev/null",
                            &code, dir.path() / "made.err");
    ASSERT_EQ(code, 0) << testsupport::ReadWholeFile(dir.path() / "made.err");
    ASSERT_GT(fs::file_size(x), 150000u) << "the recording must not fit the limit";
    const std::string foreign = testsupport::ReadWholeFile(dir.path() / "other" / "other.Q00");
    testsupport::WriteWholeFile(q, foreign);
    ASSERT_EQ(Run(OpenData("wait 1000\n" + kRelabelF + "wait 500\ncommand 2431\ndialog 277\nclick 1\nwait 500\ncommand 4093\n")), 0)
        << Output() << Record();
    const int relabelled = FusionBeats(y);
    ASSERT_GE(relabelled, 2);
    ASSERT_NE(testsupport::ReadWholeFile(x.string() + ".pending").find("mixfile 1\n"), std::string::npos);

    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    const int status = Run(OpenData("dialog 101\nended 101\nwait 1000\ncommand 4093\ndialog 262\nclick 1\n"),
                           "prlimit --fsize=100000 env");
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(status, 0) << Output() << Record();
    const std::string results = "the results of the last analysis are not on the disk (\"..\\data\\12011230.X00\", "
                                "\"..\\data\\12011230.Y00\", \"..\\data\\12011230.Q00\" keep their earlier contents); "
                                "the edits made before it are, and the analysis runs again at the next open of the recording";
    EXPECT_NE(Record().find("message-box 262 Warning | The working files could not be saved: " + results +
                            ". Quit without those results?"),
              std::string::npos)
        << Record();
    EXPECT_EQ(Record().find("lose the changes"), std::string::npos) << Record();
    EXPECT_NE(Output().find("holdrix: the working files could not be written back at the end of the run; " + results + "\n"),
              std::string::npos)
        << Output();
    EXPECT_EQ(FusionBeats(y), relabelled);
    EXPECT_NE(testsupport::ReadWholeFile(x.string() + ".pending").find("mixfile 1\n"), std::string::npos);

    const std::size_t before = Journal().size();
    ASSERT_EQ(Run(OpenData("dialog 101\nended 101\nwait 500\ncommand 4093\n")), 0) << Output() << Record();
    EXPECT_EQ(Count(Journal().substr(before), "  ->-> anal:<"), 1u) << Journal().substr(before);
    EXPECT_EQ(FusionBeats(y), relabelled);
    EXPECT_NE(testsupport::ReadWholeFile(q), foreign);
    EXPECT_EQ(Others(), "");
}

// A relabel whose write-back the disk refused (a folder stands where the result's temporary
// file must go) is kept in the working files "and written when the record is closed". A
// SIGTERM (a logout, a service stop, `timeout`) ends the program as on a lost display: when the
// refusal is gone by then, the edit is written back; when the disk still refuses it, there is
// no one to ask "Quit and lose the changes?", so stderr and the journal say that the changes
// of the result file are lost. Either way they say why the run ended.
TEST_F(WorkingSetRun, ASigtermWritesAPendingEditBackAndSaysSo) {
    const struct {
        const char* name;
        bool diskFreed;
    } cases[] = {{"the disk takes the write-back again", true}, {"the disk still refuses it", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* f : {"term.pid", "term.code", "term.out", "opened.png", "relabelled.png"}) fs::remove(release / f);
        for (const fs::path& f : fs::directory_iterator(data)) fs::remove_all(f);
        const std::size_t journalBefore = Journal().size();
        MakeAnalysedRecording("");
        const fs::path blocker = data / "tmp_y.__y";
        testsupport::WriteWholeFile(release / "lsan.supp", "leak:libfontconfig.so\n");
        testsupport::WriteWholeFile(release / "term.script",
                                    OpenData("wait 1000\nsnapshot main opened.png\nwait 5000\n" + kRelabelF +
                                             "dialog 277\nclick 1\nsnapshot main relabelled.png\nwait 600000\n"));
        // The program's own process id (the shell execs it) and, once it ended, its exit code.
        const std::string command = "cd '" + release.string() + "' && ( sh -c 'echo $$ > term.pid; exec env -u DISPLAY " +
                                    "LSAN_OPTIONS=suppressions=lsan.supp \"" + std::string(HOLDRIX_BINARY_DIR) +
                                    "/bin/holdrix\" --script term.script > term.out 2>&1'; echo $? > term.code ) &";
        ASSERT_EQ(std::system(command.c_str()), 0);
        ASSERT_TRUE(WaitFor([&] { return fs::exists(release / "term.pid") && fs::exists(release / "opened.png"); }, 120000))
            << testsupport::ReadWholeFile(release / "term.out");
        const pid_t program = static_cast<pid_t>(std::stol(testsupport::ReadWholeFile(release / "term.pid")));
        fs::create_directory(blocker);
        const bool relabelled =
            WaitFor([&] { return fs::exists(release / "relabelled.png") || fs::exists(release / "term.code"); }, 120000) &&
            fs::exists(release / "relabelled.png");
        if (!relabelled) kill(program, SIGKILL);
        ASSERT_TRUE(relabelled) << testsupport::ReadWholeFile(release / "term.out") << Journal();
        // The edit is in the working files only.
        EXPECT_EQ(FusionBeats(y), 0);
        const std::string earlierY = testsupport::ReadWholeFile(y);
        if (c.diskFreed) fs::remove(blocker);
        ASSERT_EQ(kill(program, SIGTERM), 0);
        ASSERT_TRUE(WaitFor([&] { return fs::exists(release / "term.code") && !testsupport::ReadWholeFile(release / "term.code").empty(); },
                            120000));
        fs::remove(blocker);
        const std::string out = testsupport::ReadWholeFile(release / "term.out");
        EXPECT_EQ(std::stoi(testsupport::ReadWholeFile(release / "term.code")), 128 + SIGTERM) << out;
        EXPECT_NE(out.find("holdrix: SIGTERM received; the working files are written back"), std::string::npos) << out;
        const std::string journal = Journal().substr(journalBefore);
        const std::size_t said = journal.find("W8 SIGTERM received");
        EXPECT_NE(said, std::string::npos) << journal;
        EXPECT_NE(journal.find("W8 stop", said), std::string::npos) << journal;
        const std::string lost = "the working files could not be written back at the end of the run; the changes of "
                                 "\"..\\data\\12011230.Y00\" are lost (the files keep their earlier contents)";
        if (c.diskFreed) {
            EXPECT_GE(FusionBeats(y), 2);
            EXPECT_EQ(out.find(lost), std::string::npos) << out;
            EXPECT_EQ(journal.find(lost), std::string::npos) << journal;
        } else {
            EXPECT_TRUE(testsupport::ReadWholeFile(y) == earlierY);
            EXPECT_NE(out.find("holdrix: " + lost + "\n"), std::string::npos) << out;
            EXPECT_NE(journal.find("  ->-> !!! " + lost, said), std::string::npos) << journal;
        }
        // No temporary file of the write-back is left.
        for (const char* suffix : {".__x", ".__y", ".__q", ".tmp"}) EXPECT_EQ(testsupport::FilesEndingIn(data, suffix), "");
    }
}

// `hx-records tag` renames the patient in the open recording while the program holds it. The
// operator's relabel reached the disk at once; the re-analysis Exit runs for it writes into
// the recording, whose write-back must not go over the tag. Exit then says what quitting
// loses: only that re-analysis's results (the edits are on the disk, and the next open runs
// it again), never that the changes are lost; stderr says the same, and the next open does
// run it, keeping the relabel and the tag.
TEST_F(WorkingSetRun, ATagOfTheOpenRecordingCostsOnlyTheReanalysisAndExitSaysSo) {
    MakeAnalysedRecording("");
    testsupport::WriteWholeFile(release / "lsan.supp", "leak:libfontconfig.so\n");
    testsupport::WriteWholeFile(release / "tag.script",
                                OpenData("wait 1000\n" + kRelabelF + "wait 500\nsnapshot main relabelled.png\n"
                                         "wait 8000\ncommand 4093\ndialog 262\nclick 1\n"));
    const std::string command = "cd '" + release.string() + "' && ( env -u DISPLAY LSAN_OPTIONS=suppressions=lsan.supp '" +
                                std::string(HOLDRIX_BINARY_DIR) +
                                "/bin/holdrix' --script tag.script --record tag.record > tag.out 2>&1; echo $? > tag.code ) &";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(release / "relabelled.png") || fs::exists(release / "tag.code"); }, 120000));
    ASSERT_TRUE(fs::exists(release / "relabelled.png")) << testsupport::ReadWholeFile(release / "tag.out");
    int code = -1;
    testsupport::RunCommand("'" + std::string(HOLDRIX_BINARY_DIR) + "/bin/hx-records' tag '" + x.string() + "' 'Other Name' 77",
                            &code);
    ASSERT_EQ(code, 0);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(release / "tag.code") && !testsupport::ReadWholeFile(release / "tag.code").empty(); },
                        120000));
    const std::string out = testsupport::ReadWholeFile(release / "tag.out");
    const std::string record = testsupport::ReadWholeFile(release / "tag.record");
    EXPECT_EQ(std::stoi(testsupport::ReadWholeFile(release / "tag.code")), 0) << out << record;
    const std::string results = "the results of the last re-analysis are not on the disk (\"..\\data\\12011230.X00\", "
                                "\"..\\data\\12011230.Y00\" keep their earlier contents); the edits made before it are, "
                                "and the re-analysis runs again at the next open of the recording";
    EXPECT_NE(record.find("message-box 262 Warning | The working files could not be saved: " + results +
                          ". Quit without those results?"),
              std::string::npos)
        << record;
    EXPECT_EQ(record.find("lose the changes"), std::string::npos) << record;
    EXPECT_NE(out.find("holdrix: the working files could not be written back at the end of the run; " + results + "\n"),
              std::string::npos)
        << out;
    // The relabel and the tag are on the disk; the re-analysis is still asked for.
    const int relabelled = FusionBeats(y);
    EXPECT_GE(relabelled, 2);
    EXPECT_NE(testsupport::ReadWholeFile(x).find("Other Name"), std::string::npos);
    EXPECT_NE(testsupport::ReadWholeFile(x.string() + ".pending").find("class 1\n"), std::string::npos);
    // The next open runs it, and all stays.
    const std::size_t before = Journal().size();
    ASSERT_EQ(Run(OpenData("dialog 101\nended 101\nwait 500\ncommand 4093\n")), 0) << Output() << Record();
    EXPECT_NE(Journal().substr(before).find("  ->-> reanal_2:<"), std::string::npos) << Journal().substr(before);
    EXPECT_EQ(FusionBeats(y), relabelled);
    EXPECT_NE(testsupport::ReadWholeFile(x).find("Other Name"), std::string::npos);
    EXPECT_EQ(Others(), "");
}

// Where a click hits a main-toolbar button in the 1280-pixel main window (client coordinates).
std::string ToolbarButtonAt(int id) {
    const std::vector<MAIN_BUTTON_LAYOUT> layout = MainToolbarLayout(true);
    const std::vector<plat::POINT> at = MainToolbarPositions(layout, 1280);
    for (std::size_t i = 0; i < layout.size(); ++i)
        if (layout[i].id == id) return std::to_string(at[i].x + 13) + " " + std::to_string(at[i].y + 12);
    return "-1 -1";
}

// The operator types on the diagnosis form and clicks the toolbar's trend button: a box asks
// whether the text is saved, discarded, or the form stays; Cancel keeps the form and the text.
// Then OK on the form, and the program is killed: the recording on the disk holds the
// diagnosis, and the next run shows it on the form.
TEST_F(WorkingSetRun, ATypedDiagnosisIsAskedForOnAToolbarClickAndOnTheDiskRightAfterOk) {
    MakeAnalysedRecording("");
    const std::string trend = ToolbarButtonAt(kCmdTrend);
    ASSERT_NE(trend, "-1 -1");
    const fs::path shots = fs::path(HOLDRIX_BINARY_DIR) / "test-output";
    fs::create_directories(shots);
    for (const char* name : {"diagnosis_asked.png", "diagnosis_kept.png", "diagnosis_ok.png", "diagnosis_again.png"})
        fs::remove(shots / name);
    // The form in the 1280 x 1024 main window: OK at 330, 658 - 430, 683.
    const std::string ok = "mouse down 380 670\nmouse up 380 670\n";
    const std::string form = OpenData("wait 1000\ncommand 4042\nwait 500\nchar sinus rhythm\nwait 300\nmouse down " + trend +
                                      "\nmouse up " + trend + "\ndialog 287\nsnapshot " + (shots / "diagnosis_asked.png").string() +
                                      "\nclick 2\nwait 500\nsnapshot main " + (shots / "diagnosis_kept.png").string() + "\n" + ok +
                                      "wait 500\nsnapshot main " + (shots / "diagnosis_ok.png").string() + "\nwait 600000\n");
    const pid_t program = Start(form, "diagnosis.out");
    ASSERT_GT(program, 0);
    const bool done = WaitFor([&] { return fs::exists(shots / "diagnosis_ok.png"); }, 180000);
    kill(program, SIGKILL);
    WaitFor([&] { return !LockedElsewhere(dir.path() / "params" / "holdrix.lock"); }, 30000);
    ASSERT_TRUE(done) << testsupport::ReadWholeFile(release / "diagnosis.out") << Journal();
    // The box asked, the form stayed with its text (the click in it hit OK): the trend screen
    // came with the open and after OK, never from the toolbar click.
    EXPECT_TRUE(fs::exists(shots / "diagnosis_asked.png"));
    EXPECT_EQ(Count(Journal(), "  -> VIEW_TREND"), 2u) << Journal();
    const std::string file = testsupport::ReadWholeFile(x);
    ASSERT_GE(file.size(), 297u + 935u);
    EXPECT_EQ(file.substr(297, 4), std::string("\1\0\0\0", 4));
    EXPECT_EQ(file.substr(297 + 4, 12), std::string("sinus rhythm", 12));
    // The next run opens the form with it.
    EXPECT_EQ(Run(OpenData("wait 1000\ncommand 4042\nwait 500\nsnapshot main " + (shots / "diagnosis_again.png").string() +
                           "\ncommand 4093\n")),
              0)
        << Output();
    EXPECT_NE(Record().find("snapshot"), std::string::npos);
}

// A SIGTERM while the diagnosis form holds typed text: nobody can be asked, so the text is
// written into the recording rather than dropped, and stderr and the journal say so.
TEST_F(WorkingSetRun, ASigtermKeepsTheTypedDiagnosisAndSaysSo) {
    MakeAnalysedRecording("");
    testsupport::WriteWholeFile(release / "lsan.supp", "leak:libfontconfig.so\n");
    testsupport::WriteWholeFile(release / "term.script", OpenData("wait 1000\ncommand 4042\nwait 500\nchar left bundle\n"
                                                                  "wait 300\nsnapshot main typed.png\nwait 600000\n"));
    const std::string command = "cd '" + release.string() + "' && ( sh -c 'echo $$ > term.pid; exec env -u DISPLAY " +
                                "LSAN_OPTIONS=suppressions=lsan.supp \"" + std::string(HOLDRIX_BINARY_DIR) +
                                "/bin/holdrix\" --script term.script > term.out 2>&1'; echo $? > term.code ) &";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const bool typed =
        WaitFor([&] { return fs::exists(release / "typed.png") || fs::exists(release / "term.code"); }, 120000) &&
        fs::exists(release / "typed.png");
    const pid_t program = static_cast<pid_t>(std::stol(testsupport::ReadWholeFile(release / "term.pid")));
    if (!typed) kill(program, SIGKILL);
    ASSERT_TRUE(typed) << testsupport::ReadWholeFile(release / "term.out") << Journal();
    ASSERT_EQ(kill(program, SIGTERM), 0);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(release / "term.code") && !testsupport::ReadWholeFile(release / "term.code").empty(); },
                        120000));
    const std::string out = testsupport::ReadWholeFile(release / "term.out");
    EXPECT_EQ(std::stoi(testsupport::ReadWholeFile(release / "term.code")), 128 + SIGTERM) << out;
    const std::string said = "the diagnosis typed on the form was not saved; it is written into the recording";
    EXPECT_NE(out.find("holdrix: " + said + "\n"), std::string::npos) << out;
    EXPECT_NE(Journal().find("  ->-> !!! " + said), std::string::npos) << Journal();
    const std::string file = testsupport::ReadWholeFile(x);
    ASSERT_GE(file.size(), 297u + 935u);
    EXPECT_EQ(file.substr(297 + 4, 12), std::string("left bundle\0", 12));
}

// A SIGTERM that meets the diagnosis form's OK, sent at each step of the write the OK makes
// (before the recording's temporary write, before its rename, after it), as a logout or a
// service stop would: the typed text is on the disk every time, and the program ends by the
// signal without a box; nothing says the text or the changes were lost.
TEST_F(WorkingSetRun, ASigtermAtEachStepOfTheDiagnosisOksWriteKeepsTheTextAndEndsWithoutABox) {
    MakeAnalysedRecording("");
    const std::string form = OpenData("wait 1000\ncommand 4042\nwait 500\nchar sinus rhythm\nwait 300\n"
                                      "mouse down 380 670\nmouse up 380 670\nwait 30000\n");
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE("SIGTERM at step " + std::to_string(step));
        std::string file = testsupport::ReadWholeFile(x);
        ASSERT_GE(file.size(), 297u + 935u);
        file.replace(297, 935, std::string(935, '\0'));  // no diagnosis yet
        testsupport::WriteWholeFile(x, file);
        EXPECT_EQ(Run(form, "HOLDRIX_WRITEBACK_SIGNAL_STEP=" + std::to_string(step)), 128 + SIGTERM) << Output() << Record();
        file = testsupport::ReadWholeFile(x);
        ASSERT_GE(file.size(), 297u + 935u);
        EXPECT_EQ(file.substr(297 + 4, 12), std::string("sinus rhythm", 12)) << Output() << Journal();
        EXPECT_NE(Output().find("holdrix: SIGTERM received; the working files are written back"), std::string::npos)
            << Output();
        for (const char* said : {"could not be written", "not saved", "are lost", "is lost"}) {
            EXPECT_EQ(Output().find(said), std::string::npos) << said << "\n" << Output();
            EXPECT_EQ(Record().find(said), std::string::npos) << said << "\n" << Record();
        }
    }
}

}  // namespace
