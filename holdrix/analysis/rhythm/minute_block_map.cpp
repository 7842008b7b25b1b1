// The TREND stage's block map: the status byte of each minute's first signal block, one byte
// a minute, at the row of header word 29.
//   BuildMinuteBlockMap
#include <cstdint>
#include <memory>
#include <new>

#include "holdrix/analysis/beats/trend_layout.h"
#include "holdrix/analysis/beats/trend_records.h"
#include "holdrix/analysis/rhythm/rhythm_stages.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/recordings/block_head.h"
#include "holdrix/recordings/block_index.h"
#include "holdrix/recordings/block_walk.h"
#include "holdrix/recordings/ecg_samples.h"
#include "platform/kernel/byte_order.h"

namespace {

struct RecordingFile {
    FileHandle handle;
    explicit RecordingFile(const char* path) : handle(path ? xFileOpen(path, "rb") : 0) {}
    ~RecordingFile() {
        if (handle) xFileClose(handle);
    }
};

constexpr std::uint8_t kLastBlockType = 4;

}  // namespace

int BuildMinuteBlockMap(FileHandle file, const std::uint8_t* recordingHeader, const char* recordPath) {
    if (!file || !recordingHeader) return 0;
    std::unique_ptr<std::uint8_t[]> map(new (std::nothrow) std::uint8_t[kByteRowSize]());
    if (!map) return 0;
    RecordingFile recording(recordPath);
    if (!recording.handle) return 0;
    std::uint8_t header[kAnalysisHeaderSize];
    long fileSize = 0;
    if (!ReadResultHeader(file, header, &fileSize) || !TrendSectionInFile(header, TrendWord::kBlockMap, fileSize))
        return 0;
    int minutes = 0;
    if (ReadZFormatFlag(recordPath) == 1 && ZFormatFlag) {
        // The compressed form has one block a minute and no status byte: the map stays 0.
        std::unique_ptr<BLOCK_INDEX> index(new (std::nothrow) BLOCK_INDEX);
        if (!index) return 0;
        std::uint8_t indexHeader[126];
        std::uint32_t spikes = 0;
        minutes = static_cast<std::int16_t>(BuildBlockIndex(index.get(), indexHeader, recordPath, &spikes));
        if (minutes < 0) minutes = 0;
    } else {
        // The signal's end less 1 ends the walk (ReadPreparedHead stops there), as do a
        // short read and a head of a type above 4. The heads are read through a window.
        const long signalEnd = GetSignalLength(recording.handle);
        HEAD_WINDOW window;
        window.handle = recording.handle;
        long at = GetU16(recordingHeader + 10) ? recordingHeader[14] : static_cast<long>(GetU32(recordingHeader + 14));
        int minute = recordingHeader[12];
        BLOCK_HEAD head{};
        while (ReadPreparedHead(&window, at, signalEnd, &head) && head.type <= kLastBlockType) {
            if (minute < kTrendMinutes) map[minute] = head.status;
            ++minute;
            ++minutes;
            // The minute's further blocks (second and third lead, pacemaker channel).
            at = BlockEnd(at, head);
            while (ReadPreparedHead(&window, at, signalEnd, &head) && head.type > 1 &&
                   head.type <= kLastBlockType)
                at = BlockEnd(at, head);
        }
    }
    if (xFileSeek(file, static_cast<long>(HeaderWord(header, TrendWord::kBlockMap)), 0) != 0 ||
        f_FileWrite(map.get(), kByteRowSize, 1, file) != 1)
        return 0;
    return minutes;
}
