// Test support: the library mutex of the inner-part tests under a session of the test
// process's own, so that they never take the machine's and leave nothing behind.
//   LibraryMutexFolders   the folders the library may put a user's mutex in, as it chooses them
//   RemoveLibraryMutex    removes a session's mutex of a user from each of them
//   LibraryMutexSession   sets the session for a scope; the mutex goes when the process ends
#pragma once

#include "zeliolib/library_setup.h"

#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

// The user's runtime folder /run/user/<uid> and zeliolib-<uid> in /tmp, whatever the
// environment says.
inline std::vector<std::string> LibraryMutexFolders(uid_t uid) {
    return {"/run/user/" + std::to_string(uid), "/tmp/zeliolib-" + std::to_string(uid)};
}

inline void RemoveLibraryMutex(const std::string& session, uid_t uid) {
    for (const std::string& folder : LibraryMutexFolders(uid))
        unlink((folder + "/" + session + "." + kLibraryMutexName + "." + std::to_string(uid)).c_str());
}

class LibraryMutexSession {
public:
    LibraryMutexSession() {
        // Made once per process at the first call that takes it, under the session then set.
        static const std::string session = "zls" + std::to_string(getpid());
        setenv("ZELIOLIB_SESSION", session.c_str(), 1);
        static const bool unlinkedAtExit = std::atexit([] { RemoveLibraryMutex(session, geteuid()); }) == 0;
        (void)unlinkedAtExit;
    }
    ~LibraryMutexSession() { unsetenv("ZELIOLIB_SESSION"); }
    LibraryMutexSession(const LibraryMutexSession&) = delete;
    LibraryMutexSession& operator=(const LibraryMutexSession&) = delete;
};
