// The archive transfer's decoding and SQL texts without a server: the RR blocks, the first
// diary and trend minutes, the time-range clause and the day numbers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "exam_fixture.h"
#include "holdrix/patients/archive_queries.h"
#include "holdrix/patients/archive_readback.h"
#include "holdrix/patients/archive_transfer.h"
#include "holdrix/patients/archive_upload.h"
#include "holdrix/patients/db_journal.h"
#include "holdrix/patients/db_text.h"
#include "scratch_dir.h"

namespace {

using testsupport::EXAM_SPEC;

int SilentBox(const char*, const char*) { return 1; }
using testsupport::RrEntry;

RR_BUFFERS Decode(const std::vector<std::vector<RrEntry>>& blocks, std::size_t extraBlocksClaimed = 0) {
    // The decoding journals what it leaves out; no journal is set up here.
    SetDbMessageBox(SilentBox);
    testsupport::ScratchDir dir;
    EXAM_SPEC spec;
    spec.rrBlocks = blocks;
    std::string bytes = testsupport::MakeExamRecording(spec);
    if (extraBlocksClaimed) testsupport::PutU32At(bytes, 1240, static_cast<std::uint32_t>(blocks.size() + extraBlocksClaimed));
    const auto path = dir.path() / "REC00001.X00";
    testsupport::WriteWholeFile(path, bytes);
    RR_HEAD head{};
    std::vector<std::uint8_t> table(6103), trends(kTrendBlockSize);
    EXPECT_EQ(ReadRecordingParts(path.c_str(), &head, table.data(), trends.data()), 3);
    RR_BUFFERS buffers;
    DecodeRRBlocks(path.c_str(), head, &buffers);
    return buffers;
}

TEST(ArchiveRrDecoding, CarryLabelAndPacemakerBytes) {
    // 5 units leave a carry of 5; 250 after it make 255: FMRR 31, carry 7 (then 0 + 7 = 7: FMRR 0).
    RR_BUFFERS b = Decode({{{5, 0x0001, 0x1234}, {250, 0x1008, 0x00FF}, {0, 0x0081, 0x0100}}});
    ASSERT_EQ(b.beats, 3u);
    EXPECT_EQ(b.fmrr[0], 0);
    EXPECT_EQ(b.fmrr[1], 31);
    EXPECT_EQ(b.fmrr[2], 0);  // 7 / 8
    EXPECT_EQ(b.qrs[0], 0x01);
    EXPECT_EQ(b.qrs[1], 0x88);
    EXPECT_EQ(b.qrs[2], 0x01);  // bit 0x80 of the label is not the V mark
    EXPECT_EQ(b.pm[0], 0x34);
    EXPECT_EQ(b.pm[1], 0xFF);
    EXPECT_EQ(b.pm[2], 0x00);
    EXPECT_EQ(b.minutes, 1u);
    EXPECT_EQ(UploadMinuteCount, 1);
}

TEST(ArchiveRrDecoding, TheMinuteMovesOnTheBeatThatPassesSixtySeconds) {
    // Seven beats of 8 s and one of 4 s reach exactly 60,000 ms: still minute 0. The next beat
    // passes it and opens minute 1 with its index (8).
    std::vector<RrEntry> beats(7, RrEntry{2000, 1, 0});
    beats.push_back({1000, 1, 0});
    beats.push_back({1000, 1, 0});
    beats.push_back({2000, 1, 0});
    RR_BUFFERS b = Decode({beats});
    ASSERT_EQ(b.beats, 10u);
    EXPECT_EQ(b.minutes, 2u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(b.minLo[i], 0) << i;
    EXPECT_EQ(b.minLo[8], 1);
    EXPECT_EQ(b.minLo[9], 1);
    ASSERT_EQ(b.rrLo.size(), 2u);
    EXPECT_EQ(b.rrLo[0], 0);
    EXPECT_EQ(b.rrLo[1], 8);
    EXPECT_EQ(b.rrMi[1], 0);
    EXPECT_EQ(b.rrHi[1], 0);
}

TEST(ArchiveRrDecoding, BlocksEntriesAndMinutesAreBounded) {
    // A head that claims three blocks more than the file holds: only the two present are read.
    RR_BUFFERS claimed = Decode(testsupport::SteadyRrBlocks(200), 3);
    EXPECT_EQ(claimed.beats, 200u);
    // A count above 108 reads 108 entries.
    std::vector<std::vector<RrEntry>> over(1, std::vector<RrEntry>(108, RrEntry{250, 1, 0}));
    EXPECT_EQ(Decode(over).beats, 108u);
    {
        testsupport::ScratchDir dir;
        EXAM_SPEC spec;
        spec.rrBlocks = over;
        std::string bytes = testsupport::MakeExamRecording(spec);
        testsupport::PutU16At(bytes, bytes.size() - 870 + 4, 500);
        testsupport::WriteWholeFile(dir.path() / "A.X00", bytes);
        RR_HEAD head{};
        std::vector<std::uint8_t> table(6103), trends(kTrendBlockSize);
        ReadRecordingParts((dir.path() / "A.X00").c_str(), &head, table.data(), trends.data());
        RR_BUFFERS b;
        DecodeRRBlocks((dir.path() / "A.X00").c_str(), head, &b);
        EXPECT_EQ(b.beats, 108u);
    }
    // 26 hours of 8-second beats: the minutes stop below 1,500.
    std::vector<std::vector<RrEntry>> day;
    for (int i = 0; i < 26 * 450; ++i) {
        if (day.empty() || day.back().size() == 108) day.emplace_back();
        day.back().push_back(RrEntry{2000, 1, 0});
    }
    EXAM_SPEC big;
    big.length = 147817 + 870 * day.size() + 1000;
    big.rrBlocks = day;
    testsupport::ScratchDir dir;
    SetDbMessageBox(SilentBox);
    testsupport::WriteWholeFile(dir.path() / "B.X00", testsupport::MakeExamRecording(big));
    RR_HEAD head{};
    std::vector<std::uint8_t> table(6103), trends(kTrendBlockSize);
    ReadRecordingParts((dir.path() / "B.X00").c_str(), &head, table.data(), trends.data());
    RR_BUFFERS b;
    EXPECT_EQ(DecodeRRBlocks((dir.path() / "B.X00").c_str(), head, &b), 1500);
    EXPECT_EQ(b.rrLo.size(), 1500u);
    EXPECT_LT(b.beats, 26u * 450u);
    EXPECT_EQ(b.minLo[b.beats - 1] + 256 * b.minHi[b.beats - 1], 1499);
    // No block at all: one minute, no beat, no division.
    RR_BUFFERS none = Decode({});
    EXPECT_EQ(none.beats, 0u);
    EXPECT_EQ(none.minutes, 1u);
}

TEST(ArchiveStartMinutes, DiaryAndTrendStarts) {
    struct Case {
        std::uint32_t code;
        int diary, trend;
    } cases[] = {{2603010630u, 1410, 30}, {2603010815u, 75, 15}, {2603010700u, 0, 0},
                 {2603010000u, 1020, 0},  {2603012359u, 1019, 59}};
    for (const Case& c : cases) {
        EXPECT_EQ(DiaryStartIndex(c.code), c.diary) << c.code;
        EXPECT_EQ(TrendStartIndex(c.code), c.trend) << c.code;
    }
}

class TimeWhereTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        oldTz = tz ? tz : "";
        hadTz = tz != nullptr;
        // A zone away from universal time shows a clause broken down in the wrong zone.
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
    }
    void TearDown() override {
        if (hadTz) setenv("TZ", oldTz.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    std::string oldTz;
    bool hadTz = false;
};

TEST_F(TimeWhereTest, ClausesOfEveryRange) {
    const std::uint32_t march = LocalSecondsOf(2026, 3, 1, 0, 0, 0);
    const std::uint32_t july = LocalSecondsOf(2026, 7, 15, 23, 59, 59);
    const std::string s = "DB_S_CODE='7'";
    struct Case {
        std::uint32_t from, to;
        const char* extra;
        std::string clause;
    } cases[] = {
        {0, 0, "DB_S_CODE='7'", " WHERE DB_S_CODE='7'"},
        {0, 0, "", ""},
        {march, 0, "DB_S_CODE='7'", " WHERE DB_T_CODE >= 20260301000000 AND DB_S_CODE='7'"},
        {0, july, "", " WHERE DB_T_CODE <= 20260715235959"},
        {march, march, "", " WHERE DB_T_CODE = 20260301000000"},
        {march, july, "DB_S_CODE='7'",
         " WHERE (DB_T_CODE BETWEEN 20260301000000 AND 20260715235959) AND DB_S_CODE='7'"},
        {july, march, "", " WHERE (DB_T_CODE BETWEEN 20260301000000 AND 20260715235959)"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(BuildTimeWhere("DB_T_CODE", c.from, c.to, c.extra, &out), static_cast<int>(c.clause.size()));
        EXPECT_EQ(out, c.clause) << c.from << " " << c.to;
    }
}

// The filter dialog's dates: a year of 1970 or less leaves the bound open, an empty or
// impossible month or day is its first, and the To date counts its whole day.
TEST_F(TimeWhereTest, FilterDates) {
    struct Case {
        const char *year, *month, *day;
        bool to;
        std::uint32_t seconds;
    } cases[] = {
        {"1970", "5", "5", false, 0},
        {"", "", "", true, 0},
        {"1969", "1", "1", true, 0},
        {"2026", "3", "7", false, LocalSecondsOf(2026, 3, 7, 0, 0, 0)},
        {"2026", "3", "7", true, LocalSecondsOf(2026, 3, 7, 23, 59, 59)},
        {"2026", "13", "32", false, LocalSecondsOf(2026, 1, 1, 0, 0, 0)},
        {"2026", "", "", true, LocalSecondsOf(2026, 1, 1, 23, 59, 59)},
        {"2026", "0", "0", false, LocalSecondsOf(2026, 1, 1, 0, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilterDateSeconds(c.year, c.month, c.day, c.to), c.seconds) << c.year << "-" << c.month << "-" << c.day;
    // Local midnight of 7 March is 23:00 of the 6th in universal time here: the clause keeps
    // the local date.
    std::string clause;
    BuildTimeWhere("DB_T_CODE", FilterDateSeconds("2026", "3", "7", false), FilterDateSeconds("2026", "3", "7", true), "",
                   &clause);
    EXPECT_EQ(clause, " WHERE (DB_T_CODE BETWEEN 20260307000000 AND 20260307235959)");
}

// The list line: name 21, birth date 11, address 33 and examination date 11 columns, two
// blanks between them, every text cut or padded to its column.
TEST(ArchiveListLine, Columns) {
    HIDDEN_REC_TYPE row{};
    std::snprintf(row.DB_ID_NAME2, sizeof row.DB_ID_NAME2, "%s", "Szentgyorgyi-Kovacs Alexandra");
    std::snprintf(row.DB_ID_ADDR2, sizeof row.DB_ID_ADDR2, "%s", "Budapest");
    row.DB_ID_DATE_OFB.tm_year = 50;
    row.DB_ID_DATE_OFB.tm_mon = 3;
    row.DB_ID_DATE_OFB.tm_mday = 17;
    TimeCodeToTm(2603011415u, &row.key.DB_T_CODE);
    const std::string line = ArchiveListLine(row);
    EXPECT_EQ(line, "Szentgyorgyi-Kovacs A  1950.04.17   Budapest                           2026.03.01 ");
    EXPECT_EQ(line.size(), 21u + 2 + 11 + 2 + 33 + 2 + 11);
    std::snprintf(row.DB_ID_NAME2, sizeof row.DB_ID_NAME2, "%s", "Ab");
    std::snprintf(row.DB_ID_ADDR2, sizeof row.DB_ID_ADDR2, "%s", "A very long address that runs past its column");
    EXPECT_EQ(ArchiveListLine(row), "Ab                     1950.04.17   A very long address that runs pas  2026.03.01 ");
    // A date of birth not given (stored as 0000-00-00) leaves its column blank; one given in
    // part shows the part.
    const struct {
        int year, month, day;
        const char* column;
    } births[] = {{0, 0, 0, "           "}, {1950, 0, 0, "1950       "}, {1950, 4, 0, "1950.04    "},
                  {0, 4, 17, "           "}};
    for (const auto& b : births) {
        row.DB_ID_DATE_OFB.tm_year = b.year - 1900;
        row.DB_ID_DATE_OFB.tm_mon = b.month - 1;
        row.DB_ID_DATE_OFB.tm_mday = b.day;
        EXPECT_EQ(ArchiveListLine(row).substr(23, 11), b.column) << b.year << "-" << b.month << "-" << b.day;
    }
}

TEST(ArchiveDays, CalendarDaysAcrossYearsAndLeapDays) {
    // 2024 is a leap year: 31 December is day 365 from 0, the next day is day 0 of 2025.
    EXPECT_EQ(RecordingDayNumber(125, 0) - RecordingDayNumber(124, 365), 1);
    EXPECT_EQ(RecordingDayNumber(126, 0) - RecordingDayNumber(125, 364), 1);
    EXPECT_EQ(RecordingDayNumber(70, 0), 0);
}

}  // namespace
