// Table description files: tags, types and limits, the 50-field limit, the key-word
// listing, a missing file, and the ten shipped descriptions.
#include "holdrix/patients/table_desc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "holdrix/patients/db_journal.h"
#include "scratch_dir.h"

namespace {

using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

// Each test gets its own scratch tree, with RELEASE, desc and journal side by side. The
// description and journal paths are set relative to RELEASE, and descriptions are then found in
// its sibling desc.
class TableDescTest : public ::testing::Test {
protected:
    // The directories must exist before the journal is opened. The paths are set through free
    // functions and outlive a test, so they are pointed at the new tree each time.
    void SetUp() override {
        std::filesystem::create_directories(dir.path() / "RELEASE");
        std::filesystem::create_directories(dir.path() / "desc");
        std::filesystem::create_directories(dir.path() / "journal");
        SetDescDir((dir.str() + "/RELEASE").c_str());
        JournalSetPath((dir.str() + "/RELEASE").c_str(), "desc");
        JournalOpenDay();
    }
    void Write(const std::string& table, const std::string& text) {
        WriteWholeFile(dir.path() / "desc" / (table + ".desc"), text);
    }
    // Joins every file in the journal directory, so a test need not know the name of the day's
    // file.
    std::string JournalText() {
        std::string all;
        for (const auto& e : std::filesystem::directory_iterator(dir.path() / "journal")) all += ReadWholeFile(e.path());
        return all;
    }
    testsupport::ScratchDir dir;
    TABLE_DESC_TYPE desc;
};

TEST_F(TableDescTest, TagsTypesAndLimits) {
    // Tags may stand in any order within a line. DB_N gives its minimum before its type, so a
    // limit can be converted only once the type is known.
    Write("T",
          "<AZON> DB_CODE <TIPUS> S13 <KULCS> -\n"
          "<TIPUS> N5.1 <MIN> 0.5 <MAX> 99.5 <AZON> DB_W <NEV> Body^weight^x <EGYSEG> kg\n"
          "<AZON> DB_N <MIN> 7 <TIPUS> N5 <NINCS> ?? <BETUK> 0123\r\n"
          "<AZON> DB_C <TIPUS> C <MIN> A <MAX> Z <KULCS> PRIMARY stray <NEV>\n");
    ASSERT_EQ(ReadTableDesc("T", &desc), 4);
    const FIELD_DESC_TYPE& code = desc.fields[0];
    EXPECT_STREQ(code.name, "DB_CODE");
    EXPECT_EQ(code.type, 'S');
    EXPECT_EQ(code.width, 13);
    EXPECT_EQ(code.decimals, 0);
    EXPECT_STREQ(code.key, "-");
    const FIELD_DESC_TYPE& weight = desc.fields[1];
    EXPECT_EQ(weight.type, 'N');
    EXPECT_EQ(weight.width, 5);
    EXPECT_EQ(weight.decimals, 1);
    // The type picks the member that holds a limit: real for a number with decimals, integer for
    // one without, text for a character.
    EXPECT_DOUBLE_EQ(weight.min.real, 0.5);
    EXPECT_DOUBLE_EQ(weight.max.real, 99.5);
    // A blank ends a value, so a label writes its blanks as '^'.
    EXPECT_STREQ(weight.label, "Body weight x");
    EXPECT_STREQ(weight.unit, "kg");
    const FIELD_DESC_TYPE& number = desc.fields[2];
    EXPECT_EQ(number.min.integer, 7);
    EXPECT_EQ(number.missing, '?');
    // This value ends a line closed by "\r\n"; the carriage return must not become part of it.
    EXPECT_STREQ(number.letters, "0123");
    const FIELD_DESC_TYPE& c = desc.fields[3];
    EXPECT_STREQ(c.min.text, "A");
    EXPECT_STREQ(c.max.text, "Z");
    // The word "stray" follows a complete value without a tag of its own and is dropped.
    EXPECT_STREQ(c.key, "PRIMARY");
    EXPECT_STREQ(c.label, "");  // a tag without a value

    int index = -1;
    EXPECT_EQ(FindDescField(&desc, "DB_N", &index), 1);
    EXPECT_EQ(index, 2);
    // The search is case-sensitive, and a miss returns 0 and leaves the index as it was, here 9.
    index = 9;
    EXPECT_EQ(FindDescField(&desc, "db_n", &index), 0);
    EXPECT_EQ(index, 9);

    char names[kMaxDescFields][kDescNameSize];
    // The key word leaves fields out: DB_C is PRIMARY, so the other three are listed in file order
    // and DB_N comes third.
    ASSERT_EQ(ListDescFields(&desc, names, "PRIMARY"), 3);
    EXPECT_STREQ(names[2], "DB_N");
    ASSERT_EQ(ListAllDescFields(&desc, names), 4);
    EXPECT_STREQ(names[3], "DB_C");
}

TEST_F(TableDescTest, FiftyFieldsAtMostAndAnUnfinishedLineEndsTheFile) {
    std::string text;
    // The lines run from F0 to F50, one more than fits. The last is dropped without an error, and
    // F49 stays the final field.
    for (int i = 0; i < 51; ++i) text += "<AZON> F" + std::to_string(i) + " <TIPUS> N4\n";
    Write("WIDE", text);
    EXPECT_EQ(ReadTableDesc("WIDE", &desc), 50);
    EXPECT_STREQ(desc.fields[49].name, "F49");

    // The second line has no newline, so its field does not count although its tags are complete.
    Write("CUT", "<AZON> A <TIPUS> C\n<AZON> B <TIPUS> C");
    EXPECT_EQ(ReadTableDesc("CUT", &desc), 1);
    // An overlong line ends the reading as well: the good line for C after it is not reached, and
    // only A counts.
    Write("LONG", "<AZON> A <TIPUS> C\n<AZON> " + std::string(260, 'B') + "\n<AZON> C <TIPUS> C\n");
    EXPECT_EQ(ReadTableDesc("LONG", &desc), 1);
}

TEST_F(TableDescTest, MissingOrEmptyDescriptionGivesNoFieldAndAJournalLine) {
    // Both cases return 0, so only the journal tells a missing file from an empty one.
    EXPECT_EQ(ReadTableDesc("ABSENT", &desc), 0);
    Write("EMPTY", "");
    EXPECT_EQ(ReadTableDesc("EMPTY", &desc), 0);
    std::string journal = JournalText();
    EXPECT_NE(journal.find("*** ReadTableDesc error --- Can't open"), std::string::npos) << journal;
    EXPECT_NE(journal.find("EMPTY.desc is empty"), std::string::npos) << journal;
}

TEST_F(TableDescTest, DescriptionIsOpenedForReadingOnly) {
    // The running test program cannot be opened for writing, not even by root (ETXTBSY): a
    // description that is this program must still open.
    std::filesystem::create_symlink(std::filesystem::read_symlink("/proc/self/exe"), dir.path() / "desc" / "EXE.desc");
    // The count is ignored, since the bytes of an executable are no description. The journal shows
    // whether the file opened.
    ReadTableDesc("EXE", &desc);
    EXPECT_EQ(JournalText().find("Can't open"), std::string::npos) << JournalText();
}

// The shipped descriptions: every table has its key columns first, in record order.
TEST_F(TableDescTest, ShippedDescriptionsBeginWithTheExaminationKey) {
    // Leaves the scratch tree for the source tree; the journal stays in scratch, and the next
    // SetUp sets the path back.
    SetDescDir(HOLDRIX_SOURCE_DIR "/runtime/RELEASE");
    for (const char* table : {"HIDDEN", "XFILE", "TAB", "TAB_CODE", "EVENT", "TREND", "RRBUFF", "RR_MIN", "MIN_RR"}) {
        // The four key columns and at least one more. The assertion also stops the test before
        // fields that were not read are looked at.
        ASSERT_GE(ReadTableDesc(table, &desc), 5) << table;
        EXPECT_STREQ(desc.fields[0].name, "DB_UPD") << table;
        EXPECT_STREQ(desc.fields[1].name, "DB_P_CODE") << table;
        EXPECT_STREQ(desc.fields[2].name, "DB_T_CODE") << table;
        EXPECT_STREQ(desc.fields[3].name, "DB_S_CODE") << table;
        EXPECT_EQ(desc.fields[2].type, 'D') << table;
    }
    // CODE has just four fields, so it cannot join the loop above. Its second and third columns
    // together form the primary key.
    ASSERT_EQ(ReadTableDesc("CODE", &desc), 4);
    EXPECT_STREQ(desc.fields[1].key, "PRIMARY");
    EXPECT_STREQ(desc.fields[2].key, "PRIMARY");
}

}  // namespace
