// The pacemaker-spike rows of the TREND stage.
//   AnalysePacer, LoadPacerData, CountPacerSpikes, WritePacerTrends
#include "holdrix/analysis/rhythm/pacer_trends.h"

#include <algorithm>
#include <new>

#include "holdrix/analysis/beats/beat_block_walk.h"
#include "holdrix/analysis/beats/trend_layout.h"
#include "holdrix/analysis/beats/trend_records.h"
#include "holdrix/analysis/rhythm/rhythm_stages.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/base/message_box.h"
#include "platform/kernel/byte_order.h"

namespace {

// One minute in 8-ms units: 7500 x 8 ms = 60,000 ms.
constexpr long kMinuteSamples = 7500;
constexpr std::uint16_t kMeasureMask = 0x07FF;
constexpr std::uint16_t kClassFixed = 0x0800;
// Bits 12 and 13 pass through the rewrite in CountPacerSpikes unchanged, while the class bits
// above them are replaced.
constexpr std::uint16_t kKeptBits = 0x3000;
constexpr std::uint16_t kClassMask = 0xC000;
constexpr std::uint16_t kArtefactOrNotRelabelled = 0x1001;

// The row of each class (bits 14..15 as 0..3) and whether it counts in the total.
constexpr int kClassRow[4] = {kPacerRow0000, kPacerRow4000, kPacerRow8000, kPacerRowC000};

// A measure of 16 gives 0xC000, 17 to 46 give 0x8000, and 47 or more gives 0x0000. 0x4000 does not
// come from here, because CountPacerSpikes takes it from the beat's label.
std::uint16_t ClassOfMeasure(int measure) {
    if (measure < 17) return 0xC000;
    if (measure < 47) return 0x8000;
    return 0x0000;
}

void Report(const char* text) { ShowMessageBox(nullptr, text, "ERROR", 0); }

}  // namespace

// Reads the spike section only while `loaded` is 0, but rebuilds the beat list on every call. A
// failure returns 0 and may leave the record partly filled.
int LoadPacerData(PACER_RECORD* record, FileHandle file) {
    try {
        if (record->minutes.empty()) record->minutes.assign(kPacerRows * kByteRowSize, 0);
    } catch (const std::bad_alloc&) {
        Report("malloc PMT!");
        return 0;
    }
    if (!file) return 0;
    std::uint8_t header[kAnalysisHeaderSize];
    long fileSize = 0;
    if (!ReadResultHeader(file, header, &fileSize)) return 0;
    const std::uint32_t beatsAt = HeaderWord(header, 1), spikesAt = HeaderWord(header, 5),
                        rowsAt = HeaderWord(header, 9);
    // The sections must lie in this order, or the unsigned differences below would wrap to huge
    // sizes. The last test keeps the spike section inside the file.
    if (beatsAt > spikesAt || spikesAt > rowsAt || rowsAt > static_cast<std::uint32_t>(fileSize)) return 0;
    const std::uint32_t blocks = (spikesAt - beatsAt) / kBeatBlockSize;
    if (!record->loaded) {
        try {
            // Spikes are 16-bit words, so the section's byte length is halved.
            record->spikes.assign((rowsAt - spikesAt) / 2, 0);
        } catch (const std::bad_alloc&) {
            Report("malloc error wp_pm!");
            return 0;
        }
        if (!record->spikes.empty()) {
            std::vector<std::uint8_t> bytes(record->spikes.size() * 2);
            if (xFileSeek(file, static_cast<long>(spikesAt), 0) != 0 || xFileRead(bytes.data(), bytes.size(), 1, file) != 1)
                return 0;
            for (std::size_t k = 0; k < record->spikes.size(); ++k) record->spikes[k] = GetU16(bytes.data() + 2 * k);
        }
        try {
            record->beats.clear();
            record->beats.reserve((static_cast<std::size_t>(blocks) * 3 + 3) * 36);
        } catch (const std::bad_alloc&) {
            Report("malloc PMB!");
            return 0;
        }
    }
    // Emptied here as well, so a call on a loaded record does not append the beats a second time.
    record->beats.clear();
    const bool walked = WalkBeatBlocks(file, false, [&](BEAT_BLOCK& block, std::uint32_t) {
        for (int i = 0; i < block.count; ++i) {
            const BEAT_RECORD& r = block.records[i];
            record->beats.push_back({static_cast<std::uint16_t>(r.rrWord & kMeasureMask), r.label, r.spikeIndex,
                                     r.spikeCount});
        }
    });
    if (!walked) return 0;
    // Set only after a complete walk, so a load that failed earlier reads the spikes again next
    // time.
    record->loaded = 1;
    return 1;
}

// Walks the beats along a running time, classes each beat's spikes in memory and stores a minute's
// counts when its boundary is passed. A second pass gives the same result, as the measure bits
// survive the rewrite.
int CountPacerSpikes(PACER_RECORD* record, FileHandle, const std::uint8_t* recordingHeader) {
    std::fill(record->minutes.begin(), record->minutes.end(), 0);
    int counts[kPacerRows] = {};
    long position = 0, boundary = kMinuteSamples;
    int minute = recordingHeader[12];
    for (const PACER_BEAT& beat : record->beats) {
        // The kept RR is in 4-ms units; the shift brings it to the 8-ms units of the boundary.
        position += beat.rrWord >> 1;
        // Spike indexes out of the spike section count nothing.
        const std::size_t first = beat.firstSpike;
        // A first index past the section leaves `end` below `first`, so the loop does not run.
        const std::size_t end = std::min<std::size_t>(first + beat.spikeCount, record->spikes.size());
        for (std::size_t k = first; k < end; ++k) {
            std::uint16_t& w = record->spikes[k];
            // A spike with this bit keeps its stored class and its word, whatever the beat's label
            // says.
            if (w & kClassFixed) {
                const int row = kClassRow[w >> 14];
                ++counts[row];
                if (row != kPacerRow4000) ++counts[kPacerRowTotal];
                continue;
            }
            const int measure = w & kMeasureMask;
            std::uint16_t cls;
            // Spikes of such beats go to 0x4000 whatever their measure, and stay out of the total.
            if (beat.label & kArtefactOrNotRelabelled) {
                cls = 0x4000;
            } else {
                cls = ClassOfMeasure(measure);
                ++counts[kPacerRowTotal];
            }
            ++counts[kClassRow[cls >> 14]];
            // For example, 0x1014 on an accepted beat has measure 20, so class 0x8000, and becomes
            // 0x9014.
            w = static_cast<std::uint16_t>((w & kKeptBits) | cls | measure);
        }
        // The beat that crosses the boundary still counts in the minute it closes. One test is
        // enough, since an RR is at most 1023 units and cannot span a whole minute.
        if (position > boundary) {
            if (minute >= 0 && minute < kTrendMinutes)
                for (int row = 0; row < kPacerRows; ++row) record->Row(row)[minute] = static_cast<std::uint8_t>(counts[row]);
            std::fill(std::begin(counts), std::end(counts), 0);
            ++minute;
            boundary += kMinuteSamples;
        }
    }
    return 1;
}

int WritePacerTrends(PACER_RECORD* record, FileHandle file) {
    std::uint8_t header[kAnalysisHeaderSize];
    long fileSize = 0;
    if (!ReadResultHeader(file, header, &fileSize)) return 0;
    // Indexed by row number, so the order must match the kPacerRow constants.
    static const int kRowWords[kPacerRows] = {TrendWord::kPacerC000, TrendWord::kPacer8000, TrendWord::kPacer0000,
                                              TrendWord::kPacer4000, TrendWord::kPacemaker};
    // Every row is checked before the first write, so a header that fails leaves the file
    // untouched.
    for (int w : kRowWords)
        if (!TrendSectionInFile(header, w, fileSize)) return 0;
    const std::uint32_t spikesAt = HeaderWord(header, 5);
    // The rows begin at header word 9, and a longer spike list would overwrite them.
    if (static_cast<std::uint64_t>(spikesAt) + record->spikes.size() * 2 > HeaderWord(header, 9)) return 0;
    if (!record->spikes.empty()) {
        std::vector<std::uint8_t> bytes(record->spikes.size() * 2);
        for (std::size_t k = 0; k < record->spikes.size(); ++k) PutU16(bytes.data() + 2 * k, record->spikes[k]);
        if (xFileSeek(file, static_cast<long>(spikesAt), 0) != 0 || f_FileWrite(bytes.data(), bytes.size(), 1, file) != 1)
            return 0;
    }
    for (int row = 0; row < kPacerRows; ++row)
        if (xFileSeek(file, static_cast<long>(HeaderWord(header, kRowWords[row])), 0) != 0 ||
            f_FileWrite(record->Row(row), kByteRowSize, 1, file) != 1)
            return 0;
    return 1;
}

// The order matters: counting needs the loaded spikes and beats, and writing needs the reclassed
// words and filled rows. A failed load returns before anything is written.
int AnalysePacer(FileHandle file, const std::uint8_t* recordingHeader) {
    if (!file || !recordingHeader) return 0;
    PACER_RECORD record;
    if (!LoadPacerData(&record, file)) return 0;
    CountPacerSpikes(&record, file, recordingHeader);
    return WritePacerTrends(&record, file);
}
