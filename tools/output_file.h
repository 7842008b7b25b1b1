// A file a tool writes whole (a pool of result lines, a simulated device's files): written
// under a temporary name in its folder, every write, the flush to the disk and the close
// checked, then renamed over the path; a write that fails (a full disk) leaves the path as it
// was, removes the temporary file and is told by its reason, never as success.
//   OutputFileRefusal   the reason a path takes no file (a device, a folder)
//   TemporaryOutputPath the name a file is written under until it is whole
//   FinishOutputFile    the temporary file renamed over the path, or removed
//   WriteTemporaryFile  the bytes in the temporary file, flushed, or the reason they are not
//   WriteOutputFile     the bytes stored at the path, or the reason they are not
//   WriteOutputFiles    a set of files stored whole, or none of them
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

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

// The name a file is written under, in its own folder, until it is whole.
inline std::string TemporaryOutputPath(const std::string& path) { return path + ".tmp-" + std::to_string(getpid()); }

// Ends the write of `temporary`: renamed over `path` when `whole`, else (or when the rename
// fails) removed, `path` left as it was. True when renamed; false with the reason in `why`
// (kept when the caller has set one).
inline bool FinishOutputFile(const std::string& temporary, const std::string& path, bool whole, std::string* why) {
    if (whole && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    const int code = errno;
    std::remove(temporary.c_str());
    if (why->empty()) *why = "can't write " + path + ": " + std::strerror(whole ? code : EIO);
    return false;
}

// True when `bytes` are in the temporary file of `path`, written, flushed to the disk and
// closed; false with the reason in `why` and the temporary file removed.
inline bool WriteTemporaryFile(const std::string& path, const std::string& bytes, std::string* why) {
    *why = OutputFileRefusal(path);
    if (!why->empty()) return false;
    const std::string temporary = TemporaryOutputPath(path);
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
    if (code == 0) return true;
    std::remove(temporary.c_str());
    *why = "can't write " + path + ": " + std::strerror(code);
    return false;
}

// True when `bytes` are the file at `path`; false with the reason in `why` and the path as it was.
inline bool WriteOutputFile(const std::string& path, const std::string& bytes, std::string* why) {
    return WriteTemporaryFile(path, bytes, why) && FinishOutputFile(TemporaryOutputPath(path), path, true, why);
}

// The files of one set (a device's memory and settings, a stream's files), each a path and its
// bytes: every one written whole before any is renamed over its path; a write that fails
// leaves every path as it was. True when all are written; false with the reason in `why`.
inline bool WriteOutputFiles(const std::vector<std::pair<std::string, std::string>>& files, std::string* why) {
    std::size_t written = 0;
    while (written < files.size() && WriteTemporaryFile(files[written].first, files[written].second, why)) ++written;
    const bool whole = written == files.size();
    for (std::size_t i = 0; i < written; ++i)
        if (!FinishOutputFile(TemporaryOutputPath(files[i].first), files[i].first, whole, why) && whole) {
            for (std::size_t k = i + 1; k < written; ++k) std::remove(TemporaryOutputPath(files[k].first).c_str());
            return false;
        }
    return whole;
}
