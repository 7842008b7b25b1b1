// Feeds arbitrary bytes to the readers of a CVR-4 or CVR-5 recorder's directory entries (the
// input's first byte chooses the recorder, the next 800 bytes are its eight entries, the rest
// its sectors from sector 0): the count of records, each record's line of RECORD LIST and
// the download of each record from the sectors. A download that fails leaves no recording;
// one that is done leaves one whole recording.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "holdrix/recordings/block_index.h"
#include "holdrix/recordings/dated_name.h"
#include "holdrix/recordings/read_flow_dialogs.h"
#include "holdrix/recordings/record_file.h"
#include "holdrix/recordings/recorder_download.h"
#include "holdrix_fuzz_support.h"

namespace fs = std::filesystem;

namespace {

const std::uint8_t* g_sectors = nullptr;
std::size_t g_sectorBytes = 0;

// The recorder's memory: sectors past the input's end do not answer.
bool ReadSectors(std::uint8_t* buffer, std::uint32_t first, int count) {
    const std::uint64_t from = static_cast<std::uint64_t>(first) * kSectorSize;
    const std::uint64_t bytes = static_cast<std::uint64_t>(count) * kSectorSize;
    if (from + bytes > g_sectorBytes) return false;
    std::memcpy(buffer, g_sectors + from, bytes);
    return true;
}

std::size_t FilesIn(const std::string& folder) {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(folder)) n += e.is_regular_file();
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string folder = hxfuzz::FuzzDataFolder();
    if (size < 1 + static_cast<std::size_t>(kDirAreaSize)) return 0;
    const bool cvr5 = data[0] & 1;
    const std::uint8_t* entries = data + 1;
    g_sectors = entries + kDirAreaSize;
    g_sectorBytes = size - 1 - kDirAreaSize;
    const SECTOR_SOURCE source = cvr5 ? SECTOR_SOURCE{StreamKind::Cvr5, 32, 240, ReadSectors}
                                      : SECTOR_SOURCE{StreamKind::Cvr4, 64, 350, ReadSectors};
    const int count = CountRecorderRecords(entries);
    hxfuzz::FuzzRequire(count >= 1 && count <= kDirEntryCount, "the directory counts one to eight records");
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* entry = entries + i * kDirEntrySize;
        RecordListLine(entry);
        RecorderReadCancel = 0;
        const int done = RunRecorderDownload(entry, source);
        if (done == 1) {
            hxfuzz::FuzzRequire(fs::exists(DownloadTargetPath) && FilesIn(folder) == 1,
                                "a download that is done leaves its one recording");
            static auto* index = new BLOCK_INDEX();
            std::uint8_t header[kOldRecordHeaderSize];
            std::uint32_t spikes = 0;
            BuildBlockIndex(index, header, DownloadTargetPath, &spikes);
        } else {
            hxfuzz::FuzzRequire(FilesIn(folder) == 0, "a download that failed leaves no file");
        }
        for (const auto& e : fs::directory_iterator(folder)) fs::remove_all(e.path());
    }
    plat::TakeShownMessageBoxes();
    return 0;
}
