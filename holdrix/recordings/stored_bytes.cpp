// ReadWithin, ReadStoredBytes, PatchStoredFile.
#include "holdrix/recordings/stored_bytes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "holdrix/base/file_patch.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/recordings/record_file.h"

bool ReadWithin(FileHandle file, long offset, void* out, std::size_t size) {
    // A range may end exactly at the file's end: with a length of 100, 10 bytes at offset 90 pass
    // and 11 do not.
    if (!file || offset <= 0 || offset + static_cast<long>(size) > WorkingFileLength(file)) return false;
    return xFileSeek(file, offset, 0) == 0 && xFileRead(out, size, 1, file) == 1;
}

bool ReadStoredBytes(const char* path, long offset, void* out, std::size_t size) {
    FileHandle file = xFileOpen(path, "rb");
    if (!file) return false;
    // ReadWithin refuses offset 0, so the file's first bytes are read separately. Asking for one
    // item of size bytes makes a shorter file fail instead of giving part of them.
    const bool ok = ReadWithin(file, offset, out, size) || (offset == 0 && xFileSeek(file, 0, 0) == 0 &&
                                                           xFileRead(out, size, 1, file) == 1);
    xFileClose(file);
    return ok;
}

bool PatchStoredFile(const char* path, long offset, const void* bytes, std::size_t size) {
    // Bytes that already stand there: nothing is written (a rewrite of a whole recording
    // for no change).
    std::vector<std::uint8_t> held(size);
    if (size && ReadStoredBytes(path, offset, held.data(), size) && std::memcmp(held.data(), bytes, size) == 0) {
        // The file is still opened for writing, so one that cannot be written fails even when its
        // bytes already match.
        FileHandle writable = xFileOpen(path, "r+b");
        if (writable) xFileClose(writable);
        return writable != 0;
    }
    FileHandle file = xFileOpen(path, "r+b");
    if (!file) return false;
    if (IsMemoryFileHandle(file)) {
        const bool ok = xFileSeek(file, offset, 0) == 0 && f_FileWrite(bytes, size, 1, file) == 1;
        xFileClose(file);
        return ok;
    }
    // Closed before the patch, which works by path and replaces the file under that name.
    xFileClose(file);
    return FilePatchThroughCopy(path, offset, bytes, size) == 1;
}
