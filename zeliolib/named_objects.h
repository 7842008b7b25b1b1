// POSIX stand-ins for the named kernel objects of the library and its driver server.
//   ZelObjectName        "/" + the session prefix + a name: the name of a named object
//   ZEL_NAMED_MUTEX      a process-shared, robust mutex in a shared-memory segment of its own,
//                        or in a file of a folder of its user's (the library mutex)
//   ZelUserObjectFolder / ZelOpenUserObjectFolder   the folder of a user's own objects
//   ZEL_NAMED_EVENT      an auto-reset event: a named semaphore that never counts above one
//   ZEL_NAMED_MAPPING    a named shared-memory mapping, viewed whole
//   ...Create / ...Open / ...Close / ...Unlink, and the lock, set, reset and wait operations
//
// Windows keeps named objects per log-on session, for its user alone; here the environment
// variable ZELIOLIB_SESSION, when set, plays that part: its value leads every object name, so
// that separate sessions (and test runs) never meet; every object is made for its user alone
// (mode 0600). An object of one user's alone lies in a folder where no other user can make a
// name (ZelUserObjectFolder), so that no other user can take its name first; the driver
// server's objects, in the shared memory, carry their user's id in their names
// (ZelUserObjectName), and an object opened there is taken only when it is its opener's
// user's alone (another's, or one open to others, is refused with EPERM and left as it is).
// Objects outlive their processes here, so the mutex segment of a driver server
// also records the server's process id: a segment whose server has gone counts as absent, as
// the objects of a dead process vanish on Windows.
#pragma once

#include <pthread.h>
#include <semaphore.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

std::string ZelObjectName(const std::string& name);
// The name of an object of this user's alone: ZelObjectName(name) + "." + the user id, so
// that another user's objects of the same session never take its name.
std::string ZelUserObjectName(const std::string& name);
// The users other than this one that have an object of ZelUserObjectName(name)'s form (any
// user id at its end) in the shared memory; event: the name is an event's.
std::vector<unsigned> ZelOtherUsersObjects(const std::string& name, bool event);

struct ZEL_MUTEX_SEGMENT;  // lives in the shared memory

struct ZEL_NAMED_MUTEX {
    ZEL_MUTEX_SEGMENT* segment = nullptr;
};

enum class ZelMutexKind { kServer, kLibrary };

// The server makes its mutex anew (a leftover of an earlier server is replaced); the
// library mutex is made by the first process of its user and opened by that user's others.
// Each is made readable and writable by its owner alone, whatever the umask. The library
// mutex is recursive; both are robust: a holder that dies hands it to the next waiter.
// False with errno set; EPERM: an object of that name is there, but it is another user's or
// others may open it; it is left as it is (see ZelSharedObjectOwner).
bool ZelNamedMutexCreate(const std::string& name, ZelMutexKind kind, ZEL_NAMED_MUTEX* mutex);
// The same for a library mutex in a folder held open (folder: its descriptor, name: the
// file's name in it; a symbolic link there is refused as another user's object).
bool ZelFolderMutexCreate(int folder, const std::string& name, ZEL_NAMED_MUTEX* mutex);
// Opens an existing one of this user's alone in the folder, made ready; false with errno.
bool ZelFolderMutexOpen(int folder, const std::string& name, ZEL_NAMED_MUTEX* mutex);
// Opens an existing mutex; fails when it does not exist, is not ready or its server is gone,
// or (EPERM) when it is not this user's alone. The server's objects are made anew; a name
// another user made first is EPERM.
bool ZelNamedMutexOpen(const std::string& name, ZEL_NAMED_MUTEX* mutex);
// 0 when taken, ETIMEDOUT after timeout_ms (a negative timeout waits without limit), or
// another error number.
int ZelNamedMutexLock(ZEL_NAMED_MUTEX* mutex, int timeout_ms);
void ZelNamedMutexUnlock(ZEL_NAMED_MUTEX* mutex);
void ZelNamedMutexClose(ZEL_NAMED_MUTEX* mutex);

struct ZEL_NAMED_EVENT {
    sem_t* sem = nullptr;
    bool mapped = false;  // opened by mapping its file, closed by unmapping it
};

bool ZelNamedEventCreate(const std::string& name, ZEL_NAMED_EVENT* event);
// Opens an existing event of this user's alone (EPERM when it is another's or open to others).
bool ZelNamedEventOpen(const std::string& name, ZEL_NAMED_EVENT* event);
// Opens the event, making it (not set) when it does not exist yet.
bool ZelNamedEventOpenOrCreate(const std::string& name, ZEL_NAMED_EVENT* event);
void ZelNamedEventSet(ZEL_NAMED_EVENT* event);
void ZelNamedEventReset(ZEL_NAMED_EVENT* event);
// True when the event was set within timeout_ms (it is then reset again).
bool ZelNamedEventWait(ZEL_NAMED_EVENT* event, int timeout_ms);
void ZelNamedEventClose(ZEL_NAMED_EVENT* event);

struct ZEL_NAMED_MAPPING {
    uint8_t* view = nullptr;
    std::size_t size = 0;
};

bool ZelNamedMappingCreate(const std::string& name, std::size_t size, ZEL_NAMED_MAPPING* mapping);
// Opens an existing mapping of this user's alone (EPERM when it is another's or open to others).
bool ZelNamedMappingOpen(const std::string& name, ZEL_NAMED_MAPPING* mapping);
void ZelNamedMappingClose(ZEL_NAMED_MAPPING* mapping);

// Owner and mode of a shared-memory object as /dev/shm shows them (exists false when it has
// none of that name).
struct ZEL_OBJECT_OWNER {
    bool exists = false;
    bool regular = false;
    bool directory = false;
    unsigned uid = 0;
    unsigned mode = 0;
};
ZEL_OBJECT_OWNER ZelSharedObjectOwner(const std::string& name);
// The same of a name in a folder held open (a symbolic link's own owner and mode).
ZEL_OBJECT_OWNER ZelFolderObjectOwner(int folder, const std::string& name);

// The folder of this user's own objects, chosen by the user id alone (never by a process's
// environment, so that every process of the user meets the same objects): the user's
// runtime folder /run/user/<uid> when it is a folder of this user's closed to every other
// user, else zeliolib-<uid> in /tmp.
std::string ZelUserObjectFolder();
// Where the runtime folders and the temporary folder lie (/run/user and /tmp): a test of
// the inner parts puts them in a folder of its own.
void ZelSetObjectFolderPlaces(const std::string& runtime_parent, const std::string& temporary);
// Opens that folder (made 0700 when it is not there yet): its descriptor, or -1 with errno;
// EPERM when what stands there is not a folder of this user's closed to every other (another
// user made it first, even one this user may not look into, a symbolic link, or its mode
// lets others in), left as it is and
// described in *found.
int ZelOpenUserObjectFolder(const std::string& path, ZEL_OBJECT_OWNER* found);

// Removes the name of a shared-memory object (mutex or mapping) or of an event.
void ZelUnlinkSharedMemory(const std::string& name);
void ZelUnlinkEvent(const std::string& name);
