// The view-side readers on small result files: trend kinds, the log and scaled series, the
// averaged spectra, the hour sums of the minute records, the patient block and the diagnosis
// record written and read back, and the event kinds' names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "holdrix/base/dispatch_state.h"
#include "holdrix/base/file_layer.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/review/view_readers.h"
#include "platform/kernel/byte_order.h"
#include "review_fixture.h"

namespace reviewtest {
namespace {

namespace fs = std::filesystem;

constexpr long kMinutes = 400;       // minute section
constexpr long kBeats = 400 + 3 * 35;  // first beat block: only three minute records before it
constexpr long kBlock = 18262;
constexpr long kRows = kBeats + 2 * kBlock;  // trend rows behind the beat blocks

void Put16(std::string& f, long at, std::uint16_t v) { PutU16(reinterpret_cast<std::uint8_t*>(&f[at]), v); }
void Put32(std::string& f, long at, std::uint32_t v) { PutU32(reinterpret_cast<std::uint8_t*>(&f[at]), v); }

// A beat record word: RR in samples in bits 1..10, flags above.
void Beat(std::string& f, long block, int i, int samples, std::uint16_t flags) {
    Put16(f, block + 10 + i * 169, static_cast<std::uint16_t>((samples << 1) | flags));
}

std::string ResultFile() {
    std::string f(static_cast<std::size_t>(kRows + 10 * 3000), '\0');
    f[0] = '3';
    Put32(f, 1, kBeats);
    Put32(f, 5, kBeats + 2 * kBlock);
    Put32(f, 197, kMinutes);
    // Minute records of hour 0: counts 60, 0, 70; means 80, 0, 100; minima 50, 0, 40;
    // signed bytes: 10/126, ~/~, 20/-4.
    const std::uint16_t rec[3][4] = {{60, 90, 80, 50}, {0, 0, 0, 0}, {70, 120, 100, 40}};
    for (int m = 0; m < 3; ++m) {
        const long at = kMinutes + m * 35;
        for (int w = 0; w < 4; ++w) Put16(f, at + 2 * w, rec[m][w]);
        for (int c = 0; c < 12; ++c) Put16(f, at + 8 + 2 * c, static_cast<std::uint16_t>(m + c));
    }
    f[kMinutes + 32] = 10;
    f[kMinutes + 33] = 126;
    f[kMinutes + 34] = 126;
    for (int k = 0; k < 3; ++k) f[kMinutes + 35 + 32 + k] = 126;
    f[kMinutes + 70 + 32] = 20;
    f[kMinutes + 70 + 33] = static_cast<char>(-4);
    f[kMinutes + 70 + 34] = 126;
    // Two beat blocks: the first from 0 with a fibrillation beat in minute 0; the second from
    // minute 2 with one in minute 3.
    Put32(f, kBeats, 0);
    Put16(f, kBeats + 4, 3);
    Beat(f, kBeats, 0, 500, 0);
    Beat(f, kBeats, 1, 500, 0x2000);
    Beat(f, kBeats, 2, 500, 0);
    const long second = kBeats + kBlock;
    Put32(f, second, 2 * 7500 + 7000);
    Put16(f, second + 4, 2);
    Beat(f, second, 0, 400, 0);
    Beat(f, second, 1, 400, 0x2000);  // 22,800: minute 3
    // Trend rows: kind 0 (word 9), kind 27 (word 29), the log row (33) and the scaled row (37).
    Put32(f, 9, kRows);
    for (int i = 0; i < 1500; ++i) f[kRows + i] = static_cast<char>(i % 200);
    Put32(f, 29, kRows + 1500);
    f[kRows + 1500 + 7] = 99;
    Put32(f, 33, kRows + 3000);
    const std::uint16_t logs[] = {100, 1, 0, 55555, 1000};
    for (int i = 0; i < 5; ++i) Put16(f, kRows + 3000 + 2 * i, logs[i]);
    Put32(f, 37, kRows + 6000);
    const std::uint16_t scaled[] = {1000, 55555, 0, 60000};
    for (int i = 0; i < 4; ++i) Put16(f, kRows + 6000 + 2 * i, scaled[i]);
    Put32(f, 181, kRows + 9000);
    f[kRows + 9000 + 359] = 42;
    Put32(f, 177, kRows + 9000);  // an HRV block of 127,836 bytes does not fit there
    Put32(f, 173, 1 << 30);        // spectra far outside the file
    return f;
}

class ViewReaderTest : public ReviewTest {
protected:
    void SetUp() override {
        ReviewTest::SetUp();
        ASSERT_EQ(LoadLanguageLibrary(1), 1);
        file_ = dir_.path() / "data" / "01020304.Y01";
        bytes_ = ResultFile();
        testsupport::WriteWholeFile(file_, bytes_);
        RECORD_DOC_TYPE* doc = MakeDocument();
        std::snprintf(doc->ownPath, sizeof doc->ownPath, "%s", file_.c_str());
        std::memcpy(doc->analysisHeader, bytes_.data(), sizeof doc->analysisHeader);
        doc->analysisSize = static_cast<long>(bytes_.size());
        doc->parameterTail[0] = 80;
        doc->parameterTail[3] = 30;
        doc->parameterTail[1] = 81;
        doc->parameterTail[4] = 31;
    }
    void TearDown() override {
        RecordIntakeActive = 0;
        CurrentRecordPath[0] = 0;
        CloseRecordDocument();
        FreeLanguageLibrary();
        ReviewTest::TearDown();
    }
    std::unique_ptr<std::uint8_t[]> Series(std::uint8_t* raw) { return std::unique_ptr<std::uint8_t[]>(raw); }

    fs::path file_;
    std::string bytes_;
};

TEST_F(ViewReaderTest, TrendKindsReadTheirRowsConstantsAndFibrillationMinutes) {
    auto kind0 = Series(ReadTrendSeries(RecordDoc, 0));
    ASSERT_NE(kind0, nullptr);
    EXPECT_EQ(kind0[0], 0);
    EXPECT_EQ(kind0[199], 199);
    EXPECT_EQ(kind0[1499], 1499 % 200);
    auto kind27 = Series(ReadTrendSeries(RecordDoc, 27));
    EXPECT_EQ(kind27[7], 99);
    // A row whose offset is 0 (not written) and a kind outside the table read as zeros.
    for (int kind : {5, 29, 100, 110}) {
        auto s = Series(ReadTrendSeries(RecordDoc, kind));
        ASSERT_NE(s, nullptr);
        int nonzero = 0;
        for (int i = 0; i < kTrendPlaces; ++i) nonzero += s[i] != 0;
        EXPECT_EQ(nonzero, 0) << kind;
    }
    const struct {
        int kind, value;
    } constants[] = {{103, 80}, {104, 30}, {107, 81}, {108, 31}};
    for (const auto& c : constants) {
        auto s = Series(ReadTrendSeries(RecordDoc, c.kind));
        EXPECT_EQ(s[0], c.value);
        EXPECT_EQ(s[1499], c.value);
    }
    // Minutes from the recording's first minute in the grid: start minute 2.
    RecordDoc->recordingHeader[12] = 2;
    auto fib = Series(ReadTrendSeries(RecordDoc, 109));
    for (int m = 0; m < 10; ++m) EXPECT_EQ(fib[m], (m == 2 || m == 5) ? 1 : 0) << m;
    // Minutes whose place passes 1499 are not stored.
    RecordDoc->recordingHeader[12] = 255;
    Put32(bytes_, kBeats + kBlock, 1245 * 7500 + 7000);
    testsupport::WriteWholeFile(file_, bytes_);
    CloseDocFile(RecordDoc);
    RecordDoc->analysisSize = static_cast<long>(bytes_.size());
    auto late = Series(ReadTrendSeries(RecordDoc, 109));
    EXPECT_EQ(late[255], 1);
    int set = 0;
    for (int i = 0; i < kTrendPlaces; ++i) set += late[i];
    EXPECT_EQ(set, 1);
}

TEST_F(ViewReaderTest, LogAndScaledSeries) {
    auto log = Series(ReadLogTrend(RecordDoc));
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log[0], 160);  // 80 log10(100)
    EXPECT_EQ(log[1], 0);
    EXPECT_EQ(log[2], 0);
    EXPECT_EQ(log[3], kNoTrendValue);
    EXPECT_EQ(log[4], 240);
    auto scaled = Series(ReadScaledTrend(RecordDoc, 0));
    EXPECT_EQ(scaled[0], 120);  // 1000 x 240 x 0.0005
    EXPECT_EQ(scaled[1], kNoTrendValue);
    EXPECT_EQ(scaled[2], 0);
    EXPECT_EQ(scaled[3], 253);  // past a byte: the largest value, never the no-value mark
    auto other = Series(ReadScaledTrend(RecordDoc, 1));  // word 41 not written: zeros
    EXPECT_EQ(other[0], 0);
}

TEST_F(ViewReaderTest, AverageSpectraWrapsAndSkipsInvalidRows) {
    RecordDoc->recordingLength = 20 * 60;  // 20 minutes
    std::vector<std::uint16_t> spectra(kSpectrumBlockSize / 2, 0);
    for (int r = 0; r < 21; ++r) {
        std::uint16_t* row = &spectra[static_cast<std::size_t>(r) * kSpectrumBins];
        for (int b = 0; b < 255; ++b) row[b] = static_cast<std::uint16_t>(r == 3 ? 1000 : r + 1);
        row[255] = r == 3 ? 0 : 1;  // row 3 takes no part
    }
    int start = 10 * 7500, end = 5 * 7500, sums[4] = {}, result[kSpectrumBins] = {};
    EXPECT_EQ(AverageSpectra(RecordDoc, spectra.data(), &start, &end, sums, result), 16);
    // Rows 10..20 and 0..5 without 3: (11 + ... + 21 + 1 + 2 + 3 + 5 + 6) / 16 = 193 / 16.
    EXPECT_EQ(result[0], 12);
    EXPECT_EQ(result[254], 12);
    EXPECT_EQ(result[255], 1);
    EXPECT_EQ(sums[0], (255 * 12 + 1) / 10);
    EXPECT_EQ(sums[1], 22 * 12 / 10);
    EXPECT_EQ(sums[2], 56 * 12 / 10);
    EXPECT_EQ(sums[3], 128 * 12 / 10);
    // Plain range; bounds clamped and written back.
    start = -5;
    end = 99999999;
    AverageSpectra(RecordDoc, spectra.data(), &start, &end, sums, result);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 20 * 60 * 125);
    EXPECT_EQ(result[0], (231 - 4) / 20);  // rows 0..20 without row 3
    // A recording that starts late in the grid stays within its 1,500 rows.
    RecordDoc->recordingHeader[12] = 59;
    RecordDoc->recordingLength = 25 * 3600;
    start = 0;
    end = 25 * 3600 * 125;
    EXPECT_EQ(AverageSpectra(RecordDoc, spectra.data(), &start, &end, sums, result), 0);
    EXPECT_EQ(result[255], 0);  // only rows 59.. (all without spectra)
    // Nothing valid: all zero.
    std::vector<std::uint16_t> empty(kSpectrumBlockSize / 2, 0);
    start = 0;
    end = 7500;
    EXPECT_EQ(AverageSpectra(RecordDoc, empty.data(), &start, &end, sums, result), 0);
    EXPECT_EQ(result[0], 0);
    EXPECT_EQ(sums[0], 0);
}

TEST_F(ViewReaderTest, SectionsOutsideTheFileReadAsNoValue) {
    std::vector<std::uint8_t> hrv(kHrvTimeBlockSize, 7);
    EXPECT_EQ(ReadHrvTimeBlock(RecordDoc, hrv.data()), 0);
    EXPECT_EQ(hrv[0], 0xFF);
    EXPECT_EQ(hrv[kHrvTimeBlockSize - 1], 0xFF);
    std::vector<std::uint16_t> spectra(kSpectrumBlockSize / 2, 7);
    EXPECT_EQ(ReadSpectrumBlock(RecordDoc, spectra.data()), 0);
    EXPECT_EQ(spectra[0], 0);
    EXPECT_EQ(spectra.back(), 0);
    std::uint8_t summary[kSummaryValuesSize];
    EXPECT_EQ(ReadSummaryValues(RecordDoc, summary), 1);
    EXPECT_EQ(summary[359], 42);
    // A D-form section block of a record-file document: nothing.
    std::uint8_t block[kSectionBlockBytes];
    EXPECT_EQ(ReadSectionBlock(RecordDoc, 0, block), 0);
}

TEST_F(ViewReaderTest, MinuteRecordsAndHourSums) {
    std::uint8_t r[kMinuteRecordSize];
    EXPECT_EQ(ReadMinuteRecord(RecordDoc, 0, 0, 2, r), 1);
    EXPECT_EQ(GetU16(r), 70);
    EXPECT_EQ(ReadMinuteRecord(RecordDoc, 0, 0, 1, r), 0);  // no beats
    EXPECT_EQ(ReadMinuteRecord(RecordDoc, 0, 0, 3, r), 0);  // at the first beat block: not read
    EXPECT_EQ(GetU16(r), 0);
    std::memset(r, 0x55, sizeof r);
    EXPECT_EQ(ReadMinuteRecord(RecordDoc, 1, 0, 0, r), 2);  // two minutes with beats
    EXPECT_EQ(GetU16(r), 130);
    EXPECT_EQ(GetU16(r + 2), 120);      // largest maximum
    EXPECT_EQ(GetU16(r + 4), 90);       // running mean of 80 and 100
    EXPECT_EQ(GetU16(r + 6), 40);       // smallest nonzero minimum
    EXPECT_EQ(GetU16(r + 8), 0 + 1 + 2);
    EXPECT_EQ(GetU16(r + 30), 11 + 12 + 13);
    EXPECT_EQ(static_cast<std::int8_t>(r[32]), 15);  // (10 + 20) / 2
    EXPECT_EQ(static_cast<std::int8_t>(r[33]), -4);
    EXPECT_EQ(r[34], 126);
    EXPECT_EQ(ReadMinuteRecord(RecordDoc, 1, 0, 1, r), 0);  // hour 1 lies past the beat blocks' start
}

TEST_F(ViewReaderTest, PatientBlockAndDiagnosisRoundTrips) {
    // The recording: a 126-byte header, the diagnosis record at 297, room behind.
    const fs::path recording = dir_.path() / "data" / "01020304.X01";
    std::string rec(2000, '\0');
    rec[0] = static_cast<char>(0xF0);
    testsupport::WriteWholeFile(recording, rec);
    std::snprintf(RecordDoc->recordingPath, sizeof RecordDoc->recordingPath, "%s", recording.c_str());
    std::snprintf(RecordDoc->path, sizeof RecordDoc->path, "%s", recording.c_str());
    std::memcpy(RecordDoc->recordingHeader, rec.data(), sizeof RecordDoc->recordingHeader);
    std::uint8_t block[kPatientIdBlockSize] = {};
    block[0] = 255;
    std::memcpy(block + 1, "SMITH JOHN", 10);
    std::memcpy(block + 66, "CITY", 4);
    EXPECT_EQ(WritePatientIdBlock(RecordDoc, block), 1);
    const std::string after = testsupport::ReadWholeFile(recording);
    EXPECT_EQ(after[24], 0);  // written with the group mark 0
    EXPECT_EQ(after.substr(25, 10), "SMITH JOHN");
    EXPECT_EQ(after[0], static_cast<char>(0xF0));
    EXPECT_EQ(after.size(), rec.size());
    EXPECT_EQ(testsupport::FilesEndingIn(recording.parent_path(), ".tmp"), "");
    std::uint8_t read[kPatientIdBlockSize];
    ReadPatientIdBlock(RecordDoc, read);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(read + 1)), "SMITH JOHN");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(read + 66)), "CITY");
    // An unfilled second group reads with empty texts; both unfilled read as zeros.
    RecordDoc->recordingHeader[24 + 65] = 255;
    ReadPatientIdBlock(RecordDoc, read);
    EXPECT_EQ(read[66], 0);
    EXPECT_EQ(read[1], 'S');
    RecordDoc->recordingHeader[24] = 255;
    ReadPatientIdBlock(RecordDoc, read);
    for (std::uint8_t b : read) EXPECT_EQ(b, 0);

    // While a record is taken in, the record the patient dialogs chose receives it.
    const fs::path other = dir_.path() / "data" / "05060708.X01";
    testsupport::WriteWholeFile(other, rec);
    RecordIntakeActive = 1;
    std::snprintf(CurrentRecordPath, sizeof CurrentRecordPath, "%s", other.c_str());
    std::memcpy(block + 1, "DOE JANE  ", 10);
    EXPECT_EQ(WritePatientIdBlock(RecordDoc, block), 1);
    EXPECT_EQ(testsupport::ReadWholeFile(other).substr(25, 10), "DOE JANE  ");
    EXPECT_EQ(testsupport::ReadWholeFile(recording).substr(25, 10), "SMITH JOHN");
    RecordIntakeActive = 0;

    std::uint8_t diagnosis[kDiagnosisRecordSize];
    for (std::size_t i = 0; i < sizeof diagnosis; ++i) diagnosis[i] = static_cast<std::uint8_t>(i * 7 + 1);
    EXPECT_EQ(WriteDiagnosisRecord(diagnosis), 1);
    std::uint8_t back[kDiagnosisRecordSize] = {};
    EXPECT_EQ(ReadDiagnosisRecord(back), 1);
    EXPECT_EQ(std::memcmp(back, diagnosis, sizeof back), 0);
    EXPECT_EQ(testsupport::ReadWholeFile(recording).substr(297, 4), std::string(reinterpret_cast<char*>(diagnosis), 4));
    // A form never filled in (first word 0) reads as all zeros.
    std::memset(diagnosis, 0, 4);
    WriteDiagnosisRecord(diagnosis);
    ReadDiagnosisRecord(back);
    for (std::uint8_t b : back) EXPECT_EQ(b, 0);
    // A record too short for the diagnosis record is left as it was.
    testsupport::WriteWholeFile(recording, rec.substr(0, 500));
    EXPECT_EQ(WriteDiagnosisRecord(diagnosis), 0);
    EXPECT_EQ(testsupport::ReadWholeFile(recording).size(), 500u);
}

TEST_F(ViewReaderTest, SingleFilePatientBlockRoundTrip) {
    const fs::path dfile = dir_.path() / "data" / "01020304.D01";
    testsupport::WriteWholeFile(dfile, std::string(16384, '\0'));
    RecordDoc->storageForm = 'D';
    RecordDoc->form = kDocFormD;
    CloseDocFile(RecordDoc);
    std::snprintf(RecordDoc->ownPath, sizeof RecordDoc->ownPath, "%s", dfile.c_str());
    std::uint8_t block[kPatientIdBlockSize] = {};
    block[0] = 9;
    std::memcpy(block + 1, "PATIENT D", 9);
    EXPECT_EQ(WritePatientIdBlock(RecordDoc, block), 1);
    const std::string after = testsupport::ReadWholeFile(dfile);
    EXPECT_EQ(after[15872], 0);
    EXPECT_EQ(after.substr(15873, 9), "PATIENT D");
    std::uint8_t read[kPatientIdBlockSize];
    ReadPatientIdBlock(RecordDoc, read);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(read + 1)), "PATIENT D");
}

TEST_F(ViewReaderTest, EventKindNames) {
    char name[48];
    EXPECT_EQ(GetEventKindName(name, sizeof name, 1), 1);
    EXPECT_STREQ(name, "SVES   ");
    EXPECT_EQ(GetEventKindName(name, sizeof name, 19), 1);
    EXPECT_STREQ(name, "ST_DEPR");
    EXPECT_EQ(GetEventKindName(name, sizeof name, 20), 1);
    EXPECT_STREQ(name, "USER");
    RecordDoc->storageForm = 'D';
    GetEventKindName(name, sizeof name, 20);
    EXPECT_STREQ(name, "ARTEF  ");
    EXPECT_EQ(GetEventKindName(name, sizeof name, 21), 0);
    EXPECT_EQ(GetEventKindName(name, sizeof name, -1), 0);
}

}  // namespace
}  // namespace reviewtest
