// The library mutex of each user: a user's processes make and open an object of that user's
// alone, in a folder of that user's alone, which no other user can open, hold or write, and
// where no other user can make its name first; a folder or object in its place that is
// another user's, or open to others, is refused with the reason and the device calls fail
// with that error rather than run unserialised. A program of another user that never reaches
// a device says nothing of it. The second user is uid 65534, taken by a root test run
// (skipped otherwise); each test has a temporary folder and a folder of runtime folders of
// its own (in place of /tmp and /run/user), so that it never meets the machine's.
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
#include <filesystem>
#include <string>

#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 65534;

class OtherUser : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "a second user needs a run as root";
        int code = -1;
        testsupport::RunCommand("command -v setpriv >/dev/null", &code);
        if (code != 0) GTEST_SKIP() << "a second user's program needs setpriv, which is not installed";
        session = "zlu" + std::to_string(getpid());
        setenv("ZELIOLIB_SESSION", session.c_str(), 1);
        // A temporary folder as /tmp is: every user may make a name there, none remove another's.
        ASSERT_EQ(chmod(dir.str().c_str(), 0755), 0);
        temporary = dir.path() / "tmp";
        fs::create_directory(temporary);
        ASSERT_EQ(chmod(temporary.c_str(), 01777), 0);
        runtimes = dir.path() / "run-user";
        fs::create_directory(runtimes);
        ZelSetObjectFolderPlaces(runtimes.string(), temporary.string());
        name = ZelLibraryMutexObjectName();
        shmName = "/" + name;
        otherName = session + "." + kLibraryMutexName + "." + std::to_string(kOtherUser);
        own = temporary / ("zeliolib-" + std::to_string(geteuid()));
        others = temporary / ("zeliolib-" + std::to_string(kOtherUser));
    }
    void TearDown() override {
        if (!shmName.empty()) shm_unlink(shmName.c_str());
        unsetenv("ZELIOLIB_SESSION");
        ZelSetObjectFolderPlaces("/run/user", "/tmp");
    }
    static ZEL_OBJECT_OWNER Owner(const fs::path& path) {
        struct stat st;
        ZEL_OBJECT_OWNER owner;
        if (lstat(path.c_str(), &st) != 0) return owner;
        owner.exists = true;
        owner.uid = st.st_uid;
        owner.mode = st.st_mode & 07777;
        return owner;
    }
    // In a child that runs as the other user: 0 when it made or opened the library mutex in
    // `folder` (its own folder when empty) and took it, else the errno of the refusal.
    static int OtherUserTakes(const std::string& folder = {}) {
        const pid_t child = fork();
        if (child == 0) {
            if (setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0) _exit(100);
            ZEL_OBJECT_OWNER found;
            const int fd = ZelOpenUserObjectFolder(folder.empty() ? ZelUserObjectFolder() : folder, &found);
            if (fd < 0) _exit(errno & 0x7F);
            ZEL_NAMED_MUTEX mutex;
            if (!ZelFolderMutexCreate(fd, ZelLibraryMutexObjectName(), &mutex)) _exit(errno & 0x7F);
            const int locked = ZelNamedMutexLock(&mutex, 2000);
            if (locked == 0) ZelNamedMutexUnlock(&mutex);
            _exit(locked & 0x7F);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }
    // A shell command run as the other user (setpriv); its exit code.
    int AsOtherUser(const std::string& command) {
        const std::string user = std::to_string(kOtherUser);
        int code = -1;
        testsupport::RunCommand("cd / && setpriv --reuid=" + user + " --regid=" + user + " --clear-groups sh -c '" +
                                    command + "' 2>/dev/null",
                                &code);
        return code;
    }
    // One device-control call of a program of this user's with the test's environment: what
    // it printed (with errno) and its stderr.
    std::string DeviceCall(const std::string& call, std::string* said) {
        const std::string program = std::string(HOLDRIX_BINARY_DIR) + "/bin/zel_device_call";
        int code = -1;
        // A path without a drive: the call reaches no device, only the mutex.
        const std::string out = testsupport::RunCommand(
            "cd '" + dir.str() + "' && '" + program + "' --places '" + runtimes.string() + "' '" + temporary.string() +
                "' --errno " + call + " no-drive",
            &code, dir.path() / "stderr.txt");
        EXPECT_EQ(code, 0) << call;
        *said = testsupport::ReadWholeFile(dir.path() / "stderr.txt");
        return out;
    }
    testsupport::ScratchDir dir;
    fs::path temporary, runtimes, own, others;
    std::string session, name, shmName, otherName;
};

}  // namespace

TEST_F(OtherUser, EachUserHasAMutexOfItsOwnInAFolderOfItsOwnClosedToOthersWhateverTheUmask) {
    EXPECT_NE(name.find("." + std::to_string(geteuid())), std::string::npos) << name;
    ASSERT_EQ(ZelUserObjectFolder(), own.string());
    for (const mode_t mask : {mode_t{0}, mode_t{077}, mode_t{0277}}) {
        SCOPED_TRACE(mask);
        const mode_t previous = umask(mask);
        ZEL_OBJECT_OWNER found;
        const int folder = ZelOpenUserObjectFolder(own.string(), &found);
        ZEL_NAMED_MUTEX mutex;
        const bool made = folder >= 0 && ZelFolderMutexCreate(folder, name, &mutex);
        umask(previous);
        ASSERT_TRUE(made) << std::strerror(errno);
        EXPECT_EQ(Owner(own).mode, 0700u);
        EXPECT_EQ(Owner(own / name).mode, 0600u);
        // Another of this user's processes opens the same one.
        ZEL_NAMED_MUTEX again;
        ASSERT_TRUE(ZelFolderMutexCreate(folder, name, &again));
        ZelNamedMutexClose(&again);
        close(folder);
        // Another user can't come into the folder to open it, hold it or write into it, and
        // is told it is not its own...
        EXPECT_EQ(OtherUserTakes(own.string()), EPERM);
        // ...and held here, it stands in nobody else's way: the other user has its own.
        ASSERT_EQ(ZelNamedMutexLock(&mutex, 1000), 0);
        EXPECT_EQ(OtherUserTakes(), 0);
        EXPECT_EQ(Owner(others).uid, kOtherUser);
        EXPECT_EQ(Owner(others).mode, 0700u);
        EXPECT_EQ(Owner(others / otherName).uid, kOtherUser);
        EXPECT_EQ(Owner(others / otherName).mode, 0600u);
        ZelNamedMutexUnlock(&mutex);
        ZelNamedMutexClose(&mutex);
        fs::remove_all(own);
        fs::remove_all(others);
    }
}

// Another user makes the mutex's name first wherever it can: in the shared memory, where an
// earlier build kept it, and in the folder this user's programs take it from. This user's
// device calls run all the same, on a mutex of this user's. (They failed while the mutex
// lay in the shared memory.)
TEST_F(OtherUser, ALockNameAnotherUserMadeFirstTakesNothingFromThisUsersCalls) {
    const fs::path runtime = runtimes / std::to_string(geteuid());
    for (const bool withRuntime : {true, false}) {
        SCOPED_TRACE(withRuntime ? "runtime folder" : "temporary folder");
        if (withRuntime) {
            fs::create_directory(runtime);
            ASSERT_EQ(chmod(runtime.c_str(), 0700), 0);
        }
        const fs::path folder = withRuntime ? runtime : own;
        ASSERT_EQ(ZelUserObjectFolder(), folder.string());
        ASSERT_EQ(AsOtherUser("umask 0; : > /dev/shm" + shmName + " && chmod 0666 /dev/shm" + shmName), 0);
        // This user's folder stands before the other's program: nobody else makes a name in it.
        fs::create_directory(own);
        ASSERT_EQ(chmod(own.c_str(), 0700), 0);
        EXPECT_NE(AsOtherUser("umask 0; : > " + (folder / name).string()), 0);
        std::string said;
        // The "no server" of a call that ran (errno says nothing of a call that did not fail).
        const std::string out = DeviceCall("format", &said);
        EXPECT_EQ(out.substr(0, out.find(' ')), "123") << out;
        EXPECT_EQ(said, "");
        EXPECT_EQ(Owner(folder / name).uid, geteuid());
        EXPECT_EQ(Owner(folder / name).mode, 0600u);
        // What the other user made is left as it is.
        EXPECT_EQ(Owner("/dev/shm" + shmName).uid, kOtherUser);
        EXPECT_EQ(Owner("/dev/shm" + shmName).mode, 0666u);
        ASSERT_EQ(shm_unlink(shmName.c_str()), 0);
        fs::remove_all(own);
        fs::remove_all(runtime);
    }
}

// A folder or mutex in the place of this user's that is not this user's alone is refused
// and left as it is: the first call says why, once, and every call fails with EPERM in
// errno (zelattrib left ENOENT there).
TEST_F(OtherUser, ARefusedMutexIsSaidOnceAndEveryCallFailsWithItsError) {
    const std::string tail = "; it is left as it is, its owner or root may remove it; every device-control call of "
                             "this program fails\n";
    const std::string anew = "; once it is removed, the next program makes it anew; every device-control call of this "
                             "program fails\n";
    const std::string ownFolder = "zeliolib: Error: the folder of the library mutex " + own.string() + " can't be had: ";
    struct CASE {
        const char* what;
        std::string make;  // as the other user, or (starting with '+') as this user
        fs::path left;
        unsigned uid, mode;
        std::string said;
    };
    const std::string folder = own.string();
    const CASE cases[] = {
        {"the folder made first by the other user", "umask 0; mkdir -m 0700 " + folder, own, kOtherUser, 0700,
         ownFolder + "it is user 65534's (mode 0700), not this user's" + tail},
        {"the folder a link of the other user's", "mkdir -m 0700 " + folder + ".x && ln -s " + folder + ".x " + folder,
         own, kOtherUser, 0777, ownFolder + "it is user 65534's (mode 0777), not this user's" + tail},
        {"this user's folder open to others", "+mkdir -m 0777 " + folder + " && chmod 0777 " + folder, own, 0, 0777,
         ownFolder + "it is this user's but open to other users (mode 0777), so another user may put or change the "
                     "objects in it" + anew},
        {"this user's mutex open to others",
         "+mkdir -m 0700 " + folder + " && : > " + folder + "/" + name + " && chmod 0620 " + folder + "/" + name,
         own / name, 0, 0620,
         "zeliolib: Error: the library mutex " + folder + "/" + name +
             " can't be had: it is this user's but open to other users (mode 0620), so another user may hold or "
             "change it" + anew},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.make[0] == '+') {
            int code = -1;
            testsupport::RunCommand(c.make.substr(1), &code);
            ASSERT_EQ(code, 0);
        } else {
            ASSERT_EQ(AsOtherUser(c.make), 0);
        }
        std::string said;
        EXPECT_EQ(DeviceCall("attrib", &said), "234 errno=" + std::to_string(EPERM) + "\n");
        EXPECT_EQ(said, c.said);
        EXPECT_EQ(said.find("zeliolib: zeliolib:"), std::string::npos);
        EXPECT_EQ(DeviceCall("remove", &said), "-1 errno=" + std::to_string(EPERM) + "\n");
        EXPECT_EQ(DeviceCall("format", &said), "1 errno=" + std::to_string(EPERM) + "\n");
        EXPECT_EQ(Owner(c.left).uid, c.uid);
        EXPECT_EQ(Owner(c.left).mode, c.mode);
        fs::remove_all(own);
        fs::remove_all(folder + ".x");
    }
}

// A user (here the other one) whose folder in the temporary folder another user (root) made
// first, closed to it, is refused with EPERM and the owner's name, as the folder it may
// enter is; a runtime folder of its id that is not its own is passed over for it.
TEST_F(OtherUser, AUserRefusedByAFolderOfAnothersThatItMayNotEnterIsToldWhoseItIs) {
    const std::string program = std::string(HOLDRIX_BINARY_DIR) + "/bin/zel_device_call";
    if (AsOtherUser("test -x " + program) != 0) GTEST_SKIP() << "the build folder is closed to other users: " << program;
    for (const fs::path& folder : {others, runtimes / std::to_string(kOtherUser)}) {
        fs::create_directory(folder);
        ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
    }
    const std::string user = std::to_string(kOtherUser);
    int code = -1;
    const std::string out = testsupport::RunCommand(
        "cd '" + dir.str() + "' && setpriv --reuid=" + user + " --regid=" + user + " --clear-groups env ZELIOLIB_SESSION='" +
            session + "' '" + program + "' --places '" + runtimes.string() + "' '" + temporary.string() +
            "' --errno attrib no-drive",
        &code, dir.path() / "stderr.txt");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(out, "234 errno=" + std::to_string(EPERM) + "\n");
    EXPECT_EQ(testsupport::ReadWholeFile(dir.path() / "stderr.txt"),
              "zeliolib: Error: the folder of the library mutex " + others.string() +
                  " can't be had: it is user 0's (mode 0700), not this user's; it is left as it is, its owner or root "
                  "may remove it; every device-control call of this program fails\n");
    EXPECT_EQ(Owner(others).uid, 0u);
    EXPECT_TRUE(fs::is_empty(others));
}

// The shared-memory mutex (the driver server's kind of object) stays its maker's alone too.
TEST_F(OtherUser, ASharedMemoryMutexOfItsNameThatIsNotItsOwnersAloneIsRefusedAndLeftAsItIs) {
    // Another user's, open to all: taken, it could be held or written by that user.
    ASSERT_EQ(AsOtherUser("umask 0; : > /dev/shm" + shmName + " && chmod 0666 /dev/shm" + shmName), 0);
    ZEL_NAMED_MUTEX mutex;
    EXPECT_FALSE(ZelNamedMutexCreate(shmName, ZelMutexKind::kLibrary, &mutex));
    EXPECT_EQ(errno, EPERM);
    EXPECT_EQ(ZelSharedObjectOwner(shmName).uid, kOtherUser);
    EXPECT_EQ(ZelSharedObjectOwner(shmName).mode, 0666u);
    ASSERT_EQ(shm_unlink(shmName.c_str()), 0);

    // This user's own, opened to others since it was made.
    ASSERT_TRUE(ZelNamedMutexCreate(shmName, ZelMutexKind::kLibrary, &mutex));
    ZelNamedMutexClose(&mutex);
    ASSERT_EQ(chmod(("/dev/shm" + shmName).c_str(), 0620), 0);
    EXPECT_FALSE(ZelNamedMutexCreate(shmName, ZelMutexKind::kLibrary, &mutex));
    EXPECT_EQ(errno, EPERM);
    EXPECT_EQ(ZelSharedObjectOwner(shmName).mode, 0620u);
}

TEST_F(OtherUser, ItsProgramAskedForHelpSaysNothingOfTheMutex) {
    // This user's mutex is there; the other user's program never reaches a device.
    ZEL_OBJECT_OWNER found;
    const int folder = ZelOpenUserObjectFolder(own.string(), &found);
    ASSERT_GE(folder, 0);
    ZEL_NAMED_MUTEX mutex;
    ASSERT_TRUE(ZelFolderMutexCreate(folder, name, &mutex));
    ZelNamedMutexClose(&mutex);
    close(folder);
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
    EXPECT_FALSE(Owner(others).exists);
    EXPECT_FALSE(ZelSharedObjectOwner("/" + otherName).exists);
}
