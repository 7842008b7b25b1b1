// The library mutex across processes, and what a crashed peer leaves behind: each is cleaned
// up at the next start.
#include "zeliolib/broadcast.h"
#include "zeliolib/library_setup.h"
#include "zeliolib/named_objects.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "library_mutex_session.h"

namespace {

// Runs in the child: one byte from `in` starts each attempt ('s' expects to take the mutex
// and waits up to 5 s, as other test programs of the session may hold it a moment; 'f'
// expects to be refused and waits 300 ms), whose result (0 taken, 1 timed out, 2 other)
// goes to `out`.
[[noreturn]] void TryLibraryMutexOnCue(int in, int out) {
    ZEL_NAMED_MUTEX mutex;
    ZEL_OBJECT_OWNER found;
    const int folder = ZelOpenUserObjectFolder(ZelUserObjectFolder(), &found);
    if (folder < 0 || !ZelFolderMutexOpen(folder, ZelLibraryMutexObjectName(), &mutex)) _exit(3);
    close(folder);
    char cue;
    while (read(in, &cue, 1) == 1) {
        int rc = ZelNamedMutexLock(&mutex, cue == 's' ? 5000 : 300);
        char result = rc == 0 ? '0' : rc == ETIMEDOUT ? '1' : '2';
        if (rc == 0) ZelNamedMutexUnlock(&mutex);
        if (write(out, &result, 1) != 1) _exit(4);
    }
    _exit(0);
}

char Attempt(int to_child, int from_child, char cue) {
    char result = '?';
    if (write(to_child, &cue, 1) != 1 || read(from_child, &result, 1) != 1) return '!';
    return result;
}

class SessionOfItsOwn : public ::testing::Test {
protected:
    void SetUp() override {
        session = "zlo" + std::to_string(getpid());
        setenv("ZELIOLIB_SESSION", session.c_str(), 1);
    }
    void TearDown() override { unsetenv("ZELIOLIB_SESSION"); }
    std::string session;
};

}  // namespace

TEST(LibraryMutex, ExclusiveAcrossProcessesAndRecursiveWithinOne) {
    LibraryMutexSession session;
    ASSERT_TRUE(ZelLibraryMutexReady());
    int down[2], up[2];
    ASSERT_EQ(pipe(down), 0);
    ASSERT_EQ(pipe(up), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(down[1]);
        close(up[0]);
        TryLibraryMutexOnCue(down[0], up[1]);
    }
    close(down[0]);
    close(up[1]);

    EXPECT_EQ(Attempt(down[1], up[0], 's'), '0');  // free: the other process takes it
    ZelLibraryLock();
    ZelLibraryLock();  // again in the same thread: no wait
    EXPECT_EQ(Attempt(down[1], up[0], 'f'), '1');
    ZelLibraryUnlock();
    EXPECT_EQ(Attempt(down[1], up[0], 'f'), '1');  // still held once
    ZelLibraryUnlock();
    EXPECT_EQ(Attempt(down[1], up[0], 's'), '0');

    close(down[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(up[0]);
}

TEST_F(SessionOfItsOwn, ALibraryMutexWhoseMakerDiedHalfwayIsMadeAnew) {
    std::string name = ZelLibraryMutexObjectName();
    ZEL_OBJECT_OWNER found;
    const int folder = ZelOpenUserObjectFolder(ZelUserObjectFolder(), &found);
    ASSERT_GE(folder, 0);
    // A segment that was never made ready: its maker died before finishing it.
    int fd = openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 4096), 0);
    close(fd);
    ZEL_NAMED_MUTEX mutex;
    ASSERT_TRUE(ZelFolderMutexCreate(folder, name, &mutex));
    EXPECT_EQ(ZelNamedMutexLock(&mutex, 1000), 0);
    EXPECT_EQ(ZelNamedMutexLock(&mutex, 1000), 0);  // recursive
    ZelNamedMutexUnlock(&mutex);
    ZelNamedMutexUnlock(&mutex);
    ZelNamedMutexClose(&mutex);
    unlinkat(folder, name.c_str(), 0);
    close(folder);
}

TEST_F(SessionOfItsOwn, ASocketOfACrashedServerIsRemovedAndItsEventsMadeAnew) {
    // A server that died: its socket is still there, its success event still set.
    ZEL_BROADCAST_LISTENER dead;
    ASSERT_TRUE(ZelBroadcastListen(&dead));
    std::string dead_path = dead.path;
    close(dead.fd);
    ASSERT_TRUE(std::filesystem::exists(dead_path));
    ZEL_NAMED_EVENT stale;
    ASSERT_TRUE(ZelNamedEventCreate(ZelUserObjectName(kOperationSuccessName), &stale));
    ZelNamedEventSet(&stale);
    ZelNamedEventClose(&stale);

    // Nobody takes a message now, and the dead socket goes.
    ZEL_BROADCAST_MESSAGE message{ZelRequestMessage(), 2, 'e'};
    EXPECT_EQ(ZelBroadcastPost(message), 0);
    EXPECT_FALSE(std::filesystem::exists(dead_path));

    // The next server to start alone makes its events anew: nothing is set.
    ZEL_BROADCAST_LISTENER server;
    ASSERT_TRUE(ZelBroadcastListen(&server));
    ZEL_NAMED_EVENT success, failed;
    ASSERT_TRUE(ZelAnswerEventsCreate(&server, &success, &failed));
    ZEL_NAMED_EVENT client;
    ASSERT_TRUE(ZelNamedEventOpen(ZelUserObjectName(kOperationSuccessName), &client));
    EXPECT_FALSE(ZelNamedEventWait(&client, 0));

    // It gets the messages posted to it.
    EXPECT_EQ(ZelBroadcastPost(message), 1);
    ZEL_BROADCAST_MESSAGE got;
    ASSERT_TRUE(ZelBroadcastReceive(&server, 1000, &got));
    EXPECT_EQ(got.message, ZelRequestMessage());
    EXPECT_EQ(got.wparam, 2u);
    EXPECT_EQ(got.lparam, static_cast<uint32_t>('e'));

    ZelNamedEventClose(&client);
    ZelAnswerEventsRemove(&server, &success, &failed);
    ZelBroadcastClose(&server);
    // The last server gone: no events remain.
    EXPECT_FALSE(ZelNamedEventOpen(ZelUserObjectName(kOperationSuccessName), &client));
}
