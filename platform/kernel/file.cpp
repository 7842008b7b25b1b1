#include "platform/kernel/file.h"
#include "platform/kernel/file_copy.h"

#include "platform/kernel/memory.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/user_lock.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

// The whole file in memory while it is held (KFileHold): reads, writes, seeks and sizes
// work on the bytes here, and the changed range goes to the descriptor at a flush, a
// release or the close.
struct FileImage {
    char* bytes = nullptr;
    std::int64_t size = 0, capacity = 0, position = 0;
    std::int64_t dirtyFrom = 0, dirtyTo = 0;  // the range not yet on the disk (empty: equal)
    std::int64_t diskSize = 0;                // the descriptor's length as last written
};

struct KFile {
    int fd;
    int writeError = 0;  // errno of the first failed write
    bool append = false;
    FileImage* image = nullptr;
};

namespace {
thread_local int t_lastError = 0;

void Remember() { t_lastError = errno; }

constexpr std::int64_t kPage = 4096;

std::int64_t WholePages(std::int64_t bytes) { return (bytes + kPage - 1) / kPage * kPage; }

// Room for `size` bytes, in large pages of their own: a fresh small page costs a page fault
// each, and a result file is written piece by piece from its start, filling the pages it
// touches. A larger room is the same pages moved (copied only where the system cannot move
// them); large pages not yet written read as zeros and take no memory. Grown by at least a
// quarter so that a file written piece by piece is not moved for every piece.
bool Reserve(FileImage* image, std::int64_t size) {
    if (size <= image->capacity) return true;
    const auto capacity = static_cast<std::int64_t>(
        LargePageRound(static_cast<std::size_t>(std::max<std::int64_t>(size, image->capacity + image->capacity / 4))));
    void* grown = GrowLargePageBuffer(image->bytes, static_cast<std::size_t>(image->capacity),
                                      static_cast<std::size_t>(capacity));
    if (!grown) return false;
    image->bytes = static_cast<char*>(grown);
    image->capacity = capacity;
    return true;
}

void FreeImage(FileImage* image) {
    if (image->bytes) FreeLargeBuffer(image->bytes, static_cast<std::size_t>(image->capacity));
    delete image;
}

// Whether a page of the image holds only zeros.
bool ZeroPage(const char* page, std::int64_t bytes) {
    static const char kZeros[kPage] = {};
    return std::memcmp(page, kZeros, static_cast<std::size_t>(bytes)) == 0;
}

// The bytes [from, to) onto the descriptor: 0, or -1 with errno set.
int WriteRange(int fd, const char* bytes, std::int64_t from, std::int64_t to) {
    for (std::int64_t at = from; at < to;) {
        const ssize_t n = pwrite(fd, bytes + at, static_cast<size_t>(to - at), at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return -1;
        }
        at += n;
    }
    return 0;
}

void MarkDirty(FileImage* image, std::int64_t from, std::int64_t to) {
    if (image->dirtyFrom == image->dirtyTo) {
        image->dirtyFrom = from;
        image->dirtyTo = to;
        return;
    }
    image->dirtyFrom = std::min(image->dirtyFrom, from);
    image->dirtyTo = std::max(image->dirtyTo, to);
}

// The image's changed range and length onto the descriptor: 0, or -1 with the error kept
// as the file's write error.
int WriteImageBack(KFile* file) {
    FileImage* image = file->image;
    // Behind the disk's length the file is extended by the length set below, which reads
    // back as zeros: whole pages of zeros there are not written (a new result file has many).
    const std::int64_t zerosFrom = std::max(image->dirtyFrom, WholePages(image->diskSize));
    int rc = 0;
    if (image->dirtyTo <= zerosFrom) {
        rc = WriteRange(file->fd, image->bytes, image->dirtyFrom, image->dirtyTo);
    } else {
        std::int64_t from = image->dirtyFrom;  // the start of the range not yet written
        for (std::int64_t page = zerosFrom; rc == 0 && page < image->dirtyTo; page += kPage) {
            const std::int64_t end = std::min(page + kPage, image->dirtyTo);
            if (end - page != kPage || !ZeroPage(image->bytes + page, kPage)) continue;
            rc = WriteRange(file->fd, image->bytes, from, page);
            from = end;
        }
        if (rc == 0) rc = WriteRange(file->fd, image->bytes, from, image->dirtyTo);
    }
    if (rc != 0) {
        Remember();
        if (!file->writeError) file->writeError = errno;
        return -1;
    }
    image->dirtyFrom = image->dirtyTo = 0;
    if (image->diskSize != image->size) {
        if (ftruncate(file->fd, static_cast<off_t>(image->size)) != 0) {
            Remember();
            if (!file->writeError) file->writeError = errno;
            return -1;
        }
        image->diskSize = image->size;
    }
    return 0;
}
}  // namespace

bool KFileHold(KFile* file) {
    if (!file) return false;
    if (file->image) return true;
    struct stat st;
    const off_t position = lseek(file->fd, 0, SEEK_CUR);
    if (fstat(file->fd, &st) != 0 || position < 0) {
        Remember();
        return false;
    }
    auto* image = new (std::nothrow) FileImage;
    if (!image) return false;
    if (!Reserve(image, std::max<std::int64_t>(st.st_size, 1))) {
        FreeImage(image);
        return false;
    }
    for (std::int64_t done = 0; done < st.st_size;) {
        const ssize_t n = pread(file->fd, image->bytes + done, static_cast<size_t>(st.st_size - done), done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Unreadable (a write-only descriptor): the file stays on the disk alone.
            if (n < 0) Remember();
            FreeImage(image);
            return false;
        }
        done += n;
    }
    image->size = image->diskSize = st.st_size;
    image->position = position;
    file->image = image;
    return true;
}

int KFileRelease(KFile* file) {
    if (!file || !file->image) return 0;
    const int rc = WriteImageBack(file);
    if (rc == 0 && lseek(file->fd, static_cast<off_t>(file->image->position), SEEK_SET) < 0) Remember();
    FreeImage(file->image);
    file->image = nullptr;
    return rc;
}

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
    return new KFile{fd, 0, access == Access::Append};
}

int KOpenForAppend(const std::string& path, bool* made) {
    const std::string native = NativePath(path);
    constexpr int kFlags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    *made = true;
    int fd = open(native.c_str(), kFlags | O_CREAT | O_EXCL, 0600);
    if (fd < 0 && errno == EEXIST) {
        *made = false;
        fd = open(native.c_str(), kFlags);
    }
    if (fd < 0) {
        Remember();
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        t_lastError = EINVAL;
        return -1;
    }
    return fd;
}

int KFileClose(KFile* file) {
    if (!file) return -1;
    int rc = KFileRelease(file);
    if (close(file->fd) != 0) {
        Remember();
        rc = -1;
    }
    delete file;
    return rc;
}

namespace {

// Reads until `bytes` came or the file ended: at the descriptor's position (`offset` < 0,
// which moves it) or at `offset` (which leaves it). The bytes read, or -1.
std::int64_t ReadWhole(int fd, void* buffer, std::int64_t bytes, std::int64_t offset) {
    std::int64_t done = 0;
    auto* p = static_cast<char*>(buffer);
    while (done < bytes) {
        const size_t want = static_cast<size_t>(bytes - done);
        const ssize_t n = offset < 0 ? read(fd, p + done, want) : pread(fd, p + done, want, static_cast<off_t>(offset + done));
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

}  // namespace

std::int64_t KFileRead(KFile* file, void* buffer, std::int64_t bytes) {
    if (FileImage* image = file->image) {
        const std::int64_t n = std::max<std::int64_t>(0, std::min(bytes, image->size - image->position));
        if (n > 0) std::memcpy(buffer, image->bytes + image->position, static_cast<std::size_t>(n));
        image->position += n;
        return n;
    }
    return ReadWhole(file->fd, buffer, bytes, -1);
}

std::int64_t KFileReadAt(KFile* file, std::int64_t offset, void* buffer, std::int64_t bytes) {
    if (offset < 0) return 0;
    if (const FileImage* image = file->image) {
        const std::int64_t n = std::max<std::int64_t>(0, std::min(bytes, image->size - offset));
        if (n > 0) std::memcpy(buffer, image->bytes + offset, static_cast<std::size_t>(n));
        return n;
    }
    return ReadWhole(file->fd, buffer, bytes, offset);
}

std::int64_t KFileCopyRest(KFile* from, KFile* to) {
    std::int64_t done = 0;
    if (!from->image && !to->image && !to->append) {
        for (;;) {
            const ssize_t n = copy_file_range(from->fd, nullptr, to->fd, nullptr, std::size_t{1} << 30, 0);
            if (n > 0) {
                done += n;
                continue;
            }
            if (n == 0) return done;
            if (errno == EINTR) continue;
            // Not between these two files (another file system, a kernel without it): the
            // rest goes through the buffer below, from where the kernel's copy stopped.
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
                Remember();
                if (errno == ENOSPC || errno == EIO || errno == EDQUOT || errno == EFBIG)
                    if (!to->writeError) to->writeError = errno;
                return -1;
            }
            break;
        }
    }
    std::vector<char> piece(std::size_t{1} << 20);
    for (;;) {
        const std::int64_t n = KFileRead(from, piece.data(), static_cast<std::int64_t>(piece.size()));
        if (n < 0) return -1;
        if (n == 0) return done;
        if (KFileWrite(to, piece.data(), n) != n) return -1;
        done += n;
    }
}

std::int64_t KFileWrite(KFile* file, const void* buffer, std::int64_t bytes) {
    if (FileImage* image = file->image) {
        if (bytes <= 0) return 0;
        if (file->append) image->position = image->size;
        const std::int64_t end = image->position + bytes;
        if (!Reserve(image, end)) {
            errno = ENOMEM;
            Remember();
            if (!file->writeError) file->writeError = ENOMEM;
            return -1;
        }
        // A write behind the end leaves zeros in the gap, as the disk file would read back.
        if (image->position > image->size)
            std::memset(image->bytes + image->size, 0, static_cast<std::size_t>(image->position - image->size));
        std::memcpy(image->bytes + image->position, buffer, static_cast<std::size_t>(bytes));
        MarkDirty(image, std::min(image->position, image->size), end);
        image->position = end;
        image->size = std::max(image->size, end);
        return bytes;
    }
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
    if (FileImage* image = file->image) {
        const std::int64_t base = from == SeekFrom::Begin ? 0 : from == SeekFrom::Current ? image->position : image->size;
        if (base + offset < 0) {
            errno = EINVAL;
            Remember();
            return -1;
        }
        image->position = base + offset;
        return image->position;
    }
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
    if (file->image) return file->image->size;
    struct stat st;
    if (fstat(file->fd, &st) != 0) {
        Remember();
        return -1;
    }
    return st.st_size;
}

int KFileFlush(KFile* file) {
    if (file->image && WriteImageBack(file) != 0) return -1;
    if (fsync(file->fd) != 0) {
        Remember();
        return -1;
    }
    return 0;
}

int KFileTruncate(KFile* file, std::int64_t length) {
    if (FileImage* image = file->image) {
        if (length < 0 || !Reserve(image, length)) {
            errno = length < 0 ? EINVAL : ENOMEM;
            Remember();
            return -1;
        }
        if (length > image->size) {
            std::memset(image->bytes + image->size, 0, static_cast<std::size_t>(length - image->size));
            MarkDirty(image, image->size, length);
        }
        image->size = length;
        image->dirtyTo = std::min(image->dirtyTo, length);
        image->dirtyFrom = std::min(image->dirtyFrom, image->dirtyTo);
        return 0;
    }
    if (ftruncate(file->fd, static_cast<off_t>(length)) != 0) {
        Remember();
        return -1;
    }
    return 0;
}

KFile* KFolderTryLock(const std::string& path, std::string* why) {
    const std::string native = NativePath(path);
    const int folder = open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        Remember();
        if (why) *why = "the folder can't be opened: " + std::string(std::strerror(errno));
        return nullptr;
    }
    close(folder);
    // The folder's own lock would be open to every account that may look into it: the lock
    // is a file of this user's own that stands for the folder.
    std::string refusal;
    const std::string lock = UserLockPath(native, "folder", &refusal);
    const int fd = lock.empty() ? -1 : TakeOwnLockFile(lock, &refusal);
    if (fd < 0) {
        t_lastError = lock.empty() ? EPERM : errno;
        if (why) *why = refusal;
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
    if (file->image) st.st_size = static_cast<off_t>(file->image->size);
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
    // A rename that refuses an existing target is one step: no moment with both names.
    if (renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) {
        Remember();
        return false;
    }
    // Where the file system has no such rename: link + unlink refuses an existing target
    // atomically; then a checked rename where it has no hard links either.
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

void KeepModeOfReplaced(int fd, const std::string& nativeTarget) {
    struct stat old;
    if (lstat(nativeTarget.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return;
    // The owner first: a change of owner clears the set-id bits the mode then puts back.
    if (geteuid() == 0) {
        struct stat now;
        if (fstat(fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
            fchown(fd, old.st_uid, old.st_gid) != 0) {
            // The mode is kept all the same; the owner is the writer's.
        }
    }
    if (fchmod(fd, old.st_mode & 07777) != 0) {
        // A file this process may not change the mode of keeps the mode it was made with.
    }
}

bool KFileReplace(const std::string& from, const std::string& to) {
    const std::string src = NativePath(from);
    const std::string dst = NativePath(to);
    // The file that takes the old one's place keeps its mode (and, for root, its owner): a
    // private file stays private through every rewrite.
    const int fd = open(src.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        KeepModeOfReplaced(fd, dst);
        close(fd);
    }
    if (rename(src.c_str(), dst.c_str()) != 0) {
        Remember();
        return false;
    }
    return true;
}

unsigned ProcessUmask() {
    // Read where the system tells it: setting it to read it back would change it for the
    // other threads meanwhile.
    std::string status;
    if (KReadSmallFile("/proc/self/status", &status, 8192)) {
        const std::size_t at = status.find("\nUmask:");
        if (at != std::string::npos) return static_cast<unsigned>(std::strtoul(status.c_str() + at + 7, nullptr, 8)) & 0777;
    }
    return 022;
}

KFile* KFileCreateTemporary(const std::string& path, std::string* temporary) {
    std::string name = NativePath(path) + ".XXXXXX.tmp";
    const int fd = mkostemps(name.data(), 4, O_CLOEXEC);
    if (fd < 0) {
        Remember();
        return nullptr;
    }
    *temporary = name;
    return new KFile{fd, 0, false};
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
