// The lock another process holds on a recording, as a second analysis run would: flock(1)
// takes the file's exclusive lock and keeps it until the object goes (its stdin closes).
//   FOREIGN_LOCK
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace testsupport {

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
