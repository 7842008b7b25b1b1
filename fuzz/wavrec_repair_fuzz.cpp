// Feeds arbitrary bytes to the record repair as a record whose writer stopped, the way a user
// runs it on a damaged file, then reads what it made. The first byte steers the progress
// callback (its low three bits: cancel at that call, 0 never); the rest is the file.
// A repair that fails or is cancelled leaves the file as it was; a repair that succeeds leaves
// a record that opens.
#include "wavrec_walk.h"

#include "wavrec/include/wavrec.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

struct Progress {
    int calls = 0;
    int cancel_at = 0;
    int last_percent = 0;
};
Progress g_progress;

char OnProgress(int user, int percent) {
    wavfuzz::FuzzCheck(user == 1234, "the callback gets its user value");
    wavfuzz::FuzzCheck(percent >= 0 && percent <= 100, "a percentage lies within 0 .. 100");
    g_progress.last_percent = percent;
    ++g_progress.calls;
    return g_progress.cancel_at != 0 && g_progress.calls == g_progress.cancel_at ? 1 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    g_progress = Progress{};
    g_progress.cancel_at = data[0] & 7;
    const uint8_t* file = data + 1;
    const size_t file_size = size - 1;
    const std::string& path = wavfuzz::FuzzRecordPath();
    wavfuzz::WriteFuzzFile(path, file, file_size);

    const int result = WAVREC_RecordRepair(path.c_str(), OnProgress, 1234);
    wavfuzz::FuzzCheck(result == 0 || result == WAVREC_ERROR_REPAIR || result == WAVREC_ERROR_NOT_A_RECORD ||
                           result == WAVREC_ERROR_VERSION || result == WAVREC_ERROR_CANCELLED,
                       "a repair gives one of its codes");
    if (result != 0) {
        const std::vector<uint8_t> after = wavfuzz::ReadFuzzFile(path);
        wavfuzz::FuzzCheck(after.size() == file_size && std::equal(after.begin(), after.end(), file),
                           "a repair that fails leaves the file as it was");
        return 0;
    }
    wavfuzz::FuzzCheck(wavfuzz::WalkRecord(path) == WAVREC_ERROR_NONE, "a repaired record opens");
    return 0;
}
