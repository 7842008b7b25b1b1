// Kernel file services: handles over POSIX descriptors, with the access and creation
// choices the program's file layer makes, and the last error of the calling thread.
//   KFileOpen / KFileClose            open with an access and a creation rule; close
//   KOpenForAppend                    a journal or log to append to, no link followed
//   KFileRead / KFileWrite            whole-buffer I/O, returning bytes moved or -1
//   KFileReadAt                       a read at an offset, the file's position untouched
//   KFileWriteError                   the first failed write of an open file (sticky)
//   KFileSeek / KFileTell / KFileSize positions as 64-bit values
//   KFileHold / KFileRelease          the whole file in memory, changes written back once
//   KFileMove / KFileDelete           rename without replacing; delete
//   KFileReplace / KFileCreateTemporary   rename over a file, keeping its mode; a unique temporary
//   KFileInfo / KPathInfo             size, times and link count of an open file, of a path
//   KFileTryLock                      the exclusive lock of an open file, without waiting
//   KWriteSmallFile / KReadSmallFile  a small file's whole text, written through a temporary file
//   KFolderTryLock                    the exclusive lock of a folder, without waiting
//   LastError                         errno of the failed call, as the number shown in messages
#pragma once

#include <cstdint>
#include <string>

namespace plat {

struct KFile;  // opaque: one open file

enum class Access { Read, Write, ReadWrite, Append };  // Append: every write lands at the end
enum class Creation {
    OpenExisting,   // fails when the file is missing
    CreateAlways,   // the file is emptied or created
    OpenAlways,     // opened, or created when missing
    CreateNew,      // created; fails (EEXIST) when the file exists
};

// `path` is a program path; it is translated with NativePath.
KFile* KFileOpen(const std::string& path, Access access, Creation creation);
// A journal or log opened to append to: never through a link (one there fails with ELOOP),
// a plain file only, created 0600 when missing (*made then true). The descriptor, or -1
// with LastError set.
int KOpenForAppend(const std::string& path, bool* made);
int KFileClose(KFile* file);

// Both loop over short transfers; they return the bytes moved (short only at the end of
// the file for a read) or -1 with LastError set.
std::int64_t KFileRead(KFile* file, void* buffer, std::int64_t bytes);
std::int64_t KFileWrite(KFile* file, const void* buffer, std::int64_t bytes);
// Reads at `offset` without moving the position, so that two threads may read one handle.
std::int64_t KFileReadAt(KFile* file, std::int64_t offset, void* buffer, std::int64_t bytes);
// The error of the first write through this handle that failed (0: none failed): a file
// written by many small writes whose results are not all looked at (a full disk) is told
// by one look before it is kept.
int KFileWriteError(KFile* file);

enum class SeekFrom { Begin = 0, Current = 1, End = 2 };
// The new position, or -1 (position unchanged) with LastError set.
std::int64_t KFileSeek(KFile* file, std::int64_t offset, SeekFrom from);
std::int64_t KFileTell(KFile* file);
std::int64_t KFileSize(KFile* file);
// Puts the file on the disk (a held file's changes first); 0, or -1 with LastError set.
int KFileFlush(KFile* file);
// Holds the whole file in memory: from now on reads, writes, seeks, sizes and truncation
// work on that copy (a file read many times over costs no system call), and its changes
// go to the disk at KFileFlush, KFileRelease or KFileClose; a failed write there is the
// file's write error. False (the file stays on the disk alone) when it cannot be read in.
bool KFileHold(KFile* file);
// Writes a held file's changes back and ends the hold (0, or -1 with LastError set).
int KFileRelease(KFile* file);
int KFileTruncate(KFile* file, std::int64_t length);
// Takes the exclusive lock of an open file without waiting: true when this handle holds it
// now, false (EWOULDBLOCK) while another handle holds it. The lock goes with the handle's
// close or the process's end, however the process ends.
bool KFileTryLock(KFile* file);
// The exclusive lock of a folder, without waiting: the open lock file of this user's that
// stands for the folder (user_lock.h; give it back with KFileClose), or null with LastError
// set (EWOULDBLOCK while another process of this user's holds it) and *why, when given, saying
// why otherwise (naming the account whose file or folder is in the way). Only this user's
// processes can take it; like a file's lock it goes with the process's end, however it ends.
KFile* KFolderTryLock(const std::string& path, std::string* why = nullptr);

struct KFileInformation {
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;  // seconds since 1970, UTC
    std::int64_t modifiedNanoseconds = 0;  // within that second
    std::uint32_t links = 0;
    std::uint64_t fileId = 0;          // inode
};
bool KFileInfo(KFile* file, KFileInformation* info);
// The same for the file a path names (false, with LastError, when there is none).
bool KPathInfo(const std::string& path, KFileInformation* info);

// Renames `from` to `to`; fails (EEXIST) when `to` exists. Returns true on success.
bool KFileMove(const std::string& from, const std::string& to);
// Replaces `to` with `from` in one step (the safe rewrite's last step). `from` takes the mode
// of the file it replaces (and its owner, when root runs it): a rewrite never makes a private
// file public.
bool KFileReplace(const std::string& from, const std::string& to);
// The same for a descriptor of the file that is to replace the native path `nativeTarget`
// (nothing when there is no regular file there yet).
void KeepModeOfReplaced(int fd, const std::string& nativeTarget);
// A new file "<path>.XXXXXX.tmp" beside `path` (the X's made unique), read-write, only the
// owner's to read until it replaces a file: a temporary no other run can take. Its native
// name in *temporary; null with LastError set when it cannot be made.
KFile* KFileCreateTemporary(const std::string& path, std::string* temporary);
// The process's umask (022 when it cannot be told).
unsigned ProcessUmask();
// A second name `to` for the file `from` (a hard link; `to` must not exist): the file stays
// reachable under it when `from` is replaced.
bool KFileLink(const std::string& from, const std::string& to);
bool KFileDelete(const std::string& path);
bool KFileExists(const std::string& path);
bool KMakeDirectory(const std::string& path);

// Writes `text` to "<path>.tmp", puts it on the disk and renames it over `path`: a reader never
// finds half of it. False (nothing left behind, `path` as it was) when a step fails.
bool KWriteSmallFile(const std::string& path, const std::string& text);
// The file's first `limit` bytes at most; false when it cannot be opened or read.
bool KReadSmallFile(const std::string& path, std::string* text, std::size_t limit = 4096);

int LastError();

}  // namespace plat
