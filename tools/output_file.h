// A file a tool writes whole (a pool of result lines, a simulated device's files): written
// under a temporary name in its folder, every write, the flush to the disk and the close
// checked, then renamed over the path; a write that fails (a full disk) leaves the path as it
// was, removes the temporary file and is told by its reason, never as success.
//   OutputFileRefusal   the reason a path takes no file (a device, a folder)
//   WriteOutputFile     the bytes stored at the path, or the reason they are not
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

// "PATH is a folder, not a file" or "PATH is not a file" (a device, a pipe: renaming over it
// would replace it); empty for a regular file or a path not yet there.
inline std::string OutputFileRefusal(const std::string& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) return {};
    if (error) return path + " can't be reached: " + error.message();
    if (status.type() == std::filesystem::file_type::directory) return path + " is a folder, not a file";
    if (status.type() != std::filesystem::file_type::regular) return path + " is not a file";
    return {};
}

// True when `bytes` are the file at `path`; false with the reason in `why` and the path as it was.
inline bool WriteOutputFile(const std::string& path, const std::string& bytes, std::string* why) {
    *why = OutputFileRefusal(path);
    if (!why->empty()) return false;
    const std::string temporary = path + ".tmp-" + std::to_string(getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        *why = "can't write " + path + ": " + std::strerror(errno);
        return false;
    }
    int code = 0;
    for (std::size_t done = 0; done < bytes.size() && code == 0;) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) code = n < 0 ? errno : EIO;
        else done += static_cast<std::size_t>(n);
    }
    // The file keeps the mode it had: a private file stays private.
    struct stat old {};
    if (code == 0 && ::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode) && ::fchmod(fd, old.st_mode & 07777) != 0)
        code = errno;
    if (code == 0 && ::fsync(fd) != 0) code = errno;
    if (::close(fd) != 0 && code == 0) code = errno;
    if (code == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) code = errno;
    if (code == 0) return true;
    std::remove(temporary.c_str());
    *why = "can't write " + path + ": " + std::strerror(code);
    return false;
}
