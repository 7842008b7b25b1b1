// MakeVentrixStream, VentrixMinuteRate
//   MINUTE_BLOCKS        the raw blocks of one minute of a recording
//   ReadMinutes          every whole minute of a recording, with channel 1's samples
#include "tools/ventrix/ventrix_maker.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <memory>
#include <utility>

#include "holdrix/base/file_layer.h"
#include "holdrix/recordings/block_index.h"
#include "holdrix/recordings/record_file.h"
#include "platform/kernel/byte_order.h"
#include "tools/input_file.h"
#include "tools/output_file.h"

namespace {

namespace fs = std::filesystem;

// Turns recordings into one patient's stream files. ReadMinutes cuts each recording into the raw
// blocks of its minutes and adds a heart rate from channel 1; the blocks themselves are copied
// unchanged. MakeVentrixStream pools the minutes in the order the recordings were given and deals
// them out, perFile to a file. Each file gets the first recording's header with the start time
// moved on, a 389-byte patient block and its minutes. Nothing is written until all the files are
// built in memory.
struct MINUTE_BLOCKS {
    std::string bytes;
    std::uint32_t rate = 0;
};

// Returns false so that a caller can set the message and leave in one statement; error may be
// null.
bool Fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

// Appends to *minutes, so calls for several recordings add up. Both failures come before header or
// minutes is touched.
bool ReadMinutes(const std::string& path, std::string* header, std::vector<MINUTE_BLOCKS>* minutes, std::string* error) {
    std::string bytes, refusal;
    if (!ReadInputFile(path, &bytes, &refusal)) return Fail(error, refusal + "; no stream file was made");
    if (bytes.size() < kFirstSignalBlockOffset || GetU16(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 10) != 0)
        return Fail(error, path + " is not a recording of the current layout");
    *header = bytes.substr(0, kRecordHeaderSize);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t at = GetU32(data + 14);
    // An end offset of 0 means the blocks run to the end of the file; a larger one than the file
    // is cut to its size.
    const std::size_t end = std::min<std::size_t>(bytes.size(), GetU32(data + 132 + 1104) ? GetU32(data + 132 + 1104) : bytes.size());
    std::vector<MINUTE_BLOCKS> found;
    while (at + 25 <= end) {
        // A block is a 25-byte head and two parts whose lengths stand at 5 and 7: parts of 300 and
        // 40 bytes make 365. One that runs past the end stops the walk.
        const std::size_t length = 25 + GetU16(data + at + 5) + GetU16(data + at + 7);
        if (at + length > end) break;
        // A block of type 1 opens a new minute and the blocks after it join that minute; any
        // before the first are dropped.
        if (data[at] == 1) found.emplace_back();
        if (!found.empty()) found.back().bytes.append(bytes, at, length);
        at += length;
    }
    // Channel 1's samples give each minute its heart rate.
    auto index = std::make_unique<BLOCK_INDEX>();
    std::uint8_t oldHeader[kOldRecordHeaderSize];
    std::uint32_t spikes = 0;
    const int rows = BuildBlockIndex(index.get(), oldHeader, path.c_str(), &spikes);
    FileHandle h = FileOpen(path.c_str(), "rb");
    auto buffer = std::make_unique<PLAIN_BLOCK_BUFFER>();
    std::vector<std::uint16_t> minute(kPlainValuesPerBlock);
    // Row r of the index is paired with the r-th minute found above. A minute whose samples can't
    // be read keeps rate 0 and stays in the stream.
    for (int r = 0; r < rows && h && r < static_cast<int>(found.size()); ++r)
        if (ReadSignalBlock(index.get(), buffer.get(), r, 1, h, 9, 12, minute.data(), minute.size()) == 1)
            found[static_cast<std::size_t>(r)].rate = VentrixMinuteRate(minute);
    if (h) FileClose(h);
    minutes->insert(minutes->end(), found.begin(), found.end());
    return true;
}

// Copies at most size - 1 bytes and writes no terminator, so the field must be zeroed beforehand.
// A 41-byte field holds 40 bytes of text.
void PutText(std::uint8_t* at, std::size_t size, const std::string& text) {
    std::memcpy(at, text.data(), std::min(size - 1, text.size()));
}

}  // namespace

std::uint32_t VentrixMinuteRate(const std::vector<std::uint16_t>& samples) {
    if (samples.empty()) return 0;
    // Peaks above the midpoint between the median level and the highest sample, 250 ms apart.
    std::uint16_t low = 511, high = 0;
    for (std::uint16_t v : samples) {
        low = std::min(low, v);
        high = std::max(high, v);
    }
    // Three quarters of the way from the lowest to the highest sample: 200 and 340 give 270 + 35 =
    // 305. A flat signal never exceeds it and counts no beats.
    const int threshold = (low + high) / 2 + (high - low) / 4;
    std::uint32_t beats = 0;
    std::size_t last = 0;
    bool above = false;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const bool now = samples[i] > threshold;
        // Only a rise through the threshold counts, and only 32 or more samples after the last
        // counted one, so a second peak close behind is not taken for a beat.
        if (now && !above && (beats == 0 || i - last > 31)) {
            ++beats;
            last = i;
        }
        above = now;
    }
    // Scaled to the 7500 samples of a minute: 36 beats in 3750 samples give 72.
    return beats * 7500 / static_cast<std::uint32_t>(samples.size());
}

bool MakeVentrixStream(const VENTRIX_MAKE& make, std::vector<std::string>* files, std::string* error) {
    if (make.slot < 1 || make.slot > 8) return Fail(error, "the stream slot is 1 to 8");
    if (make.perFile < 1 || make.perFile > 10) return Fail(error, "a file holds 1 to 10 minutes");
    std::string header;
    std::vector<MINUTE_BLOCKS> minutes;
    for (const std::string& r : make.recordings) {
        std::string h;
        if (!ReadMinutes(r, &h, &minutes, error)) return false;
        if (header.empty()) header = h;
    }
    if (minutes.empty()) return Fail(error, "the recordings hold no whole minute");
    // Rounded up, so 25 minutes at 10 a file make 3 files, the last with 5.
    const std::size_t count = (minutes.size() + static_cast<std::size_t>(make.perFile) - 1) / static_cast<std::size_t>(make.perFile);
    if (count > 999) return Fail(error, "a stream holds at most 999 files");
    const auto* h0 = reinterpret_cast<const std::uint8_t*>(header.data());
    std::tm start{};
    start.tm_year = GetU16(h0 + 126) - 1900;
    start.tm_mon = GetU16(h0 + 128) - 1;
    start.tm_mday = GetU16(h0 + 130);
    start.tm_hour = h0[13];
    start.tm_min = h0[12];
    // Taken as UTC, which has no clock changes, so adding 60 seconds a minute below gives each
    // file its start.
    const std::time_t first = timegm(&start);
    // timegm normalised the fields: two digits each.
    auto two = [](int field) { return static_cast<unsigned>(field) % 100u; };
    char base[16];
    // Month, day, hour and minute of the first file's start. All files share it and differ in the
    // number after the dot, as in 01020304.00001 and 01020304.00002.
    std::snprintf(base, sizeof base, "%02u%02u%02u%02u", two(start.tm_mon + 1), two(start.tm_mday), two(start.tm_hour),
                  two(start.tm_min));
    char folder[32];
    std::snprintf(folder, sizeof folder, "stream/rec_%d", make.slot);
    const fs::path dir = fs::path(make.folder) / folder;
    std::error_code ec;
    // The monitor keeps all eight stream folders.
    for (int n = 1; n <= 8 && !ec; ++n) fs::create_directories(fs::path(make.folder) / ("stream/rec_" + std::to_string(n)), ec);
    if (ec) return Fail(error, "can't make " + dir.string());
    // Every file of the stream is written whole before any is renamed: a write that fails (a
    // full disk) leaves no stream cut short.
    std::vector<std::pair<std::string, std::string>> stream;
    for (std::size_t f = 0; f < count; ++f) {
        const std::size_t from = f * static_cast<std::size_t>(make.perFile);
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(make.perFile), minutes.size() - from);
        std::string fileHeader = header;
        auto* h = reinterpret_cast<std::uint8_t*>(fileHeader.data());
        const std::time_t at = first + static_cast<std::time_t>(from) * 60;
        std::tm t{};
        gmtime_r(&at, &t);
        h[12] = static_cast<std::uint8_t>(t.tm_min);
        h[13] = static_cast<std::uint8_t>(t.tm_hour);
        // The stream holds years since 1900 where the recording's header holds the full year: 2026
        // is read above and 126 written here. List adds the 1900 back.
        PutU16(h + 126, static_cast<std::uint16_t>(t.tm_year));
        PutU16(h + 128, static_cast<std::uint16_t>(t.tm_mon + 1));
        PutU16(h + 130, static_cast<std::uint16_t>(t.tm_mday));
        // Zeroed so that texts end in a zero byte and fields left out read as empty. The rates
        // start at 189, 4 bytes each, so the 10 allowed end at 229.
        std::uint8_t block[389] = {};
        block[0] = make.imported ? 1 : 0;
        PutU32(block + 4, static_cast<std::uint32_t>(n));
        block[8] = make.closed ? 1 : 0;
        if (f == 0) block[12] = 'U';
        PutText(block + 13, 41, make.name);
        PutText(block + 157, 21, make.place);
        char date[8];
        std::snprintf(date, sizeof date, "%04d", make.birth[0] % 10000);
        PutText(block + 178, 5, make.birth[0] ? date : "");
        std::snprintf(date, sizeof date, "%02d", make.birth[1] % 100);
        PutText(block + 183, 3, make.birth[1] ? date : "");
        std::snprintf(date, sizeof date, "%02d", make.birth[2] % 100);
        PutText(block + 186, 3, make.birth[2] ? date : "");
        for (std::size_t k = 0; k < n; ++k) PutU32(block + 189 + 4 * k, minutes[from + k].rate);
        char name[24];
        std::snprintf(name, sizeof name, "%s.%05zu", base, f + 1);
        std::string bytes = fileHeader + std::string(reinterpret_cast<const char*>(block), sizeof block);
        for (std::size_t k = 0; k < n; ++k) bytes += minutes[from + k].bytes;
        stream.emplace_back((dir / name).string(), std::move(bytes));
    }
    std::string why;
    if (!WriteOutputFiles(stream, &why)) return Fail(error, why + "; the stream was left as it was");
    // The paths are handed out only once all the files are written; files may be null.
    if (files)
        for (const auto& file : stream) files->push_back(file.first);
    return true;
}
