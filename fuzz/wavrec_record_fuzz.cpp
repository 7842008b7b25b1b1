// Feeds arbitrary bytes to the record library as a record file and reads it through the public
// calls the program uses: open, directory walk, error state, every signal stream (both coding
// methods) read from several places with its time and unit conversions, every annotation
// stream with its profile entries. Reading never changes the file.
//
// Inputs of even size get their trailer's CRC made to match (wavrec_walk.h).
#include "wavrec_walk.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    wavfuzz::MatchTrailerCrc(file);
    const std::string& path = wavfuzz::FuzzRecordPath();
    wavfuzz::WriteFuzzFile(path, file.data(), file.size());
    wavfuzz::WalkRecord(path);
    wavfuzz::FuzzCheck(wavfuzz::ReadFuzzFile(path) == file, "reading a record leaves its file as it was");
    return 0;
}
