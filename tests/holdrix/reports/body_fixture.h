// Test helper of the report page bodies: a small result file with the sections the pages
// read (summary values, HRV block, spectra, minute records), written beside a recording
// file that holds the diagnosis record, and the open document pointing at both; then the
// page's recorded calls read back by where their texts stand.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "holdrix/base/memory_files.h"
#include "holdrix/reports/print_page.h"
#include "platform/kernel/byte_order.h"
#include "report_fixture.h"
#include "scratch_dir.h"

namespace reporttest {

constexpr long kSummaryAt = 400;
constexpr long kHrvAt = 800;
constexpr long kHrvSize = 127836;
constexpr long kMinutesAt = kHrvAt + kHrvSize;
constexpr long kMinuteSize = 35;
constexpr long kSpectraAt = kMinutesAt + 1500 * kMinuteSize;
constexpr long kSpectraSize = 768000;
constexpr long kResultSize = kSpectraAt + kSpectraSize;

class ReportBodyFixture : public ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        result_.assign(static_cast<std::size_t>(kResultSize), 0);
        std::memset(result_.data() + kHrvAt, 0xFF, kHrvSize);
        Put32(1, static_cast<std::uint32_t>(kResultSize));  // the beat list begins at the end
        Put32(5, static_cast<std::uint32_t>(kResultSize));
        Put32(173, static_cast<std::uint32_t>(kSpectraAt));
        Put32(177, static_cast<std::uint32_t>(kHrvAt));
        Put32(181, static_cast<std::uint32_t>(kSummaryAt));
        Put32(197, static_cast<std::uint32_t>(kMinutesAt));
        result_[246 + 12] = 5;  // the analysis level lets the HRV values show
        recording_.assign(297 + 935 + 100, 0);
        start(9, 37);
    }
    void TearDown() override {
        CloseDocFile(&doc_);
        ReportFixture::TearDown();
    }
    void Put32(long at, std::uint32_t v) { PutU32(result_.data() + at, v); }
    void Put16(long at, std::uint16_t v) { PutU16(result_.data() + at, v); }
    void start(int hour, int minute) {
        doc_.recordingHeader[13] = static_cast<std::uint8_t>(hour);
        doc_.recordingHeader[12] = static_cast<std::uint8_t>(minute);
    }
    // A summary group: flag 1 and the three words after it.
    void Summary(int offset, std::int32_t a, std::int32_t b, std::int32_t c = 0) {
        Put32(kSummaryAt + offset, 1);
        Put32(kSummaryAt + offset + 4, static_cast<std::uint32_t>(a));
        Put32(kSummaryAt + offset + 8, static_cast<std::uint32_t>(b));
        Put32(kSummaryAt + offset + 12, static_cast<std::uint32_t>(c));
    }
    // Minute m of the grid with beats and the hour row's fields.
    void Minute(int m, std::uint16_t beats, std::uint16_t hrMax = 0, std::uint16_t hrAvg = 0, std::uint16_t hrMin = 0,
                std::uint8_t st1 = 126, std::uint8_t st2 = 126) {
        const long at = kMinutesAt + m * kMinuteSize;
        Put16(at, beats);
        Put16(at + 2, hrMax);
        Put16(at + 4, hrAvg);
        Put16(at + 6, hrMin);
        result_[static_cast<std::size_t>(at + 32)] = st1;
        result_[static_cast<std::size_t>(at + 33)] = st2;
        result_[static_cast<std::size_t>(at + 34)] = 126;
    }
    void HrvWord(int word, std::uint32_t v) { Put32(kHrvAt + 4 * word, v); }
    void DiagnosisLine(int line, const std::string& text) {
        PutU32(recording_.data() + 297, 1);
        std::memcpy(recording_.data() + 297 + 4 + 91 * line, text.data(), std::min<std::size_t>(text.size(), 91));
    }
    void Physician(const std::string& name) {
        PutU32(recording_.data() + 297, 1);
        std::memcpy(recording_.data() + 297 + 914, name.data(), name.size());
    }
    // Writes both files and points the document at them.
    void Install(const std::string& recordingName = "119.X00") {
        CloseDocFile(&doc_);
        const std::string resultName = recordingName.substr(0, recordingName.size() - 3) + "Y" +
                                       recordingName.substr(recordingName.size() - 2);
        testsupport::WriteWholeFile(Root() / "data" / resultName, std::string(result_.begin(), result_.end()));
        testsupport::WriteWholeFile(Root() / "data" / recordingName, std::string(recording_.begin(), recording_.end()));
        std::snprintf(doc_.path, sizeof doc_.path, "..\\data\\%s", recordingName.c_str());
        std::snprintf(doc_.ownPath, sizeof doc_.ownPath, "..\\data\\%s", resultName.c_str());
        std::memcpy(doc_.analysisHeader, result_.data(), sizeof doc_.analysisHeader);
        doc_.calibration = 3.5;
        doc_.amplitudeScale = 313.0;
        doc_.amplitudeRange = 1024;
        doc_.recordingLength = 1500 * 60;
    }

    std::vector<std::uint8_t> result_;
    std::vector<std::uint8_t> recording_;
};

// The page drawn by `draw` (a page body) as recorded calls.
template <typename Body>
std::vector<std::string> PageCalls(Body body) {
    PRINT_PAGE_TYPE page;
    page.pageCount = 1;
    return Recorded([&](plat::HDC dc) { body(&page, dc); });
}

// The text written at (x, y) page units, "" when none; "#n" when n texts stand there.
inline std::string TextAt(const std::vector<std::string>& listing, int x, int y) {
    const std::string head = "TextOut " + std::to_string(x) + " " + std::to_string(y) + " \"";
    std::string found;
    int count = 0;
    for (const std::string& line : listing)
        if (line.compare(0, head.size(), head) == 0) {
            found = line.substr(head.size(), line.size() - head.size() - 1);
            ++count;
        }
    return count > 1 ? "#" + std::to_string(count) : found;
}

// Every text drawn, in order.
inline std::vector<std::string> Texts(const std::vector<std::string>& listing) {
    std::vector<std::string> texts;
    for (const std::string& line : listing)
        if (line.compare(0, 8, "TextOut ") == 0) {
            const std::size_t q = line.find('"');
            texts.push_back(line.substr(q + 1, line.size() - q - 2));
        }
    return texts;
}

}  // namespace reporttest
