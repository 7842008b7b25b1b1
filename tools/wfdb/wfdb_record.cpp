// WFDB header and format-212 signal files.
//   ParseHeader, ParseSignalLine, ReadFormat212 (file-static), ReadWfdbHeader, ReadWfdbRecord,
//   ReadWfdbFile
//
// Header: a record line "name nsig [freq [nsamp ...]]", then one line per signal
// "file format [gain[(baseline)][/units] [adcres [adczero [initval [checksum [blocksize
// [description]]]]]]]"; lines beginning with '#' are comments. Format 212 packs two 12-bit
// two's-complement samples into three bytes: the first in byte 0 and the low nibble of byte 1,
// the second in byte 2 and the high nibble of byte 1; the signals of one file are interleaved
// frame by frame.
#include "tools/wfdb/wfdb_record.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tools/input_file.h"

// The highest sampling frequency a header may give (the records of this field use up to
// a few thousand samples a second).
constexpr double kMostSamplesPerSecond = 100000.0;

namespace {

bool Fail(std::string* error, const std::string& text) {
    if (error != nullptr) *error = text;
    return false;
}

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool ParseSignalLine(const std::string& line, WFDB_SIGNAL_INFO& s) {
    std::istringstream in(line);
    std::string format, gain;
    if (!(in >> s.fileName >> format)) return false;
    s.format = std::atoi(format.c_str());  // skew, offset and samples per frame are not read
    if (format.find_first_of("x:+") != std::string::npos) return false;
    bool baseline_given = false;
    if (in >> gain) {
        double g = 0;
        int baseline = 0;
        char units[32] = "";
        const size_t open = gain.find('(');
        if (std::sscanf(gain.c_str(), "%lf", &g) != 1) return false;
        if (open != std::string::npos) {
            if (std::sscanf(gain.c_str() + open, "(%d)", &baseline) != 1) return false;
            s.baseline = baseline;
            baseline_given = true;
        }
        const size_t slash = gain.find('/');
        if (slash != std::string::npos && std::sscanf(gain.c_str() + slash, "/%31s", units) == 1) s.units = units;
        s.gain = g == 0 ? 200.0 : g;
    }
    in >> s.adcResolution >> s.adcZero >> s.initialValue >> s.checksum;
    int block_size = 0;
    in >> block_size;
    std::getline(in >> std::ws, s.description);
    if (!baseline_given) s.baseline = s.adcZero;
    return true;
}

bool ParseHeader(const std::string& path, WFDB_RECORD& r, std::string* error) {
    std::string text;
    std::string why;
    if (!ReadWfdbFile(path, &text, &why)) return Fail(error, why.empty() ? "can't open the header " + path : why);
    std::istringstream file(text);
    std::string line;
    bool have_record_line = false;
    size_t signal_count = 0;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        if (!have_record_line) {
            std::istringstream in(line);
            std::string name, frequency;
            if (!(in >> name >> signal_count)) return Fail(error, "bad record line in " + path);
            if (name.find('/') != std::string::npos) return Fail(error, "multi-segment records are not read");
            r.name = name;
            if (in >> frequency) r.frequency = std::atof(frequency.c_str());
            in >> r.sampleCount;
            // A rate no ECG record has (or no number at all) would size the resampling from it.
            if (!(r.frequency > 0 && r.frequency <= kMostSamplesPerSecond) || r.sampleCount < 0)
                return Fail(error, "bad frequency or length in " + path + " (" + frequency + " samples a second)");
            have_record_line = true;
            continue;
        }
        WFDB_SIGNAL_INFO s;
        if (!ParseSignalLine(line, s)) return Fail(error, "bad signal line in " + path + ": " + line);
        if (s.format != 212) return Fail(error, "signal format " + std::to_string(s.format) + " is not read (only 212)");
        r.signals.push_back(s);
    }
    if (!have_record_line) return Fail(error, "no record line in " + path);
    if (r.signals.size() != signal_count || signal_count == 0) return Fail(error, "signal lines missing in " + path);
    return true;
}

// Reads the signals first .. first + count - 1, which share one format-212 file.
bool ReadFormat212(const std::string& path, size_t first, size_t count, WFDB_RECORD& r, std::string* error) {
    std::string text;
    std::string why;
    if (!ReadWfdbFile(path, &text, &why)) return Fail(error, why.empty() ? "can't open the signal file " + path : why);
    const std::vector<unsigned char> bytes(text.begin(), text.end());
    const size_t available = bytes.size() / 3 * 2 + (bytes.size() % 3 >= 2 ? 1 : 0);
    if (r.sampleCount == 0) r.sampleCount = static_cast<long>(available / count);
    const size_t needed = static_cast<size_t>(r.sampleCount) * count;
    if (available < needed) {
        return Fail(error, path + " holds " + std::to_string(available / count) + " frames, the header says " +
                               std::to_string(r.sampleCount));
    }
    for (size_t s = 0; s < count; ++s) r.samples[first + s].resize(static_cast<size_t>(r.sampleCount));
    for (size_t i = 0; i < needed; ++i) {
        const unsigned char* group = bytes.data() + i / 2 * 3;
        int v = i % 2 == 0 ? group[0] | ((group[1] & 0x0F) << 8) : group[2] | ((group[1] & 0xF0) << 4);
        if (v & 0x800) v -= 0x1000;
        r.samples[first + i % count][i / count] = v;
    }
    return true;
}

}  // namespace

bool ReadWfdbFile(const std::string& path, std::string* bytes, std::string* why) {
    // The stream library throws on a read error (a folder opens but can't be read).
    std::error_code ec;
    if (path.find('\0') != std::string::npos || !std::filesystem::is_regular_file(path, ec)) return false;
    // One larger than a file of the station can be is not read at all: it would be read whole.
    if (const std::string large = InputTooLarge(path); !large.empty()) {
        if (why != nullptr) *why = large;
        return false;
    }
    try {
        std::ifstream file(path, std::ios::binary);
        if (!file) return false;
        bytes->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        return !file.bad();
    } catch (const std::exception&) {
        return false;
    }
}

bool ReadWfdbHeader(const std::string& record, WFDB_RECORD* out, std::string* error) {
    WFDB_RECORD r;
    if (!ParseHeader(record + ".hea", r, error)) return false;
    *out = std::move(r);
    return true;
}

bool ReadWfdbRecord(const std::string& record, WFDB_RECORD* out, std::string* error) {
    WFDB_RECORD r;
    if (!ParseHeader(record + ".hea", r, error)) return false;
    r.samples.resize(r.signals.size());
    const std::string directory = DirectoryOf(record);
    for (size_t first = 0; first < r.signals.size();) {
        size_t count = 1;
        while (first + count < r.signals.size() && r.signals[first + count].fileName == r.signals[first].fileName) {
            ++count;
        }
        if (!ReadFormat212(directory + r.signals[first].fileName, first, count, r, error)) return false;
        first += count;
    }
    for (size_t s = 0; s < r.signals.size(); ++s) {
        const std::vector<int>& v = r.samples[s];
        int sum = 0;
        for (int x : v) sum += x;
        const int16_t checksum = static_cast<int16_t>(sum);
        if (!v.empty() && (v[0] != r.signals[s].initialValue || checksum != r.signals[s].checksum)) {
            return Fail(error, "signal " + std::to_string(s) + " does not match its initial value or checksum");
        }
    }
    *out = std::move(r);
    return true;
}
