// Bytes of a stored file read and patched in place.
//   ReadWithin       size bytes at an offset of an open working file, when they lie wholly
//                    within it (an offset of 0 or below reads nothing)
//   ReadStoredBytes  size bytes at an offset of a stored file (at 0: the file's first bytes)
//   PatchStoredFile  bytes written at an offset: through the working file when the file is
//                    loaded, else the whole file rewritten through a temporary copy renamed over it
#pragma once

#include <cstddef>

#include "holdrix/base/file_layer.h"

bool ReadWithin(FileHandle file, long offset, void* out, std::size_t size);
bool ReadStoredBytes(const char* path, long offset, void* out, std::size_t size);
bool PatchStoredFile(const char* path, long offset, const void* bytes, std::size_t size);
