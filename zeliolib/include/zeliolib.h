/* zeliolib: stdio-like streams on a disk or on a recorder's own drive.
 *   ZelStream                 opaque stream handle (made by the open calls, freed by zelfclose)
 *   zelfopen, __zelfopen_internal, zeltmpfile, zelfclose      open and close
 *   zelfread, zelfwrite, zelfseek, zelftell, zelrewind, zelfflush, zelferror   stream access
 *   zeltruncate               set the end of an existing file
 *   zelsetlogcallback         where the library's messages go besides stderr
 *
 * A path "X:\dir\name.ext" names drive X; the drive map (the file named by the environment
 * variable ZELIOLIB_DRIVE_MAP, else "zeliolib.drives" beside the library) says which folder
 * stands for each drive letter. When a driver server serves the drive, the stream goes
 * through it (the recorder road); otherwise, and for every path without a drive, the stream
 * is a plain file and each call behaves as its stdio namesake.
 */
#ifndef ZELIOLIB_H
#define ZELIOLIB_H

#include <stddef.h>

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

#ifdef __cplusplus
}
#endif

#endif /* ZELIOLIB_H */
