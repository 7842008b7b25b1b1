// The lock another process holds on a recording, as a second analysis run would: flock(1)
// takes the file's exclusive lock and keeps it until the object goes (its stdin closes).
// The lock of a recording or a folder is a lock file of this user's that stands for it
// (StandingLock gives its path).
//   FOREIGN_LOCK
//   StandingLock
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/kernel/user_lock.h"

namespace testsupport {

// The lock file that stands for a recording ("recording") or a folder ("folder"): the one an
// analysis or a run writing into the folder locks.
inline std::string StandingLock(const std::string& object, const char* kind) {
    return plat::UserLockPath(object, kind, nullptr);
}

class FOREIGN_LOCK {
public:
    explicit FOREIGN_LOCK(const std::string& path) : path_(path) {
        pipe_ = popen(("exec flock -x '" + path + "' cat >/dev/null").c_str(), "w");
        // Held once a lock attempt of this process fails.
        for (int i = 0; pipe_ && i < 500 && !HeldElsewhere(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~FOREIGN_LOCK() {
        if (pipe_) pclose(pipe_);
    }
    FOREIGN_LOCK(const FOREIGN_LOCK&) = delete;
    FOREIGN_LOCK& operator=(const FOREIGN_LOCK&) = delete;
    bool held() const { return pipe_ && HeldElsewhere(); }

private:
    bool HeldElsewhere() const {
        const int fd = open(path_.c_str(), O_RDONLY);
        if (fd < 0) return false;
        const bool taken = flock(fd, LOCK_EX | LOCK_NB) != 0;
        close(fd);  // a lock this attempt took goes with the descriptor
        return taken;
    }
    std::string path_;
    FILE* pipe_ = nullptr;
};

}  // namespace testsupport
