// The admission check of a recording at its first load: which fields each switch asks for,
// the table's update, and the check on the file (once, and never on a failure).
#include "holdrix/recordings/admission_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "holdrix/recordings/record_file.h"
#include "platform/ui/system_message_box.h"
#include "recording_fixture.h"

using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

namespace {

void SetItem(CODE_ITEM* item, const char* text) {
    item->set = 1;
    std::snprintf(item->text, sizeof item->text, "%s", text);
}

IH_TAB EmptyTable() {
    IH_TAB t;
    ClearAdmissionTable(&t);
    return t;
}

// One way to fill the field of each switch that has one; multi-valued fields get only
// their last item, which counts as much as the first.
struct FIELD_CASE {
    int switchNumber;
    std::function<void(IH_TAB&)> fill;
};

const std::vector<FIELD_CASE>& FieldCases() {
    static const std::vector<FIELD_CASE> cases = {
        {kCheckSex, [](IH_TAB& t) { SetItem(&t.sex, "M"); }},
        {kCheckWeight, [](IH_TAB& t) { SetItem(&t.weight, "70-79"); }},
        {kCheckHeight, [](IH_TAB& t) { SetItem(&t.height, "170-179"); }},
        {kCheckRace, [](IH_TAB& t) { SetItem(&t.race, "W"); }},
        {kCheckCollectionId, [](IH_TAB& t) { SetItem(&t.collectionId, "C1"); }},
        {kCheckSpecialCondition, [](IH_TAB& t) { SetItem(&t.specialCondition, "S1"); }},
        {kCheckCardiacDisease, [](IH_TAB& t) { SetItem(&t.cardiacDisease[15], "I25"); }},
        {kCheckCardiacOperation, [](IH_TAB& t) { SetItem(&t.cardiacOperation[5], "CABG"); }},
        {kCheckDateOfAmi, [](IH_TAB& t) { SetItem(&t.dateOfAmi[5], "2019"); }},
        {kCheckLvef, [](IH_TAB& t) { SetItem(&t.lvef, "55"); }},
        {kCheckPacemakerType, [](IH_TAB& t) { SetItem(&t.pacemakerType, "-"); }},  // "no pacemaker" answers it
        {kCheckElectrodePosition, [](IH_TAB& t) { SetItem(&t.electrodePosition, "E1"); }},
        {kCheckOtherDisease, [](IH_TAB& t) { SetItem(&t.otherDisease[15], "E11"); }},
        {kCheckBloodPressure, [](IH_TAB& t) { SetItem(&t.bloodPressure[1], "80"); }},
        {kCheckPassion, [](IH_TAB& t) { SetItem(&t.passion[5], "SMOKE"); }},
        {kCheckMedicineContinuous, [](IH_TAB& t) { SetItem(&t.medicineContinuous[9], "C07"); }},
        {kCheckMedicineBefore, [](IH_TAB& t) { SetItem(&t.medicineBefore[9], "C08"); }},
        {kCheckMedicineDuring, [](IH_TAB& t) { SetItem(&t.medicineDuring[9], "C09"); }},
        {kCheckGroupId, [](IH_TAB& t) { SetItem(&t.groupId, "STUDY-4"); }},
        {kCheckDiary, [](IH_TAB& t) { t.diary[0].checked = 1; }},
    };
    return cases;
}

// A table that carries every field the default list asks for, confirmed, with a birth
// date already in two-digit form.
IH_TAB CompleteTable() {
    IH_TAB t = EmptyTable();
    for (const FIELD_CASE& c : FieldCases()) c.fill(t);
    t.completionState = 1;
    t.identity.state = 0;
    std::snprintf(t.identity.name, sizeof t.identity.name, "%s", "Roe Jane");
    std::snprintf(t.identity.birthYear, sizeof t.identity.birthYear, "%s", "1970");
    std::snprintf(t.identity.birthMonth, sizeof t.identity.birthMonth, "%s", "05");
    std::snprintf(t.identity.birthDay, sizeof t.identity.birthDay, "%s", "06");
    return t;
}

std::vector<int> Missing(const ADMISSION_CHECK& c) { return std::vector<int>(c.missing, c.missing + c.missingCount); }

std::string Bytes(const IH_TAB& t) {
    std::string b(kIhTabSize, '\0');
    EncodeIhTab(t, reinterpret_cast<std::uint8_t*>(b.data()));
    return b;
}

IH_TAB TableOf(const std::string& file) {
    IH_TAB t;
    DecodeIhTab(reinterpret_cast<const std::uint8_t*>(file.data()) + kIhTabFileOffset, &t);
    return t;
}

// Code lists that hold every code of CompleteTable() in its field's list, each list led by a
// comment line "NOTE".
CODE_LISTS ListsOfTheCompleteTable() {
    CODE_LISTS lists{};
    auto add = [&](int k, const char* code, std::uint16_t kind) {
        CODE_LIST_ENTRY e{};
        std::snprintf(e.code, sizeof e.code, "%s", code);
        e.kind = kind;
        e.listed = 1;
        lists.list[k].push_back(e);
    };
    for (int k = 0; k < kCodeListCount; ++k) add(k, "NOTE", kCommentLine);
    for (const FIELD_CASE& c : FieldCases()) {
        if (c.switchNumber >= kCodeListCount) continue;
        IH_TAB only = EmptyTable();
        c.fill(only);
        // The filled item is the one whose set flag differs from the empty table's.
        const std::string filled = Bytes(only), empty = Bytes(EmptyTable());
        for (std::size_t at = 0; at + 14 <= filled.size(); ++at)
            if (filled[at] == 1 && empty[at] == 0 && filled[at + 1] != 0) {
                add(c.switchNumber, filled.c_str() + at + 1, 0);
                break;
            }
    }
    return lists;
}

}  // namespace

// With the code lists, a required code field answers only with a code its list holds (letters
// taken in upper case; a comment line is no code); a code it does not hold stays in the
// table and is named; fields the check list does not ask for are not looked up.
TEST(AdmissionCheck, CodesAreLookedUpInTheirLists) {
    const CODE_LISTS lists = ListsOfTheCompleteTable();
    const IH_ADMISS_CHECK_LIST defaults = DefaultCheckList();
    IH_TAB t = CompleteTable();
    ADMISSION_CHECK c = CompareAdmissionFields(&t, defaults, &lists);
    EXPECT_TRUE(Missing(c).empty());
    EXPECT_EQ(c.unknownCodes, "");
    EXPECT_FALSE(c.tableChanged);
    EXPECT_EQ(Bytes(t), Bytes(CompleteTable()));

    // Lower-case letters take the list's form; the confirmation stays.
    SetItem(&t.cardiacDisease[15], "i25");
    SetItem(&t.passion[5], "Smoke");
    c = CompareAdmissionFields(&t, defaults, &lists);
    EXPECT_TRUE(Missing(c).empty());
    EXPECT_TRUE(c.tableChanged);
    EXPECT_STREQ(t.cardiacDisease[15].text, "I25");
    EXPECT_STREQ(t.passion[5].text, "SMOKE");
    EXPECT_EQ(Bytes(t), Bytes(CompleteTable()));

    // Unknown codes: a field with none of its list's codes is missing, one with another code
    // of its list is not; the unknown items stay as they were.
    t = CompleteTable();
    SetItem(&t.sex, "X");
    SetItem(&t.race, "NOTE");                   // a comment line
    SetItem(&t.cardiacDisease[0], "Q99.9");     // beside the known I25
    SetItem(&t.causeOfDeath, "ZZZ");            // a field no switch asks for
    c = CompareAdmissionFields(&t, defaults, &lists);
    EXPECT_EQ(Missing(c), (std::vector<int>{kCheckSex, kCheckRace}));
    EXPECT_EQ(c.unknownCodes, "SEX:X RACE:NOTE ICDC:Q99.9");
    EXPECT_TRUE(c.tableChanged);
    EXPECT_EQ(t.completionState, 0u);
    EXPECT_STREQ(t.sex.text, "X");
    EXPECT_EQ(t.sex.set, 1);
    EXPECT_STREQ(t.cardiacDisease[0].text, "Q99.9");
    // A switch that is off looks nothing up.
    IH_ADMISS_CHECK_LIST lenient = defaults;
    lenient.required[kCheckSex] = lenient.required[kCheckRace] = lenient.required[kCheckCardiacDisease] = 0;
    t = CompleteTable();
    SetItem(&t.sex, "x");
    c = CompareAdmissionFields(&t, lenient, &lists);
    EXPECT_TRUE(Missing(c).empty());
    EXPECT_EQ(c.unknownCodes, "");
    EXPECT_STREQ(t.sex.text, "x");
    EXPECT_EQ(t.completionState, 1u);
}

TEST(AdmissionCheck, EachSwitchAsksForItsOwnField) {
    for (const FIELD_CASE& c : FieldCases()) {
        IH_TAB t = EmptyTable();
        EXPECT_FALSE(AdmissionFieldGiven(t, c.switchNumber)) << c.switchNumber;
        c.fill(t);
        for (const FIELD_CASE& other : FieldCases())
            EXPECT_EQ(AdmissionFieldGiven(t, other.switchNumber), other.switchNumber == c.switchNumber)
                << c.switchNumber << " filled, " << other.switchNumber << " asked";
    }
    // A code item without its set flag is empty whatever its text holds.
    IH_TAB t = EmptyTable();
    std::snprintf(t.sex.text, sizeof t.sex.text, "%s", "F");
    EXPECT_FALSE(AdmissionFieldGiven(t, kCheckSex));
    // Findings come from the analysis; switches without a field never ask for anything.
    for (int k : {static_cast<int>(kCheckFindings), 7, 8, 21, 47}) EXPECT_TRUE(AdmissionFieldGiven(EmptyTable(), k)) << k;
}

TEST(AdmissionCheck, AnIncompleteTableLosesItsConfirmation) {
    const IH_ADMISS_CHECK_LIST defaults = DefaultCheckList();
    IH_TAB t = CompleteTable();
    ADMISSION_CHECK c = CompareAdmissionFields(&t, defaults);
    EXPECT_TRUE(Missing(c).empty());
    EXPECT_FALSE(c.tableChanged);
    EXPECT_EQ(Bytes(t), Bytes(CompleteTable()));

    // Missing fields are named by their switches; only a required one counts.
    t.sex.set = 0;
    std::memset(t.cardiacOperation, 0, sizeof t.cardiacOperation);
    std::memset(t.findings, 0, sizeof t.findings);
    t.groupId.set = 0;
    IH_ADMISS_CHECK_LIST list = defaults;
    list.required[kCheckFindings] = 1;
    list.required[kCheckGroupId] = 1;
    list.required[kCheckCardiacOperation] = 0;
    c = CompareAdmissionFields(&t, list);
    EXPECT_EQ(Missing(c), (std::vector<int>{kCheckSex, kCheckGroupId}));
    EXPECT_TRUE(c.tableChanged);
    EXPECT_EQ(t.completionState, 0u);
    // Nothing else of the table moved.
    IH_TAB expected = CompleteTable();
    expected.sex.set = 0;
    std::memset(expected.cardiacOperation, 0, sizeof expected.cardiacOperation);
    std::memset(expected.findings, 0, sizeof expected.findings);
    expected.groupId.set = 0;
    expected.completionState = 0;
    EXPECT_EQ(Bytes(t), Bytes(expected));

    // A table that was never confirmed stays so, complete or not.
    IH_TAB unconfirmed = CompleteTable();
    unconfirmed.completionState = 0;
    unconfirmed.race.set = 0;
    c = CompareAdmissionFields(&unconfirmed, defaults);
    EXPECT_EQ(Missing(c), std::vector<int>{kCheckRace});
    EXPECT_FALSE(c.tableChanged);
}

TEST(AdmissionCheck, BirthMonthAndDayAreReadAsTwoDigitNumbers) {
    struct {
        const char* month;
        const char* day;
        const char* monthAfter;
        const char* dayAfter;
    } cases[] = {
        {"5", "6", "05", "06"},     // as the PATIENT ID dialog stores them
        {" 7", "9 ", "07", "09"},
        {"12", "31", "12", "31"},   // already two digits
        {"1", "1", "01", "01"},
        {"13", "32", "13", "32"},   // not a month or a day: left for the operator
        {"0", "0", "0", "0"},
        {"", "", "", ""},
        {"a", "1x", "a", "1x"},
    };
    for (const auto& k : cases) {
        IH_TAB t = CompleteTable();
        std::snprintf(t.identity.birthMonth, sizeof t.identity.birthMonth, "%s", k.month);
        std::snprintf(t.identity.birthDay, sizeof t.identity.birthDay, "%s", k.day);
        ADMISSION_CHECK c = CompareAdmissionFields(&t, DefaultCheckList());
        EXPECT_STREQ(t.identity.birthMonth, k.monthAfter) << k.month;
        EXPECT_STREQ(t.identity.birthDay, k.dayAfter) << k.day;
        const bool changed = std::strcmp(k.month, k.monthAfter) != 0 || std::strcmp(k.day, k.dayAfter) != 0;
        EXPECT_EQ(c.tableChanged, changed) << k.month << "/" << k.day;
        EXPECT_EQ(t.completionState, 1u);  // the birth date is not a switched field
    }
    // A month field filled to its end without a zero is read within its three bytes.
    IH_TAB t = CompleteTable();
    std::memcpy(t.identity.birthMonth, "123", 3);
    CompareAdmissionFields(&t, DefaultCheckList());
    EXPECT_EQ(std::string(t.identity.birthMonth, 3), "123");
}

TEST(AdmissionCheck, TheStationsDefaultAddressFillsATableWithout) {
    IH_ADMISS_CHECK_LIST list = DefaultCheckList();
    list.emailFlag = 1;
    std::snprintf(list.email, sizeof list.email, "%s", "ward7@clinic.example");
    IH_TAB t = CompleteTable();
    ADMISSION_CHECK c = CompareAdmissionFields(&t, list);
    EXPECT_TRUE(c.tableChanged);
    EXPECT_EQ(t.emailFlag, 1);
    EXPECT_STREQ(t.email, "ward7@clinic.example");

    // The table's own address stays; a list without its flag gives nothing.
    IH_TAB own = CompleteTable();
    own.emailFlag = 1;
    std::snprintf(own.email, sizeof own.email, "%s", "gp@surgery.example");
    EXPECT_FALSE(CompareAdmissionFields(&own, list).tableChanged);
    EXPECT_STREQ(own.email, "gp@surgery.example");
    list.emailFlag = 0;
    IH_TAB none = CompleteTable();
    EXPECT_FALSE(CompareAdmissionFields(&none, list).tableChanged);
    EXPECT_EQ(none.emailFlag, 0);
}

class AdmissionCheckFileTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        std::snprintf(settings->CorventaPath, sizeof settings->CorventaPath, "%s", DataFolder().c_str());
        std::filesystem::create_directories(dir.path() / "ih_codes");
        WriteList(DefaultCheckList());
    }
    void WriteList(const IH_ADMISS_CHECK_LIST& list) {
        std::string b(kCheckListSize, '\0');
        EncodeCheckList(list, reinterpret_cast<std::uint8_t*>(b.data()));
        WriteWholeFile(dir.path() / "ih_codes" / "chklst.v01", b);
    }
    // A recording of the writer whose table is `table`.
    std::string Recording(const IH_TAB& table) {
        SYNTH_RECORDING r;
        r.channels = {std::vector<std::uint16_t>(7500, 255), std::vector<std::uint16_t>(7500, 300)};
        const std::string path = Write(r);
        std::string bytes = ReadWholeFile(path);
        bytes.replace(kIhTabFileOffset, kIhTabSize, Bytes(table));
        WriteWholeFile(path, bytes);
        return path;
    }
    std::vector<std::string> Boxes() {
        std::vector<std::string> out;
        for (const auto& b : plat::TakeShownMessageBoxes()) out.push_back(b.caption + ": " + b.text);
        return out;
    }
};

TEST_F(AdmissionCheckFileTest, TheCheckRunsOnceAndChangesOnlyTheMarkAndTheTable) {
    IH_TAB table = CompleteTable();
    table.race.set = 0;
    std::snprintf(table.identity.birthMonth, sizeof table.identity.birthMonth, "%s", "5");
    const std::string path = Recording(table);
    const std::string before = ReadWholeFile(path);
    ASSERT_EQ(static_cast<std::uint8_t>(before[kInfoBlockOffset + 6]), 0);

    ASSERT_EQ(CheckRecordInfoHeader(path.c_str()), 1);
    std::string after = ReadWholeFile(path);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(static_cast<std::uint8_t>(after[kInfoBlockOffset + 6]), 1);
    IH_TAB now = TableOf(after);
    EXPECT_EQ(now.completionState, 0u);  // Race is required and empty
    EXPECT_STREQ(now.identity.birthMonth, "05");
    IH_TAB expected = table;
    expected.completionState = 0;
    std::snprintf(expected.identity.birthMonth, sizeof expected.identity.birthMonth, "%s", "05");
    EXPECT_EQ(after.substr(kIhTabFileOffset, kIhTabSize), Bytes(expected));
    // Every other byte, the signal included, is as it was.
    after[kInfoBlockOffset + 6] = before[kInfoBlockOffset + 6];
    after.replace(kIhTabFileOffset, kIhTabSize, before.substr(kIhTabFileOffset, kIhTabSize));
    EXPECT_EQ(after, before);
    EXPECT_FALSE(std::filesystem::exists(DataFolder() + "xtmp.tmp"));
    EXPECT_TRUE(Boxes().empty());

    // Once marked, the check is skipped: a changed list or none at all makes no difference.
    const std::string checked = ReadWholeFile(path);
    IH_ADMISS_CHECK_LIST list = DefaultCheckList();
    list.emailFlag = 1;
    std::snprintf(list.email, sizeof list.email, "%s", "ward7@clinic.example");
    WriteList(list);
    EXPECT_EQ(CheckRecordInfoHeader(path.c_str()), 1);
    std::filesystem::remove(dir.path() / "ih_codes" / "chklst.v01");
    EXPECT_EQ(CheckRecordInfoHeader(path.c_str()), 1);
    EXPECT_EQ(ReadWholeFile(path), checked);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(AdmissionCheckFileTest, ACompleteTableKeepsItsConfirmation) {
    const std::string path = Recording(CompleteTable());
    const std::string before = ReadWholeFile(path);
    ASSERT_EQ(CheckRecordInfoHeader(path.c_str()), 1);
    std::string after = ReadWholeFile(path);
    EXPECT_EQ(TableOf(after).completionState, 1u);
    EXPECT_EQ(static_cast<std::uint8_t>(after[kInfoBlockOffset + 6]), 1);
    after[kInfoBlockOffset + 6] = 0;
    EXPECT_EQ(after, before);
}

// A copy read back from the archive database carries a confirmed admission whose identity
// the anonymisation blanked: the check leaves it byte for byte, confirmation included, so
// that it opens for analysis without the info header. The same table on an ordinary
// recording loses its confirmation (the fields the list asks for are missing).
TEST_F(AdmissionCheckFileTest, ADatabaseCopyKeepsItsConfirmedAnonymisedAdmission) {
    IH_TAB table = EmptyTable();
    table.completionState = 1;
    std::snprintf(table.identity.name, sizeof table.identity.name, "%s", "DB-17");
    for (const bool copy : {true, false}) {
        const std::string path = Recording(table);
        std::string bytes = ReadWholeFile(path);
        if (copy) {
            bytes[kInfoBlockOffset + kSummaryDbCopyMark] = 1;
            bytes[kInfoBlockOffset + kSummaryDbCopyMade] = 1;
            bytes[kInfoBlockOffset + kSummaryDbCopyNoted] = 1;
            WriteWholeFile(path, bytes);
        }
        ASSERT_EQ(CheckRecordInfoHeader(path.c_str()), 1) << copy;
        const std::string after = ReadWholeFile(path);
        EXPECT_EQ(TableOf(after).completionState, copy ? 1u : 0u) << copy;
        if (copy) EXPECT_EQ(after, bytes);
        EXPECT_TRUE(Boxes().empty());
        std::filesystem::remove(path);
    }
}

// At the first load the station's code lists are read: a lower-case code takes the list's
// form, a required field with a code the list does not hold takes the confirmation away. A
// damaged list file is not used (the rest of the check goes on).
TEST_F(AdmissionCheckFileTest, TheFirstLoadLooksTheCodesUpInTheStationsLists) {
    WriteWholeFile(dir.path() / "ih_codes" / "codes.v01", EncodeCodeLists(ListsOfTheCompleteTable()));
    IH_TAB lower = CompleteTable();
    SetItem(&lower.cardiacDisease[15], "i25");
    const std::string a = Recording(lower);
    ASSERT_EQ(CheckRecordInfoHeader(a.c_str()), 1);
    EXPECT_EQ(ReadWholeFile(a).substr(kIhTabFileOffset, kIhTabSize), Bytes(CompleteTable()));

    IH_TAB unknown = CompleteTable();
    SetItem(&unknown.sex, "X");
    const std::string b = Recording(unknown);
    ASSERT_EQ(CheckRecordInfoHeader(b.c_str()), 1);
    IH_TAB now = TableOf(ReadWholeFile(b));
    EXPECT_EQ(now.completionState, 0u);
    EXPECT_STREQ(now.sex.text, "X");
    EXPECT_TRUE(Boxes().empty());

    WriteWholeFile(dir.path() / "ih_codes" / "codes.v01", std::string(100, '\7'));
    const std::string c = Recording(unknown);
    ASSERT_EQ(CheckRecordInfoHeader(c.c_str()), 1);
    EXPECT_EQ(TableOf(ReadWholeFile(c)).completionState, 1u);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(AdmissionCheckFileTest, AFailedCheckLeavesTheRecordingAsItWas) {
    IH_TAB table = CompleteTable();
    std::snprintf(table.identity.birthDay, sizeof table.identity.birthDay, "%s", "7");
    const std::string path = Recording(table);
    const std::string before = ReadWholeFile(path);

    // No check list: the message, -1, nothing written.
    std::filesystem::remove(dir.path() / "ih_codes" / "chklst.v01");
    EXPECT_EQ(CheckRecordInfoHeader(path.c_str()), -1);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"ERROR: chklst file don't exist!"});
    EXPECT_EQ(ReadWholeFile(path), before);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "ih_codes" / "chklst.v01"));  // the check never creates it

    // A damaged list is named and not used.
    WriteWholeFile(dir.path() / "ih_codes" / "chklst.v01", std::string(131, '\1'));
    EXPECT_EQ(CheckRecordInfoHeader(path.c_str()), -1);
    std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("ERROR: The check list", 0), 0u) << boxes[0];
    EXPECT_EQ(ReadWholeFile(path), before);
    WriteList(DefaultCheckList());

    // A recording cut inside its table, or one still in the old layout, is refused.
    const std::string cut = before.substr(0, kIhTabFileOffset + 100);
    WriteWholeFile(path, cut);
    EXPECT_EQ(CheckRecordInfoHeader(path.c_str()), -1);
    EXPECT_EQ(ReadWholeFile(path), cut);
    std::string old = before;
    old[10] = 1;
    WriteWholeFile(path, old);
    EXPECT_EQ(CheckRecordInfoHeader(path.c_str()), -1);
    EXPECT_EQ(ReadWholeFile(path), old);
    EXPECT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(CheckRecordInfoHeader((DataFolder() + "missing.X0m").c_str()), -1);
    EXPECT_FALSE(std::filesystem::exists(DataFolder() + "xtmp.tmp"));
}
