// AccountName, UserLockFolder, UserLockPath, TakeOwnLockFile
#include "platform/kernel/user_lock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace plat {

namespace {

// Who owns what stands at `path` (not followed), for a refusal: "account NAME".
std::string OwnerWords(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return "an unknown account";
    return "account " + AccountName(st.st_uid);
}

}  // namespace

std::string AccountName(uid_t uid) {
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return found->pw_name;
    return "uid " + std::to_string(uid);
}

std::string UserLockFolder(std::string* why) {
    std::string folder;
    // Chosen by the user alone, never by a process's environment (XDG_RUNTIME_DIR, TMPDIR):
    // every process of the user, from a desktop, ssh or cron, must find the same locks. The
    // user's runtime folder counts only where it is this user's alone.
    const std::string runtime = "/run/user/" + std::to_string(geteuid());
    struct stat st;
    if (lstat(runtime.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0)
        folder = runtime + "/holdrix";
    else
        folder = "/tmp/holdrix-" + std::to_string(geteuid());
    if (mkdir(folder.c_str(), 0700) == 0) chmod(folder.c_str(), 0700);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const bool own = fd >= 0 && fstat(fd, &st) == 0 && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
    if (fd >= 0) close(fd);
    if (own) return folder;
    if (why) {
        if (fd < 0 && errno != ELOOP && errno != ENOTDIR)
            *why = "the lock folder " + folder + " can't be made or opened: " + std::strerror(errno);
        else
            *why = "the lock folder " + folder + " is not this user's alone: it belongs to " + OwnerWords(folder) +
                   " or is open to others (it must be removed)";
    }
    return {};
}

std::string UserLockPath(const std::string& nativeObject, const char* kind, std::string* why) {
    char* resolved = realpath(nativeObject.c_str(), nullptr);
    if (!resolved) {
        if (why) *why = "\"" + nativeObject + "\" can't be opened: " + std::strerror(errno);
        return {};
    }
    const std::string key = resolved;
    std::free(resolved);
    const std::string folder = UserLockFolder(why);
    if (folder.empty()) return {};
    // FNV-1a over the resolved path: one name per file or folder, whatever spelling reached it.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : key) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    char name[64];
    std::snprintf(name, sizeof name, "/%s-%016llx.lock", kind, static_cast<unsigned long long>(hash));
    return folder + name;
}

int TakeOwnLockFile(const std::string& nativePath, std::string* why) {
    int fd = open(nativePath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    // A folder or file the run may not write in still lets an existing lock file be locked;
    // the cause told is the first open's (the folder refused the file), not the "not found".
    int error = errno;
    if (fd < 0 && (error == EACCES || error == EROFS)) {
        fd = open(nativePath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0 && errno != ENOENT) error = errno;
    }
    if (fd < 0) {
        struct stat st;
        if (why) {
            if (lstat(nativePath.c_str(), &st) == 0 && st.st_uid != geteuid())
                *why = "the lock file \"" + nativePath + "\" belongs to account " + AccountName(st.st_uid) +
                       ", not to this user";
            else
                *why = "the lock file \"" + nativePath + "\" can't be created or opened: " + std::strerror(error);
        }
        errno = error;
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        if (why)
            *why = "the lock file \"" + nativePath + "\" " +
                   (S_ISREG(st.st_mode) ? "belongs to account " + AccountName(st.st_uid) + ", not to this user"
                                        : std::string("is no plain file"));
        close(fd);
        errno = EPERM;
        return -1;
    }
    // Closed to other accounts from now on (a file an earlier version made under the umask).
    if ((st.st_mode & 077) != 0) fchmod(fd, 0600);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int busy = errno;
        close(fd);
        errno = busy;
        return -1;
    }
    return fd;
}

}  // namespace plat
