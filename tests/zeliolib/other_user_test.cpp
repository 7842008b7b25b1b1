// The library mutex for every user of the machine: one user's process makes it, another's
// opens and takes it; a program of another user that never reaches a device says nothing of it.
// A second user is a user id with no account, taken by a root test run (skipped otherwise).
#include "zeliolib/library_setup.h"
#include "zeliolib/named_objects.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "scratch_dir.h"

namespace {

constexpr uid_t kOtherUser = 54321;

// The session of the test's own objects, so that it never meets the machine's library mutex.
class OtherUser : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "a second user needs a run as root";
        session = "zlu" + std::to_string(getpid());
        setenv("ZELIOLIB_SESSION", session.c_str(), 1);
        name = ZelObjectName(kLibraryMutexName);
    }
    void TearDown() override {
        if (!name.empty()) shm_unlink(name.c_str());
        unsetenv("ZELIOLIB_SESSION");
    }
    mode_t Mode() const {
        struct stat st;
        return stat(("/dev/shm" + name).c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
    }
    // In a child that runs as the other user: 0 when it made or opened the mutex and took it,
    // else the errno of the refusal.
    int OtherUserTakes() const {
        const pid_t child = fork();
        if (child == 0) {
            if (setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0) _exit(100);
            ZEL_NAMED_MUTEX mutex;
            if (!ZelNamedMutexCreate(name, ZelMutexKind::kLibrary, &mutex)) _exit(errno & 0x7F);
            const int locked = ZelNamedMutexLock(&mutex, 2000);
            if (locked == 0) ZelNamedMutexUnlock(&mutex);
            _exit(locked & 0x7F);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }
    std::string session, name;
};

}  // namespace

TEST_F(OtherUser, TakesTheMutexAnotherUserMadeWhateverItsUmask) {
    const mode_t previous = umask(077);
    ZEL_NAMED_MUTEX mutex;
    const bool made = ZelNamedMutexCreate(name, ZelMutexKind::kLibrary, &mutex);
    umask(previous);
    ASSERT_TRUE(made);
    EXPECT_EQ(Mode(), 0666u);
    EXPECT_EQ(OtherUserTakes(), 0);
    // Held here, the other user waits its two seconds and is refused.
    ASSERT_EQ(ZelNamedMutexLock(&mutex, 1000), 0);
    EXPECT_EQ(OtherUserTakes(), ETIMEDOUT);
    ZelNamedMutexUnlock(&mutex);
    ZelNamedMutexClose(&mutex);
}

TEST_F(OtherUser, AMutexMadeForItsOwnerAloneIsOpenedToAllWhenItsOwnerComesBack) {
    ZEL_NAMED_MUTEX mutex;
    ASSERT_TRUE(ZelNamedMutexCreate(name, ZelMutexKind::kLibrary, &mutex));
    ZelNamedMutexClose(&mutex);
    ASSERT_EQ(chmod(("/dev/shm" + name).c_str(), 0600), 0);  // as an earlier build made it
    // Another user can't have it: refused with the reason, not removed.
    EXPECT_EQ(OtherUserTakes(), EACCES);
    EXPECT_EQ(Mode(), 0600u);
    ASSERT_TRUE(ZelNamedMutexCreate(name, ZelMutexKind::kLibrary, &mutex));
    ZelNamedMutexClose(&mutex);
    EXPECT_EQ(Mode(), 0666u);
    EXPECT_EQ(OtherUserTakes(), 0);
}

TEST_F(OtherUser, ItsProgramAskedForHelpSaysNothingOfTheMutex) {
    // The mutex is there, made by this user for this user alone, as an earlier build left it.
    ZEL_NAMED_MUTEX mutex;
    ASSERT_TRUE(ZelNamedMutexCreate(name, ZelMutexKind::kLibrary, &mutex));
    ZelNamedMutexClose(&mutex);
    ASSERT_EQ(chmod(("/dev/shm" + name).c_str(), 0600), 0);
    testsupport::ScratchDir dir;
    const std::string user = std::to_string(kOtherUser);
    const std::string asOther = "cd '" + dir.str() + "' && setpriv --reuid=" + user + " --regid=" + user + " --clear-groups ";
    const std::string program = std::string(HOLDRIX_BINARY_DIR) + "/bin/hx-report";
    int code = -1;
    testsupport::RunCommand(asOther + "test -x '" + program + "'", &code);
    if (code != 0) GTEST_SKIP() << "the build folder is closed to other users: " << program;
    const std::string out = testsupport::RunCommand(
        asOther + "env ZELIOLIB_SESSION='" + session + "' '" + program + "' --help", &code, dir.path() / "stderr.txt");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(out.rfind("usage: hx-report ", 0), 0u) << out;
    EXPECT_EQ(testsupport::ReadWholeFile(dir.path() / "stderr.txt"), "");
}
