// Header strings of a record.
//   WriteHeaderStrings, CheckHeader
#include "wavrec/record_header.h"

#include "wavrec/file_access.h"
#include "wavrec/record_layout.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace wavrec {

bool WriteHeaderStrings(ZelStream* file) {
    return WriteExact(file, kRecordMagicText, sizeof kRecordMagicText) &&
           WriteExact(file, kFormatVersionText, sizeof kFormatVersionText) &&
           WriteExact(file, kWriterText, sizeof kWriterText);
}

namespace {

// Reads one string byte by byte up to its NUL; false when the read fails or no NUL comes
// within the limit.
bool ReadHeaderString(ZelStream* file, std::string& text) {
    text.clear();
    for (int i = 0; i < kHeaderStringLimit; ++i) {
        char c = 0;
        if (!ReadExact(file, &c, 1)) return false;
        if (c == '\0') return true;
        text.push_back(c);
    }
    return false;
}

}  // namespace

HeaderCheck CheckHeader(ZelStream* file, uint32_t& data_start) {
    if (!SeekTo(file, 0)) return HeaderCheck::kNotRecord;
    char magic[sizeof kRecordMagicText + 1] = {};
    if (!ReadExact(file, magic, sizeof kRecordMagicText)) return HeaderCheck::kNotRecord;
    if (std::strcmp(magic, kRecordMagicText) != 0) return HeaderCheck::kNotRecord;

    std::string version_text;
    if (!ReadHeaderString(file, version_text)) return HeaderCheck::kNotRecord;
    // A version text that is not a number is not a record this library knows.
    double version = 0.0;
    if (std::sscanf(version_text.c_str(), "FILE FORMAT VERSION %lf", &version) != 1) return HeaderCheck::kNotRecord;
    if (version > kFormatVersion) return HeaderCheck::kTooNew;

    std::string writer_text;  // the writer's name and version; not used
    if (!ReadHeaderString(file, writer_text)) return HeaderCheck::kNotRecord;

    data_start = static_cast<uint32_t>(sizeof kRecordMagicText + version_text.size() + 1 + writer_text.size() + 1);
    return HeaderCheck::kOk;
}

}  // namespace wavrec
