// Runs that share a data folder or a runtime tree, as two operators or an operator and the
// idle pass make them: two imports, two downloads and two archive sends at once, ten rounds
// each; and each of them killed at ten moments of its work, after which the next run goes on.
// Every recording must hold its own patient's samples, every stored examination must be
// listed and fetched back byte for byte, and nothing may be lost.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "holdrix/patients/archive_transfer.h"
#include "holdrix/recordings/record_file.h"
#include "scratch_dir.h"
#include "../../holdrix/patients/test_server.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

const std::string kBin = std::string(HOLDRIX_BINARY_DIR) + "/bin/";

struct RUN {
    int code = -1;
    std::string out, err;
};

class SharedRunsTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(Path("tmp")); }

    testsupport::ScratchDir dir_;
    std::string Path(const std::string& name) const { return (dir_.path() / name).string(); }
    // The tools' scratch folders stay inside the test's own (a killed run may leave one).
    std::string Env() const { return "TMPDIR='" + Path("tmp") + "' "; }

    RUN Shell(const std::string& command) const {
        RUN r;
        r.out = testsupport::RunCommand(Env() + command, &r.code, Path("shell.err"));
        r.err = ReadWholeFile(Path("shell.err"));
        return r;
    }
    static std::string Trimmed(std::string s) {
        while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
        return s;
    }
    // The commands started together; each one's exit code, output and messages.
    std::vector<RUN> AtOnce(const std::vector<std::string>& commands) const {
        std::string script;
        for (std::size_t i = 0; i < commands.size(); ++i) {
            const std::string n = Path("run" + std::to_string(i));
            script += "(" + Env() + commands[i] + " >'" + n + ".out' 2>'" + n + ".err'; echo $? >'" + n + ".rc') &\n";
        }
        script += "wait\n";
        WriteWholeFile(Path("atonce.sh"), script);
        int code = 0;
        testsupport::RunCommand("bash '" + Path("atonce.sh") + "'", &code);
        std::vector<RUN> runs(commands.size());
        for (std::size_t i = 0; i < commands.size(); ++i) {
            const std::string n = Path("run" + std::to_string(i));
            runs[i].code = std::atoi(ReadWholeFile(n + ".rc").c_str());
            runs[i].out = ReadWholeFile(n + ".out");
            runs[i].err = ReadWholeFile(n + ".err");
        }
        return runs;
    }
    struct CHANGES {
        int count = 0;   // the changes seen
        int spanMs = 0;  // from the first to the last
    };
    // The command started in the background, its output dropped; its process id.
    pid_t Start(const std::string& command) const {
        const std::string line = "exec env " + Env() + command + " >/dev/null 2>&1";
        const pid_t pid = fork();
        if (pid == 0) {
            execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid;
    }
    // The command killed (SIGKILL) as soon as `file` in `folder` holds `bytes` or more, looked
    // at on each change in the folder; false when the command ended before.
    bool KilledAtSize(const std::string& command, const std::string& folder, const std::string& file,
                      std::uintmax_t bytes) const {
        const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        EXPECT_GE(watch, 0);
        inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO);
        const pid_t pid = Start(command);
        alignas(inotify_event) char events[16384];
        int status = 0;
        bool killed = false;
        for (;;) {
            std::error_code error;
            const std::uintmax_t size = fs::file_size(fs::path(folder) / file, error);
            if (!error && size >= bytes) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                killed = true;
                break;
            }
            if (waitpid(pid, &status, WNOHANG) == pid) break;
            // The next change in the folder (the bound only looks at the process again).
            pollfd ready{watch, POLLIN, 0};
            if (poll(&ready, 1, 100) > 0)
                while (read(watch, events, sizeof events) > 0) {
                }
        }
        close(watch);
        return killed;
    }
    // The command killed (SIGKILL) `delayMs` milliseconds after it has made its `k`-th change
    // in `folder` (a file made, written, closed, renamed or removed there); what it changed,
    // up to its end when it ended before.
    CHANGES KilledAtChange(const std::string& command, const std::string& folder, int k, int delayMs = 0) const {
        const int watch = inotify_init1(IN_CLOEXEC);
        EXPECT_GE(watch, 0);
        inotify_add_watch(watch, folder.c_str(),
                          IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE);
        const pid_t pid = Start(command);
        using Clock = std::chrono::steady_clock;
        CHANGES seen;
        Clock::time_point first, last, reached;
        int status = 0;
        bool kthSeen = false;
        alignas(inotify_event) char events[16384];
        auto since = [](Clock::time_point t) {
            return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
        };
        for (;;) {
            pollfd ready{watch, POLLIN, 0};
            if (poll(&ready, 1, 1) > 0) {
                const ssize_t n = read(watch, events, sizeof events);
                for (ssize_t at = 0; at < n;) {
                    const auto* e = reinterpret_cast<const inotify_event*>(events + at);
                    at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                    last = Clock::now();
                    if (++seen.count == 1) first = last;
                    if (seen.count == k) {
                        kthSeen = true;
                        reached = last;
                    }
                }
            }
            if (kthSeen && since(reached) >= delayMs) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            if (waitpid(pid, &status, WNOHANG) == pid) break;
        }
        close(watch);
        if (seen.count > 0)
            seen.spanMs = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(last - first).count());
        return seen;
    }
    std::string Samples(const std::string& recording) const {
        const RUN r = Shell(kBin + "hx-recdump --samples '" + recording + "'");
        EXPECT_EQ(r.code, 0) << recording << ": " << r.err;
        return r.out;
    }
    // The folder's files but the journal, which the download tool keeps in its data folder.
    std::vector<std::string> Files(const std::string& folder) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename() != "journal.txt") names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // A synthetic patient: `minutes` of signal at heart rate `rate`; its recording's path.
    std::string Patient(const std::string& name, int minutes, int rate) const {
        fs::create_directories(Path("src"));
        const RUN r = Shell(kBin + "hx-synthrec --minutes " + std::to_string(minutes) + " --leads 3 --rate " +
                            std::to_string(rate) + " '" + Path("src") + "' " + name);
        EXPECT_EQ(r.code, 0) << r.err;
        return Trimmed(r.out).substr(0, Trimmed(r.out).find(' '));
    }
};

// The ten kill moments: fractions of a whole run (of the changes it makes in the shared
// folder, or of its time), from its first steps to its last.
const double kKillMoments[10] = {0.05, 0.15, 0.25, 0.35, 0.45, 0.55, 0.65, 0.75, 0.85, 0.95};

bool Refused(const RUN& r) {
    return r.code == 1 && r.err.find("is writing into the folder") != std::string::npos;
}

// A download that starts once the other has finished may take the same dated name (its clock
// steps ten seconds): it then keeps the other's recording and says so.
bool RefusedOrNameTaken(const RUN& r) {
    return Refused(r) || (r.code != 0 && r.err.find("already exists; it is not overwritten") != std::string::npos);
}

TEST_F(SharedRunsTest, TwoImportsIntoOneFolderNeverMixTheirPatients) {
    const std::string a = Patient("PATA0001", 3, 60), b = Patient("PATB0001", 3, 95);
    fs::create_directories(Path("card"));
    fs::create_directories(Path("data"));
    fs::copy_file(a, Path("card/12081432.F4m"));
    fs::copy_file(b, Path("card/12081433.F4m"));
    const std::string samplesA = Samples(a), samplesB = Samples(b);
    ASSERT_NE(samplesA, samplesB);
    const std::string outA = Path("data/12081432.X4m"), outB = Path("data/12081433.X4m");
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        fs::remove(outA);
        fs::remove(outB);
        int imported = 0;
        const auto runs = AtOnce({kBin + "hx-import brevel '" + Path("card/12081432.F4m") + "' '" + Path("data") + "'",
                                  kBin + "hx-import brevel '" + Path("card/12081433.F4m") + "' '" + Path("data") + "'"});
        for (int i = 0; i < 2; ++i) {
            const std::string& out = i == 0 ? outA : outB;
            if (runs[i].code == 0) {
                ++imported;
                EXPECT_EQ(runs[i].out, out + "\n");
                EXPECT_TRUE(Samples(out) == (i == 0 ? samplesA : samplesB)) << "the recording holds another signal";
            } else {
                EXPECT_TRUE(Refused(runs[i])) << runs[i].err;
                EXPECT_FALSE(fs::exists(out));
            }
        }
        EXPECT_GE(imported, 1);
        EXPECT_FALSE(fs::exists(Path("data/i.tr")));
    }
}

TEST_F(SharedRunsTest, AKilledImportLeavesNothingBrokenAndTheNextOneGoesOn) {
    const std::string a = Patient("PATK0001", 20, 70);
    fs::create_directories(Path("card"));
    fs::create_directories(Path("data"));
    fs::copy_file(a, Path("card/12081440.F4m"));
    const std::string samples = Samples(a);
    const std::string import = kBin + "hx-import brevel '" + Path("card/12081440.F4m") + "' '" + Path("data") + "'";
    const std::string out = Path("data/12081440.X4m");
    // The changes a whole import makes in the data folder: its copy under "i.tr" block by
    // block, the rename, the conversion through its own copy, the first opening.
    const int changes = KilledAtChange(import, Path("data"), 1 << 30).count;
    ASSERT_GE(changes, 5);
    ASSERT_EQ(Files(Path("data")), std::vector<std::string>{"12081440.X4m"});
    for (double moment : kKillMoments) {
        SCOPED_TRACE(moment);
        // Each killed import starts without the recording: a tool never replaces one.
        fs::remove(out);
        KilledAtChange(import, Path("data"), std::max(1, static_cast<int>(changes * moment)));
        // Whatever stands under the recording's name is the whole recording.
        if (fs::exists(out)) {
            EXPECT_TRUE(Samples(out) == samples);
        }
        // The next import makes the recording, or, when the killed one had already given it
        // its name, refuses to replace it (a tool never overwrites a recording).
        const bool stood = fs::exists(out);
        const RUN next = Shell(import);
        if (stood) {
            EXPECT_EQ(next.code, 1) << next.err;
            EXPECT_NE(next.err.find("is already in the data folder"), std::string::npos) << next.err;
        } else {
            EXPECT_EQ(next.code, 0) << next.err;
        }
        EXPECT_TRUE(Samples(out) == samples);
        EXPECT_EQ(Files(Path("data")), std::vector<std::string>{"12081440.X4m"});
    }
}

// Two recorders, two downloads into one folder at once: one takes the folder, the other is
// told that another run writes into it.
TEST_F(SharedRunsTest, TwoDownloadsIntoOneFolderNeverMixTheirPatients) {
    const std::string a = Patient("PATC0001", 2, 60), b = Patient("PATD0001", 2, 95);
    const std::string samplesA = Samples(a), samplesB = Samples(b);
    for (const auto& [sim, source] : {std::pair{std::string("simA"), a}, std::pair{std::string("simB"), b}}) {
        const RUN made = Shell(kBin + "hx-recsim make --kind cvr5 --rate 400 '" + Path(sim) + "' '" + source + "'");
        ASSERT_EQ(made.code, 0) << made.err;
    }
    fs::create_directories(Path("data"));
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        int downloaded = 0;
        const auto runs = AtOnce({"HOLDRIX_RECORDER_SIM='" + Path("simA") + "' " + kBin + "hx-recread cvr5 '" + Path("data") + "'",
                                  "HOLDRIX_RECORDER_SIM='" + Path("simB") + "' " + kBin + "hx-recread cvr5 '" + Path("data") + "'"});
        for (int i = 0; i < 2; ++i) {
            if (runs[i].code == 0) {
                ++downloaded;
                const std::string path = Trimmed(runs[i].out);
                EXPECT_TRUE(Samples(path) == (i == 0 ? samplesA : samplesB)) << "the recording holds another signal";
                fs::remove(path);
            } else {
                EXPECT_TRUE(RefusedOrNameTaken(runs[i])) << runs[i].err;
            }
        }
        EXPECT_GE(downloaded, 1);
        EXPECT_TRUE(Files(Path("data")).empty());
    }
}

TEST_F(SharedRunsTest, AKilledDownloadIsRecoveredAsPartialAndTheNextOneGoesOn) {
    const std::string a = Patient("PATE0001", 4, 75);
    const std::string samples = Samples(a);
    const RUN made = Shell(kBin + "hx-recsim make --kind cvr5 --rate 150 '" + Path("sim") + "' '" + a + "'");
    ASSERT_EQ(made.code, 0) << made.err;
    fs::create_directories(Path("data"));
    const std::string read = "HOLDRIX_RECORDER_SIM='" + Path("sim") + "' " + kBin + "hx-recread cvr5 '" + Path("data") + "'";
    // The changes a whole download makes in the data folder: "x.tr" written minute by minute,
    // then its dated name.
    const int changes = KilledAtChange(read, Path("data"), 1 << 30).count;
    ASSERT_GE(changes, 5);
    ASSERT_EQ(Files(Path("data")).size(), 1u);
    const std::uintmax_t whole = fs::file_size(Path("data/" + Files(Path("data"))[0]));
    ASSERT_GT(whole, kFirstSignalBlockOffset);
    for (const std::string& name : Files(Path("data"))) fs::remove(Path("data/" + name));
    int partial = 0;
    // What the next run makes of what a killed run left.
    auto recover = [&] {
        // A recording the killed run finished is whole (it goes, so that the next run's dated
        // name of the same ten seconds is free).
        for (const std::string& name : Files(Path("data")))
            if (name != "x.tr") {
                EXPECT_TRUE(Samples(Path("data/" + name)) == samples) << name;
                fs::remove(Path("data/" + name));
            }
        RUN next = Shell(read);
        ASSERT_EQ(next.code, 0) << next.err;
        if (next.err.find("was recovered as") != std::string::npos) {
            // The killed run's recording under a dated name. Cut short, it says how many
            // minutes it holds, and they are the recorder's first minutes; else it is whole.
            const std::string path = Trimmed(next.out);
            const std::string got = Samples(path);
            const std::size_t at = next.err.find("partial and holds ");
            if (at != std::string::npos) {
                const int minutes = std::atoi(next.err.c_str() + at + 18);
                EXPECT_GT(minutes, 0);
                EXPECT_EQ(static_cast<long>(std::count(got.begin(), got.end(), '\n')), minutes * 7500L);
                EXPECT_TRUE(samples.compare(0, got.size(), got) == 0) << "the recovered minutes are not the recorder's";
                ++partial;
            } else {
                EXPECT_TRUE(got == samples) << next.err;
            }
            fs::remove(path);
            next = Shell(read);
            ASSERT_EQ(next.code, 0) << next.err;
        }
        EXPECT_TRUE(Samples(Trimmed(next.out)) == samples);
        fs::remove(Trimmed(next.out));
        EXPECT_TRUE(Files(Path("data")).empty());
    };
    for (double moment : kKillMoments) {
        const int k = std::max(1, static_cast<int>(changes * moment));
        SCOPED_TRACE(k);
        KilledAtChange(read, Path("data"), k);
        recover();
    }
    // The moments above count changes, and a busy machine's inotify events come together
    // (a queued change of a file swallows the next like it): they may all fall before the
    // first whole minute or after the recording's end. A run killed by the state of "x.tr"
    // itself, once it holds one and a half minutes' bytes behind its header and info block,
    // leaves a recording cut short after its first minutes.
    const std::uintmax_t minute = (whole - kFirstSignalBlockOffset) / 4;
    const int before = partial;
    ASSERT_TRUE(KilledAtSize(read, Path("data"), "x.tr", kFirstSignalBlockOffset + minute * 3 / 2))
        << "the download ended before x.tr held its second minute";
    recover();
    EXPECT_EQ(partial, before + 1) << "the run killed after its first minutes was not recovered as partial";
}

// The archive on the test server, a runtime tree set up with hx-db.
class SharedArchiveTest : public SharedRunsTest {
protected:
    void SetUp() override {
        SharedRunsTest::SetUp();
        ASSERT_NE(testsupport::TestServerPort(), 0) << "no test database server";
        MYSQL* root = testsupport::RootConnect();
        ASSERT_NE(root, nullptr);
        testsupport::ResetTestServer(root);
        mysql_close(root);
        testsupport::InstallRuntimeTree(dir_.path());
        tree_ = "--runtime '" + dir_.str() + "' ";
        RUN r = Shell(kBin + "hx-db " + tree_ + "config Station=7 PasswordBase=pw AdminPassword=adm Port=" +
                      std::to_string(testsupport::TestServerPort()));
        ASSERT_EQ(r.code, 0) << r.err;
        r = Shell(kBin + "hx-db " + tree_ + "setup");
        ASSERT_EQ(r.code, 0) << r.err;
        data_ = (dir_.path() / "data").string();
    }
    // A confirmed examination of patient `name` in the data folder, started at `start`
    // (HH:MM: the examination's key); its path.
    std::string Examination(const std::string& file, const std::string& name, int rate, const std::string& start) {
        RUN r = Shell(kBin + "hx-synthrec --minutes 2 --leads 2 --rate " + std::to_string(rate) + " --start " + start +
                      " '" + data_ + "' " + file);
        EXPECT_EQ(r.code, 0) << r.err;
        const std::string path = data_ + "/" + file + ".X00";
        r = Shell(kBin + "hx-admission set '" + path + "' completion=1 'name=" + name + "' year=1961");
        EXPECT_EQ(r.code, 0) << r.err;
        return path;
    }
    std::string Send(const std::string& path) const { return kBin + "hx-archive " + tree_ + "send '" + path + "'"; }
    // The examination of `name` is listed once and fetched back as the anonymous copy of the
    // recording that was sent (its saved copy anonymised as the send does it).
    void ExpectStored(const std::string& file, const std::string& name) {
        SCOPED_TRACE(name);
        const RUN list = Shell(kBin + "hx-archive " + tree_ + "list --name '" + name + "'");
        ASSERT_EQ(list.code, 0) << list.err;
        ASSERT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 1) << list.out;
        const std::string fetchDir = Path("fetched");
        fs::remove_all(fetchDir);
        fs::create_directories(fetchDir);
        const RUN fetched = Shell(kBin + "hx-archive " + tree_ + "fetch --name '" + name + "' 1 '" + fetchDir + "'");
        ASSERT_EQ(fetched.code, 0) << fetched.out << fetched.err;
        const std::string saved = (dir_.path() / "cvr_db_save" / (file + ".X00")).string();
        const std::string expected = Path("expected.X00");
        fs::copy_file(saved, expected, fs::copy_options::overwrite_existing);
        ASSERT_EQ(AnonymiseRecordingCopy(expected.c_str(), nullptr), 1);
        EXPECT_TRUE(ReadWholeFile(Trimmed(fetched.out)) == ReadWholeFile(expected)) << "fetched bytes differ";
    }
    std::string tree_, data_;
};

TEST_F(SharedArchiveTest, TwoSendsFromOneTreeLoseNoExamination) {
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        int sent = 0;
        const std::string nameA = "Alpha R" + std::to_string(round), nameB = "Bravo R" + std::to_string(round);
        char fileA[16], fileB[16];
        std::snprintf(fileA, sizeof fileA, "ARCA%04d", round);
        std::snprintf(fileB, sizeof fileB, "ARCB%04d", round);
        const std::string a = Examination(fileA, nameA, 60, "03:1" + std::to_string(round)),
                          b = Examination(fileB, nameB, 95, "04:1" + std::to_string(round));
        auto runs = AtOnce({Send(a), Send(b)});
        for (int i = 0; i < 2; ++i) {
            const std::string& path = i == 0 ? a : b;
            if (runs[i].code == 0) {
                ++sent;
                EXPECT_EQ(runs[i].out, "check=1 upload=0\n");
                EXPECT_FALSE(fs::exists(path));
            } else {
                // Refused while the other ran: the recording stays; sent again, it is stored.
                EXPECT_EQ(runs[i].out, "check=2 upload=-\n");
                EXPECT_NE(runs[i].err.find("is writing into the folder"), std::string::npos) << runs[i].err;
                ASSERT_TRUE(fs::exists(path));
                const RUN again = Shell(Send(path));
                EXPECT_EQ(again.out, "check=1 upload=0\n") << again.err;
            }
        }
        EXPECT_GE(sent, 1);
        ExpectStored(fileA, nameA);
        ExpectStored(fileB, nameB);
    }
}

TEST_F(SharedArchiveTest, AKilledSendLosesNothingAndTheNextOneGoesOn) {
    // One whole send for the time its work takes, from its first change in the data folder
    // (the examination's key written through "xkey.tmp") to its last (the recording gone).
    const std::string first = Examination("KILL0000", "Kilo Zero", 70, "05:00");
    const int ms = KilledAtChange(Send(first), data_, 1 << 30).spanMs;
    ASSERT_FALSE(fs::exists(first));
    // The moments: while the key is written (its copy made, written, renamed), then at
    // shares of the time the copies, the upload, its read-back and the removal take.
    const struct {
        int change;
        double ofSpan;
    } moments[10] = {{1, 0}, {3, 0}, {6, 0}, {7, 0.02}, {7, 0.1}, {7, 0.2}, {7, 0.35}, {7, 0.5}, {7, 0.7}, {7, 0.9}};
    int n = 0;
    for (const auto& moment : moments) {
        SCOPED_TRACE(std::to_string(moment.change) + " " + std::to_string(moment.ofSpan));
        char file[16];
        std::snprintf(file, sizeof file, "KILL%04d", ++n);
        const std::string name = std::string("Kilo ") + static_cast<char>('A' + n);
        const std::string path = Examination(file, name, 60 + n, "05:1" + std::to_string(n - 1));
        KilledAtChange(Send(path), data_, moment.change, static_cast<int>(ms * moment.ofSpan));
        // The recording is in the data folder until it is stored and read back; the next send
        // stores it, or finds it stored whole by the killed one and removes it: done either way.
        if (fs::exists(path)) {
            const RUN next = Shell(Send(path));
            EXPECT_EQ(next.out, "check=1 upload=0\n") << next.err;
            EXPECT_EQ(next.code, 0) << next.err;
            EXPECT_EQ(next.err, "");
        }
        // Nothing of the recording is left in the data folder: no result without its recording.
        for (const char* letter : {".Y00", ".Q00"})
            EXPECT_FALSE(fs::exists(data_ + "/" + file + letter)) << letter;
        EXPECT_FALSE(fs::exists(path));
        for (const std::string& name : Files(dir_.str() + "/cvr_db_trouble"))
            EXPECT_EQ(name, ".keep") << "a recording went to the trouble folder";
        ExpectStored(file, name);
    }
    ExpectStored("KILL0000", "Kilo Zero");
}

// A send killed at each step after its tables are committed (HOLDRIX_UPLOAD_KILL_STEP): the
// next send finds its own examination, finishes it and says so with exit 0; the examination
// is stored once, and the recording's analysis files never stay without it.
TEST_F(SharedArchiveTest, ASendKilledAfterItsCommitIsFinishedByTheNext) {
    for (int step = 1; step <= 4; ++step) {
        SCOPED_TRACE(step);
        char file[16];
        std::snprintf(file, sizeof file, "STEP%04d", step);
        const std::string name = std::string("Step ") + static_cast<char>('A' + step);
        const std::string path = Examination(file, name, 64 + step, "06:1" + std::to_string(step));
        // The analysis files the send removes (or moves) by name with the recording.
        const std::string result = data_ + "/" + file + ".Y00", mix = data_ + "/" + file + ".Q00";
        WriteWholeFile(result, "result of " + name);
        WriteWholeFile(mix, "QRS mix of " + name);
        const RUN killed = Shell("HOLDRIX_UPLOAD_KILL_STEP=" + std::to_string(step) + " " + Send(path));
        EXPECT_EQ(killed.code, 128 + SIGKILL) << killed.out << killed.err;
        EXPECT_TRUE(fs::exists(path)) << "the killed send removed the recording";
        if (step == 4) {
            EXPECT_FALSE(fs::exists(result));
            EXPECT_FALSE(fs::exists(mix));
        }
        const RUN next = Shell(Send(path));
        EXPECT_EQ(next.code, 0) << next.out << next.err;
        EXPECT_EQ(next.out, "check=1 upload=0\n");
        EXPECT_EQ(next.err, "");
        for (const std::string& gone : {path, result, mix}) EXPECT_FALSE(fs::exists(gone)) << gone;
        for (const std::string& left : Files(dir_.str() + "/cvr_db_trouble")) EXPECT_EQ(left, ".keep");
        ExpectStored(file, name);
    }
}

}  // namespace
