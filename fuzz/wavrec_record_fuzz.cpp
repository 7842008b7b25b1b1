// Feeds arbitrary bytes to the record library as a record file and reads it through the public
// calls the program uses: open, directory walk, error state, every signal stream (both coding
// methods) read from several places with its time and unit conversions, every annotation
// stream with its profile entries. Reading never changes the file.
//
// The trailer's CRC guards only the trailer's own counts and offsets, and a mutation rarely
// keeps it right: for inputs of even size whose last 32 bytes start with the trailer magic the
// CRC is made to match, so that damaged counts and offsets reach the checks behind it; inputs
// of odd size keep their CRC as it is.
#include "wavrec_walk.h"

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void MatchTrailerCrc(std::vector<uint8_t>& file) {
    if (file.size() < 32 || file.size() % 2 != 0) return;
    uint8_t* t = file.data() + file.size() - 32;
    if (t[0] != 0x9A || t[1] != 0x30 || t[2] != 0x75 || t[3] != 0x86) return;
    const uint32_t crc = static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), t, 28));
    for (int i = 0; i < 4; ++i) t[28 + i] = static_cast<uint8_t>(crc >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    MatchTrailerCrc(file);
    const std::string& path = wavfuzz::FuzzRecordPath();
    wavfuzz::WriteFuzzFile(path, file.data(), file.size());
    wavfuzz::WalkRecord(path);
    wavfuzz::FuzzCheck(wavfuzz::ReadFuzzFile(path) == file, "reading a record leaves its file as it was");
    return 0;
}
