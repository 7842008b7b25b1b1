// Named mutexes, events and mappings over POSIX shared memory and semaphores
// (see named_objects.h).
//   ZelObjectName, the mutex segment and its create/open/lock, events, mappings, unlinking
#include "zeliolib/named_objects.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>

struct ZEL_MUTEX_SEGMENT {
    std::atomic<uint32_t> ready;  // kSegmentReady once the mutex is initialised
    uint32_t kind;                // ZelMutexKind
    int32_t owner_pid;            // the server that made it; 0 for the library mutex
    uint32_t reserved;
    pthread_mutex_t mutex;
};

namespace {

// Segments outlive the processes that made them: a new layout of the segment takes a new
// value here, so that a segment of the old layout is never taken for one of the new.
constexpr uint32_t kSegmentReady = 0x5A454C4D;  // "MLEZ"
// Every object is its maker's user's alone, as a named object of a log-on session is.
constexpr mode_t kObjectMode = 0600;

timespec DeadlineAfter(int timeout_ms) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    long long ns = now.tv_nsec + static_cast<long long>(timeout_ms % 1000) * 1000000LL;
    now.tv_sec += timeout_ms / 1000 + ns / 1000000000LL;
    now.tv_nsec = static_cast<long>(ns % 1000000000LL);
    return now;
}

bool ProcessAlive(int32_t pid) {
    if (pid <= 0) return false;
    return kill(pid, 0) == 0 || errno == EPERM;
}

ZEL_MUTEX_SEGMENT* MapSegment(int fd) {
    void* view = mmap(nullptr, sizeof(ZEL_MUTEX_SEGMENT), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return view == MAP_FAILED ? nullptr : static_cast<ZEL_MUTEX_SEGMENT*>(view);
}

bool InitialiseSegment(ZEL_MUTEX_SEGMENT* segment, ZelMutexKind kind) {
    pthread_mutexattr_t attr;
    if (pthread_mutexattr_init(&attr) != 0) return false;
    pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    if (kind == ZelMutexKind::kLibrary) pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    int rc = pthread_mutex_init(&segment->mutex, &attr);
    pthread_mutexattr_destroy(&attr);
    if (rc != 0) return false;
    segment->kind = static_cast<uint32_t>(kind);
    segment->owner_pid = kind == ZelMutexKind::kServer ? static_cast<int32_t>(getpid()) : 0;
    segment->ready.store(kSegmentReady, std::memory_order_release);
    return true;
}

bool Past(const timespec& deadline) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec > deadline.tv_sec || (now.tv_sec == deadline.tv_sec && now.tv_nsec >= deadline.tv_nsec);
}

// Maps an opened segment of at least the segment's size once its maker has initialised it,
// waiting up to the deadline (errno ETIMEDOUT when it is not ready by then). Closes fd.
ZEL_MUTEX_SEGMENT* MapReadySegment(int fd, const timespec& deadline) {
    ZEL_MUTEX_SEGMENT* segment = nullptr;
    for (;;) {
        struct stat st;
        if (fstat(fd, &st) == 0 && static_cast<std::size_t>(st.st_size) >= sizeof(ZEL_MUTEX_SEGMENT)) {
            if (!segment) segment = MapSegment(fd);
            if (segment && segment->ready.load(std::memory_order_acquire) == kSegmentReady) break;
        }
        if (Past(deadline)) {
            if (segment) munmap(segment, sizeof(ZEL_MUTEX_SEGMENT));
            close(fd);
            errno = ETIMEDOUT;
            return nullptr;
        }
        // Kept: another process is still setting the shared segment up and says nothing when
        // it is done; it is looked at every millisecond until the deadline.
        usleep(1000);
    }
    close(fd);
    return segment;
}

// Whether an opened object is this user's own and closed to every other: a regular object of
// this user's that no group or other user may read or write.
bool OwnAndPrivate(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// The shared-memory name of an event's file ("/sem." and the event's name).
std::string EventObjectName(const std::string& name) { return "/sem." + name.substr(1); }

}  // namespace

std::string ZelUserObjectName(const std::string& name) {
    return ZelObjectName(name) + "." + std::to_string(geteuid());
}

std::vector<unsigned> ZelOtherUsersObjects(const std::string& name, bool event) {
    std::vector<unsigned> owners;
    const std::string head = (event ? "sem." : "") + ZelObjectName(name).substr(1) + ".";
    DIR* dir = opendir("/dev/shm");
    if (!dir) return owners;
    while (const dirent* entry = readdir(dir)) {
        const std::string object = entry->d_name;
        if (object.size() <= head.size() || object.compare(0, head.size(), head) != 0 ||
            object.find_first_not_of("0123456789", head.size()) != std::string::npos)
            continue;
        struct stat st;
        if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid == geteuid()) continue;
        if (std::find(owners.begin(), owners.end(), st.st_uid) == owners.end()) owners.push_back(st.st_uid);
    }
    closedir(dir);
    std::sort(owners.begin(), owners.end());
    return owners;
}

std::string ZelObjectName(const std::string& name) {
    std::string out = "/";
    if (const char* session = std::getenv("ZELIOLIB_SESSION"); session && *session) {
        for (const char* p = session; *p; ++p) out += *p == '/' ? '_' : *p;
        out += '.';
    }
    return out + name;
}

namespace {

// Where a mutex's name lives: the shared-memory names (folder kSharedMemory) or a folder held
// open by its descriptor, in which a name is never followed through a symbolic link.
constexpr int kSharedMemory = -1;

int OpenAt(int folder, const std::string& name, int flags, mode_t mode) {
    if (folder == kSharedMemory) return shm_open(name.c_str(), flags, mode);
    return openat(folder, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
}

void UnlinkAt(int folder, const std::string& name) {
    if (folder == kSharedMemory) shm_unlink(name.c_str());
    else unlinkat(folder, name.c_str(), 0);
}

ZEL_OBJECT_OWNER OwnerOfStat(int rc, const struct stat& st) {
    ZEL_OBJECT_OWNER owner;
    if (rc != 0) return owner;
    owner.exists = true;
    owner.uid = st.st_uid;
    owner.mode = st.st_mode & 07777;
    owner.regular = S_ISREG(st.st_mode);
    owner.directory = S_ISDIR(st.st_mode);
    return owner;
}

ZEL_OBJECT_OWNER OwnerAt(int folder, const std::string& name) {
    if (folder == kSharedMemory) return ZelSharedObjectOwner(name);
    struct stat st;
    const int rc = fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW);
    return OwnerOfStat(rc, st);
}

// As OpenSegment, for an object that must be this user's alone: another user's object, or one
// others may open, is refused (EPERM) and left as it is. One of this user's that refuses the
// opening is being made this moment (the umask narrowed its mode before its maker set it).
ZEL_MUTEX_SEGMENT* OpenOwnSegment(int folder, const std::string& name, int wait_ms) {
    const timespec deadline = DeadlineAfter(wait_ms);
    int fd = OpenAt(folder, name, O_RDWR, 0);
    while (fd < 0 && errno == EACCES) {
        const ZEL_OBJECT_OWNER owner = OwnerAt(folder, name);
        if (owner.exists && owner.uid != geteuid()) {
            errno = EPERM;
            return nullptr;
        }
        if (Past(deadline)) {
            errno = EACCES;
            return nullptr;
        }
        // Kept: the maker sets the mode a moment after making it and says nothing when it is
        // done; it is looked at every millisecond until the deadline.
        usleep(1000);
        fd = OpenAt(folder, name, O_RDWR, 0);
    }
    // A symbolic link in the folder's place of the name is no object of this user's.
    if (fd < 0 && errno == ELOOP) errno = EPERM;
    if (fd < 0) return nullptr;
    if (!OwnAndPrivate(fd)) {
        close(fd);
        errno = EPERM;
        return nullptr;
    }
    return MapReadySegment(fd, deadline);
}

bool CreateMutexAt(int folder, const std::string& name, ZelMutexKind kind, ZEL_NAMED_MUTEX* mutex) {
    mutex->segment = nullptr;
    const bool library = kind == ZelMutexKind::kLibrary;
    if (!library) UnlinkAt(folder, name);
    int fd = OpenAt(folder, name, O_RDWR | O_CREAT | O_EXCL, kObjectMode);
    // A server's name that another user made first, which this user may not remove.
    if (fd < 0 && errno == EEXIST && !library) errno = EPERM;
    if (fd < 0 && errno == EEXIST && library) {
        // Made by another process: taken only when it is this user's and closed to all others.
        mutex->segment = OpenOwnSegment(folder, name, 2000);
        if (mutex->segment) return true;
        if (errno != ETIMEDOUT) return false;
        // Still not ready after two seconds: its maker died before it finished, or it has
        // another layout. It is removed and made anew, so it does not stand in the way of
        // every later start.
        UnlinkAt(folder, name);
        fd = OpenAt(folder, name, O_RDWR | O_CREAT | O_EXCL, kObjectMode);
    }
    if (fd < 0) return false;
    // Exactly the owner's read and write, whatever the umask took away from them: the
    // owner's other processes open it too.
    if (fchmod(fd, kObjectMode) != 0) {
        const int error = errno;
        close(fd);
        UnlinkAt(folder, name);
        errno = error;
        return false;
    }
    ZEL_MUTEX_SEGMENT* segment = nullptr;
    if (ftruncate(fd, sizeof(ZEL_MUTEX_SEGMENT)) == 0) segment = MapSegment(fd);
    const int error = errno;
    close(fd);
    if (!segment || !InitialiseSegment(segment, kind)) {
        if (segment) munmap(segment, sizeof(ZEL_MUTEX_SEGMENT));
        UnlinkAt(folder, name);
        errno = segment ? EINVAL : error;
        return false;
    }
    mutex->segment = segment;
    return true;
}

// The descriptor of the folder at path when it is a folder (not a symbolic link) of this
// user's that no other user may write into or look in; -1 with errno EPERM otherwise (or
// the error of the open), what stands there in *found.
int OpenOwnFolder(const std::string& path, ZEL_OBJECT_OWNER* found) {
    struct stat st;
    *found = OwnerOfStat(lstat(path.c_str(), &st), st);
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Another user's folder closed to this user refuses the opening: it is not ours either.
        if (errno == ENOTDIR || errno == ELOOP || (errno == EACCES && found->exists && found->uid != geteuid()))
            errno = EPERM;
        return -1;
    }
    const int rc = fstat(fd, &st);
    *found = OwnerOfStat(rc, st);
    if (rc != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

}  // namespace

bool ZelNamedMutexCreate(const std::string& name, ZelMutexKind kind, ZEL_NAMED_MUTEX* mutex) {
    return CreateMutexAt(kSharedMemory, name, kind, mutex);
}

bool ZelFolderMutexCreate(int folder, const std::string& name, ZEL_NAMED_MUTEX* mutex) {
    return CreateMutexAt(folder, name, ZelMutexKind::kLibrary, mutex);
}

bool ZelFolderMutexOpen(int folder, const std::string& name, ZEL_NAMED_MUTEX* mutex) {
    mutex->segment = OpenOwnSegment(folder, name, 0);
    return mutex->segment != nullptr;
}

ZEL_OBJECT_OWNER ZelFolderObjectOwner(int folder, const std::string& name) { return OwnerAt(folder, name); }

namespace {

std::string g_runtimeParent = "/run/user";
std::string g_temporaryFolder = "/tmp";

}  // namespace

void ZelSetObjectFolderPlaces(const std::string& runtime_parent, const std::string& temporary) {
    g_runtimeParent = runtime_parent;
    g_temporaryFolder = temporary;
}

std::string ZelUserObjectFolder() {
    // The user's runtime folder, where it is this user's alone (a session's login makes it);
    // else a folder of the user's own in the temporary folder. Chosen by the user id alone:
    // every process of the user, whatever its environment, takes the same folder.
    const std::string uid = std::to_string(geteuid());
    const std::string runtime = g_runtimeParent + "/" + uid;
    ZEL_OBJECT_OWNER found;
    const int fd = OpenOwnFolder(runtime, &found);
    if (fd >= 0) {
        close(fd);
        return runtime;
    }
    return g_temporaryFolder + "/zeliolib-" + uid;
}

int ZelOpenUserObjectFolder(const std::string& path, ZEL_OBJECT_OWNER* found) {
    // Made here: exactly the owner's, whatever the umask took away from it. The temporary
    // folder keeps others from moving or removing it.
    if (mkdir(path.c_str(), 0700) == 0) chmod(path.c_str(), 0700);
    return OpenOwnFolder(path, found);
}

ZEL_OBJECT_OWNER ZelSharedObjectOwner(const std::string& name) {
    struct stat st;
    const int rc = stat(("/dev/shm" + name).c_str(), &st);
    return OwnerOfStat(rc, st);
}

bool ZelNamedMutexOpen(const std::string& name, ZEL_NAMED_MUTEX* mutex) {
    mutex->segment = OpenOwnSegment(kSharedMemory, name, 0);
    if (!mutex->segment) return false;
    if (mutex->segment->kind == static_cast<uint32_t>(ZelMutexKind::kServer) &&
        !ProcessAlive(mutex->segment->owner_pid)) {
        ZelNamedMutexClose(mutex);
        return false;
    }
    return true;
}

int ZelNamedMutexLock(ZEL_NAMED_MUTEX* mutex, int timeout_ms) {
    if (!mutex->segment) return EINVAL;
    int rc;
    if (timeout_ms < 0) {
        rc = pthread_mutex_lock(&mutex->segment->mutex);
    } else {
        timespec deadline = DeadlineAfter(timeout_ms);
        rc = pthread_mutex_clocklock(&mutex->segment->mutex, CLOCK_MONOTONIC, &deadline);
    }
    if (rc == EOWNERDEAD) {
        // The holder died inside its exchange: the mutex is ours and sound again; whatever
        // it left in the packet is overwritten by the next exchange.
        pthread_mutex_consistent(&mutex->segment->mutex);
        rc = 0;
    }
    return rc;
}

void ZelNamedMutexUnlock(ZEL_NAMED_MUTEX* mutex) {
    if (mutex->segment) pthread_mutex_unlock(&mutex->segment->mutex);
}

void ZelNamedMutexClose(ZEL_NAMED_MUTEX* mutex) {
    if (mutex->segment) munmap(mutex->segment, sizeof(ZEL_MUTEX_SEGMENT));
    mutex->segment = nullptr;
}

bool ZelNamedEventCreate(const std::string& name, ZEL_NAMED_EVENT* event) {
    event->mapped = false;
    sem_unlink(name.c_str());
    sem_t* sem = sem_open(name.c_str(), O_CREAT | O_EXCL, kObjectMode, 0);
    event->sem = sem == SEM_FAILED ? nullptr : sem;
    // A name another user made first, which this user may not remove.
    if (!event->sem && errno == EEXIST) errno = EPERM;
    return event->sem != nullptr;
}

bool ZelNamedEventOpen(const std::string& name, ZEL_NAMED_EVENT* event) {
    // Opened as the C library opens a named semaphore (its file in the shared memory, mapped
    // whole), so that its owner and mode are looked at on the very object taken: only one of
    // this user's alone is taken (EPERM otherwise, left as it is).
    event->sem = nullptr;
    event->mapped = false;
    const int fd = open(("/dev/shm/sem." + name.substr(1)).c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP || (errno == EACCES && ZelSharedObjectOwner(EventObjectName(name)).exists)) errno = EPERM;
        return false;
    }
    struct stat st;
    if (!OwnAndPrivate(fd) || fstat(fd, &st) != 0 || static_cast<std::size_t>(st.st_size) < sizeof(sem_t)) {
        close(fd);
        errno = EPERM;
        return false;
    }
    void* view = mmap(nullptr, sizeof(sem_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (view == MAP_FAILED) return false;
    event->sem = static_cast<sem_t*>(view);
    event->mapped = true;
    return true;
}

bool ZelNamedEventOpenOrCreate(const std::string& name, ZEL_NAMED_EVENT* event) {
    event->mapped = false;
    sem_t* sem = sem_open(name.c_str(), O_CREAT | O_EXCL, kObjectMode, 0);
    event->sem = sem == SEM_FAILED ? nullptr : sem;
    if (event->sem) return true;
    return errno == EEXIST && ZelNamedEventOpen(name, event);
}

void ZelNamedEventSet(ZEL_NAMED_EVENT* event) {
    int value = 0;
    if (event->sem && sem_getvalue(event->sem, &value) == 0 && value < 1) sem_post(event->sem);
}

void ZelNamedEventReset(ZEL_NAMED_EVENT* event) {
    if (!event->sem) return;
    while (sem_trywait(event->sem) == 0) {
    }
}

bool ZelNamedEventWait(ZEL_NAMED_EVENT* event, int timeout_ms) {
    if (!event->sem) return false;
    timespec deadline = DeadlineAfter(timeout_ms < 0 ? 0 : timeout_ms);
    for (;;) {
        if (sem_clockwait(event->sem, CLOCK_MONOTONIC, &deadline) == 0) return true;
        if (errno != EINTR) return false;
    }
}

void ZelNamedEventClose(ZEL_NAMED_EVENT* event) {
    if (event->sem && event->mapped) munmap(event->sem, sizeof(sem_t));
    else if (event->sem) sem_close(event->sem);
    event->sem = nullptr;
    event->mapped = false;
}

bool ZelNamedMappingCreate(const std::string& name, std::size_t size, ZEL_NAMED_MAPPING* mapping) {
    mapping->view = nullptr;
    mapping->size = 0;
    shm_unlink(name.c_str());
    int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, kObjectMode);
    // A name another user made first, which this user may not remove.
    if (fd < 0 && errno == EEXIST) errno = EPERM;
    if (fd < 0) return false;
    void* view = MAP_FAILED;
    if (ftruncate(fd, static_cast<off_t>(size)) == 0)
        view = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (view == MAP_FAILED) {
        shm_unlink(name.c_str());
        return false;
    }
    mapping->view = static_cast<uint8_t*>(view);
    mapping->size = size;
    return true;
}

bool ZelNamedMappingOpen(const std::string& name, ZEL_NAMED_MAPPING* mapping) {
    mapping->view = nullptr;
    mapping->size = 0;
    int fd = shm_open(name.c_str(), O_RDWR, 0);
    if (fd < 0 && errno == EACCES && ZelSharedObjectOwner(name).exists) errno = EPERM;
    if (fd < 0) return false;
    // Only one of this user's alone is taken (EPERM otherwise, left as it is).
    if (!OwnAndPrivate(fd)) {
        close(fd);
        errno = EPERM;
        return false;
    }
    struct stat st;
    void* view = MAP_FAILED;
    if (fstat(fd, &st) == 0 && st.st_size > 0)
        view = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (view == MAP_FAILED) return false;
    mapping->view = static_cast<uint8_t*>(view);
    mapping->size = static_cast<std::size_t>(st.st_size);
    return true;
}

void ZelNamedMappingClose(ZEL_NAMED_MAPPING* mapping) {
    if (mapping->view) munmap(mapping->view, mapping->size);
    mapping->view = nullptr;
    mapping->size = 0;
}

void ZelUnlinkSharedMemory(const std::string& name) { shm_unlink(name.c_str()); }
void ZelUnlinkEvent(const std::string& name) { sem_unlink(name.c_str()); }
