// Test support: the library mutex of the inner-part tests under a session of the test
// process's own, so that they never take the machine's and leave nothing in /dev/shm.
//   LibraryMutexSession   sets the session for a scope; the mutex goes when the process ends
#pragma once

#include "zeliolib/library_setup.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

class LibraryMutexSession {
public:
    LibraryMutexSession() {
        // Made once per process at the first call that takes it, under the session then set.
        static const std::string session = "zls" + std::to_string(getpid());
        setenv("ZELIOLIB_SESSION", session.c_str(), 1);
        static const bool unlinkedAtExit =
            std::atexit([] { shm_unlink(("/" + session + "." + kLibraryMutexName + "." +
                                         std::to_string(geteuid())).c_str()); }) == 0;
        (void)unlinkedAtExit;
    }
    ~LibraryMutexSession() { unsetenv("ZELIOLIB_SESSION"); }
    LibraryMutexSession(const LibraryMutexSession&) = delete;
    LibraryMutexSession& operator=(const LibraryMutexSession&) = delete;
};
