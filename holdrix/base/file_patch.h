// Stored files copied whole by the kernel: the rest of one file onto another, and a file
// patched through a copy of itself renamed over it.
//   FileCopyRest, FilePatchThroughCopy (both in file_layer.cpp, beside the layer's file table)
#pragma once

#include <cstddef>

#include "holdrix/base/file_layer.h"

// Copies from `from`'s position to its end onto `to` at its position (a FILE I/O box when a
// read or write fails). 1, or 0 after the box.
int FileCopyRest(FileHandle from, FileHandle to);
// A file whose `size` bytes at `offset` change, as FileReplaceWhole would write it: the file
// is copied into "<path>.tmp" by the kernel, patched there, flushed and renamed over `path`.
// 1 on success; 0 when the file is missing or shorter than offset + size, or the copy could
// not be made (then deleted; `path` is as it was).
int FilePatchThroughCopy(const char* path, long offset, const void* bytes, std::size_t size);
