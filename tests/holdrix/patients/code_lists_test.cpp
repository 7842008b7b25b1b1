// The code lists: the stored file, its text, the choosers' lines, the diary captions, and the
// drug and diagnosis catalogues narrowed to the station's lists.
#include "holdrix/recordings/code_lists.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "holdrix/base/settings.h"
#include "holdrix/patients/code_list_text.h"
#include "holdrix/patients/drug_lists.h"
#include "holdrix/patients/tmp_events.h"
#include "holdrix/recordings/check_list.h"
#include "platform/kernel/byte_order.h"
#include "platform/ui/system_message_box.h"
#include "scratch_dir.h"

namespace {

using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;
namespace fs = std::filesystem;

// The shipped files are only read from here. Tests that change a file work on a copy in their
// scratch folder.
const fs::path kShipped = fs::path(HOLDRIX_SOURCE_DIR) / "runtime" / "ih_codes";

// Builds one entry for the tests. Mind the argument order: indent comes before kind here, while a
// line of the code-list text gives kind before indent.
CODE_LIST_ENTRY Entry(const char* code, const char* description, int indent = 0, int kind = 0, int listed = 1,
                      int firstPage = 0) {
    CODE_LIST_ENTRY e;
    // Clearing first leaves zeros behind the short strings, so the encoded bytes of an entry are
    // predictable.
    std::memset(&e, 0, sizeof e);
    std::snprintf(e.code, sizeof e.code, "%s", code);
    std::snprintf(e.description, sizeof e.description, "%s", description);
    e.indent = static_cast<std::uint16_t>(indent);
    e.kind = static_cast<std::uint16_t>(kind);
    e.listed = static_cast<std::uint8_t>(listed);
    e.firstPage = static_cast<std::uint8_t>(firstPage);
    return e;
}

// The text of 21 lists, list 9 given, the others with one entry each.
std::string TextWith(const std::string& list9) {
    // This line ends in CR LF and the headings below in LF alone, so every text built here also
    // checks that both line ends are read.
    std::string text = "# remark\r\n";
    for (int k = 0; k < kCodeListCount; ++k) {
        // The parser wants the lists in number order, each under its own name, so the headings
        // come from kCodeListNames; list 0 gives "[0 SEX]".
        text += "[" + std::to_string(k) + " " + kCodeListNames[k] + "]\n";
        text += k == 9 ? list9 : "X" + std::to_string(k) + " | 0 | 0 | 1 | 0 | entry of list " + std::to_string(k) + "\n";
    }
    return text;
}

class CodeListFilesTest : public ::testing::Test {
protected:
    // Every test starts from a private copy of the shipped code lists, but without a check list.
    // The folder must exist before the copy is made.
    void SetUp() override {
        plat::SetMessageBoxEcho(false);
        plat::TakeShownMessageBoxes();
        settings = std::make_unique<SETTINGS_TYPE>((dir.str() + "/absent.ini").c_str());
        std::snprintf(settings->CorventaPath, sizeof settings->CorventaPath, "%s/", dir.str().c_str());
        Settings = settings.get();
        fs::create_directories(dir.path() / "ih_codes");
        fs::copy_file(kShipped / "codes.v01", File());
    }
    // FreeCodeLists releases the check list too, so no separate call is needed for it.
    void TearDown() override {
        FreeCodeLists();
        Settings = nullptr;
        plat::SetMessageBoxEcho(true);
    }
    fs::path File() const { return dir.path() / "ih_codes" / "codes.v01"; }
    std::vector<std::string> Boxes() {
        std::vector<std::string> out;
        for (const auto& b : plat::TakeShownMessageBoxes()) out.push_back(b.caption + ": " + b.text);
        return out;
    }
    // Parses the file on disk afresh, independent of what LoadCodeLists holds in memory. It uses
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    CODE_LISTS Stored() {
        CODE_LISTS lists;
        std::string why;
        EXPECT_TRUE(ParseCodeLists(ReadWholeFile(File()), &lists, &why)) << why;
        return lists;
    }

    testsupport::ScratchDir dir;
    std::unique_ptr<SETTINGS_TYPE> settings;
};

}  // namespace

// Pins the layout of an entry: the code in bytes 0 to 12, kind at 13, indent at 15, the listed and
// first-page bytes at 17 and 18, and the description from 19. Moving any of these would make
// existing code-list files unreadable.
TEST(CodeLists, EntryAndHeadBytes) {
    CODE_LIST_ENTRY e = Entry("I25.2", "Old myocardial infarction", 3, 0, 1, 1);
    std::uint8_t bytes[kCodeEntrySize] = {};
    EncodeCodeEntry(e, bytes);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 6), std::string("I25.2\0", 6));
    EXPECT_EQ(GetU16(bytes + 13), 0);
    EXPECT_EQ(GetU16(bytes + 15), 3);
    EXPECT_EQ(bytes[17], 1);
    EXPECT_EQ(bytes[18], 1);
    EXPECT_STREQ(reinterpret_cast<char*>(bytes + 19), "Old myocardial infarction");

    CODE_LISTS lists{};
    // The reserved word has to survive the round trip, so it gets a value with four different
    // bytes, which also shows a wrong byte order.
    lists.head.reserved = 0x01020304;
    lists.list[0] = {Entry("M", "Male"), Entry("F", "Female")};
    lists.list[20] = {Entry("-", "none")};
    // The counts in lists.head are still zero here. The encoder works out counts and offsets from
    // the lists themselves.
    const std::string file = EncodeCodeLists(lists);
    ASSERT_EQ(file.size(), kCodeListHeadSize + 3 * kCodeEntrySize);
    const auto* b = reinterpret_cast<const std::uint8_t*>(file.data());
    EXPECT_EQ(GetU32(b), 0x01020304u);
    EXPECT_EQ(GetU32(b + 4), 2u);      // count of list 0
    // The head takes 4 bytes and then 8 for each of the 21 lists, a count and an offset: 4 + 21 *
    // 8 = 172.
    EXPECT_EQ(GetU32(b + 8), 172u);    // offset of list 0
    EXPECT_EQ(GetU32(b + 4 + 8 * 20), 1u);
    // List 20 follows the two entries of list 0, at 160 bytes each: 172 + 320 = 492.
    EXPECT_EQ(GetU32(b + 8 + 8 * 20), 172u + 320u);
    EXPECT_EQ(GetU32(b + 8 + 8 * 5), 172u + 320u);  // an empty list points behind the one before
    CODE_LISTS back;
    std::string why;
    ASSERT_TRUE(ParseCodeLists(file, &back, &why)) << why;
    EXPECT_EQ(EncodeCodeLists(back), file);
}

// The good file is 172 + 2 * 160 = 492 bytes long. Each case spoils one thing in a fresh copy of
// it, and the parser must refuse it with a reason. The count and offset cases matter most, since
// following them blindly would read outside the file. In 32-bit arithmetic, offset 0xFFFFFFF0 plus
// 320 bytes wraps to 304, which looks as if it fitted; the absurd count times 160 plus offset 172
// wraps to 12.
TEST(CodeLists, DamagedHeadsAreRefused) {
    CODE_LISTS lists{};
    lists.list[9] = {Entry("I20", "Angina pectoris"), Entry("I21", "Acute myocardial infarction")};
    const std::string good = EncodeCodeLists(lists);
    const struct {
        std::size_t at;
        std::uint32_t value;
        std::size_t keep;  // bytes of the file kept
    } damages[] = {
        {4 + 8 * 9, 3, 0},           // one entry more than the file holds
        {4 + 8 * 9, 0x7FFFFFFF, 0},  // an absurd count
        {8 + 8 * 9, 100, 0},         // a list inside the head
        {8 + 8 * 9, 0xFFFFFFF0, 0},  // an offset past the end
        {0, 0, 171},                 // a head cut short
        {0, 0, 172 + 200},           // a list cut short
    };
    for (const auto& d : damages) {
        std::string file = good;
        // A keep of 0 means the file stays whole and the value is written at its position;
        // otherwise the file is just cut. Cutting at 372 leaves 40 bytes of the second entry.
        if (d.keep) file.resize(d.keep);
        else PutU32(reinterpret_cast<std::uint8_t*>(file.data()) + d.at, d.value);
        CODE_LISTS out;
        std::string why;
        EXPECT_FALSE(ParseCodeLists(file, &out, &why)) << d.at << " " << d.keep;
        EXPECT_FALSE(why.empty());
    }
}

TEST(CodeLists, ChooserLinesAndLookups) {
    // The code is padded to 13 columns. Indents 2, 3 and 4 then add 4, 8 and 12 blanks, while 0, 1
    // and 5 add none, so the indent is not a plain multiplier.
    const struct {
        int indent;
        const char* line;
    } cases[] = {{0, "I20          Angina"},         {1, "I20          Angina"},
                 {2, "I20              Angina"},     {3, "I20                  Angina"},
                 {4, "I20                      Angina"}, {5, "I20          Angina"}};
    for (const auto& c : cases) EXPECT_EQ(CodeListLine(Entry("I20", "Angina", c.indent)), c.line) << c.indent;
    // A code of the full 12 characters still keeps one blank before its description.
    EXPECT_EQ(CodeListLine(Entry("C07AB02XYZ12", "x")), "C07AB02XYZ12 x");

    std::vector<CODE_LIST_ENTRY> list = {Entry("", "--- group ---", 0, 2), Entry("A", "a", 2, 0, 0),
                                         Entry("B", "b", 2), Entry("b", "small b", 2), Entry("B", "second B")};
    EXPECT_EQ(ListedLineCount(list), 4);
    EXPECT_EQ(ListedEntryIndex(list, 0), 0);
    EXPECT_EQ(ListedEntryIndex(list, 1), 2);  // the unlisted "A" gets no line
    EXPECT_EQ(ListedEntryIndex(list, 3), 4);
    EXPECT_EQ(ListedEntryIndex(list, 4), -1);
    EXPECT_EQ(ListedEntryIndex(list, -1), -1);
    EXPECT_EQ(FindCodeEntry(list, "B"), 2);  // first match, case-sensitive
    EXPECT_EQ(FindCodeEntry(list, "b"), 3);
    EXPECT_EQ(FindCodeEntry(list, "A"), 1);  // lookups see unlisted entries too
    EXPECT_EQ(FindCodeEntry(list, "C"), -1);
}

// A text line holds code, kind, indent, listed, first page and description, parted by bars. Blanks
// around a field are dropped, and blank lines and remarks may stand between entries.
TEST(CodeListText, EntriesRemarksAndRefusals) {
    CODE_LISTS lists;
    std::string error;
    ASSERT_TRUE(ParseCodeListText(TextWith("  | 2 | 0 | 1 | 0 | -- comment --\n"
                                           "I20 | 0 | 2 | 1 | 1 |  Angina pectoris | stable  \r\n"
                                           "\n# skipped\n"
                                           "I20.0|0|3|0|0|Unstable angina\n"),
                                  &lists, &error))
        << error;
    ASSERT_EQ(lists.list[9].size(), 3u);
    EXPECT_EQ(lists.list[9][0].kind, kCommentLine);
    EXPECT_STREQ(lists.list[9][0].code, "");
    // Only the first five bars part fields, so a bar in the description stays part of it.
    EXPECT_STREQ(lists.list[9][1].description, "Angina pectoris | stable");
    EXPECT_EQ(lists.list[9][1].firstPage, 1);
    EXPECT_EQ(lists.list[9][2].indent, 3);
    EXPECT_EQ(lists.list[9][2].listed, 0);
    EXPECT_EQ(lists.list[0].size(), 1u);
    EXPECT_EQ(lists.head.reserved, 0u);

    // Each text breaks one rule, and the reason is a piece of the message it must produce. The
    // value 256 is refused because the listed flag is stored in a single byte. The code of 13
    // letters and the description of 141 are each one character over the limit.
    const struct {
        std::string text;
        const char* reason;
    } refused[] = {
        {TextWith("I20 | 0 | 2 | 1 | Angina\n"), "six fields"},
        {TextWith("I20 | x | 2 | 1 | 0 | Angina\n"), "numbers"},
        {TextWith("I20 | 0 | 2 | 256 | 0 | Angina\n"), "numbers"},
        {TextWith("ABCDEFGHIJKLM | 0 | 0 | 1 | 0 | too long a code\n"), "12 characters"},
        {TextWith("A | 0 | 0 | 1 | 0 | " + std::string(141, 'd') + "\n"), "140 characters"},
        {"[0 SEX]\nM|0|0|1|0|Male\n", "ends before list 20"},
        {"M|0|0|1|0|Male\n", "before the first list"},
        {"[1 WEIG]\n", "list 0 expected"},
        {"[0 SX]\n", "named SEX"},
    };
    for (const auto& r : refused) {
        EXPECT_FALSE(ParseCodeListText(r.text, &lists, &error)) << r.reason;
        EXPECT_NE(error.find(r.reason), std::string::npos) << error;
        // Every refusal begins with the line, so that whoever edits the text can find the spot.
        EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
    }
}

// The shipped code-list file is the build of the shipped text, and the text samples every list.
TEST(CodeListText, ShippedFileIsTheBuildOfTheShippedText) {
    CODE_LISTS lists;
    std::string error;
    ASSERT_TRUE(ParseCodeListText(ReadWholeFile(kShipped / "codes.txt"), &lists, &error)) << error;
    // After a change to codes.txt the stored file has to be built again, or this comparison fails.
    EXPECT_EQ(EncodeCodeLists(lists), ReadWholeFile(kShipped / "codes.v01"));
    bool comments = false, indents = false;
    for (int k = 0; k < kCodeListCount; ++k) {
        // Only listed entries count here, so a list whose entries are all unlisted would fail as
        // well.
        EXPECT_GE(ListedLineCount(lists.list[k]), 2) << kCodeListNames[k];
        for (const CODE_LIST_ENTRY& e : lists.list[k]) {
            comments = comments || e.kind == kCommentLine;
            indents = indents || e.indent >= 2;
        }
    }
    EXPECT_TRUE(comments);
    EXPECT_TRUE(indents);
    // These three lists feed the first page, so each must ship with at least one entry chosen for
    // it.
    for (int k : {kListCardiacDisease, kListOtherDisease, kListAtc})
        EXPECT_FALSE(ChosenEntries(lists.list[k], kSystemToFirstPage).empty()) << k;
}

// Follows one load from start to release and then two failing loads. LoadCodeLists brings in the
// check list as well, and FreeCodeLists drops both, so callers need no separate calls for the
// check list.
TEST_F(CodeListFilesTest, LoadCheckListFirstThenEveryList) {
    ASSERT_EQ(LoadCodeLists(), 1);
    ASSERT_NE(GetCodeListHead(), nullptr);
    ASSERT_NE(AdmissCheckList, nullptr);  // created with its defaults on the way
    EXPECT_TRUE(fs::exists(dir.path() / "ih_codes" / "chklst.v01"));
    const CODE_LISTS stored = Stored();
    for (int k = 0; k < kCodeListCount; ++k) {
        EXPECT_EQ(GetCodeListHead()->count[k], stored.head.count[k]);
        EXPECT_EQ(GetCodeList(k).size(), stored.list[k].size());
    }
    EXPECT_STREQ(GetCodeList(kListSex)[1].code, "F");
    FreeCodeLists();
    EXPECT_EQ(GetCodeListHead(), nullptr);
    // After the release GetCodeList still answers, with an empty list, so a caller that asks too
    // late finds no entries.
    EXPECT_TRUE(GetCodeList(kListSex).empty());
    EXPECT_EQ(AdmissCheckList, nullptr);
    EXPECT_TRUE(Boxes().empty());

    // A damaged file gets its message and is not used; a missing one the missing message.
    std::string file = ReadWholeFile(File());
    // This position is the count of list 18, ATC. A count of 100000 would need 16,000,000 bytes of
    // entries.
    PutU32(reinterpret_cast<std::uint8_t*>(file.data()) + 4 + 8 * 18, 100000);
    WriteWholeFile(File(), file);
    EXPECT_EQ(LoadCodeLists(), -1);
    // The lists were released before, and a failed load must not leave a half-read head behind.
    EXPECT_EQ(GetCodeListHead(), nullptr);
    std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("list ATC (100000 entries"), std::string::npos) << boxes[0];
    fs::remove(File());
    EXPECT_EQ(LoadCodeLists(), -1);
    // Comparing the whole vector also shows that a missing file brings exactly one message.
    EXPECT_EQ(Boxes(), std::vector<std::string>{"ERROR: ih_codes file (codes.v] not present!"});
}

TEST(DiaryEvents, CaptionsTakeTheFirstDuringMedicine) {
    std::vector<CODE_LIST_ENTRY> durr = {Entry("-", "No medicine"), Entry("C01DA02", "glyceryl trinitrate"),
                                         Entry("N02BE01", "paracetamol")};
    auto table = std::make_unique<IH_TAB>();
    // The table must be cleared before the codes are copied in below, since the first of them is
    // copied without its end and relies on the zero already there.
    ClearAdmissionTable(table.get());
    auto events = std::make_unique<TMP_EVENTS>();
    FillTmpEvents(events.get(), *table, durr);
    // With no during medicine set, the caption shows dashes in place of a name.
    EXPECT_STREQ(events->captions[0], "Medicine (1): ----");
    EXPECT_STREQ(events->captions[2], "Medicine (3): ----");
    EXPECT_STREQ(events->captions[3], "Cigarette:");
    EXPECT_STREQ(events->captions[10], "Faint:");
    EXPECT_EQ(events->captionIds[0], 1422u);
    EXPECT_EQ(events->stripIds[10], 1439u);
    // The first set item counts, wherever it stands; a code the list lacks is passed over.
    std::memcpy(&table->medicineDuring[2], "\x01ZZZ", 4);
    std::memcpy(&table->medicineDuring[5], "\x01N02BE01", 9);
    // The literal is split because a hex escape takes in every hex digit after it, and the C and
    // the digits of this code would be read as part of it. The 9 bytes are the flag, seven
    // characters and the terminating zero.
    std::memcpy(&table->medicineDuring[7], "\x01" "C01DA02", 9);
    table->diary[12].checked = 1;
    SetIhTabDiaryMinute(&table->diary[12], 100, true);
    FillTmpEvents(events.get(), *table, durr);
    // Item 2 holds a code that the list lacks, so the name comes from item 5; item 7 also has a
    // known code but stands later.
    EXPECT_STREQ(events->captions[1], "Medicine (2): paracetamol");
    EXPECT_EQ(events->slots[5].checked, 1);  // alcoholic is slot 12
    EXPECT_TRUE(IhTabDiaryMinuteSet(events->slots[5], 100));
    SetIhTabDiaryMinute(&events->slots[10], 7, true);
    // Storing is the way back: the minute set in the events' slot 10 must arrive in the admission
    // table.
    StoreTmpEvents(*events, table.get());
    EXPECT_TRUE(IhTabDiaryMinuteSet(table->diary[17], 7));  // faint is slot 17
}

// The two modes are two stages over one list. The first chooses from all entries and sets their
// listed byte; the second chooses from the listed entries and sets their first-page byte. The
// entries never move; only these two bytes change. The line passed to an add counts within the
// source entries, and the line passed to a delete within the chosen ones.
TEST(DrugLists, EditorModesChangeTheirOwnBytes) {
    std::vector<CODE_LIST_ENTRY> list = {Entry("", "-- cardio --", 0, 2, 0), Entry("C01", "digoxin", 2, 0, 0),
                                         Entry("C07", "metoprolol", 3, 0, 0), Entry("B01", "aspirin", 4, 0, 0)};
    EXPECT_EQ(SourceEntries(list, kTotalToSystem).size(), 4u);
    EXPECT_FALSE(SelectAdd(&list, kTotalToSystem, 0));  // a comment line is never chosen
    EXPECT_EQ(list[0].listed, 0);
    EXPECT_TRUE(SelectAdd(&list, kTotalToSystem, 2));
    EXPECT_TRUE(SelectAdd(&list, kTotalToSystem, 3));
    EXPECT_EQ(ChosenEntries(list, kTotalToSystem), (std::vector<int>{2, 3}));
    EXPECT_EQ(SourceEntries(list, kSystemToFirstPage), (std::vector<int>{2, 3}));
    EXPECT_TRUE(SelectAdd(&list, kSystemToFirstPage, 1));  // line 1 of the system list: B01
    EXPECT_EQ(list[3].firstPage, 1);
    // These lines indent differently from the chooser's: after the 13 columns of the code, indent
    // 4 adds 28 blanks and indent 3 adds 20, where the chooser adds 12 and 8. The comment line,
    // with indent 0, gets 4.
    EXPECT_EQ(ChosenLine(list[3]), "B01" + std::string(10 + 28, ' ') + "aspirin");
    EXPECT_EQ(ChosenLine(list[2]), "C07" + std::string(10 + 20, ' ') + "metoprolol");
    EXPECT_EQ(ChosenLine(list[0]), std::string(13 + 4, ' ') + "-- cardio --");
    // Taking a code off the system list takes it off the first page, too.
    SelectDelete(&list, kTotalToSystem, 1);
    EXPECT_EQ(list[3].listed, 0);
    EXPECT_EQ(list[3].firstPage, 0);
    SelectAddAll(&list, kSystemToFirstPage);  // only entries of the system list
    EXPECT_EQ(ChosenEntries(list, kSystemToFirstPage), (std::vector<int>{2}));
    SelectAddAll(&list, kTotalToSystem);
    // Adding all takes the comment line along, although adding it singly is refused, so the count
    // is 4 and not 3.
    EXPECT_EQ(ChosenEntries(list, kTotalToSystem).size(), 4u);
    SelectDeleteAll(&list, kSystemToFirstPage);
    EXPECT_TRUE(ChosenEntries(list, kSystemToFirstPage).empty());
    // Clearing the first page leaves the system list as it was; the effect runs only from the
    // system list down to the first page.
    EXPECT_EQ(ChosenEntries(list, kTotalToSystem).size(), 4u);
    SelectDeleteAll(&list, kTotalToSystem);
    EXPECT_TRUE(ChosenEntries(list, kTotalToSystem).empty());
}

TEST(DrugLists, FirstPageCapacity) {
    // Makes a list of equal entries that are all on the first page, so that the number of printed
    // lines depends on the count and the description length alone.
    auto filled = [](const char* code, int count, std::size_t length) {
        std::vector<CODE_LIST_ENTRY> list;
        for (int i = 0; i < count; ++i) list.push_back(Entry(code, std::string(length, 'd').c_str(), 0, 0, 1, 1));
        return list;
    };
    // Cardiac diseases: 38 characters a line, more than 108 lines is full.
    EXPECT_TRUE(FirstPageFullMessages(filled("I20", 108, 38), kListCardiacDisease).empty());
    EXPECT_EQ(FirstPageFullMessages(filled("I20", 109, 38), kListCardiacDisease),
              std::vector<std::string>{"The field of Cardiac Disease is full!"});
    // One character over the width costs a second line: 54 entries of 39 characters take 108
    // lines, as many as the field holds.
    EXPECT_EQ(FirstPageLines(filled("I20", 54, 39), kListCardiacDisease).cardiac, 108);
    // Here the limit falls between 40 and 41 entries of 43 characters.
    EXPECT_EQ(FirstPageFullMessages(filled("E10", 41, 43), kListOtherDisease),
              std::vector<std::string>{"The field of Other Disease is full!"});
    EXPECT_TRUE(FirstPageFullMessages(filled("E10", 40, 43), kListOtherDisease).empty());
    // Medicines: 30 characters; "C" cardiac, "?" and "-" both, others the other field.
    EXPECT_EQ(FirstPageLines(filled("C07", 1, 31), kListAtc).cardiac, 2);
    EXPECT_EQ(FirstPageLines(filled("C07", 1, 30), kListAtc).cardiac, 1);
    EXPECT_EQ(FirstPageLines(filled("C07", 1, 30), kListAtc).other, 0);
    // Each of the three descriptions is one character too wide and takes two lines, and the full 6
    // lines are charged to both fields, not shared between them.
    FIRST_PAGE_LINES both = FirstPageLines(filled("-", 3, 31), kListAtc);
    EXPECT_EQ(both.cardiac, 6);
    EXPECT_EQ(both.other, 6);
    EXPECT_EQ(FirstPageLines(filled("?", 1, 5), kListAtc).other, 1);
    EXPECT_EQ(FirstPageLines(filled("B01", 2, 5), kListAtc).cardiac, 0);
    // 107 one-line cardiac medicines and one more: 30 characters fill the field, 31 overflow it.
    std::vector<CODE_LIST_ENTRY> medicines = filled("C07", 107, 30);
    medicines.push_back(Entry("C08", std::string(30, 'x').c_str(), 0, 0, 1, 1));
    EXPECT_TRUE(FirstPageFullMessages(medicines, kListAtc).empty());
    // Lengthening just the last entry takes the field from 108 lines to 109, so this is the exact
    // point where the message must appear.
    std::snprintf(medicines.back().description, kCodeDescriptionSize, "%s", std::string(31, 'x').c_str());
    EXPECT_EQ(FirstPageFullMessages(medicines, kListAtc), std::vector<std::string>{"The field of Cardiac Medicine is full!"});
    // Codes outside the cardiac group fill their own field, which is already too full at 81 single
    // lines, while the cardiac field takes 108.
    medicines = filled("N05", 81, 3);
    EXPECT_EQ(FirstPageFullMessages(medicines, kListAtc), std::vector<std::string>{"The field of Other Medicine is full!"});
    // Entries off the first page take no room.
    medicines = filled("C07", 200, 3);
    // On the first page, 200 one-line medicines would be far beyond the 108 lines.
    for (auto& e : medicines) e.firstPage = 0;
    EXPECT_TRUE(FirstPageFullMessages(medicines, kListAtc).empty());
}

// Runs a selection file in both directions: applying it rewrites the flags of one list in the
// code-list file, and writing it back turns those flags into records again. Applying returns 0
// when there is no such file and 1 when it was used.
TEST_F(CodeListFilesTest, SelectionFilesNarrowTheCatalogues) {
    const fs::path selection = dir.path() / "ih_codes" / "icdc_pa1.cod";
    const std::string original = ReadWholeFile(File());
    // A new station has no selection file: nothing changes.
    EXPECT_EQ(ApplySelectionFile(kListCardiacDisease), 0);
    EXPECT_EQ(ReadWholeFile(File()), original);
    // A record is the code, filled up with zeros, and the first-page flag in byte 13. The zeros
    // from the constructor end the code, as only its letters are copied.
    auto record = [](const char* code, char firstPage) {
        std::string r(kSelectionRecordSize, '\0');
        std::memcpy(r.data(), code, std::strlen(code));
        r[13] = firstPage;
        return r;
    };
    // A code not in the list is ignored; a last record that is not whole, too.
    WriteWholeFile(selection, record("I48", 1) + record("Q99.9", 1) + record("I21", 0) + std::string(5, 'I'));
    ASSERT_EQ(ApplySelectionFile(kListCardiacDisease), 1);
    const CODE_LISTS after = Stored();
    const auto& icdc = after.list[kListCardiacDisease];
    std::vector<std::string> listed, first;
    for (const CODE_LIST_ENTRY& e : icdc) {
        if (e.listed) listed.push_back(e.code);
        if (e.firstPage) first.push_back(e.code);
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"I21", "I48"}));  // list order
    EXPECT_EQ(first, std::vector<std::string>{"I48"});
    CODE_LISTS before;
    std::string why;
    ASSERT_TRUE(ParseCodeLists(original, &before, &why));
    // The head copied here still carries the original counts, yet the result is only a head: the
    // encoder trusts the lists, not the counts in the head.
    EXPECT_EQ(EncodeCodeLists(CODE_LISTS{before.head, {}}).size(), kCodeListHeadSize);
    // Rewriting the file for one list must leave the other twenty alone. The entries are compared
    // byte by byte, so leftovers behind the end of a string would show as well.
    for (int k = 0; k < kCodeListCount; ++k) {
        if (k == kListCardiacDisease) continue;
        // This has to stop the test on a mismatch, because the loop below uses the same index for
        // both lists.
        ASSERT_EQ(after.list[k].size(), before.list[k].size());
        for (std::size_t i = 0; i < after.list[k].size(); ++i)
            EXPECT_EQ(std::memcmp(&after.list[k][i], &before.list[k][i], sizeof(CODE_LIST_ENTRY)), 0) << k << " " << i;
    }
    // The file written back holds the system list in list order with the first-page bytes.
    ASSERT_EQ(WriteSelectionFile(kListCardiacDisease), 1);
    // The unknown code and the incomplete record are gone from the new file, since it is built
    // from the list and not from the old file.
    EXPECT_EQ(ReadWholeFile(selection), record("I21", 0) + record("I48", 1));
    // No file with the .tmp ending may be left beside the finished one.
    EXPECT_FALSE(fs::exists(selection.string() + ".tmp"));
    EXPECT_TRUE(Boxes().empty());
}
