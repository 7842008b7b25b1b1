// Rewrites of recordings and admission files by runs at once, as an operator's tool beside
// another tool or beside the program makes them: each run writes through a temporary file of
// its own, a second writer of one file waits for the first, a new admission takes a name no
// other run took, and a rewrite keeps the file's mode.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "holdrix/recordings/analysis_summary.h"
#include "holdrix/recordings/info_block.h"
#include "holdrix/recordings/record_file.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

const std::string kBin = std::string(HOLDRIX_BINARY_DIR) + "/bin/";

struct RUN {
    int code = -1;
    std::string out, err;
};

class RewriteRunsTest : public ::testing::Test {
protected:
    testsupport::ScratchDir dir_;
    std::string Path(const std::string& name) const { return (dir_.path() / name).string(); }
    // Files the tools make get the mode a station's umask 022 gives them.
    static std::string Env() { return "umask 022; "; }

    RUN Shell(const std::string& command) const {
        RUN r;
        r.out = testsupport::RunCommand(Env() + command, &r.code, Path("shell.err"));
        r.err = ReadWholeFile(Path("shell.err"));
        return r;
    }
    // The commands started together (while `meanwhile` runs in this process, over and over
    // until they have ended); each one's exit
    // code, output and messages.
    std::vector<RUN> AtOnce(const std::vector<std::string>& commands, const std::function<void()>& meanwhile = {}) const {
        std::string script = Env();
        for (std::size_t i = 0; i < commands.size(); ++i) {
            const std::string n = Path("run" + std::to_string(i));
            script += "(" + commands[i] + " >'" + n + ".out' 2>'" + n + ".err'; echo $? >'" + n + ".rc') &\n";
        }
        script += "wait\n";
        WriteWholeFile(Path("atonce.sh"), script);
        int code = 0;
        if (meanwhile) {
            const pid_t pid = fork();
            if (pid == 0) {
                execl("/bin/bash", "bash", Path("atonce.sh").c_str(), static_cast<char*>(nullptr));
                _exit(127);
            }
            // Again and again until the last command has ended.
            int status = 0;
            do meanwhile();
            while (waitpid(pid, &status, WNOHANG) != pid);
        } else {
            testsupport::RunCommand("bash '" + Path("atonce.sh") + "'", &code);
        }
        std::vector<RUN> runs(commands.size());
        for (std::size_t i = 0; i < commands.size(); ++i) {
            const std::string n = Path("run" + std::to_string(i));
            runs[i].code = std::atoi(ReadWholeFile(n + ".rc").c_str());
            runs[i].out = ReadWholeFile(n + ".out");
            runs[i].err = ReadWholeFile(n + ".err");
        }
        return runs;
    }
    // A synthetic recording of `minutes` at heart rate `rate` in `folder`; its path.
    std::string Recording(const std::string& folder, const std::string& name, int minutes, int rate) const {
        fs::create_directories(folder);
        const RUN r = Shell(kBin + "hx-synthrec --minutes " + std::to_string(minutes) + " --leads 3 --rate " +
                            std::to_string(rate) + " '" + folder + "' " + name);
        EXPECT_EQ(r.code, 0) << r.err;
        return r.out.substr(0, r.out.find_first_of(" \n"));
    }
    // The value of FIELD in the table hx-admission shows of FILE.
    std::string Field(const std::string& file, const std::string& field) const {
        const RUN r = Shell(kBin + "hx-admission show '" + file + "'");
        EXPECT_EQ(r.code, 0) << file << ": " << r.err;
        const std::size_t at = r.out.find("\n" + field + "=");
        if (at == std::string::npos) return "?";
        const std::size_t from = at + field.size() + 2;
        return r.out.substr(from, r.out.find('\n', from) - from);
    }
    // The patient name in a recording's header (written by hx-records tag).
    static std::string HeaderName(const std::string& recording) {
        const std::string bytes = ReadWholeFile(recording);
        if (bytes.size() < 46) return "?";
        const std::string field = bytes.substr(25, 21);
        return field.substr(0, field.find('\0'));
    }
    // The signal blocks of a recording: what no admission or name write may change.
    static std::string Signal(const std::string& recording, std::size_t length) {
        return ReadWholeFile(recording).substr(kFirstSignalBlockOffset, length - kFirstSignalBlockOffset);
    }
    static unsigned Mode(const std::string& file) {
        struct stat st{};
        return stat(file.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
};

// No temporary file of any run is left beside the recordings.
std::string Temporaries(const std::string& folder) { return testsupport::FilesEndingIn(folder, ".tmp"); }

// Sixteen admission writes at once, each on a recording of its own in one folder (two sources
// of different signal, alternating), three rounds: each recording keeps its own signal and
// gets its own patient, every run exits 0.
TEST_F(RewriteRunsTest, AdmissionWritesBesideEachOtherKeepEachRecordingsOwnSignalAndPatient) {
    const std::string slow = Recording(Path("src"), "slow", 2, 55), fast = Recording(Path("src"), "fast", 2, 95);
    const std::string folder = Path("data");
    fs::create_directories(folder);
    for (int round = 0; round < 3; ++round) {
        std::vector<std::string> commands, recordings;
        for (int i = 0; i < 16; ++i) {
            const std::string recording = folder + "/R" + std::to_string(round) + "_" + std::to_string(i) + ".X00";
            fs::copy_file(i % 2 ? fast : slow, recording, fs::copy_options::overwrite_existing);
            recordings.push_back(recording);
            commands.push_back(kBin + "hx-admission set '" + recording + "' name=P" + std::to_string(i));
        }
        const std::vector<RUN> runs = AtOnce(commands);
        for (int i = 0; i < 16; ++i) {
            SCOPED_TRACE(recordings[i]);
            EXPECT_EQ(runs[i].code, 0) << runs[i].err;
            const std::string& source = i % 2 ? fast : slow;
            EXPECT_TRUE(Signal(recordings[i], fs::file_size(source)) == Signal(source, fs::file_size(source)));
            EXPECT_EQ(Field(recordings[i], "name"), "P" + std::to_string(i));
        }
        EXPECT_EQ(Temporaries(folder), "");
    }
}

// The program's own rewrite (the analysis summary written into a recording) beside tools that
// write admissions into the other recordings of its folder: each keeps its own.
TEST_F(RewriteRunsTest, TheProgramsRewriteBesideToolsKeepsEachRecordingsOwn) {
    const std::string slow = Recording(Path("src"), "slow", 2, 55), fast = Recording(Path("src"), "fast", 2, 95);
    ASSERT_TRUE(testsupport::AnalyseRecording(Path("src"), "slow.X00"));
    const std::string folder = Path("data");
    fs::create_directories(folder);
    std::vector<std::string> analysed;
    for (int i = 0; i < 6; ++i) {
        const std::string name = folder + "/A" + std::to_string(i);
        fs::copy_file(slow, name + ".X00");
        fs::copy_file(Path("src/slow.Y00"), name + ".Y00");
        fs::copy_file(Path("src/slow.Q00"), name + ".Q00");
        analysed.push_back(name + ".X00");
    }
    for (int round = 0; round < 2; ++round) {
        std::vector<std::string> commands, recordings;
        for (int i = 0; i < 12; ++i) {
            const std::string recording = folder + "/T" + std::to_string(round) + "_" + std::to_string(i) + ".X00";
            fs::copy_file(fast, recording);
            recordings.push_back(recording);
            commands.push_back(kBin + "hx-admission set '" + recording + "' name=P" + std::to_string(i));
        }
        int failed = 0;
        const std::vector<RUN> runs = AtOnce(commands, [&] {
            for (const std::string& recording : analysed) failed += TransferAnalysisSummary(recording.c_str()) != 1;
        });
        EXPECT_EQ(failed, 0);
        for (const std::string& recording : analysed) {
            SCOPED_TRACE(recording);
            EXPECT_TRUE(Signal(recording, fs::file_size(slow)) == Signal(slow, fs::file_size(slow)));
        }
        for (int i = 0; i < 12; ++i) {
            SCOPED_TRACE(recordings[i]);
            EXPECT_EQ(runs[i].code, 0) << runs[i].err;
            EXPECT_TRUE(Signal(recordings[i], fs::file_size(fast)) == Signal(fast, fs::file_size(fast)));
            EXPECT_EQ(Field(recordings[i], "name"), "P" + std::to_string(i));
        }
        EXPECT_EQ(Temporaries(folder), "");
    }
}

// Writers of one recording at once, four rounds each: every change is kept, or its run is
// refused (exit 1) with the reason; none exits 0 with its change lost. An analysis among them
// reads the parameter block it wrote, never a copy made before it.
TEST_F(RewriteRunsTest, WritersOfOneRecordingKeepEveryChange) {
    const std::string source = Recording(Path("src"), "rec", 1, 70);
    const std::vector<std::pair<std::string, std::string>> fields = {
        {"place", "Pecs"}, {"phone", "555"}, {"address", "Fo utca 1"}, {"patientcode", "4242"}};
    struct CASE {
        const char* what;
        bool tag, analyse;
    };
    for (const CASE& c : {CASE{"sets", false, false}, CASE{"sets and a tag", true, false},
                          CASE{"sets and an analysis", false, true}}) {
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(std::string(c.what) + ", round " + std::to_string(round));
            const std::string folder = Path("one" + std::to_string(round));
            fs::remove_all(folder);
            fs::create_directories(folder);
            const std::string recording = folder + "/rec.X00";
            fs::copy_file(source, recording);
            std::vector<std::string> commands;
            for (const auto& [field, value] : fields)
                commands.push_back(kBin + "hx-admission set '" + recording + "' '" + field + "=" + value + "'");
            if (c.tag) commands.push_back(kBin + "hx-records tag '" + recording + "' Tagged");
            if (c.analyse) commands.push_back("cd '" + folder + "' && " + kBin + "hx-analyse rec.X00");
            const std::vector<RUN> runs = AtOnce(commands);
            for (std::size_t i = 0; i < fields.size(); ++i) {
                if (runs[i].code == 0)
                    EXPECT_EQ(Field(recording, fields[i].first), fields[i].second) << fields[i].first;
                else
                    EXPECT_NE(runs[i].err.find("another run"), std::string::npos) << runs[i].err;
            }
            if (c.tag) {
                EXPECT_EQ(runs.back().code, 0) << runs.back().err;
                EXPECT_EQ(HeaderName(recording), "Tagged");
            }
            if (c.analyse) {
                EXPECT_EQ(runs.back().code, 0) << runs.back().err;
                EXPECT_EQ(runs.back().err.find("PARMS"), std::string::npos) << runs.back().err;
            }
            EXPECT_EQ(Temporaries(folder), "");
        }
    }
}

// Twelve new admissions at the same clock second: each run gets a file of its own holding its
// own patient, and the index lists all twelve.
TEST_F(RewriteRunsTest, NewAdmissionsInOneSecondEachGetTheirOwnFile) {
    const std::string base = Path("tree");
    fs::create_directories(base + "/adm");
    std::vector<std::string> commands;
    for (int i = 0; i < 12; ++i)
        commands.push_back(kBin + "hx-admission new '" + base + "' --date 2026-11-02T08:15:00 name=N" + std::to_string(i));
    const std::vector<RUN> runs = AtOnce(commands);
    std::set<std::string> files;
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE("N" + std::to_string(i));
        ASSERT_EQ(runs[i].code, 0) << runs[i].err;
        const std::string file = runs[i].out.substr(0, runs[i].out.find('\n'));
        files.insert(file);
        EXPECT_EQ(Field(file, "name"), "N" + std::to_string(i));
    }
    EXPECT_EQ(files.size(), 12u);
    const RUN listed = Shell(kBin + "hx-admission list '" + base + "'");
    for (int i = 0; i < 12; ++i) EXPECT_NE(listed.out.find("N" + std::to_string(i)), std::string::npos) << listed.out;
    EXPECT_EQ(Temporaries(base + "/adm"), "");
}

// A private recording, its result files and an admission file stay private through every tool
// that rewrites them (and, run as root, keep their owner).
TEST_F(RewriteRunsTest, APrivateFileStaysPrivateThroughItsRewrites) {
    const std::string folder = Path("data");
    const std::string recording = Recording(folder, "rec", 1, 70);
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(recording.c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(chmod(recording.c_str(), 0600), 0);
    auto owner = [](const std::string& file) {
        struct stat st{};
        return stat(file.c_str(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
    };
    struct STEP {
        const char* what;
        std::string command;
    };
    const std::string analyse = "cd '" + folder + "' && " + kBin + "hx-analyse rec.X00";
    for (const STEP& s : {STEP{"tag", kBin + "hx-records tag '" + recording + "' Kiss"},
                          STEP{"set", kBin + "hx-admission set '" + recording + "' name=Kiss"},
                          STEP{"analyse", analyse}}) {
        SCOPED_TRACE(s.what);
        const RUN r = Shell(s.command);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(Mode(recording), 0600u);
        if (root) {
            EXPECT_EQ(owner(recording), 65534u);
        }
    }
    // The result files made private stay private through the next analysis.
    for (const char* result : {"/rec.Y00", "/rec.Q00"}) ASSERT_EQ(chmod((folder + result).c_str(), 0600), 0);
    EXPECT_EQ(Shell(analyse).code, 0);
    for (const char* result : {"/rec.Y00", "/rec.Q00"}) EXPECT_EQ(Mode(folder + result), 0600u) << result;
    EXPECT_EQ(Mode(recording), 0600u);

    const std::string base = Path("tree");
    fs::create_directories(base + "/adm");
    const RUN made = Shell(kBin + "hx-admission new '" + base + "' name=Nagy");
    ASSERT_EQ(made.code, 0) << made.err;
    const std::string admission = made.out.substr(0, made.out.find('\n'));
    EXPECT_EQ(Mode(admission), 0644u);
    ASSERT_EQ(chmod(admission.c_str(), 0600), 0);
    EXPECT_EQ(Shell(kBin + "hx-admission set '" + admission + "' place=Pecs").code, 0);
    EXPECT_EQ(Mode(admission), 0600u);
    EXPECT_EQ(Field(admission, "place"), "Pecs");
}

}  // namespace
