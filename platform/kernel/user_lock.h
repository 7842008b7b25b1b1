// Locks that only this user's own processes can take: lock files created 0600 in a folder of
// the user's own ("holdrix" in the user's runtime folder /run/user/<uid> where that is the
// user's alone, else /tmp/holdrix-<uid>, made 0700; never from the process's environment), opened without following a link and
// used only when this user owns them. Another account can neither open them nor stand in
// their way unseen: a lock file or folder of another account's is refused naming the account.
//   AccountName          the name of an account ("nobody"), or "uid N"
//   UserLockFolder       the folder of this user's locks, made when missing
//   UserLockPath         the lock file that stands for a file or folder (by its resolved path)
//   TakeOwnLockFile      opens (creating) a lock file of this user's and takes its lock
#pragma once

#include <sys/types.h>

#include <string>

namespace plat {

std::string AccountName(uid_t uid);

// The folder (made 0700 when missing); empty with *why when what stands there is not this
// user's alone (another account's, open to others, a link).
std::string UserLockFolder(std::string* why);

// "<folder>/<kind>-<hash of the resolved path>.lock"; empty with *why when the object or the
// lock folder cannot be used.
std::string UserLockPath(const std::string& nativeObject, const char* kind, std::string* why);

// The descriptor holding the exclusive lock of `nativePath` (created 0600 when missing, a
// link never followed; a file of this user's left open to others is closed to them first).
// -1 with errno EWOULDBLOCK while another process holds it; -1 with another errno and *why
// (naming the account that owns the file where it is not this user's) otherwise.
int TakeOwnLockFile(const std::string& nativePath, std::string* why);

}  // namespace plat
