// Stand-in for zeliolib's stream calls over plain stdio files, so that the record library's
// tests run while zeliolib is not part of the build. Each call behaves as its stdio namesake.
//   zelfopen, zeltmpfile, zelfclose, zelfread, zelfwrite, zelfseek, zelftell, zelrewind,
//   zelfflush, zeltruncate
#include "wavrec/zel_streams.h"

#include <cstdio>
#include <unistd.h>

struct ZelStream {
    FILE* file;
};

extern "C" {

ZelStream* zelfopen(const char* path, const char* mode) {
    FILE* f = std::fopen(path, mode);
    return f == nullptr ? nullptr : new ZelStream{f};
}

ZelStream* zeltmpfile(void) {
    FILE* f = std::tmpfile();
    return f == nullptr ? nullptr : new ZelStream{f};
}

int zelfclose(ZelStream* stream) {
    std::fclose(stream->file);
    delete stream;
    return 0;
}

size_t zelfread(void* buffer, size_t size, size_t count, ZelStream* stream) {
    return std::fread(buffer, size, count, stream->file);
}

size_t zelfwrite(const void* buffer, size_t size, size_t count, ZelStream* stream) {
    return std::fwrite(buffer, size, count, stream->file);
}

int zelfseek(ZelStream* stream, long offset, int origin) { return std::fseek(stream->file, offset, origin); }

long zelftell(ZelStream* stream) { return std::ftell(stream->file); }

void zelrewind(ZelStream* stream) { std::rewind(stream->file); }

int zelfflush(ZelStream* stream) { return std::fflush(stream->file); }

void* zeltruncate(const char* path, long length) {
    return ::truncate(path, length) == 0 ? nullptr : reinterpret_cast<void*>(static_cast<intptr_t>(-1));
}

}
