// Load-time set-up: the library mutex and the request message.
#include "zeliolib/library_setup.h"
#include "zeliolib/named_objects.h"

#include <gtest/gtest.h>

#include "library_mutex_session.h"

#include <sys/wait.h>
#include <unistd.h>

// Checks two things that separate processes must agree on: the number of the request message and
// the ownership of the library mutex. The message is compared with fresh registrations of its
// name; the mutex is taken twice in one thread, then left locked by a forked child that exits.
TEST(LibrarySetup, RequestMessageIsRegisteredAtLoadTheSameInEveryProcess) {
    uint32_t message = ZelRequestMessage();
    EXPECT_GE(message, 0xC000u);
    EXPECT_LE(message, 0xFFFFu);
    EXPECT_EQ(message, ZelRegisterMessage("Jnowoa_Ohrwzqd_Kuak"));
    // The name's case makes no difference, but one changed last letter below must give another
    // number.
    EXPECT_EQ(message, ZelRegisterMessage("JNOWOA_OHRWZQD_KUAK"));
    EXPECT_NE(message, ZelRegisterMessage("Jnowoa_Ohrwzqd_Kuaj"));
}

TEST(LibrarySetup, LibraryMutexIsRecursiveAndSurvivesAHolderThatDied) {
    LibraryMutexSession session;
    ASSERT_TRUE(ZelLibraryMutexReady());
    ZelLibraryLock();
    ZelLibraryLock();  // a thread may take it again while holding it
    ZelLibraryUnlock();
    ZelLibraryUnlock();

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ZelLibraryLock();
        _exit(0);  // dies holding it
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);

    // Opened anew by name because this lock takes a time limit: a mutex still stuck with the dead
    // child fails after 2 s instead of hanging the test.
    ZEL_NAMED_MUTEX mutex;
    ZEL_OBJECT_OWNER found;
    const int folder = ZelOpenUserObjectFolder(ZelUserObjectFolder(), &found);
    ASSERT_GE(folder, 0);
    ASSERT_TRUE(ZelFolderMutexOpen(folder, ZelLibraryMutexObjectName(), &mutex));
    close(folder);
    EXPECT_EQ(ZelNamedMutexLock(&mutex, 2000), 0);
    ZelNamedMutexUnlock(&mutex);
    ZelNamedMutexClose(&mutex);
}
