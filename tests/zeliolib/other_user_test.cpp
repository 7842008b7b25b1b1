// The library mutex of each user: a user's processes make and open an object of that user's
// alone, which no other user can open, hold or write; an object of its name that is another
// user's, or open to others, is refused with the reason and the device calls fail rather than
// run unserialised. A program of another user that never reaches a device says nothing of it.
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
#include <cstring>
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
        name = ZelLibraryMutexObjectName();
        otherName = ZelObjectName(std::string(kLibraryMutexName) + "." + std::to_string(kOtherUser));
    }
    void TearDown() override {
        if (!name.empty()) shm_unlink(name.c_str());
        if (!otherName.empty()) shm_unlink(otherName.c_str());
        unsetenv("ZELIOLIB_SESSION");
    }
    static ZEL_OBJECT_OWNER Owner(const std::string& object) { return ZelSharedObjectOwner(object); }
    // In a child that runs as the other user: 0 when it made or opened the mutex `object`
    // (its own when empty) and took it, else the errno of the refusal.
    static int OtherUserTakes(const std::string& object = {}) {
        const pid_t child = fork();
        if (child == 0) {
            if (setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0) _exit(100);
            ZEL_NAMED_MUTEX mutex;
            const std::string which = object.empty() ? ZelLibraryMutexObjectName() : object;
            if (!ZelNamedMutexCreate(which, ZelMutexKind::kLibrary, &mutex)) _exit(errno & 0x7F);
            const int locked = ZelNamedMutexLock(&mutex, 2000);
            if (locked == 0) ZelNamedMutexUnlock(&mutex);
            _exit(locked & 0x7F);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }
    // The other user makes an object of this name, open to everyone, before this user does.
    static bool OtherUserMakesOpenObject(const std::string& object) {
        const pid_t child = fork();
        if (child == 0) {
            if (setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0) _exit(100);
            const int fd = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
            if (fd < 0 || fchmod(fd, 0666) != 0 || ftruncate(fd, 4096) != 0) _exit(1);
            _exit(0);
        }
        int status = 0;
        return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    std::string session, name, otherName;
};

}  // namespace

TEST_F(OtherUser, EachUserHasAMutexOfItsOwnClosedToOthersWhateverTheUmask) {
    EXPECT_NE(name.find("." + std::to_string(geteuid())), std::string::npos) << name;
    for (const mode_t mask : {mode_t{0}, mode_t{077}, mode_t{0277}}) {
        SCOPED_TRACE(mask);
        const mode_t previous = umask(mask);
        ZEL_NAMED_MUTEX mutex;
        const bool made = ZelNamedMutexCreate(name, ZelMutexKind::kLibrary, &mutex);
        umask(previous);
        ASSERT_TRUE(made) << std::strerror(errno);
        EXPECT_EQ(Owner(name).mode, 0600u);
        // Another of this user's processes opens the same one.
        ZEL_NAMED_MUTEX again;
        ASSERT_TRUE(ZelNamedMutexCreate(name, ZelMutexKind::kLibrary, &again));
        ZelNamedMutexClose(&again);
        // Another user can't open it, hold it or write into it...
        EXPECT_EQ(OtherUserTakes(name), EPERM);
        // ...and held here, it stands in nobody else's way: the other user has its own.
        ASSERT_EQ(ZelNamedMutexLock(&mutex, 1000), 0);
        EXPECT_EQ(OtherUserTakes(), 0);
        EXPECT_EQ(Owner(otherName).uid, kOtherUser);
        EXPECT_EQ(Owner(otherName).mode, 0600u);
        ZelNamedMutexUnlock(&mutex);
        ZelNamedMutexClose(&mutex);
        shm_unlink(name.c_str());
        shm_unlink(otherName.c_str());
    }
}

TEST_F(OtherUser, AnObjectOfItsNameThatIsNotItsOwnersAloneIsRefusedAndLeftAsItIs) {
    // Another user's, open to all: taken, it could be held or written by that user.
    ASSERT_TRUE(OtherUserMakesOpenObject(name));
    ZEL_NAMED_MUTEX mutex;
    EXPECT_FALSE(ZelNamedMutexCreate(name, ZelMutexKind::kLibrary, &mutex));
    EXPECT_EQ(errno, EPERM);
    EXPECT_EQ(Owner(name).uid, kOtherUser);
    EXPECT_EQ(Owner(name).mode, 0666u);
    ASSERT_EQ(shm_unlink(name.c_str()), 0);

    // This user's own, opened to others since it was made.
    ASSERT_TRUE(ZelNamedMutexCreate(name, ZelMutexKind::kLibrary, &mutex));
    ZelNamedMutexClose(&mutex);
    ASSERT_EQ(chmod(("/dev/shm" + name).c_str(), 0620), 0);
    EXPECT_FALSE(ZelNamedMutexCreate(name, ZelMutexKind::kLibrary, &mutex));
    EXPECT_EQ(errno, EPERM);
    EXPECT_EQ(Owner(name).mode, 0620u);
}

TEST_F(OtherUser, ADeviceCallRefusedTheMutexFailsAndSaysWhyOnce) {
    ASSERT_TRUE(OtherUserMakesOpenObject(name));
    testsupport::ScratchDir dir;
    const std::string program = std::string(HOLDRIX_BINARY_DIR) + "/bin/zel_device_call";
    int code = -1;
    // A path without a drive: the call reaches no device, only the mutex.
    const std::string out = testsupport::RunCommand(
        "cd '" + dir.str() + "' && '" + program + "' format no-drive", &code, dir.path() / "stderr.txt");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(out, "1\n");  // the call's failure, not the "no server" of a call that ran
    const std::string said = testsupport::ReadWholeFile(dir.path() / "stderr.txt");
    EXPECT_EQ(said, "zeliolib: Error: the library mutex /dev/shm" + name + " can't be had: it is user " +
                        std::to_string(kOtherUser) +
                        "'s (mode 0666), not this user's; it is left as it is, its owner or root may remove it; "
                        "every device-control call of this program fails\n");
    EXPECT_EQ(said.find("zeliolib: zeliolib:"), std::string::npos);
    EXPECT_EQ(Owner(name).uid, kOtherUser);
}

TEST_F(OtherUser, ItsProgramAskedForHelpSaysNothingOfTheMutex) {
    // This user's mutex is there; the other user's program never reaches a device.
    ZEL_NAMED_MUTEX mutex;
    ASSERT_TRUE(ZelNamedMutexCreate(name, ZelMutexKind::kLibrary, &mutex));
    ZelNamedMutexClose(&mutex);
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
    EXPECT_FALSE(Owner(otherName).exists);
}
