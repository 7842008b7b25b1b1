// The seam between the record library and zeliolib: the ten stream calls every file access of
// the library goes through (zelfopen, zelfclose, zelfread, zelfwrite, zelfseek, zelftell,
// zelfflush, zelrewind, zeltmpfile, zeltruncate), with zeliolib's own signatures.
#pragma once

#include <cstddef>

extern "C" {
typedef struct ZelStream ZelStream;

ZelStream* zelfopen(const char* path, const char* mode);
ZelStream* zeltmpfile(void);
int zelfclose(ZelStream* stream);
size_t zelfread(void* buffer, size_t size, size_t count, ZelStream* stream);
size_t zelfwrite(const void* buffer, size_t size, size_t count, ZelStream* stream);
int zelfseek(ZelStream* stream, long offset, int origin);
long zelftell(ZelStream* stream);
void zelrewind(ZelStream* stream);
int zelfflush(ZelStream* stream);
void* zeltruncate(const char* path, long length);
}

namespace wavrec {

// Origins of zelfseek.
constexpr int kSeekSet = 0;
constexpr int kSeekEnd = 2;

}  // namespace wavrec
