// hx-report killed at ten moments of its run, over a small analysed synthetic recording: the
// recording and its result stay byte for byte, the target PDF is absent or whole (never a
// part), and the next run proceeds, removing the scratch runtime trees the killed runs left
// in the temporary folder and saying so; a tree whose run still lives is left alone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

const std::string kBin = std::string(HOLDRIX_BINARY_DIR) + "/bin/";

// The scratch trees in `folder`, by name.
std::vector<std::string> ScratchTrees(const fs::path& folder) {
    std::vector<std::string> trees;
    for (const fs::path& entry : fs::directory_iterator(folder))
        if (fs::is_directory(entry)) trees.push_back(entry.filename().string());
    std::sort(trees.begin(), trees.end());
    return trees;
}

// Whole: a PDF's head and, at its end, the end-of-file mark.
bool WholePdf(const std::string& bytes) {
    return bytes.rfind("%PDF-", 0) == 0 && bytes.find("%%EOF", bytes.size() > 64 ? bytes.size() - 64 : 0) !=
                                               std::string::npos;
}

class ReportKillTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = dir.path() / "data";
        temporary = dir.path() / "tmp";
        fs::create_directories(data);
        fs::create_directories(temporary);
        const int status = std::system(("cd '" + data.string() + "' && '" + kBin + "hx-synthrec' --minutes 2 . rec >/dev/null && '" +
                                        kBin + "hx-analyse' rec.X00 >/dev/null 2>&1")
                                           .c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        for (const char* f : {"rec.X00", "rec.Y00", "rec.Q00"}) inputs.push_back(testsupport::ReadWholeFile(data / f));
    }
    // Starts hx-report printing set C into the target with its own temporary folder.
    pid_t Start() {
        const std::string command = "TMPDIR='" + temporary.string() + "' exec '" + kBin + "hx-report' --set C '" +
                                    (data / "rec.X00").string() + "' '" + Target().string() + "' >'" +
                                    (dir.path() / "out.txt").string() + "' 2>'" + (dir.path() / "err.txt").string() + "'";
        const pid_t pid = fork();
        if (pid == 0) {
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid;
    }
    int Wait(pid_t pid) {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    fs::path Target() const { return dir.path() / "out" / "report.pdf"; }
    void ExpectInputsWhole() {
        int i = 0;
        for (const char* f : {"rec.X00", "rec.Y00", "rec.Q00"})
            EXPECT_TRUE(testsupport::ReadWholeFile(data / f) == inputs[i++]) << f << " changed";
    }

    testsupport::ScratchDir dir;
    fs::path data, temporary;
    std::vector<std::string> inputs;
};

TEST_F(ReportKillTest, AKillAtAnyMomentLeavesEverythingWholeAndTheNextRunRemovesTheLeftovers) {
    fs::create_directories(Target().parent_path());
    // A whole run, timed: the moments of the kills are spread over its length.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Wait(Start()), 0) << testsupport::ReadWholeFile(dir.path() / "err.txt");
    const auto length = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(WholePdf(testsupport::ReadWholeFile(Target())));
    EXPECT_TRUE(ScratchTrees(temporary).empty());
    fs::remove(Target());

    int killedInTheMiddle = 0;
    for (int moment = 0; moment < 10; ++moment) {
        SCOPED_TRACE("moment " + std::to_string(moment));
        const pid_t pid = Start();
        std::this_thread::sleep_for(length * moment / 10);
        const bool killed = kill(pid, SIGKILL) == 0;
        const int code = Wait(pid);
        if (killed && code == -1) ++killedInTheMiddle;
        ExpectInputsWhole();
        if (fs::exists(Target())) EXPECT_TRUE(WholePdf(testsupport::ReadWholeFile(Target())));
    }
    EXPECT_GE(killedInTheMiddle, 5);

    // A live run's tree: its owner file is held, and no later run removes it.
    const fs::path live = temporary / "hx-screen-live01";
    fs::create_directories(live / "data");
    const int owner = open((live / "scratch.owner").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(owner, 0);
    ASSERT_EQ(flock(owner, LOCK_EX | LOCK_NB), 0);
    // A folder that is no scratch tree (no owner file) is not touched either.
    fs::create_directories(temporary / "someone-elses");

    std::vector<std::string> left = ScratchTrees(temporary);
    const int dead = static_cast<int>(left.size()) - 2;
    ASSERT_EQ(Wait(Start()), 0) << testsupport::ReadWholeFile(dir.path() / "err.txt");
    const std::string said = testsupport::ReadWholeFile(dir.path() / "err.txt");
    int removed = 0;
    for (std::size_t at = said.find("hx-report: removed the scratch tree "); at != std::string::npos;
         at = said.find("hx-report: removed the scratch tree ", at + 1))
        ++removed;
    EXPECT_EQ(removed, dead) << said;
    EXPECT_EQ(said.find("live01"), std::string::npos) << said;
    EXPECT_EQ(ScratchTrees(temporary), (std::vector<std::string>{"hx-screen-live01", "someone-elses"}));
    EXPECT_TRUE(WholePdf(testsupport::ReadWholeFile(Target())));
    EXPECT_EQ(testsupport::FilesEndingIn(Target().parent_path(), ".tmp"), "");
    ExpectInputsWhole();
    close(owner);
}

}  // namespace
