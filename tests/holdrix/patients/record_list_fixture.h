// Recordings for the record-list tests: a header with the patient texts (stored in
// Windows-1250) and the date, and a zeroed info block with its summary head.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include "holdrix/patients/sql_literal.h"
#include "platform/kernel/byte_order.h"
#include "scratch_dir.h"

namespace recordtest {

struct RecordingSpec {
    RecordingSpec(std::string n, std::string i) : name(std::move(n)), id(std::move(i)) {}
    std::string name;  // UTF-8
    std::string id;
    // The lowest format for which the date test expects the header's date; at 23 it expects the
    // year from the file name.
    std::uint8_t format = 24;
    std::uint8_t hideMark = 0;
    // With 1 here the tests expect the file to stay unmarked even when dbCopy is set.
    std::uint16_t layoutWord = 0;
    int year = 2026, month = 12, day = 1, hour = 10, minute = 30;
    std::uint8_t dbCopy = 0;        // summary head +8
    std::uint8_t blankDetails = 0;  // header byte 89
    std::string address, phone, weight;
};

constexpr std::size_t kListRecordingSize = 132 + 147685;

// The limit counts bytes after conversion, so "Ábel" takes 4, not its 5 in UTF-8. Longer text is
// cut and shorter text leaves the zeros behind it; a text that fills its field has no terminator.
// The caller must keep at + size inside the buffer.
inline void PutText(std::string* bytes, std::size_t at, std::size_t size, const std::string& utf8) {
    const std::string stored = Utf8ToAnsi(utf8);
    std::memcpy(bytes->data() + at, stored.data(), std::min(stored.size(), size));
}

inline std::string ListRecordingBytes(const RecordingSpec& s) {
    std::string bytes(kListRecordingSize, '\0');
    auto* b = reinterpret_cast<std::uint8_t*>(bytes.data());
    b[0] = s.format;
    PutU16(b + 10, s.layoutWord);
    b[12] = static_cast<std::uint8_t>(s.minute);
    b[13] = static_cast<std::uint8_t>(s.hour);
    PutU16(b + 18, 1);
    PutU16(b + 20, 125);
    PutU16(b + 22, 1);
    b[24] = s.hideMark;
    PutText(&bytes, 25, 21, s.name);
    PutText(&bytes, 46, 13, s.id);
    PutText(&bytes, 59, 30, s.address);
    // Sits between the address, which ends at 59 + 30 = 89, and the phone at 90.
    b[89] = s.blankDetails;
    PutText(&bytes, 90, 17, s.phone);
    PutText(&bytes, 122, 4, s.weight);
    PutU16(b + 126, static_cast<std::uint16_t>(s.year));
    PutU16(b + 128, static_cast<std::uint16_t>(s.month));
    PutU16(b + 130, static_cast<std::uint16_t>(s.day));
    PutU16(b + 132, 3);
    b[132 + 8] = s.dbCopy;
    return bytes;
}

// Writes the full 147817 bytes; tests wanting a short recording cut the file afterwards, as to 70
// bytes, which keeps the name but loses the date at 126.
inline void WriteListRecording(const std::filesystem::path& file, const RecordingSpec& s) {
    testsupport::WriteWholeFile(file, ListRecordingBytes(s));
}

}  // namespace recordtest
