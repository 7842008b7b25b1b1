/* zeliolib: stdio-like streams on a disk or on a recorder's own drive.
 *   ZelStream                 opaque stream handle (made by the open calls, freed by zelfclose)
 *   zelfopen, __zelfopen_internal, zeltmpfile, zelfclose      open and close
 *   zelfread, zelfwrite, zelfseek, zelftell, zelrewind, zelfflush, zelferror   stream access
 *   zeltruncate               set the end of an existing file
 *   zelsetlogcallback         where the library's messages go besides stderr
 *   ZelDirEntry, zelopendir, zelclosedir      the recorder's directory
 *   zelsetrtc, zelattrib, zelremove, zelformat, zelreset, zelGenerateDeviceReport, zelsync
 *                             device control
 *   zelgetzeldrives, zelGetConnectedZELs, zelGetConnectedMassStorageZELs   drive discovery
 *
 * A path "X:\dir\name.ext" names drive X; the drive map (the file named by the environment
 * variable ZELIOLIB_DRIVE_MAP, else "zeliolib.drives" beside the library) says which folder
 * stands for each drive letter. When a driver server serves the drive, the stream goes
 * through it (the recorder road). A stream opened for writing on a drive whose device is a
 * mass-storage recorder (vendor id "Stenvik ") writes the drive's file directly, with the
 * recorder's access notices around each call (the mass-storage road). Otherwise, and for
 * every path without a drive, the stream is a plain file and each call behaves as its stdio
 * namesake.
 *
 * The device-control calls (zelattrib, zelremove, zelformat, zelreset,
 * zelGenerateDeviceReport, zelsync) are serialised across all threads and processes of the
 * user's session by the library mutex, an object of that user's alone in a folder of that
 * user's alone, chosen by the user id alone, whatever a process's environment (TMPDIR,
 * XDG_RUNTIME_DIR) says: the runtime folder /run/user/<uid> when it is the user's and
 * closed to others, else zeliolib-<uid> in /tmp. When it can't be had (that folder or the
 * object is another user's, or open to others) the call does nothing, says why on stderr
 * and to the log callback with the owner's user id, sets errno (EPERM there) and returns its
 * failure: zelattrib 0 on a mass-storage recorder and ZEL_DEVICE_BAD_STATUS otherwise,
 * zelremove -1, the others 1.
 *
 * A driver server is its user's alone: its objects carry the user id in their names, and
 * the library takes only objects its own user made and closed to others. Another user's
 * server of a drive in the same session, or an object of the user's name that is another's
 * or open to others, is said once on stderr and to the log callback and not used: zelfopen
 * on that drive fails with EPERM (it reads neither through that server nor the drive's
 * folder in its place), and the other calls fail as without a server.
 */
#ifndef ZELIOLIB_H
#define ZELIOLIB_H

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define ZEL_API __attribute__((visibility("default")))
#else
#define ZEL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ZelStream ZelStream;

/* The value zeltruncate returns when it can't open or shorten the file. */
#define ZEL_INVALID_HANDLE_VALUE ((void*)(ptrdiff_t)-1)

/* Origins of zelfseek. */
#define ZEL_SEEK_SET 0
#define ZEL_SEEK_CUR 1
#define ZEL_SEEK_END 2

ZEL_API ZelStream* zelfopen(const char* path, const char* mode);
/* As zelfopen; on the recorder road shadow_path names the local file that keeps the
 * device file's blocks (read streams) or a copy of what was written (write streams). */
ZEL_API ZelStream* __zelfopen_internal(const char* path, const char* mode, const char* shadow_path);
ZEL_API ZelStream* zeltmpfile(void);
ZEL_API int zelfclose(ZelStream* stream);

ZEL_API size_t zelfread(void* buffer, size_t size, size_t count, ZelStream* stream);
ZEL_API size_t zelfwrite(const void* buffer, size_t size, size_t count, ZelStream* stream);
ZEL_API int zelfseek(ZelStream* stream, long offset, int origin);
ZEL_API long zelftell(ZelStream* stream);
ZEL_API void zelrewind(ZelStream* stream);
ZEL_API int zelfflush(ZelStream* stream);
/* Recorder road: the last device status other than 0 and 2 (1: no server, 4: the server
 * did not answer in time). Plain files: the stdio error indicator. */
ZEL_API int zelferror(ZelStream* stream);

/* Returns NULL when done, ZEL_INVALID_HANDLE_VALUE when the file can't be opened or shortened. */
ZEL_API void* zeltruncate(const char* path, long length);

/* Messages of the library go to stderr and, when set, to this callback; no library call
 * waits for anyone to read them. NULL removes the callback. */
typedef void (*ZelLogCallback)(const char* caption, const char* text, void* context);
ZEL_API void zelsetlogcallback(ZelLogCallback callback, void* context);

/* One entry of the recorder's directory (28 bytes). The three values are the device's own,
 * passed on unchanged. */
typedef struct ZelDirEntry {
    char name[16];          /* NUL-terminated; empty in the entry after the last file */
    uint32_t size;
    uint16_t values[3];
    uint8_t padding[2];
} ZelDirEntry;

/* zelopendir returns an array of this many entries; the recorder holds at most 32 files. */
#define ZEL_DIR_ENTRIES 33

/* Attribute bits of zelattrib. */
#define ZEL_ATTRIB_READONLY 0x01
#define ZEL_ATTRIB_HIDDEN 0x02
#define ZEL_ATTRIB_SYSTEM 0x04
#define ZEL_ATTRIB_ARCHIVE 0x20

/* Results of the device operations on the recorder road. */
#define ZEL_DEVICE_BAD_STATUS 234  /* the server reported a bad status or did not answer */
#define ZEL_DEVICE_NO_SERVER 123   /* the drive has no driver server */

/* The directory of the recorder that serves the path's drive: ZEL_DIR_ENTRIES entries, the
 * one after the last file with an empty name; NULL when the drive has no driver server. */
ZEL_API ZelDirEntry* zelopendir(const char* path);
ZEL_API void zelclosedir(ZelDirEntry* directory);

/* Sets the recorder's clock: 0 sent, 1 no server or no drive (ZEL_DEVICE_BAD_STATUS when
 * the recorder did not take it). */
ZEL_API int zelsetrtc(const char* drive, uint32_t time);
/* Mass-storage recorder: 1 done, 0 failed. Recorder road: the device's answer, 1 without a
 * server. */
ZEL_API int zelattrib(const char* path, unsigned char attributes);
/* 0 removed, else -1 (the file could not be removed) or the device's answer. */
ZEL_API int zelremove(const char* path);
/* 0 done, 1 the drive can't be opened, or the device's answer. */
ZEL_API int zelformat(const char* drive);
/* With wait, returns once the drive has come back after the reset (1 when it did not
 * within the bound). 0 done, 1 failure, or the device's answer. */
ZEL_API int zelreset(const char* drive, int wait);
/* Mass-storage recorder: 0 or 1; recorder road: the device's answer. */
ZEL_API int zelGenerateDeviceReport(const char* drive);
/* 0 done, 1 the server reports failure, 2 no answer in time, 5 no driver server events. */
ZEL_API int zelsync(const char* drive);

/* Writes the recorder drive letters (upper case, sorted, each once) and a NUL: the buffer
 * needs room for 24 bytes. */
ZEL_API void zelgetzeldrives(char* buffer);
/* Writes the letters (lower case) of the drives d to z whose device is a mass-storage
 * recorder and a NUL (room for 24 bytes); returns their count. */
ZEL_API int zelGetConnectedMassStorageZELs(char* buffer);

#ifdef __cplusplus
}

#include <string>
#include <vector>

/* Appends "x:" (lower case) for each drive d to z that a driver server claims. */
ZEL_API void zelGetConnectedZELs(std::vector<std::string>* drives);
#endif

#endif /* ZELIOLIB_H */
