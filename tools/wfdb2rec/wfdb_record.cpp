// WFDB header, format-212 signal and MIT annotation readers.
//   kMitMnemonics, kMitBeatCodes   the public code table
//   ParseHeader, ReadFormat212, ReadWfdbRecord, ReadMitAnnotations, MitMnemonic, MitIsBeat
#include "tools/wfdb2rec/wfdb_record.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// MIT-BIH annotation mnemonics by code 0..49.
const char* const kMitMnemonics[50] = {
    " ", "N", "L", "R", "a", "V", "F", "J", "A", "S", "E", "j", "/", "Q", "~", "[15]", "|", "[17]", "s", "T",
    "*", "D", "\"", "=", "p", "B", "^", "t", "+", "u", "?", "!", "[", "]", "e", "n", "@", "x", "f", "(",
    ")", "r", "[42]", "[43]", "[44]", "[45]", "[46]", "[47]", "[48]", "[49]"};

// The codes that mark a QRS complex.
const int kMitBeatCodes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 25, 30, 34, 35, 38, 41};

// The slash is kept: "mitdb/100" gives "mitdb/". A bare name gives an empty string, so the signal
// file is then looked up in the current directory.
std::string Folder(const std::string& record) {
    std::size_t slash = record.find_last_of('/');
    return slash == std::string::npos ? std::string() : record.substr(0, slash + 1);
}

bool ParseHeader(const std::string& record, WFDB_RECORD* r, std::string* error) {
    std::ifstream in(record + ".hea");
    if (!in) {
        *error = "cannot open " + record + ".hea";
        return false;
    }
    std::string line;
    bool haveRecordLine = false;
    while (std::getline(in, line)) {
        // getline leaves the carriage return of a CRLF header in place; it would otherwise stick
        // to the last field and make blank lines look filled.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        if (!haveRecordLine) {
            std::string name, frequency;
            int count = 0;
            // The frequency is read as text because a suffix such as "/..." may follow the number.
            // All four fields are required, so a record line without a sample count is refused.
            fields >> name >> count >> frequency >> r->sampleCount;
            if (!fields || count <= 0 || count > 64) {
                *error = "bad record line in " + record + ".hea";
                return false;
            }
            r->name = name;
            r->frequency = std::atof(frequency.c_str());  // "360", "360/..." or "360(...)"
            // Text without a leading number makes atof return 0, which ends up here as 250 Hz.
            if (r->frequency <= 0) r->frequency = 250.0;
            r->signals.resize(static_cast<std::size_t>(count));
            haveRecordLine = true;
            continue;
        }
        WFDB_SIGNAL_INFO s;
        std::string format, gain;
        int resolution = 12;
        // These five fields must be present; what follows them is optional. The resolution is read
        // only to get past it.
        fields >> s.fileName >> format >> gain >> resolution >> s.adcZero;
        if (!fields) {
            *error = "bad signal line in " + record + ".hea";
            return false;
        }
        s.format = std::atoi(format.c_str());
        s.gain = std::atof(gain.c_str());
        if (s.gain == 0) s.gain = 200.0;
        std::size_t open = gain.find('(');
        // "200(1024)/mV" gives gain 200 and baseline 1024. A plain "200" has no parenthesis, so
        // the baseline is the ADC zero.
        s.baseline = open != std::string::npos ? std::atoi(gain.c_str() + open + 1) : s.adcZero;
        std::string rest;
        int skip = 0;
        std::string word;
        // A tail of "995 -22131 0 MLII" gives initial value 995 and checksum -22131, passes over
        // the 0 and leaves "MLII" as the description. Several words are joined with single spaces.
        while (fields >> word) {
            if (skip < 3) {  // initial value, checksum, block size
                if (skip == 0) s.initialValue = std::atoi(word.c_str());
                if (skip == 1) s.checksum = std::atoi(word.c_str());
                ++skip;
                continue;
            }
            rest += (rest.empty() ? "" : " ") + word;
        }
        s.description = rest;
        std::size_t filled = 0;
        while (filled < r->signals.size() && !r->signals[filled].fileName.empty()) ++filled;
        // An empty file name marks a free slot. Once all the slots announced by the record line
        // are taken, further lines are ignored.
        if (filled == r->signals.size()) break;
        r->signals[filled] = s;
    }
    // Slots are filled in order, so a file name in the last one proves that every signal had its
    // line.
    if (!haveRecordLine || r->signals.empty() || r->signals.back().fileName.empty()) {
        *error = "incomplete header " + record + ".hea";
        return false;
    }
    return true;
}

// Format 212: two 12-bit two's-complement samples in three bytes, signals interleaved.
bool ReadFormat212(const std::string& path, WFDB_RECORD* r, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot open " + path;
        return false;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t nsig = r->signals.size();
    // Only whole three-byte groups count, which keeps the group + 2 index below inside the buffer.
    const std::size_t totalSamples = bytes.size() / 3 * 2;
    std::size_t frames = totalSamples / nsig;
    // The header's count wins over a longer file, and a count of 0 means the file's length
    // decides. After this line frames can only be below the header's count if the file is too
    // short, which the next check reports.
    if (r->sampleCount > 0 && static_cast<std::size_t>(r->sampleCount) < frames) frames = static_cast<std::size_t>(r->sampleCount);
    if (r->sampleCount > 0 && static_cast<std::size_t>(r->sampleCount) > frames) {
        *error = path + " holds fewer samples than its header says";
        return false;
    }
    r->sampleCount = static_cast<long>(frames);
    r->samples.assign(nsig, std::vector<int>(frames));
    std::size_t k = 0;
    for (std::size_t f = 0; f < frames; ++f)
        for (std::size_t s = 0; s < nsig; ++s, ++k) {
            // k numbers the samples across all signals, two to a group: samples 4 and 5 both lie
            // in the group at byte 6.
            std::size_t group = k / 2 * 3;
            // The middle byte holds the high bits of both samples, the low nibble for the first
            // and the high nibble for the second. Bytes E3 33 F3 give 0x3E3 = 995 and 0x3F3 =
            // 1011.
            int v = (k % 2 == 0) ? bytes[group] | ((bytes[group + 1] & 0x0F) << 8)
                                 : bytes[group + 2] | ((bytes[group + 1] & 0xF0) << 4);
            // Bit 11 is the sign: 0xFFF is 4095 - 4096 = -1, so values range from -2048 to 2047.
            if (v & 0x800) v -= 0x1000;
            r->samples[s][f] = v;
        }
    return true;
}

}  // namespace

bool ReadWfdbRecord(const std::string& record, WFDB_RECORD* out, std::string* error) {
    *out = WFDB_RECORD();
    if (!ParseHeader(record, out, error)) return false;
    // ReadFormat212 opens one file and takes its samples as interleaved over all signals, so a
    // second file or another format would be decoded wrongly.
    for (const WFDB_SIGNAL_INFO& s : out->signals)
        if (s.format != 212 || s.fileName != out->signals[0].fileName) {
            *error = "only records with all signals in one format-212 file can be read";
            return false;
        }
    return ReadFormat212(Folder(record) + out->signals[0].fileName, out, error);
}

bool ReadMitAnnotations(const std::string& file, std::vector<WFDB_ANNOTATION>* out, std::string* error) {
    out->clear();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        *error = "cannot open " + file;
        return false;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Words are little-endian. The caller must make sure that two bytes are left at the position.
    auto word = [&](std::size_t at) { return static_cast<unsigned>(bytes[at] | (bytes[at + 1] << 8)); };
    long time = 0;
    std::size_t at = 0;
    // The end mark is the only successful way out. Running out of bytes falls through to the
    // error, with the annotations read so far still in out.
    while (at + 2 <= bytes.size()) {
        unsigned w = word(at);
        at += 2;
        // The top six bits are the code and the low ten the interval: 0x0412 is code 1 at 18
        // samples after the previous time.
        int code = static_cast<int>(w >> 10);
        unsigned value = w & 0x3FF;
        if (code == 0 && value == 0) return true;  // end of the file
        switch (code) {
            case 59: {  // SKIP: a 32-bit interval follows, high word first
                if (at + 4 > bytes.size()) break;
                long interval = static_cast<long>((word(at) << 16) | word(at + 2));
                // The interval is signed, so a SKIP can also move the time backwards.
                if (interval & 0x80000000L) interval -= 0x100000000L;
                time += interval;
                at += 4;
                break;
            }
            case 60: case 61: case 62:  // NUM, SUB, CHN: no time
                break;
            case 63:  // AUX: value bytes of text, padded to a whole word
                // The padding byte is not part of value: 5 bytes of text advance by 6, 4 bytes by
                // 4. A wrong step here would misread every later word.
                at += (value + 1) & ~1u;
                break;
            default:
                // Intervals are relative, so time adds up over the whole file, including the SKIP
                // intervals before this annotation.
                time += value;
                // The code is stored unchecked. MitMnemonic answers "?" from 50 upwards, and
                // CheckRecord refuses anything outside 1..49.
                out->push_back({time, code});
        }
    }
    *error = file + " ends without its end mark";
    return false;
}

const char* MitMnemonic(int code) { return code >= 0 && code < 50 ? kMitMnemonics[code] : "?"; }

// Rhythm and noise marks share the annotation list with the beats; code 5 (V) is a beat, code 28
// (+) is not.
bool MitIsBeat(int code) {
    for (int c : kMitBeatCodes)
        if (c == code) return true;
    return false;
}
