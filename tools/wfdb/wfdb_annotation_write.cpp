// Writing MIT-format annotation files.
//   WriteMitAnnotations
//
// The layout is the one ReadMitAnnotations reads (wfdb_annotations.cpp): one 16-bit
// little-endian word per annotation, code << 10 | interval since the annotation before;
// an interval beyond 1023 samples goes into a SKIP (code 59, then the 32-bit interval,
// high word first) and the annotation follows with interval 0. Behind the annotation
// word: SUB when its subtype is not 0 (a negative one in two's complement), CHN and NUM when they differ from the annotation
// before (both start at 0), AUX with its length and bytes (padded to an even count).
// The file ends with a 0 word.
#include "tools/wfdb/wfdb_record.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr unsigned kSkip = 59, kNum = 60, kSub = 61, kChn = 62, kAux = 63;

bool Fail(std::string* error, const std::string& text) {
    if (error != nullptr) *error = text;
    return false;
}

void Word(std::string* out, unsigned code, unsigned value) {
    const unsigned w = (code << 10) | (value & 0x3FF);
    out->push_back(static_cast<char>(w & 0xFF));
    out->push_back(static_cast<char>(w >> 8));
}

void Half(std::string* out, unsigned value) {
    out->push_back(static_cast<char>(value & 0xFF));
    out->push_back(static_cast<char>((value >> 8) & 0xFF));
}

bool Encode(const std::vector<WFDB_ANNOTATION>& list, std::string* out, std::string* error) {
    long time = 0;
    int chan = 0, num = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const WFDB_ANNOTATION& a = list[i];
        const std::string at = "annotation " + std::to_string(i) + " (sample " + std::to_string(a.sample) + ")";
        if (a.code < 1 || a.code > 49) return Fail(error, at + ": code " + std::to_string(a.code) + " is not 1..49");
        if (a.sample < time) return Fail(error, at + ": out of time order");
        if (a.subtype < -512 || a.subtype > 511) return Fail(error, at + ": subtype outside -512..511");
        if (a.chan < 0 || a.chan > 1023 || a.num < 0 || a.num > 1023) return Fail(error, at + ": chan or num outside 0..1023");
        if (a.aux.size() > 255) return Fail(error, at + ": aux longer than 255 bytes");
        long interval = a.sample - time;
        if (interval > 1023) {
            if (interval > 0x7FFFFFFFL) return Fail(error, at + ": too far from the annotation before");
            Word(out, kSkip, 0);
            Half(out, static_cast<unsigned>(interval >> 16));
            Half(out, static_cast<unsigned>(interval & 0xFFFF));
            interval = 0;
        }
        Word(out, static_cast<unsigned>(a.code), static_cast<unsigned>(interval));
        time = a.sample;
        if (a.subtype != 0) Word(out, kSub, static_cast<unsigned>(a.subtype) & 0x3FF);
        if (a.chan != chan) Word(out, kChn, static_cast<unsigned>(chan = a.chan));
        if (a.num != num) Word(out, kNum, static_cast<unsigned>(num = a.num));
        if (!a.aux.empty()) {
            Word(out, kAux, static_cast<unsigned>(a.aux.size()));
            out->append(a.aux);
            if (a.aux.size() & 1) out->push_back('\0');
        }
    }
    Word(out, 0, 0);
    return true;
}

}  // namespace

bool WriteMitAnnotations(const std::string& file, const std::vector<WFDB_ANNOTATION>& list, std::string* error) {
    std::string bytes;
    if (!Encode(list, &bytes, error)) return false;
    const std::string temporary = file + ".tmp";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (f == nullptr) return Fail(error, "can't write " + temporary + ": " + std::strerror(errno));
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fflush(f) == 0 && ok;
    ok = fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), file.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        std::remove(temporary.c_str());
        return Fail(error, "can't write " + file + ": " + reason);
    }
    return true;
}
