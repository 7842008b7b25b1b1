#include "platform/kernel/file.h"

#include "platform/kernel/paths.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

struct KFile {
    int fd;
    int writeError = 0;  // errno of the first failed write
};

namespace {
thread_local int t_lastError = 0;

void Remember() { t_lastError = errno; }
}  // namespace

bool KWriteSmallFile(const std::string& path, const std::string& text) {
    const std::string temp = path + ".tmp";
    KFile* f = KFileOpen(temp, Access::Write, Creation::CreateAlways);
    if (!f) return false;
    const bool written = KFileWrite(f, text.data(), static_cast<std::int64_t>(text.size())) ==
                             static_cast<std::int64_t>(text.size()) &&
                         KFileFlush(f) == 0;
    KFileClose(f);
    if (written && KFileReplace(temp, path)) return true;
    const int error = t_lastError;
    KFileDelete(temp);
    t_lastError = error;
    return false;
}

bool KReadSmallFile(const std::string& path, std::string* text, std::size_t limit) {
    KFile* f = KFileOpen(path, Access::Read, Creation::OpenExisting);
    if (!f) return false;
    text->assign(limit, '\0');
    const std::int64_t got = KFileRead(f, text->data(), static_cast<std::int64_t>(limit));
    KFileClose(f);
    if (got < 0) return false;
    text->resize(static_cast<std::size_t>(got));
    return true;
}

int LastError() { return t_lastError; }

KFile* KFileOpen(const std::string& path, Access access, Creation creation) {
    int flags = O_CLOEXEC;
    switch (access) {
        case Access::Read: flags |= O_RDONLY; break;
        case Access::Write: flags |= O_WRONLY; break;
        case Access::ReadWrite: flags |= O_RDWR; break;
        case Access::Append: flags |= O_WRONLY | O_APPEND; break;
    }
    switch (creation) {
        case Creation::OpenExisting: break;
        case Creation::CreateAlways: flags |= O_CREAT | O_TRUNC; break;
        case Creation::OpenAlways: flags |= O_CREAT; break;
        case Creation::CreateNew: flags |= O_CREAT | O_EXCL; break;
    }
    std::string native = NativePath(path);
    int fd = open(native.c_str(), flags, 0666);
    if (fd < 0) {
        Remember();
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        t_lastError = EISDIR;
        return nullptr;
    }
    return new KFile{fd, 0};
}

int KFileClose(KFile* file) {
    if (!file) return -1;
    int rc = close(file->fd);
    if (rc != 0) Remember();
    delete file;
    return rc;
}

std::int64_t KFileRead(KFile* file, void* buffer, std::int64_t bytes) {
    std::int64_t done = 0;
    auto* p = static_cast<char*>(buffer);
    while (done < bytes) {
        ssize_t n = read(file->fd, p + done, static_cast<size_t>(bytes - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            Remember();
            return -1;
        }
        if (n == 0) break;
        done += n;
    }
    return done;
}

std::int64_t KFileWrite(KFile* file, const void* buffer, std::int64_t bytes) {
    std::int64_t done = 0;
    auto* p = static_cast<const char*>(buffer);
    while (done < bytes) {
        ssize_t n = write(file->fd, p + done, static_cast<size_t>(bytes - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            Remember();
            if (!file->writeError) file->writeError = errno ? errno : EIO;
            return -1;
        }
        done += n;
    }
    return done;
}

int KFileWriteError(KFile* file) { return file ? file->writeError : EBADF; }

std::int64_t KFileSeek(KFile* file, std::int64_t offset, SeekFrom from) {
    int whence = from == SeekFrom::Begin ? SEEK_SET : from == SeekFrom::Current ? SEEK_CUR : SEEK_END;
    off_t pos = lseek(file->fd, static_cast<off_t>(offset), whence);
    if (pos < 0) {
        Remember();
        return -1;
    }
    return pos;
}

std::int64_t KFileTell(KFile* file) { return KFileSeek(file, 0, SeekFrom::Current); }

std::int64_t KFileSize(KFile* file) {
    struct stat st;
    if (fstat(file->fd, &st) != 0) {
        Remember();
        return -1;
    }
    return st.st_size;
}

int KFileFlush(KFile* file) {
    if (fsync(file->fd) != 0) {
        Remember();
        return -1;
    }
    return 0;
}

int KFileTruncate(KFile* file, std::int64_t length) {
    if (ftruncate(file->fd, static_cast<off_t>(length)) != 0) {
        Remember();
        return -1;
    }
    return 0;
}

KFile* KFolderTryLock(const std::string& path) {
    const int fd = open(NativePath(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        Remember();
        return nullptr;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        Remember();
        close(fd);
        return nullptr;
    }
    return new KFile{fd, 0};
}

bool KFileTryLock(KFile* file) {
    if (flock(file->fd, LOCK_EX | LOCK_NB) != 0) {
        Remember();
        return false;
    }
    return true;
}

namespace {

void TakeInformation(const struct stat& st, KFileInformation* info) {
    info->size = st.st_size;
    info->modifiedSeconds = st.st_mtim.tv_sec;
    info->modifiedNanoseconds = st.st_mtim.tv_nsec;
    info->links = static_cast<std::uint32_t>(st.st_nlink);
    info->fileId = st.st_ino;
}

}  // namespace

bool KFileInfo(KFile* file, KFileInformation* info) {
    struct stat st;
    if (fstat(file->fd, &st) != 0) {
        Remember();
        return false;
    }
    TakeInformation(st, info);
    return true;
}

bool KPathInfo(const std::string& path, KFileInformation* info) {
    struct stat st;
    if (stat(NativePath(path).c_str(), &st) != 0) {
        Remember();
        return false;
    }
    TakeInformation(st, info);
    return true;
}

bool KFileMove(const std::string& from, const std::string& to) {
    std::string src = NativePath(from);
    std::string dst = NativePath(to);
    // link + unlink refuses an existing target atomically; fall back to a checked rename
    // where the file system has no hard links.
    if (link(src.c_str(), dst.c_str()) == 0) {
        unlink(src.c_str());
        return true;
    }
    if (errno == EEXIST) {
        Remember();
        return false;
    }
    struct stat st;
    if (lstat(dst.c_str(), &st) == 0) {
        t_lastError = EEXIST;
        return false;
    }
    if (rename(src.c_str(), dst.c_str()) != 0) {
        Remember();
        return false;
    }
    return true;
}

bool KFileReplace(const std::string& from, const std::string& to) {
    if (rename(NativePath(from).c_str(), NativePath(to).c_str()) != 0) {
        Remember();
        return false;
    }
    return true;
}

bool KFileLink(const std::string& from, const std::string& to) {
    if (link(NativePath(from).c_str(), NativePath(to).c_str()) != 0) {
        Remember();
        return false;
    }
    return true;
}

bool KFileDelete(const std::string& path) {
    if (unlink(NativePath(path).c_str()) != 0) {
        Remember();
        return false;
    }
    return true;
}

bool KFileExists(const std::string& path) {
    struct stat st;
    return stat(NativePath(path).c_str(), &st) == 0;
}

bool KMakeDirectory(const std::string& path) {
    if (mkdir(NativePath(path).c_str(), 0777) != 0 && errno != EEXIST) {
        Remember();
        return false;
    }
    return true;
}

}  // namespace plat
