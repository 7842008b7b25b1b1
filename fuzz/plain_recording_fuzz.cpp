// Feeds arbitrary bytes to the readers of a recording in the plain block form: the header,
// the info block's words that place the data (data end, compact beat list) and the minute
// index built from the block heads, then every reader over them: the check before an
// analysis, each minute of each channel (linear and ring readers), the pacemaker spikes,
// windows of samples and the compact beat list.
//
// Input: the 132-byte header, the first 1,136 bytes of the info block (summary head,
// parameter block, data words, the start of the admission table), then the signal blocks;
// the target puts the rest of the info block (zeros) between them, so that the blocks begin
// at file offset 147,817 as the writer puts them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "holdrix/analysis/rhythm/rr_buffer.h"
#include "holdrix/base/file_layer.h"
#include "holdrix/recordings/block_index.h"
#include "holdrix/recordings/ecg_samples.h"
#include "holdrix/recordings/record_file.h"
#include "holdrix/recordings/recording_check.h"
#include "holdrix_fuzz_support.h"

namespace {

constexpr std::size_t kInfoPrefix = 1136;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = hxfuzz::FuzzDataFolder() + "fuzz.x00";
    std::vector<std::uint8_t> file(data, data + std::min(size, kRecordHeaderSize + kInfoPrefix));
    if (size > kRecordHeaderSize + kInfoPrefix) {
        file.resize(kFirstSignalBlockOffset, 0);
        file.insert(file.end(), data + kRecordHeaderSize + kInfoPrefix, data + size);
    }
    hxfuzz::WriteFuzzBytes(path, file.data(), file.size());

    // Allocated once: the fuzzer counts allocations that outlive a run as leaks.
    static auto* index = new BLOCK_INDEX();
    static auto* buffer = new PLAIN_BLOCK_BUFFER();
    static std::vector<std::uint16_t> minute(kPlainValuesPerBlock), ring(16384);
    std::uint8_t header[kOldRecordHeaderSize];
    std::uint32_t spikes = 0;
    std::uint8_t flags[4];
    ReadZFormatFlag(path.c_str());
    ReadChannelFlags(flags, header, path.c_str());
    const RECORDING_CHECK check = CheckRecording(path.c_str(), index, header, &spikes);
    if (check.status != kRecordingRefused)
        hxfuzz::FuzzRequire(check.minutes == index->rowCount && check.wholeEnd <= check.fileSize,
                            "a recording passed holds its whole minutes");
    if (!index->zForm) {
        FileHandle h = FileOpen(path.c_str(), "rb");
        if (h) {
            for (int row = 0; row <= index->rowCount; ++row) {
                for (int channel = 1; channel <= 3; ++channel)
                    ReadSignalBlock(index, buffer, row, channel, h, 9, row % 2 ? 12 : 0, minute.data(), minute.size());
                std::uint32_t at = 0, mark = 0;
                for (int column = 1; column <= 4; ++column)
                    ReadSignalBlockWithPacer(index, buffer, row, column, h, &at, 16383, ring.data(), &mark);
            }
            std::vector<RR_BUFFER_ENTRY> entries;
            std::string why;
            LoadRrBuffer(h, &entries, &why);
            FileClose(h);
        }
        int count = 0;
        std::uint32_t positions[64];
        CollectPaceSpikes(index, path.c_str(), 0, 8u * 7500u * 3u, 64, &count, positions);
        hxfuzz::FuzzRequire(count >= 0 && count <= 64, "spikes fit the room given");
    }
    FreeBlockIndex();
    std::vector<std::uint16_t> window(7600);
    for (int lead = 1; lead <= 3; ++lead) ReadEcgSamples(path.c_str(), lead, window.data(), 7450, 7450 + 7600);
    FreeBlockIndex();
    plat::TakeShownMessageBoxes();
    return 0;
}
