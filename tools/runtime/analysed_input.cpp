// ResultFileOf, RecordingRefusal, ListedNameRefusal, AnalysedRecordingRefusal
#include "tools/runtime/analysed_input.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "holdrix/analysis/beats/analysis_file.h"
#include "holdrix/analysis/beats/beat_list_reader.h"
#include "holdrix/base/file_layer.h"
#include "holdrix/recordings/block_index.h"
#include "holdrix/recordings/record_file.h"
#include "holdrix/recordings/record_list.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/paths.h"

namespace fs = std::filesystem;

// Decides whether a recording, and the analysis stored for it, can be used, and hands back each
// refusal as ready-made text. AnalysedRecordingRefusal returns the first refusal it meets: the
// name's length, then the result file, then the recording's own header and block index. The minute
// count that RecordingRefusal delivers bounds the final walk over the beats, so that walk has to
// come last. ResultFileOf keeps an empty name empty instead of looking it up, which the caller
// tests before touching the file. No state is kept between calls.
fs::path ResultFileOf(const fs::path& record, char letter) {
    const std::string name = MakeResultFileName(record.string(), letter);
    return name.empty() ? fs::path() : fs::path(plat::NativePath(name));
}

std::string RecordingRefusal(const std::string& shown, const fs::path& record, int* minutes) {
    // Cleared first, so that every refusal below leaves the caller with 0 minutes.
    if (minutes) *minutes = 0;
    if (!fs::is_regular_file(record)) return "no recording " + shown;
    std::uint8_t bytes[kRecordHeaderSize];
    FileHandle h = FileOpen(record.string().c_str(), "rb");
    // The header is asked for as one item, so a partly filled buffer does not count as read and is
    // never decoded.
    const bool read = h && FileRead(bytes, sizeof bytes, 1, h) == 1;
    if (h) FileClose(h);
    if (!read) return shown + " is no recording: it is too short for a recording's header";
    RECORD_HEADER header;
    DecodeRecordHeader(bytes, &header);
    // An unwritten word (0xFFFF, as erased memory reads) is no amplitude scale.
    if (header.scaleWord[0] == 0xFFFF || header.scaleWord[1] == 0xFFFF || header.scaleWord[2] == 0xFFFF)
        return shown + " is no recording: its amplitude scale words are unwritten";
    auto index = std::make_unique<BLOCK_INDEX>();
    std::uint8_t oldHeader[kOldRecordHeaderSize];
    std::uint32_t spikes = 0;
    const int rows = BuildBlockIndex(index.get(), oldHeader, record.string().c_str(), &spikes);
    if (rows <= 0) return shown + " holds no whole minute of signal: it is no recording, or it was cut";
    // Each row of the block index counts as one whole minute.
    if (minutes) *minutes = rows;
    return {};
}

std::string ListedNameRefusal(const std::string& shown, const fs::path& record) {
    // The extra byte is for the terminating null: 59 characters need a field of 60.
    static_assert(sizeof(RECORD_LIST_ENTRY::fileName) == kListedNameLength + 1, "the list's field holds the name");
    const std::size_t length = record.filename().string().size();
    if (length <= kListedNameLength) return {};
    return shown + "'s file name is " + std::to_string(length) + " characters long: the program's record lists hold " +
           std::to_string(kListedNameLength) + " at most, so it cannot open it (a shorter name can)";
}

std::string AnalysedRecordingRefusal(const std::string& shown, const fs::path& record) {
    if (!fs::is_regular_file(record)) return "no recording " + shown;
    if (std::string refusal = ListedNameRefusal(shown, record); !refusal.empty()) return refusal;
    const fs::path analysis = ResultFileOf(record, 'Y');
    if (analysis.empty() || !fs::is_regular_file(analysis))
        return shown + " is not analysed (its result file " + analysis.string() + " is missing)";
    std::string why;
    if (!CheckResultFile(analysis.string(), &why))
        return shown + "'s result file cannot be read: " + why;
    int minutes = 0;
    const std::string refusal = RecordingRefusal(shown, record, &minutes);
    if (!refusal.empty()) return refusal;
    // A result made of another recording, or of this one before it was cut, shows events
    // where no signal is.
    ANALYSIS_FILE_HEADER header;
    const std::uint32_t samples = static_cast<std::uint32_t>(minutes) * kSamplesPerMinute;
    bool behind = false;
    std::uint32_t behindAt = 0;
    const bool walked = WalkBeatList(analysis.string(), &header, &why, [&](const std::uint8_t* block, std::uint64_t) {
        // Each block carries its own start position, so the sum begins afresh here and no error is
        // carried over from the block before.
        std::uint32_t position = GetU32(block);
        const int count = GetU16(block + 4);
        for (int i = 0; i < count && !behind; ++i) {
            // Bit 0 is dropped and the next ten bits are the distance from the previous position,
            // 0 to 1023 samples: a word of 401 gives 200, moving position 1000 to 1200.
            position += (DecodeBeatRecord(block + kBeatBlockHeadSize + i * kBeatRecordSize).rrWord >> 1) & 1023;
            // Valid samples run from 0 to samples - 1, so a beat exactly at the end is already
            // outside.
            if (position >= samples) {
                behind = true;
                behindAt = position;
            }
        }
    });
    // Tested before the beats' verdict, since a walk that broke off has not seen them all.
    if (!walked) return shown + "'s result file cannot be read: " + why;
    if (behind)
        return shown + "'s result file " + analysis.string() + " does not match it: a beat lies at sample " +
               std::to_string(behindAt) + ", behind the recording's " + std::to_string(minutes) + " whole minutes";
    return {};
}
