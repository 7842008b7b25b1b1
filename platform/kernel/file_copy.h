// Copying between open kernel files.
//   KFileCopyRest   the rest of one file onto another, copied by the kernel
#pragma once

#include <cstdint>

#include "platform/kernel/file.h"

namespace plat {

// Copies from `from`'s position to its end onto `to` at its position, both positions moving
// on: inside the kernel where it can (no copy of the bytes passes through the program),
// else through a buffer (a held file, another file system). The bytes copied, or -1 with
// LastError set (and `to`'s write error when the disk refused the bytes).
std::int64_t KFileCopyRest(KFile* from, KFile* to);

}  // namespace plat
