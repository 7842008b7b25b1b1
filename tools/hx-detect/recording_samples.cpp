// Test support: ReadRecordingSamples, LooksLikeRecordingName.
#include "recording_samples.h"

#include <cstring>
#include <memory>

#include "holdrix/base/file_layer.h"
#include "holdrix/recordings/block_index.h"
#include "holdrix/recordings/record_file.h"

// Loads a recording's leads as continuous sample runs. The block index, built first, gives the
// minute count and whether a third lead exists; the header gives the scale words; then each minute
// is appended lead by lead. The name test checks only the ending, without opening the file.
bool LooksLikeRecordingName(const std::string& path) {
    return path.size() > 4 && path[path.size() - 4] == '.' && (path[path.size() - 3] == 'X' || path[path.size() - 3] == 'x');
}

bool ReadRecordingSamples(const std::string& path, RECORDING_SAMPLES* out, std::string* error) {
    auto index = std::make_unique<BLOCK_INDEX>();
    std::uint8_t header[kOldRecordHeaderSize];
    std::uint32_t spikes = 0;
    int rows = BuildBlockIndex(index.get(), header, path.c_str(), &spikes);
    if (rows <= 0) {
        *error = path + ": no minutes to read";
        return false;
    }
    // Zeroed so that bytes the header copy doesn't reach decode as zeros, not stack leftovers.
    std::uint8_t full[kRecordHeaderSize] = {};
    std::memcpy(full, header, sizeof header);
    RECORD_HEADER h;
    DecodeRecordHeader(full, &h);
    out->a = static_cast<float>(h.scaleWord[0]);
    // Words 2 and 1 are taken in swapped order here.
    out->b = static_cast<float>(h.scaleWord[2]) * 1000.0f;
    out->c = static_cast<float>(h.scaleWord[1]);
    out->minutes = rows;
    const int leads = index->channelFlags[kFlagCh3] ? 3 : 2;
    out->leads.assign(leads, {});
    FileHandle file = FileOpen(path.c_str(), "rb");
    if (!file) {
        *error = "cannot open " + path;
        return false;
    }
    auto buffer = std::make_unique<PLAIN_BLOCK_BUFFER>();
    std::vector<std::uint16_t> minute(kPlainValuesPerBlock);
    bool ok = true;
    for (int r = 0; r < rows && ok; ++r) {
        for (int l = 0; l < leads; ++l) {
            if (ReadSignalBlock(index.get(), buffer.get(), r, l + 1, file, 9, 12, minute.data(), minute.size()) != 1) {
                *error = path + ": minute " + std::to_string(r) + " of lead " + std::to_string(l + 1) + " cannot be read";
                // The break leaves only the lead loop; clearing ok stops the minutes, so the file
                // is still closed.
                ok = false;
                break;
            }
            // After a failure the leads can differ in length: if lead 2 fails at r = 5, lead 1
            // holds six minutes and lead 2 five.
            out->leads[l].insert(out->leads[l].end(), minute.begin(), minute.end());
        }
    }
    FileClose(file);
    return ok;
}
