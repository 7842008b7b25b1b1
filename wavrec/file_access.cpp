// Whole-or-nothing stream access over the zeliolib calls.
//   ReadExact, WriteExact, SeekTo, StreamSize
#include "wavrec/file_access.h"

namespace wavrec {

// Reduces the zeliolib calls to true or false, so that a short read or write counts as failure
// even though some bytes may have been moved.
bool ReadExact(ZelStream* stream, void* buffer, size_t size) {
    if (size == 0) return true;
    return zelfread(buffer, 1, size, stream) == size;
}

bool WriteExact(ZelStream* stream, const void* buffer, size_t size) {
    if (size == 0) return true;
    return zelfwrite(buffer, 1, size, stream) == size;
}

bool SeekTo(ZelStream* stream, uint64_t offset) {
    // A larger offset would not fit the signed value the seek takes.
    if (offset > 0x7FFFFFFFFFFFFFFFull) return false;
    return zelfseek(stream, static_cast<long>(offset), kSeekSet) == 0;
}

bool StreamSize(ZelStream* stream, uint32_t& size) {
    if (zelfseek(stream, 0, kSeekEnd) != 0) return false;
    const long end = zelftell(stream);
    // Sizes up to 4,294,967,295 pass; on failure the caller's size stays unchanged.
    if (end < 0 || end > 0xFFFFFFFFL) return false;
    size = static_cast<uint32_t>(end);
    return true;
}

}  // namespace wavrec
