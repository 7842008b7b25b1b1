// The database layer's text and date-time helpers and its journal (day rotation under the
// test clock, line form, the once-only report of a journal that cannot be opened).
#include "holdrix/patients/db_text.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "holdrix/patients/db_journal.h"
#include "platform/kernel/clock.h"
#include "scratch_dir.h"

namespace {

using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

// Fields count from 1, and only those with text are counted: in "A##B#C" field 2 is B. The line
// end belongs to no field, so it is cut off the last one.
TEST(DbTextTest, GetFieldSplitsAtTheSeparatorKeepingBlanksAndSkippingEmptyFields) {
    struct Case {
        const char* text;
        int n;
        int found;
        const char* field;
    } cases[] = {
        {"I10#Essential hypertension\r\n", 1, 1, "I10"},
        {"I10#Essential hypertension\r\n", 2, 1, "Essential hypertension"},
        {"I10#Essential hypertension\r\n", 3, 0, ""},
        {"A##B#C", 2, 1, "B"},   // two separators in a row make no empty field
        {"A##B#C", 3, 1, "C"},
        {"#Name only", 1, 1, "Name only"},
        {"#Name only", 2, 0, ""},
        {"", 1, 0, ""},
    };
    for (const Case& c : cases) {
        char out[64] = "";
        EXPECT_EQ(GetField(c.text, c.n, out, sizeof out, '#'), c.found) << c.text << " field " << c.n;
        // When nothing is found only the return value is checked; the buffer's contents are left
        // open.
        if (c.found) {
            EXPECT_STREQ(out, c.field) << c.text << " field " << c.n;
        }
    }
}

TEST(DbTextTest, TokensAndNumbers) {
    char out[16];
    // Blanks and tabs part the tokens in any number. A caret stands for a blank inside a token, so
    // "two^words" is one token and comes out as "two words".
    EXPECT_EQ(GetToken("  one\ttwo^words  three", 2, out, sizeof out), 1);
    EXPECT_STREQ(out, "two words");
    EXPECT_EQ(GetToken("abcdefghijklmnopqrstuvwxyz", 1, out, sizeof out), 1);
    // The 16 bytes take 15 letters and the terminating zero.
    EXPECT_STREQ(out, "abcdefghijklmno");  // cut to the buffer
    std::int32_t i = 0;
    double r = 0;
    EXPECT_EQ(GetTokenInt("x 42 y", 2, &i), 1);
    EXPECT_EQ(i, 42);
    // The whole token has to be a number: "42z" is refused, not read as 42.
    EXPECT_EQ(GetTokenInt("x 42z", 2, &i), 0);
    EXPECT_EQ(GetTokenReal("0.5", 1, &r), 1);
    EXPECT_DOUBLE_EQ(r, 0.5);
    EXPECT_EQ(GetTokenReal("0.5kg", 1, &r), 0);
    char copy[8];
    CopyN(copy, "abcdefghij", 5);
    // The buffer was never cleared, so CopyN must write the terminating zero itself.
    EXPECT_STREQ(copy, "abcde");
    EXPECT_EQ(IsBlank("   "), 1);
    EXPECT_EQ(IsBlank(" x "), 0);
}

TEST(DbTextTest, DateTimeConversions) {
    DATE_TIME_REC tm;
    // The code packs two digits each of year, month, day, hour and minute. It needs an unsigned
    // literal's range, as the value is above 2147483647. The fields follow the C library: 2026
    // becomes 126 and March becomes 2.
    TimeCodeToTm(2603011430u, &tm);
    EXPECT_EQ(tm.tm_year, 126);
    EXPECT_EQ(tm.tm_mon, 2);
    EXPECT_EQ(tm.tm_mday, 1);
    EXPECT_EQ(tm.tm_hour, 14);
    EXPECT_EQ(tm.tm_min, 30);
    EXPECT_EQ(tm.tm_sec, 0);

    DateTextToTm("2026.03.01 10:30", &tm);
    char stamp[16];
    TmToStamp(&tm, stamp);
    EXPECT_STREQ(stamp, "20260301103000");

    StampToTm("19991231235958", &tm);
    EXPECT_EQ(tm.tm_year, 99);
    EXPECT_EQ(tm.tm_mon, 11);
    EXPECT_EQ(tm.tm_sec, 58);

    // 1 March 2026 00:00 UTC, broken down without a zone.
    TimeToStamp(1772323200, stamp);
    EXPECT_STREQ(stamp, "20260301000000");

    // A birth date may be known by year only. The zero month and day must come back as zeros and
    // not be shifted into a real date of the year before.
    YmdToTm("1950", "0", "0", &tm);
    TmToStamp(&tm, stamp);
    EXPECT_STREQ(stamp, "19500000000000");
}

class DbJournalTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.path() / "RELEASE");
        std::filesystem::create_directories(dir.path() / "journal");
        // The journal folder is found beside the RELEASE folder given here, so both are created
        // first. The second argument begins the name of every journal file.
        JournalSetPath((dir.str() + "/RELEASE").c_str(), "127.0.0.1_7");
        SetDbMessageBox(CaptureBox);
        boxes().clear();
    }
    void TearDown() override {
        plat::UseRealClock();
        SetDbMessageBox(nullptr);
    }
    // CaptureBox is handed over as a plain function and has no test object to write to, so the
    // texts sit in a static. All tests share it, which is why SetUp empties it.
    static std::vector<std::string>& boxes() {
        static std::vector<std::string> shown;
        return shown;
    }
    static int CaptureBox(const char* text, const char* caption) {
        boxes().push_back(std::string(caption) + ": " + text);
        return 1;
    }
    static void SetFileTime(const std::filesystem::path& file, int year, int month, int day) {
        std::tm tm{};
        tm.tm_year = year - 1900;
        tm.tm_mon = month - 1;
        tm.tm_mday = day;
        // Noon UTC keeps the file on the same calendar day in time zones up to 11 hours away.
        tm.tm_hour = 12;
        utimbuf times{timegm(&tm), timegm(&tm)};
        ASSERT_EQ(utime(file.c_str(), &times), 0);
    }
    testsupport::ScratchDir dir;
};

TEST_F(DbJournalTest, TheFileOfTodaysNumberLeftFromAnotherMonthStartsEmpty) {
    // The fourth value is the weekday, 4 for Thursday; the hour, minute and second come after it.
    plat::SetTestClock({2026, 3, 5, 4, 10, 20, 30});
    // The name holds only the day of the month, so 5 February and 5 March share a file. Its
    // modification time tells whether the lines are from today or are to be discarded.
    const auto file = dir.path() / "journal" / "127.0.0.1_7_05.jrn";
    WriteWholeFile(file, "old line of 5 February\n");
    SetFileTime(file, 2026, 2, 5);

    JournalOpenDay();
    Journal("--- FirstOfAll ------", "<START>", 0);
    EXPECT_EQ(ReadWholeFile(file), "03-05 10:20:30 --- FirstOfAll ------ --- <START> \n");

    // A file written today keeps its lines.
    SetFileTime(file, 2026, 3, 5);
    JournalOpenDay();
    Journal("text", "", 0);
    // Every line ends in a blank after the detail, so an empty detail leaves two.
    EXPECT_EQ(ReadWholeFile(file), "03-05 10:20:30 --- FirstOfAll ------ --- <START> \n03-05 10:20:30 text ---  \n");

    // The next day moves to its own file.
    plat::SetTestClock({2026, 3, 6, 5, 0, 0, 1});
    JournalOpenDay();
    Journal("next", "day", 0);
    EXPECT_EQ(ReadWholeFile(dir.path() / "journal" / "127.0.0.1_7_06.jrn"), "03-06 00:00:01 next --- day \n");
    EXPECT_TRUE(boxes().empty());
}

TEST_F(DbJournalTest, ShowFlagShowsTheLineAndAnUnopenableJournalIsReportedOnce) {
    plat::SetTestClock({2026, 3, 5, 4, 10, 20, 30});
    JournalOpenDay();
    Journal("*** DBOpen error", "Error: refused", 1);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0], "db_if / Journal: *** DBOpen error --- Error: refused ");

    // Removing the folder after the day was opened makes the writes themselves fail. Two failures
    // in a row must bring one box, not one for each line.
    std::filesystem::remove_all(dir.path() / "journal");
    boxes().clear();
    Journal("a", "", 0);
    Journal("b", "", 0);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].find("_05.jrn open error! ***"), std::string::npos) << boxes()[0];
}

TEST_F(DbJournalTest, LinesOfConcurrentThreadsNeverInterleave) {
    JournalOpenDay();
    std::vector<std::thread> threads;
    // A long detail makes a line that was torn by another thread easy to notice.
    const std::string detail(300, 'x');
    // The thread number is captured by value because the loop goes on changing it; the detail can
    // be a reference, as it outlives the joined threads.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&detail, t] {
            for (int i = 0; i < 200; ++i) Journal(("thread " + std::to_string(t)).c_str(), detail.c_str(), 0);
        });
    for (auto& thread : threads) thread.join();
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "journal")) files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    std::string text = ReadWholeFile(files[0]);
    int lines = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        std::string line = text.substr(start, end - start);
        EXPECT_NE(line.find("thread "), std::string::npos);
        // The detail must stand unbroken between its separators, so any foreign text inside it
        // fails the check.
        EXPECT_NE(line.find(" --- " + detail + " "), std::string::npos) << line.substr(0, 80);
        ++lines;
        start = end + 1;
    }
    // Eight threads with 200 lines each make 1600, so a lost line is found as well as a mixed one.
    EXPECT_EQ(lines, 1600);
}

}  // namespace
