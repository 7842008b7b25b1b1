// Test support for the service dialog's recorder lines and battery chart: a copy of the
// analysed record 119 whose recording says what its recorder was and how its battery fell.
//   RECORDER_FACTS       the header bytes and the summary-head byte the dialog shows
//   CopyAnalysedRecord   119.X00, .Y00 and .Q00 copied into a folder
//   SetRecorderFacts     writes the facts into the copy's recording header and summary head
//   SetStartTime         the recording's start hour and minute (header bytes 13 and 12)
//   SetMinuteStatus      the status byte of each minute's channel-1 block, then the analysis'
//                        block map built again from them, as the TREND stage builds it
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "holdrix/analysis/rhythm/rhythm_stages.h"
#include "holdrix/base/file_layer.h"
#include "scratch_dir.h"

namespace patienttest {

struct RECORDER_FACTS {
    std::uint8_t stopMode;         // header byte 5
    std::uint16_t recorderNumber;  // header u16 at 6
    std::uint16_t recordNumber;    // header u16 at 8
    std::uint8_t software;         // summary head byte 20 (file offset 152)
};

inline void PatchBytes(std::string* bytes, std::size_t at, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) (*bytes)[at + i] = static_cast<char>(value >> (8 * i));
}

inline std::string CopyAnalysedRecord(const std::filesystem::path& from, const std::filesystem::path& to) {
    for (const char* ext : {".X00", ".Y00", ".Q00"})
        std::filesystem::copy_file(from / (std::string("119") + ext), to / (std::string("119") + ext),
                                   std::filesystem::copy_options::overwrite_existing);
    return (to / "119.X00").string();
}

inline void SetRecorderFacts(const std::string& recording, const RECORDER_FACTS& f) {
    std::string bytes = testsupport::ReadWholeFile(recording);
    PatchBytes(&bytes, 5, f.stopMode, 1);
    PatchBytes(&bytes, 6, f.recorderNumber, 2);
    PatchBytes(&bytes, 8, f.recordNumber, 2);
    PatchBytes(&bytes, 132 + 20, f.software, 1);
    testsupport::WriteWholeFile(recording, bytes);
}

inline void SetStartTime(const std::string& recording, int hour, int minute) {
    std::string bytes = testsupport::ReadWholeFile(recording);
    PatchBytes(&bytes, 12, static_cast<std::uint32_t>(minute), 1);
    PatchBytes(&bytes, 13, static_cast<std::uint32_t>(hour), 1);
    testsupport::WriteWholeFile(recording, bytes);
}

// status(m) for the m-th minute of the recording (0 = its first); the number of minutes.
inline int SetMinuteStatus(const std::string& recording, const std::function<std::uint8_t(int)>& status) {
    std::string bytes = testsupport::ReadWholeFile(recording);
    // The plain block form from the first signal block to the data end: 25-byte heads, each
    // followed by its two parts.
    std::size_t at = 147817;
    const std::size_t end = static_cast<unsigned char>(bytes[1236]) | static_cast<unsigned char>(bytes[1237]) << 8 |
                            static_cast<unsigned char>(bytes[1238]) << 16 |
                            static_cast<std::size_t>(static_cast<unsigned char>(bytes[1239])) << 24;
    int minute = 0;
    while (at + 25 <= (end ? end : bytes.size())) {
        const int type = static_cast<unsigned char>(bytes[at]);
        if (type < 1 || type > 6) break;
        if (type == 1) PatchBytes(&bytes, at + 21, status(minute++), 1);
        const std::size_t data = static_cast<unsigned char>(bytes[at + 5]) | static_cast<unsigned char>(bytes[at + 6]) << 8;
        const std::size_t mask = static_cast<unsigned char>(bytes[at + 7]) | static_cast<unsigned char>(bytes[at + 8]) << 8;
        at += 25 + data + mask;
    }
    testsupport::WriteWholeFile(recording, bytes);
    const std::string analysis = recording.substr(0, recording.size() - 3) + "Y00";
    FileHandle file = FileOpen(analysis.c_str(), "r+b");
    if (!file) return -1;
    const int mapped = BuildMinuteBlockMap(file, reinterpret_cast<const std::uint8_t*>(bytes.data()), recording.c_str());
    FileClose(file);
    return mapped == minute ? minute : -1;
}

}  // namespace patienttest
