// Admission files, the admission index and the purge; the diary, strip and pacemaker rules
// of the admission table; the database parameters and the completeness test.
#include "holdrix/patients/admission_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "holdrix/base/settings.h"
#include "holdrix/recordings/admission_fields.h"
#include "holdrix/recordings/db_params.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/clock.h"
#include "platform/ui/system_message_box.h"
#include "platform/ui/window.h"
#include "scratch_dir.h"

namespace {

using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;
namespace fs = std::filesystem;

// The default time of 09:30:15 is what gives the later tests their predictable file names: a store
// on 1 May 2026 lands in 2605010930.S15. Tests that pass only a date and expect such names depend
// on these defaults.
plat::LocalTime At(int year, int month, int day, int hour = 9, int minute = 30, int second = 15) {
    plat::LocalTime t;
    t.year = year;
    t.month = month;
    t.day = day;
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    return t;
}

// Builds a cleared table on the heap, so that fields a test does not set hold what
// ClearAdmissionTable leaves. snprintf cuts an argument that is too long for its field and still
// terminates it. The defaults let a test name only what it cares about; the matching test spells
// out all five identity fields.
std::unique_ptr<IH_TAB> Patient(const char* name, const char* place = "Szeged", const char* year = "1950",
                                const char* month = "04", const char* day = "12", const char* address = "") {
    auto t = std::make_unique<IH_TAB>();
    ClearAdmissionTable(t.get());
    t->identity.state = 0;
    std::snprintf(t->identity.name, sizeof t->identity.name, "%s", name);
    std::snprintf(t->identity.birthPlace, sizeof t->identity.birthPlace, "%s", place);
    std::snprintf(t->identity.birthYear, sizeof t->identity.birthYear, "%s", year);
    std::snprintf(t->identity.birthMonth, sizeof t->identity.birthMonth, "%s", month);
    std::snprintf(t->identity.birthDay, sizeof t->identity.birthDay, "%s", day);
    std::snprintf(t->identity.address, sizeof t->identity.address, "%s", address);
    return t;
}

// Gives each test its own scratch tree with an adm and an ih_codes folder, and points the global
// Settings at it. The functions under test take no base folder as an argument, so redirecting
// CorventaPath is what moves all their work into another tree.
class AdmissionFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetMessageBoxEcho(false);
        // Drains message boxes left by earlier tests; otherwise the first Boxes() here would
        // report them as this test's own.
        plat::TakeShownMessageBoxes();
        settings = std::make_unique<SETTINGS_TYPE>((dir.str() + "/absent.ini").c_str());
        // The trailing slash matters: the program's paths come out as this text followed directly
        // by "adm\" and the file name.
        std::snprintf(settings->CorventaPath, sizeof settings->CorventaPath, "%s/", dir.str().c_str());
        // The global only borrows the object; the fixture's unique_ptr owns it. TearDown clears
        // the global while the object still exists, because members are destroyed after TearDown
        // has run.
        Settings = settings.get();
        fs::create_directories(dir.path() / "adm");
        fs::create_directories(dir.path() / "ih_codes");
    }
    // Undoes the process-wide state a test may have changed: the test clock, the held database
    // parameters, the settings pointer and the echo. Anything left behind would reach the next
    // test in the same process.
    void TearDown() override {
        plat::UseRealClock();
        FreeDbParams();
        Settings = nullptr;
        plat::SetMessageBoxEcho(true);
    }
    // A new admission stored at the given clock time, as the new-patient road stores it.
    std::string Store(const plat::LocalTime& when, const IH_TAB& table) {
        // The clock stays at this time after Store returns, so a test that needs a different
        // "today", such as the purge test, has to set it again.
        plat::SetTestClock(when);
        std::string path;
        ADMISS_FILE_HEAD head;
        // The name depends on the clock and on the names already taken in the folder. The file
        // must therefore be written before the next name is asked for, or two admissions could be
        // given the same one.
        MakeAdmissionFileName(&path, &head);
        EXPECT_EQ(WriteAdmissionFile(path, head, table), 1);
        EXPECT_EQ(RebuildAdmissionIndex(), 1);
        return path;
    }
    // Records a first use by rewriting the file in place: it reads head and table, changes the two
    // first-use fields and writes both back under the same path. Years are stored as years since
    // 1900 and days as a zero-based day of the year. The index is not touched, as the path stays
    // the same. A failing ASSERT here leaves only this helper, not the calling test.
    void MarkUsed(const std::string& path, int year, int month, int day) {
        ADMISS_FILE_HEAD head;
        auto t = std::make_unique<IH_TAB>();
        ASSERT_EQ(ReadAdmissionFile(path, &head, t.get()), 1);
        head.firstUseYear = static_cast<std::uint32_t>(year - 1900);
        head.firstUseDay = static_cast<std::uint32_t>(DayOfYear(year, month, day));
        ASSERT_EQ(WriteAdmissionFile(path, head, *t), 1);
    }
    // Taking the boxes also empties the list, so each call returns just those shown since the
    // previous one. Tests use a bare call to discard messages they do not want to compare.
    std::vector<std::string> Boxes() {
        std::vector<std::string> out;
        for (const auto& b : plat::TakeShownMessageBoxes()) out.push_back(b.caption + ": " + b.text);
        return out;
    }
    std::vector<std::string> AdmFiles() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path() / "adm")) names.push_back(e.path().filename().string());
        // directory_iterator gives no fixed order, so the names are sorted before a test compares
        // them with a literal list. The index lives in the same folder and is listed too.
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path Index() const { return dir.path() / "adm" / "adm.idx"; }

    testsupport::ScratchDir dir;
    std::unique_ptr<SETTINGS_TYPE> settings;
};

}  // namespace

// Minute m stands for the clock time 7 * 60 + m, wrapped at 1440. Minute 1019 gives 1439, which is
// 23:59; minute 1020 wraps to 00:00; minute 1499 gives 1919 - 1440 = 479, which is 07:59 again.
// The range covers 25 hours, so a clock text between 07:00 and 07:59 fits two different minutes.
TEST(AdmissionTable, DiaryTimesRunFromSevenInTheMorning) {
    const struct {
        int minute;
        const char* clock;
    } cases[] = {{0, "07:00"}, {59, "07:59"}, {60, "08:00"}, {1019, "23:59"}, {1020, "00:00"}, {1499, "07:59"}};
    DIARY_SLOT slot{};
    slot.checked = 1;
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        EXPECT_EQ(DiaryMinuteClock(c.minute), c.clock) << c.minute;
        SetIhTabDiaryMinute(&slot, c.minute, true);
        // The cases must stay in rising minute order, because this list is compared directly with
        // ListDiaryTimes, which returns the set minutes from the lowest up.
        expected.push_back(c.clock);
    }
    // Most significant bit first: minute 0 is bit 7 of the first byte.
    EXPECT_EQ(slot.minutes[0], 0x80);
    EXPECT_EQ(ListDiaryTimes(slot), expected);
    SetIhTabDiaryMinute(&slot, 60, false);
    // Index 2 is "08:00", the text of minute 60 that was just cleared. Its neighbour, minute 59,
    // must survive.
    expected.erase(expected.begin() + 2);
    EXPECT_EQ(ListDiaryTimes(slot), expected);
    slot.checked = 0;  // an unchecked slot lists nothing whatever its bits
    EXPECT_TRUE(ListDiaryTimes(slot).empty());
}

TEST(AdmissionTable, StripClicksNearTheEndsAreIgnored) {
    // A strip from x 100 to 620 (width 520): minutes spread over x 110 .. 609.
    const struct {
        int x;
        int minute;
    } cases[] = {{99, -1}, {100, -1}, {109, -1}, {110, 0}, {111, 3}, {360, 750}, {609, 1497}, {610, -1}, {620, -1}};
    // The margins take 10 pixels at each end, leaving 500 pixels for 1500 minutes, or 3 minutes a
    // pixel. So x 111 gives 3, x 360 gives 250 * 3 = 750 and x 609 gives 499 * 3 = 1497. At this
    // width a click can reach only every third minute.
    for (const auto& c : cases) EXPECT_EQ(DiaryStripMinute(c.x, 100, 620), c.minute) << c.x;
    EXPECT_EQ(DiaryStripMinute(5, 0, 20), -1);  // nothing left between the margins
}

TEST(AdmissionTable, PacemakerSwitchIsOffOnlyForADash) {
    auto t = Patient("A");
    // The raw bytes fill a code item from its start: first the set flag, then the text. No
    // terminator is copied here, so the text relies on the table having been cleared.
    std::memcpy(&t->pacemakerType, "\x01-", 2);
    EXPECT_FALSE(PacemakerSwitchFromTable(*t));
    std::memcpy(&t->pacemakerType, "\x01-DDD", 5);
    EXPECT_FALSE(PacemakerSwitchFromTable(*t));
    // The fifth byte is needed: it overwrites the last D of the preceding "-DDD", so that the text
    // reads exactly "VVI".
    std::memcpy(&t->pacemakerType, "\x01VVI\0", 5);
    EXPECT_TRUE(PacemakerSwitchFromTable(*t));
    // A field that was never filled in counts as switched on, the same as a real code; just a text
    // starting with a dash turns it off.
    std::memset(&t->pacemakerType, 0, sizeof t->pacemakerType);
    EXPECT_TRUE(PacemakerSwitchFromTable(*t));
}

TEST_F(AdmissionFilesTest, FileNameAndHeadFollowTheClock) {
    auto t = Patient("Kovacs Anna");
    const std::string first = Store(At(2026, 3, 7, 14, 5, 9), *t);
    // The name is built as yyMMddHHmm.Sss, with the seconds in the extension. The program's path
    // keeps a backslash after adm, while the checks below reach the same file through
    // std::filesystem.
    EXPECT_EQ(fs::path(settings->CorventaPath).string() + "adm\\2603071405.S09", first);
    const std::string bytes = ReadWholeFile(dir.path() / "adm" / "2603071405.S09");
    ASSERT_EQ(bytes.size(), kAdmissionFileSize);
    const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // The file starts with a 16-byte head of four 32-bit values: creation year and day, then
    // first-use year and day. 2026 is stored as 126, and both first-use values hold kNeverUsed
    // until a recording claims the admission.
    EXPECT_EQ(GetU32(b + 0), 126u);
    EXPECT_EQ(GetU32(b + 4), 65u);  // 31 + 28 + 6
    EXPECT_EQ(GetU32(b + 8), kNeverUsed);
    EXPECT_EQ(GetU32(b + 12), kNeverUsed);
    // The table follows the 16-byte head, and the name begins 5 bytes into it. Building the string
    // from a pointer stops at the terminator, so the padding after the name is not compared.
    EXPECT_EQ(std::string(bytes.data() + 16 + 5), "Kovacs Anna");
    // Two more in the same second take the next free seconds; one at 23:59:59 whose name is
    // taken moves to the next day's name.
    Store(At(2026, 3, 7, 14, 5, 9), *t);
    Store(At(2026, 3, 7, 14, 5, 9), *t);
    Store(At(2026, 12, 31, 23, 59, 59), *t);
    Store(At(2026, 12, 31, 23, 59, 59), *t);
    // The seconds carry like a real clock: the second store at 23:59:59 on 31 December becomes
    // 2701010000.S00, in the next year. The index sorts last because digits come before letters.
    EXPECT_EQ(AdmFiles(), (std::vector<std::string>{"2603071405.S09", "2603071405.S10", "2603071405.S11",
                                                    "2612312359.S59", "2701010000.S00", "adm.idx"}));
    EXPECT_FALSE(fs::exists(dir.path() / "adm" / "2603071405.S09.tmp"));
}

TEST_F(AdmissionFilesTest, IndexIsReversedWithZeroIdentitiesAndFilledWhenRead) {
    Store(At(2026, 5, 1), *Patient("Alpha"));
    Store(At(2026, 5, 2), *Patient("Beta"));
    Store(At(2026, 5, 3), *Patient("Gamma"));
    const std::string bytes = ReadWholeFile(Index());
    // The index is a 32-bit count followed by entries of fixed size, each an identity block and
    // then a path. The size can therefore be checked exactly against the count.
    ASSERT_EQ(bytes.size(), 4 + 3 * kAdmissSortSize);
    EXPECT_EQ(GetU32(reinterpret_cast<const std::uint8_t*>(bytes.data())), 3u);
    // Named as the program reads them, from the tree's RELEASE folder, wherever the base is.
    const std::string folder = "..\\adm\\";
    // Newest first. Because the names start with the date, this is the reverse of their sorted
    // order.
    const char* names[] = {"2605030930.S15", "2605020930.S15", "2605010930.S15"};
    for (int i = 0; i < 3; ++i) {
        const std::string entry = bytes.substr(4 + i * kAdmissSortSize, kAdmissSortSize);
        EXPECT_EQ(entry.substr(0, kIdentityBlockSize), std::string(kIdentityBlockSize, '\0')) << i;
        EXPECT_EQ(std::string(entry.c_str() + kIdentityBlockSize), folder + names[i]);
    }
    std::vector<ADMISS_SORT_TYPE> entries;
    ASSERT_EQ(ReadAdmissionIndex(&entries), 1);
    ASSERT_EQ(entries.size(), 3u);
    // The names come from the admission files themselves, since the identity blocks in the index
    // are all zero. ReadAdmissionIndex fills them in memory only.
    EXPECT_STREQ(entries[0].identity.name, "Gamma");
    EXPECT_STREQ(entries[2].identity.name, "Alpha");
    EXPECT_EQ(entries[1].identity.state, 0);
    EXPECT_EQ(ReadWholeFile(Index()), bytes);  // reading never writes identities back

    // A file that went away keeps a zero identity; a missing index is rebuilt silently.
    fs::remove(dir.path() / "adm" / "2605020930.S15");
    // The index still lists the removed file, so the entry keeps its place and only its identity
    // stays empty. Callers must expect such entries.
    ASSERT_EQ(ReadAdmissionIndex(&entries), 1);
    EXPECT_EQ(entries[1].identity.name[0], 0);
    fs::remove(Index());
    // With the index gone, the list is built from the files really present, so the removed
    // admission drops out and two entries remain.
    ASSERT_EQ(ReadAdmissionIndex(&entries), 1);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_STREQ(entries[0].identity.name, "Gamma");
    EXPECT_TRUE(Boxes().empty());
}

// A copied tree whose index an older version wrote with full paths into the tree it was
// copied from: the entries outside this tree are left out and said, the index is made anew
// from the tree's own folder, and neither the list nor the match (whose first-use mark is
// written into the file it found) reaches into the other tree.
TEST_F(AdmissionFilesTest, ACopiedTreeListsOnlyItsOwnAdmissions) {
    Store(At(2026, 5, 1), *Patient("Alpha"));
    const fs::path copy = dir.path() / "copy";
    fs::create_directories(copy / "adm");
    fs::copy(dir.path() / "adm", copy / "adm");
    // Stored after the copy was made, so Beta's file exists in the original tree but not in the
    // copy. That makes it possible to tell whether a lookup strays outside the copy.
    Store(At(2026, 5, 2), *Patient("Beta"));
    // The original's index as full paths, as an older version wrote it, copied with the tree.
    const std::vector<std::string> full = {dir.str() + "/adm\\2605020930.S15", dir.str() + "/adm\\2605010930.S15"};
    std::string bytes(4 + full.size() * kAdmissSortSize, '\0');
    // The count is a little-endian 32-bit value. Two fits in its lowest byte, and the other three
    // are already zero.
    bytes[0] = static_cast<char>(full.size());
    for (std::size_t i = 0; i < full.size(); ++i)
        bytes.replace(4 + i * kAdmissSortSize + kIdentityBlockSize, full[i].size(), full[i]);
    WriteWholeFile(copy / "adm" / "adm.idx", bytes);
    // From here on the program works in the copy. The original tree stays on disk, so the paths in
    // the planted index still lead to real files.
    std::snprintf(settings->CorventaPath, sizeof settings->CorventaPath, "%s/", copy.string().c_str());
    std::vector<ADMISS_SORT_TYPE> entries;
    ASSERT_EQ(ReadAdmissionIndex(&entries), 1);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_STREQ(entries[0].identity.name, "Alpha");
    // Paths handed to callers start with the current base folder, although the index stores them
    // as "..\adm\". The two forms must not be compared with each other.
    EXPECT_EQ(std::string(entries[0].path), copy.string() + "/adm\\2605010930.S15");
    auto beta = Patient("Beta");
    std::string path;
    ADMISS_FILE_HEAD head;
    auto table = std::make_unique<IH_TAB>();
    // Beta's file can still be opened at the path the old index gave, so a result of 0 shows that
    // the match ignores that entry instead of following it.
    EXPECT_EQ(FindAdmissionForIdentity(beta->identity, &path, &head, table.get()), 0);
    EXPECT_EQ(FindAdmissionForIdentity(Patient("Alpha")->identity, &path, &head, table.get()), 1);
    EXPECT_EQ(path, copy.string() + "/adm\\2605010930.S15");
    const std::string rebuilt = ReadWholeFile(copy / "adm" / "adm.idx");
    ASSERT_EQ(rebuilt.size(), 4 + kAdmissSortSize);
    EXPECT_EQ(std::string(rebuilt.c_str() + 4 + kIdentityBlockSize), "..\\adm\\2605010930.S15");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(AdmissionFilesTest, AnEmptyFolderAndADamagedIndex) {
    std::vector<ADMISS_SORT_TYPE> entries;
    ASSERT_EQ(ReadAdmissionIndex(&entries), 1);
    EXPECT_TRUE(entries.empty());
    // Reading in an empty folder also creates the index, holding just a count of zero.
    EXPECT_EQ(ReadWholeFile(Index()), std::string(4, '\0'));
    // Counts that do not fit the file's size are refused, not walked.
    for (std::uint32_t count : {1u, 0x00FFFFFFu}) {
        std::string bytes(4, '\0');
        PutU32(reinterpret_cast<std::uint8_t*>(bytes.data()), count);
        WriteWholeFile(Index(), bytes);
        // Unlike a missing index, a damaged one is not rebuilt: the call fails with one message
        // and the file keeps its bytes. Both counts claim entries although nothing follows the
        // 4-byte count.
        EXPECT_EQ(ReadAdmissionIndex(&entries), -1);
        EXPECT_EQ(Boxes(), std::vector<std::string>{"ERROR: adm.idx file can't read!"});
        EXPECT_EQ(ReadWholeFile(Index()), bytes);
    }
}

TEST_F(AdmissionFilesTest, TheMatchTakesTheFirstEntryInIndexOrder) {
    const std::string older = Store(At(2026, 6, 1), *Patient("Nagy Pal", "Pecs", "1948", "11", "02", "old"));
    const std::string newer = Store(At(2026, 6, 2), *Patient("Nagy Pal", "Pecs", "1948", "11", "02", "new"));
    // This is the newest admission and so the first in the index, but its birth day differs. The
    // match has to pass over it and go on to the next entry.
    Store(At(2026, 6, 3), *Patient("Nagy Pal", "Pecs", "1948", "11", "03"));
    auto recording = Patient("Nagy Pal", "Pecs", "1948", "11", "02");
    std::string path;
    ADMISS_FILE_HEAD head;
    auto table = std::make_unique<IH_TAB>();
    ASSERT_EQ(FindAdmissionForIdentity(recording->identity, &path, &head, table.get()), 1);
    EXPECT_EQ(path, newer);  // the index lists the later file first
    EXPECT_STREQ(table->identity.address, "new");
    // Each of the five fields must be equal, exactly; the address and phone take no part.
    const struct {
        const char* name;
        const char* place;
        const char* year;
        const char* month;
        const char* day;
    } misses[] = {{"Nagy pal", "Pecs", "1948", "11", "02"}, {"Nagy Pal", "Pecs ", "1948", "11", "02"},
                  {"Nagy Pal", "Pecs", "1949", "11", "02"}, {"Nagy Pal", "Pecs", "1948", "1", "02"},
                  {"Nagy Pal", "Pecs", "1948", "11", "04"}, {"", "", "", "", ""}};
    for (const auto& m : misses) {
        // Each of the first five rows changes one field: letter case in the name, a trailing blank
        // in the place, another year, "1" for "11", and a day that none of the stored admissions
        // has. A day of "03" would match the third admission.
        auto r = Patient(m.name, m.place, m.year, m.month, m.day);
        EXPECT_EQ(FindAdmissionForIdentity(r->identity, &path, &head, table.get()), 0) << m.name << m.place;
    }
    // An empty name never matches, not even an admission with an empty name.
    Store(At(2026, 6, 4), *Patient("", "", "", "", ""));
    auto empty = Patient("", "", "", "", "");
    EXPECT_EQ(FindAdmissionForIdentity(empty->identity, &path, &head, table.get()), 0);
    (void)older;
}

TEST_F(AdmissionFilesTest, ListLinesArePaddedAndCut) {
    auto t = Patient("Abcdefghijklmnopqrstuvwxyz", "X", "1950", "4", "12", "Fo utca 1.");
    const std::string line = AdmissionListLine(t->identity);
    // The columns are 20 for the name, 15 for the birth date and 40 for the address, with two
    // blanks between them, 79 in all. The 26-letter name is cut after "t". Year, month and day are
    // joined as stored, so "1950", "4" and "12" give "1950412", 7 characters plus 8 blanks.
    EXPECT_EQ(line, "Abcdefghijklmnopqrst  1950412" + std::string(8, ' ') + "  Fo utca 1." + std::string(30, ' '));
    EXPECT_EQ(line.size(), 20u + 2 + 15 + 2 + 40);
}

TEST(AdmissionPurge, AgesCountRealCalendarDays) {
    // Builds a head from one date. For a used admission the date moves to the first-use fields and
    // creation becomes 1 January 2000, so an age wrongly taken from creation would be far too
    // large and show at once.
    auto head = [](int y, int m, int d, bool used) {
        ADMISS_FILE_HEAD h{static_cast<std::uint32_t>(y - 1900), static_cast<std::uint32_t>(DayOfYear(y, m, d)),
                           kNeverUsed, kNeverUsed};
        if (used) {
            h.firstUseYear = h.createdYear;
            h.firstUseDay = h.createdDay;
            h.createdYear = 100;  // the creation date takes no part once used
            h.createdDay = 0;
        }
        return h;
    };
    // Today is given in the same units as the head: years since 1900 and the zero-based day of the
    // year.
    auto today = [](int y, int m, int d) { return std::pair<long, long>(y - 1900, DayOfYear(y, m, d)); };
    const struct {
        ADMISS_FILE_HEAD head;
        std::pair<long, long> today;
        long age;
        bool expired;  // with holding days 10
    } cases[] = {
        {head(2026, 12, 31, false), today(2027, 1, 31), 31, true},
        {head(2027, 1, 1, false), today(2027, 1, 31), 30, false},
        // After a leap day, 365-day years would count these a day short.
        {head(2028, 12, 31, false), today(2029, 1, 31), 31, true},
        {head(2028, 2, 1, false), today(2028, 3, 2), 30, false},
        {head(2028, 2, 1, false), today(2028, 3, 3), 31, true},
        {head(2026, 5, 1, true), today(2026, 5, 11), 10, false},
        {head(2026, 5, 1, true), today(2026, 5, 12), 11, true},
        {head(2024, 12, 25, true), today(2025, 1, 4), 10, false},
        {head(2026, 5, 1, false), today(2026, 5, 1), 0, false},
    };
    for (const auto& c : cases) {
        // The leap-year case: 31 December 2028 is day 365 and 31 January 2029 is day 30. With 366
        // days between the two years, the age is 366 + 30 - 365 = 31; with 365 it would be 30 and
        // the file would wrongly stay.
        EXPECT_EQ(AdmissionAgeDays(c.head, c.today.first, c.today.second), c.age) << c.age;
        // Two limits apply. An unused admission expires once it is more than 30 days old, whatever
        // the holding days are; a used one expires once its age since first use exceeds the
        // holding days. Reaching the limit exactly does not expire either kind.
        EXPECT_EQ(AdmissionExpired(c.head, c.today.first, c.today.second, 10), c.expired) << c.age;
    }
}

TEST_F(AdmissionFilesTest, PurgeDeletesOneExpiredFilePerCall) {
    const std::string unused30 = Store(At(2027, 1, 1), *Patient("Unused 30"));
    const std::string unused31 = Store(At(2026, 12, 31), *Patient("Unused 31"));
    const std::string used10 = Store(At(2026, 11, 1), *Patient("Used 10"));
    const std::string used11 = Store(At(2026, 11, 2), *Patient("Used 11"));
    // On 31 January these two are 10 and 11 days past first use, either side of the limit of 10.
    // Both were created about three months earlier, so the one that stays shows that creation no
    // longer counts.
    MarkUsed(used10, 2027, 1, 21);
    MarkUsed(used11, 2027, 1, 20);
    // The counter runs for the whole process, so only the difference from this start value says
    // anything about the purge.
    const int beeps = plat::BeepCount();
    plat::SetTestClock(At(2027, 1, 31));
    // The database parameters are created with their defaults: holding days 10.
    std::vector<std::string> deleted;
    for (int call = 0; call < 3; ++call) {
        std::string path;
        const int result = PurgeOldAdmissions(&path);
        if (result == 1) deleted.push_back(path);
        // Each call deletes at most one file and returns 1, or returns 0 when nothing has expired.
        // A caller that wants the folder fully purged has to repeat the call until it gets 0.
        EXPECT_EQ(result, call < 2 ? 1 : 0) << call;
        std::vector<ADMISS_SORT_TYPE> entries;
        ASSERT_EQ(ReadAdmissionIndex(&entries), 1);
        EXPECT_EQ(entries.size(), 4u - deleted.size());  // the index follows every deletion
    }
    // Folder order: 2611012... (used 10 stays), 2611022... (used 11 goes), 2612312... goes.
    EXPECT_EQ(deleted, (std::vector<std::string>{used11, unused31}));
    EXPECT_EQ(plat::BeepCount() - beeps, 2);
    EXPECT_TRUE(fs::exists(dir.path() / "adm" / "2701010930.S15"));
    EXPECT_TRUE(fs::exists(dir.path() / "adm" / "2611010930.S15"));
    EXPECT_EQ(ReadWholeFile(dir.path() / "ih_codes" / "dbpars.v01"), std::string(1, '\x0a') + std::string(202, '\0'));
    // With holding days 30 the used ones stay until their 31st day.
    plat::SetTestClock(At(2027, 2, 20));
    std::string bytes(kDbParamsSize, '\0');
    bytes[0] = 30;
    // Replacing the file is enough, as the next purge works with the new value: on 20 February the
    // admission used on 21 January is 30 days old and stays, which a limit of 10 would not allow.
    WriteWholeFile(dir.path() / "ih_codes" / "dbpars.v01", bytes);
    std::string path;
    EXPECT_EQ(PurgeOldAdmissions(&path), 1);  // the unused one from 1 January: 50 days
    EXPECT_EQ(path, unused30);
    EXPECT_EQ(PurgeOldAdmissions(&path), 0);  // used 10 is 30 days old
    plat::SetTestClock(At(2027, 2, 21));
    EXPECT_EQ(PurgeOldAdmissions(&path), 1);
    std::vector<ADMISS_SORT_TYPE> entries;
    ASSERT_EQ(ReadAdmissionIndex(&entries), 1);
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(ReadWholeFile(Index()), std::string(4, '\0'));  // the last purge leaves an empty index
}

TEST_F(AdmissionFilesTest, DatabaseParametersAndHoldingDays) {
    const fs::path file = dir.path() / "ih_codes" / "dbpars.v01";
    ASSERT_EQ(LoadDbParams(), 1);
    EXPECT_EQ(ReadWholeFile(file), std::string(1, '\x0a') + std::string(202, '\0'));
    // LoadDbParams leaves the block in the global DbParams, where it is edited in place. Byte 0
    // holds the holding days.
    DbParams->bytes[0] = 45;
    DbParams->bytes[202] = 7;  // carried as it stands
    ASSERT_EQ(SaveDbParams(), 1);
    // Saving also releases the block, so DbParams must be loaded again before any further edit.
    EXPECT_EQ(DbParams, nullptr);
    EXPECT_EQ(GetHoldingDays(), 45);
    EXPECT_EQ(ReadWholeFile(file).back(), '\x07');
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
    const struct {
        int stored;
        int days;
    } cases[] = {{2, 10}, {3, 3}, {90, 90}, {91, 10}, {0, 10}, {255, 10}};
    // Values from 3 to 90 are used as they are; anything outside, including 0 and 255, falls back
    // to 10. The file is rewritten before every call, so each result comes from a fresh read.
    for (const auto& c : cases) {
        std::string bytes(kDbParamsSize, '\0');
        bytes[0] = static_cast<char>(c.stored);
        WriteWholeFile(file, bytes);
        EXPECT_EQ(GetHoldingDays(), c.days) << c.stored;
    }
    // A file that is too short or cannot be created gives 10 after its message.
    WriteWholeFile(file, std::string(5, '\x20'));
    // The first byte is 0x20, or 32, which would be a valid value. The result is still 10 because
    // the file is shorter than kDbParamsSize, and the short file is left as it was.
    EXPECT_EQ(GetHoldingDays(), 10);
    EXPECT_EQ(ReadWholeFile(file), std::string(5, '\x20'));
    // Without the folder the default file cannot be created either. The message from the short
    // file is then discarded, so the last box belongs to this failure.
    fs::remove_all(dir.path() / "ih_codes");
    Boxes();
    EXPECT_EQ(GetHoldingDays(), 10);
    EXPECT_EQ(Boxes().back(), "ERROR: db-params file can't create!");
}

TEST_F(AdmissionFilesTest, CheckListSaveGoesThroughATemporaryFile) {
    ASSERT_EQ(LoadCheckList(), 1);
    AdmissCheckList->required[kCheckGroupId] = 1;
    ASSERT_EQ(SaveCheckList(), 1);
    EXPECT_EQ(AdmissCheckList, nullptr);
    const std::string bytes = ReadWholeFile(dir.path() / "ih_codes" / "chklst.v01");
    ASSERT_EQ(bytes.size(), kCheckListSize);
    // Byte 48 is the switch set above, which is off by default; byte 0 is a default that the save
    // must carry through unchanged.
    EXPECT_EQ(bytes[48], 1);
    EXPECT_EQ(bytes[0], 1);
    // The first save released the list, so a second one without a new load fails with a message
    // instead of writing anything.
    EXPECT_EQ(SaveCheckList(), -1);  // nothing held
    EXPECT_EQ(Boxes(), std::vector<std::string>{"ERROR: chklst file can't open!"});
}

TEST(AdmissionCompleteness, RequiredFieldsAgainstTheCheckList) {
    IH_ADMISS_CHECK_LIST list = DefaultCheckList();
    auto full = Patient("Full");
    CODE_ITEM* singles[] = {&full->sex, &full->weight, &full->height, &full->race, &full->lvef,
                            &full->pacemakerType, &full->electrodePosition};
    // Sets the flag and a one-letter text in each single-valued field. The group id is left out on
    // purpose: the default list does not require it, and the end of the test turns it on.
    for (CODE_ITEM* item : singles) std::memcpy(item, "\x01X", 2);
    // A multi-valued field is given by any item with its flag, not only the first.
    CODE_ITEM* lastItems[] = {&full->cardiacDisease[15], &full->cardiacOperation[5], &full->dateOfAmi[5],
                              &full->otherDisease[15], &full->bloodPressure[1], &full->passion[5],
                              &full->medicineContinuous[9], &full->medicineBefore[9], &full->medicineDuring[9]};
    for (CODE_ITEM* item : lastItems) std::memcpy(item, "\x01Y", 2);
    // One checked slot is enough for the diary requirement, even with no minutes marked in it.
    full->diary[0].checked = 1;
    EXPECT_FALSE(IsAdmissionIncomplete(*full, list));  // no Findings, still complete
    list.required[kCheckFindings] = 1;
    EXPECT_FALSE(IsAdmissionIncomplete(*full, list));  // Findings never take part
    const struct {
        CODE_ITEM* item;
        int sw;
    } cases[] = {{&full->sex, kCheckSex}, {&full->cardiacDisease[15], kCheckCardiacDisease},
                 {&full->medicineDuring[9], kCheckMedicineDuring}, {&full->pacemakerType, kCheckPacemakerType}};
    // Each round clears one field, sees the table become incomplete, then turns off that field's
    // switch and sees it complete again. This ties every field to its own switch, since turning
    // off a different one would leave the table incomplete. Both are restored at the end so that
    // the next round starts from a complete table.
    for (const auto& c : cases) {
        c.item->set = 0;  // the text stays: the flag alone decides
        EXPECT_TRUE(IsAdmissionIncomplete(*full, list)) << c.sw;
        list.required[c.sw] = 0;
        EXPECT_FALSE(IsAdmissionIncomplete(*full, list)) << c.sw;
        list.required[c.sw] = 1;
        c.item->set = 1;
    }
    full->diary[0].checked = 0;
    EXPECT_TRUE(IsAdmissionIncomplete(*full, list));
    full->diary[0].checked = 1;
    list.required[kCheckGroupId] = 1;
    EXPECT_TRUE(IsAdmissionIncomplete(*full, list));
    std::memcpy(&full->groupId, "\x01G7", 3);
    EXPECT_FALSE(IsAdmissionIncomplete(*full, list));
}
