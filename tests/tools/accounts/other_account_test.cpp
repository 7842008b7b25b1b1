// Another account (uid 65534, a process of the test's own made that user) against this user's
// runs: a dead scratch tree it planted and swaps for a link during the sweep takes nothing of
// the user's; its read-only opens and locks of the lock files stop none of the user's runs,
// and a lock file it planted is refused naming it; a service of its own on the probe port is
// neither asked nor waited for. Those cases need a run as root, and are skipped otherwise.
// A tool of the same user with other folders in its environment finds the user's claims.
#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "holdrix/base/analysis_claim.h"
#include "holdrix/frame/instance_probe.h"
#include "holdrix/recordings/folder_claim.h"
#include "platform/kernel/user_lock.h"
#include "scratch_dir.h"
#include "tools/runtime/scratch_runtime.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kOther = 65534;

// A process of the other account: `body` runs as that user and reports through the
// descriptor it is given; the process then waits until the object goes.
class OTHER_ACCOUNT {
public:
    explicit OTHER_ACCOUNT(const std::function<void(int)>& body) {
        int ends[2];
        if (pipe(ends) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ends[0]);
            if (setgroups(0, nullptr) != 0 || setresgid(kOther, kOther, kOther) != 0 ||
                setresuid(kOther, kOther, kOther) != 0)
                _exit(1);
            body(ends[1]);
            for (;;) pause();
        }
        close(ends[1]);
        report_ = ends[0];
    }
    ~OTHER_ACCOUNT() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (report_ >= 0) close(report_);
    }
    OTHER_ACCOUNT(const OTHER_ACCOUNT&) = delete;
    OTHER_ACCOUNT& operator=(const OTHER_ACCOUNT&) = delete;
    // The next `length` bytes of the report; false when the process ended first.
    bool Read(void* into, std::size_t length) {
        auto* at = static_cast<char*>(into);
        while (length > 0) {
            const ssize_t n = read(report_, at, length);
            if (n <= 0) return false;
            at += n;
            length -= static_cast<std::size_t>(n);
        }
        return true;
    }

private:
    pid_t pid_ = -1;
    int report_ = -1;
};

class OtherAccount : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "another account's process needs a run as root";
        // The other account may look into the test's folder, as into any folder of /tmp.
        ASSERT_EQ(chmod(dir.str().c_str(), 0755), 0);
        previousMask = umask(022);
    }
    void TearDown() override {
        if (geteuid() == 0) umask(previousMask);
    }
    testsupport::ScratchDir dir;
    mode_t previousMask = 022;
};

// The other account opens `path` read-only and takes its exclusive lock, as `flock PATH`
// would; '1' when it holds it, '0' when it could not.
void LockReadOnly(const char* path, int report) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    const char held = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? '1' : '0';
    if (write(report, &held, 1) != 1) _exit(1);
}

}  // namespace

// The other account plants a dead tree of the scratch trees' name with as many entries as the
// user's folder holds, and swaps it for a link to that folder the moment the sweep removes its
// first entry: the sweep takes no tree of another account's, and removes nothing through a
// link, so the user's folder stays whole.
TEST_F(OtherAccount, APlantedTreeSwappedForALinkDuringTheSweepRemovesNothingOfTheUsers) {
    const fs::path temporary = dir.path() / "tmp";
    fs::create_directory(temporary);
    ASSERT_EQ(chmod(temporary.c_str(), 01777), 0);
    const fs::path mine = dir.path() / "mine";
    fs::create_directory(mine);
    ASSERT_EQ(chmod(mine.c_str(), 0700), 0);
    constexpr int kEntries = 2000;
    for (int i = 0; i < kEntries; ++i) testsupport::WriteWholeFile(mine / ("f" + std::to_string(i)), "the user's");
    const fs::path tree = temporary / "hx-report-Ab12Cd";
    const std::string treeText = tree.string();
    {
        OTHER_ACCOUNT planter([&](int report) {
            char name[4096];
            bool made = mkdir(treeText.c_str(), 0755) == 0;
            for (int i = 0; made && i < kEntries; ++i) {
                std::snprintf(name, sizeof name, "%s/f%d", treeText.c_str(), i);
                const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
                made = fd >= 0 && close(fd) == 0;
            }
            std::snprintf(name, sizeof name, "%s/%s", treeText.c_str(), kScratchOwnerFile);
            const int owner = open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
            const char done = made && owner >= 0 ? '1' : '0';
            if (write(report, &done, 1) != 1) _exit(1);
        });
        char done = 0;
        ASSERT_TRUE(planter.Read(&done, 1));
        ASSERT_EQ(done, '1');
    }
    struct stat before;
    ASSERT_EQ(stat(tree.c_str(), &before), 0);
    std::atomic<bool> swept{false}, swapped{false};
    std::thread swapper([&] {
        // The first entry removed changes the tree's time: the link takes its place at once.
        struct stat now;
        while (!swept) {
            if (stat(tree.c_str(), &now) != 0) break;
            if (now.st_mtim.tv_sec == before.st_mtim.tv_sec && now.st_mtim.tv_nsec == before.st_mtim.tv_nsec) continue;
            swapped = rename(tree.c_str(), (tree.string() + ".away").c_str()) == 0 &&
                      symlink(mine.c_str(), tree.c_str()) == 0;
            break;
        }
    });
    RemoveDeadScratchTrees(temporary, "hx-test");
    swept = true;
    swapper.join();
    int left = 0;
    for (const auto& entry : fs::directory_iterator(mine)) left += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(left, kEntries) << (swapped ? "swapped during the sweep" : "never swapped");
    // The other account's tree is its own to remove.
    EXPECT_TRUE(fs::exists(fs::path(tree.string() + ".away")) || fs::exists(tree / kScratchOwnerFile));
}

// The other account opens each lock of the user's read-only and takes its lock, the way any
// account could open a file made under umask 022: the user's recording claim, data folder
// claim and runtime tree lock are taken all the same, after the user's own runs made them.
TEST_F(OtherAccount, ReadOnlyOpensOfTheLockFilesStopNoneOfTheUsersRuns) {
    const fs::path recording = dir.path() / "100.X00";
    testsupport::WriteWholeFile(recording, std::string(4096, 'x'));
    const fs::path data = dir.path() / "data";
    fs::create_directory(data);
    ASSERT_EQ(chmod(data.c_str(), 0755), 0);
    const fs::path params = dir.path() / "params";
    fs::create_directory(params);
    const std::string lock = (params / "holdrix.lock").string();
    struct Case {
        const char* what;
        std::string opened;  // what the other account opens: the object itself, or the user's lock file
        std::function<bool()> claim;
        std::function<void()> release;
    };
    const Case cases[] = {
        {"recording claim", recording.string(), [&] { return ClaimRecording(recording.c_str(), nullptr) == 1; },
         [] { ReleaseRecording(); }},
        {"recording claim's lock file", plat::UserLockPath(recording.string(), "recording", nullptr),
         [&] { return ClaimRecording(recording.c_str(), nullptr) == 1; }, [] { ReleaseRecording(); }},
        {"data folder", data.string(), [&] { return ClaimFolder(data.string(), "a test", nullptr) == 1; },
         [&] { ReleaseFolder(data.string()); }},
        {"data folder's lock file", plat::UserLockPath(data.string(), "folder", nullptr),
         [&] { return ClaimFolder(data.string(), "a test", nullptr) == 1; }, [&] { ReleaseFolder(data.string()); }},
        {"runtime tree's lock", lock, [&] { return TakeInstanceLock(lock.c_str()) == 1; },
         [] { ReleaseInstanceLock(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The user's own run first: it leaves its lock files as they are between runs.
        ASSERT_TRUE(c.claim());
        c.release();
        const std::string opened = c.opened;
        OTHER_ACCOUNT other([&](int report) { LockReadOnly(opened.c_str(), report); });
        char held = 0;
        ASSERT_TRUE(other.Read(&held, 1));
        EXPECT_TRUE(c.claim()) << "the other account " << (held == '1' ? "holds " : "could not lock ") << opened;
        c.release();
    }
}

// A lock file the other account made where the runtime tree's goes (a folder open to all) is
// not taken for the user's: the start is refused naming that account, not "another copy".
TEST_F(OtherAccount, ALockFileOfAnotherAccountsIsRefusedNamingIt) {
    const fs::path params = dir.path() / "params";
    fs::create_directory(params);
    ASSERT_EQ(chmod(params.c_str(), 0777), 0);
    const std::string lock = (params / "holdrix.lock").string();
    {
        OTHER_ACCOUNT other([&](int report) {
            const int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
            const char made = fd >= 0 ? '1' : '0';
            if (write(report, &made, 1) != 1) _exit(1);
        });
        char made = 0;
        ASSERT_TRUE(other.Read(&made, 1));
        ASSERT_EQ(made, '1');
    }
    int error = 0;
    std::string why;
    EXPECT_EQ(TakeInstanceLock(lock.c_str(), &error, &why), -1);
    ReleaseInstanceLock();
    EXPECT_NE(why.find("belongs to account " + plat::AccountName(kOther)), std::string::npos) << why;
}

// A service of the other account's on the probe port: one that answers "runs" stops nothing,
// and one that never answers holds the start for no time; the words name its account.
TEST_F(OtherAccount, AServiceOfAnotherAccountOnTheProbePortIsNeitherAskedNorWaitedFor) {
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "answers 12" : "never answers");
        OTHER_ACCOUNT service([answers](int report) {
            const int s = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in at{};
            at.sin_family = AF_INET;
            at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t length = sizeof at;
            if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || listen(s, 4) != 0 ||
                getsockname(s, reinterpret_cast<sockaddr*>(&at), &length) != 0)
                _exit(1);
            const std::uint16_t port = ntohs(at.sin_port);
            if (write(report, &port, sizeof port) != static_cast<ssize_t>(sizeof port)) _exit(1);
            for (;;) {
                const int peer = accept(s, nullptr, nullptr);
                if (peer < 0 || !answers) continue;
                unsigned char block[kProbeBlockSize] = {};
                if (read(peer, block, sizeof block) > 0) {
                    block[4] = static_cast<unsigned char>(kProbeRequestCode);
                    block[5] = block[6] = block[7] = 0;
                    if (write(peer, block, sizeof block) < 0) _exit(1);
                }
                close(peer);
            }
        });
        std::uint16_t port = 0;
        ASSERT_TRUE(service.Read(&port, sizeof port));
        std::string why;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(ProbeRunningInstance("127.0.0.1", port, &why), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_NE(why.find("belongs to account " + plat::AccountName(kOther)), std::string::npos) << why;
    }
}

// Two processes of one user with other folders in their environment (a program from a desktop
// session, a tool from ssh or cron, a run given its own TMPDIR) hold one lock of a recording:
// the tool finds the claim this process holds and refuses.
TEST(OneUsersLocks, AToolWithOtherFoldersInItsEnvironmentFindsTheProgramsClaim) {
    testsupport::ScratchDir dir;
    const fs::path recording = dir.path() / "100.X00";
    testsupport::WriteWholeFile(recording, std::string(4096, 'x'));
    const fs::path elsewhere = dir.path() / "runtime";
    fs::create_directory(elsewhere);
    ASSERT_EQ(chmod(elsewhere.c_str(), 0700), 0);
    ASSERT_EQ(ClaimRecording(recording.c_str(), nullptr), 1);
    int code = 0;
    const std::string said = testsupport::RunCommand("cd '" + dir.str() + "' && XDG_RUNTIME_DIR='" + elsewhere.string() +
                                                         "' TMPDIR='" + elsewhere.string() + "' '" HOLDRIX_BINARY_DIR
                                                         "/bin/hx-analyse' 100.X00 2>&1",
                                                     &code);
    ReleaseRecording();
    EXPECT_NE(code, 0);
    EXPECT_NE(said.find("another run"), std::string::npos) << said;
}
