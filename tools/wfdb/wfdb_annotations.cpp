// MIT-format annotation files and the MIT-BIH code table.
//   ReadMitAnnotations, MitMnemonic, MitCode, MitIsBeat
//
// A file of 16-bit little-endian words: the high 6 bits a code, the low 10 bits a number.
// Code 1..58 with an interval: a new annotation that many samples after the one before (its
// subtype 0, its chan and num those of the one before). Then, for that annotation: 59 SKIP
// (the next two words, high word first, are a signed 32-bit interval added to the time), 60
// NUM, 61 SUB (signed: the 10 bits in two's complement, so 1023 is -1), 62 CHN (the number
// is the field's value), 63 AUX (the number is the length of the aux bytes that follow,
// padded to an even count). Code 0 with number 0 ends the file: it is the file's last word,
// and a file with bytes behind it, or with no annotation before it, is refused.
//
// A file written with a time resolution begins with a header: a NOTE (22) at time 0 whose aux
// is "## time resolution: N" (N ticks a second, the unit of every time in the file), then
// SKIP -1 and a code-0 word of interval 1, which bring the time back to 0 for the first
// annotation. The header is no annotation: it is read as the file's time resolution.
#include "tools/wfdb/wfdb_record.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

namespace {

bool Fail(std::string* error, const std::string& text) {
    if (error != nullptr) *error = text;
    return false;
}

constexpr char kResolutionNote[] = "## time resolution: ";

// Where the annotations begin behind a time-resolution header (0 when the file has none), with
// the text behind the note's "## time resolution: " in `resolution`.
size_t ResolutionHeaderEnd(const std::vector<unsigned char>& b, std::string* resolution) {
    auto word = [&](size_t i) { return static_cast<unsigned>(b[i] | (b[i + 1] << 8)); };
    const size_t prefix = sizeof kResolutionNote - 1;
    // NOTE at interval 0, then its aux word.
    if (b.size() < 4 || word(0) != 22u << 10 || word(2) >> 10 != 63) return 0;
    const size_t length = word(2) & 0x3FF;
    if (length < prefix || 4 + length > b.size() ||
        std::string(b.begin() + 4, b.begin() + 4 + static_cast<long>(prefix)) != kResolutionNote)
        return 0;
    size_t at = 4 + length + (length & 1);
    resolution->assign(b.begin() + 4 + static_cast<long>(prefix), b.begin() + 4 + static_cast<long>(length));
    // SKIP -1 and a code-0 word of interval 1: the time back at 0.
    const unsigned char back[] = {0x00, 0xEC, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00};
    if (at + sizeof back <= b.size() && std::equal(back, back + sizeof back, b.begin() + static_cast<long>(at)))
        at += sizeof back;
    return at;
}

// The ticks a second a time-resolution note names, 0 when it names none.
double ResolutionOf(const std::string& text) {
    char* end = nullptr;
    const double ticks = std::strtod(text.c_str(), &end);
    const bool whole = end != text.c_str() &&
                       std::all_of(static_cast<const char*>(end), text.c_str() + text.size(), [](char c) { return c == ' ' || c == '\0'; });
    return whole && std::isfinite(ticks) && ticks > 0 ? ticks : 0;
}

}  // namespace

bool ReadMitAnnotations(const std::string& path, std::vector<WFDB_ANNOTATION>* out, std::string* error,
                        double frequency) {
    std::string text;
    std::string why;
    if (!ReadWfdbFile(path, &text, &why))
        return Fail(error, why.empty() ? "can't open the annotation file " + path : why);
    const std::vector<unsigned char> b(text.begin(), text.end());
    std::string note;
    size_t at = ResolutionHeaderEnd(b, &note);
    if (at > 0) {
        const double ticks = ResolutionOf(note);
        if (ticks == 0)
            return Fail(error, path + "'s time-resolution note \"" + std::string(note.c_str()) + "\" names no rate");
        // Times counted in other ticks than the record's samples would put every annotation
        // elsewhere in the record.
        if (frequency > 0 && std::fabs(ticks - frequency) > 1e-9 * frequency) {
            char said[128];
            std::snprintf(said, sizeof said, "%.12g ticks a second, not in the record's %.12g samples a second", ticks,
                          frequency);
            return Fail(error, path + " counts its times in " + said + ": not read");
        }
    }
    std::vector<WFDB_ANNOTATION> list;
    long time = 0;
    int chan = 0, num = 0;
    auto word = [&](size_t i) { return static_cast<unsigned>(b[i] | (b[i + 1] << 8)); };
    while (true) {
        // A file that stops without its end word was cut short.
        if (at == b.size()) return Fail(error, path + " ends without its end mark");
        if (at + 2 > b.size()) return Fail(error, path + " ends inside an annotation");
        const unsigned w = word(at);
        at += 2;
        const unsigned code = w >> 10;
        const unsigned value = w & 0x3FF;
        if (code == 0 && value == 0) {
            // The end mark is the file's last word: bytes behind it (a picture, a file of
            // zeros read from its first word) show that the file is no annotation file.
            if (at != b.size())
                return Fail(error, path + " holds " + std::to_string(b.size() - at) +
                                       " bytes behind its end mark at byte " + std::to_string(at - 2) +
                                       ": it is no annotation file");
            break;
        }
        switch (code) {
        case 59: {  // SKIP
            if (at + 4 > b.size()) return Fail(error, path + " ends inside a skip");
            const uint32_t interval = (word(at) << 16) | word(at + 2);
            time += static_cast<int32_t>(interval);
            at += 4;
            break;
        }
        case 60:
        case 61:
        case 62:
        case 63:
            if (list.empty()) return Fail(error, path + " has a field before its first annotation");
            if (code == 60) list.back().num = num = static_cast<int>(value);
            // The subtype is signed: its 10 bits in two's complement (-1 is 1023).
            if (code == 61) list.back().subtype = static_cast<int>(value) - (value >= 512 ? 1024 : 0);
            if (code == 62) list.back().chan = chan = static_cast<int>(value);
            if (code == 63) {
                if (at + value > b.size()) return Fail(error, path + " ends inside an aux field");
                list.back().aux.assign(reinterpret_cast<const char*>(b.data() + at), value);
                at = std::min(b.size(), at + value + (value & 1));
            }
            break;
        default: {
            time += value;
            if (time < 0) return Fail(error, path + " has an annotation before the record's start");
            WFDB_ANNOTATION a;
            a.sample = time;
            a.code = static_cast<int>(code);
            a.chan = chan;
            a.num = num;
            list.push_back(a);
        }
        }
    }
    // An annotation file holds annotations: one of none (its end mark alone) gives nothing to
    // convert or compare with.
    if (list.empty()) return Fail(error, path + " holds no annotation (its end mark alone)");
    *out = std::move(list);
    return true;
}

namespace {

// MIT-BIH annotation mnemonics by code 0..49.
const char* const kMitMnemonics[50] = {
    " ", "N", "L", "R", "a", "V", "F", "J", "A", "S", "E", "j", "/", "Q", "~", "[15]", "|", "[17]", "s", "T",
    "*", "D", "\"", "=", "p", "B", "^", "t", "+", "u", "?", "!", "[", "]", "e", "n", "@", "x", "f", "(",
    ")", "r", "[42]", "[43]", "[44]", "[45]", "[46]", "[47]", "[48]", "[49]"};

// The codes that mark a QRS complex.
const int kMitBeatCodes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 25, 30, 34, 35, 38, 41};

}  // namespace

const char* MitMnemonic(int code) { return code >= 0 && code < 50 ? kMitMnemonics[code] : "?"; }

int MitCode(const std::string& mnemonic) {
    for (int code = 1; code < 50; ++code)
        if (mnemonic == kMitMnemonics[code]) return code;
    return 0;
}

bool MitIsBeat(int code) {
    for (int c : kMitBeatCodes)
        if (c == code) return true;
    return false;
}
