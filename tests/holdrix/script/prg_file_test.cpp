// The program file: a new program's bytes, the version-1 conversion, save and close, and
// the header limits that refuse a file before anything is allocated for it, and the close
// when the script screen is left.
#include <algorithm>
#include <filesystem>

#include "holdrix/resources/program_resources.h"
#include "holdrix/review/view_services.h"
#include "platform/ui/automation.h"
#include "platform/ui/message_loop.h"
#include "script_fixture.h"

namespace scripttest {
namespace {

using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

std::int32_t I32(const std::string& f, std::size_t at) {
    return static_cast<std::int32_t>(GetU32(reinterpret_cast<const std::uint8_t*>(f.data()) + at));
}
std::string Cstr(const std::string& f, std::size_t at) { return std::string(f.c_str() + at); }

class PrgFileTest : public ScriptTest {};

TEST_F(PrgFileTest, OpeningAMissingProgramCreatesTheNewProgramFile) {
    ASSERT_EQ(Open("prg001"), 1);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(PrgLoaded, 1);
    const std::string f = ReadWholeFile(ProgramFile("prg001"));
    ASSERT_EQ(f.size(), 673004u);
    ASSERT_EQ(f.size(), 646u + 200048u + 1650u + 660u + 470000u);
    // Every header default, at its offset.
    const struct {
        std::size_t at;
        std::int32_t value;
    } words[] = {
        {0, 1},      {4, 0},      {8, 2},      {12, 50},     {16, 100},     {20, 2},      {24, 2},
        {28, 50},    {32, 20},    {36, 0},     {237, 25000}, {294, 45},     {298, 4},     {302, 0},
        {306, 180},  {310, 45},   {314, 4},    {318, 200},   {322, 2000},   {351 + 45, 30}, {351 + 49, -10},
        {351 + 53, 1}, {351 + 57, 5}, {351 + 62, 1200}, {351 + 66, 0}, {445 + 45, 100}, {445 + 49, 0},
        {445 + 53, 1}, {445 + 57, 20}, {445 + 62, 1000}, {445 + 66, 0}, {596, 200}, {600, 100}, {604, 500},
        {608, 0},    {612, 50},   {616, -100}, {632, 1},     {636, 2},
    };
    for (const auto& w : words) EXPECT_EQ(I32(f, w.at), w.value) << "header offset " << w.at;
    EXPECT_NE(I32(f, 40), 0) << "creation stamp";
    for (std::size_t at : {249, 258, 267, 276, 285, 351, 360, 369, 378, 387, 445, 454, 463, 472, 481, 539, 548, 557,
                           566, 575, 584})
        EXPECT_EQ(Cstr(f, at), "-") << "text at " << at;
    for (std::size_t at : {236, 326, 351 + 61, 445 + 61, 593, 594, 595}) EXPECT_EQ(f[at], 0) << "flag at " << at;
    // RW_BUFF and both tables are zero; the grid holds exactly the start and the stop cell.
    EXPECT_EQ(f.find_first_not_of('\0', 646), 200694u + 2310u + 94u);  // the start cell, column 1 of row 0
    std::string expected(470000, '\0');
    const std::size_t start = 1 * 94, stop = (50 + 1) * 94;
    expected[start] = 1, expected[start + 4] = 1, expected[start + 78] = 1;  // type, present, main row step 1
    expected[stop] = 2, expected[stop + 4] = 1;
    EXPECT_TRUE(f.substr(203004) == expected);
    // The loaded program mirrors it.
    EXPECT_EQ(Prg.rowLength, 50);
    EXPECT_EQ(PrgCell(0, 1).type, 1u);
    EXPECT_EQ(PrgCell(1, 1).type, 2u);
    EXPECT_EQ(std::count_if(Prg.grid.begin(), Prg.grid.end(), [](auto& c) { return c.present != 0; }), 2);
}

TEST_F(PrgFileTest, CodecsCarryEveryByte) {
    std::vector<std::uint8_t> bytes(kPrgHeaderSize);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    std::uint8_t out[kPrgHeaderSize];
    EncodePrgHeader(DecodePrgHeader(bytes.data()), out);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), out));
    std::uint8_t cell[kPrgCellSize], cellOut[kPrgCellSize];
    for (std::size_t i = 0; i < sizeof cell; ++i) cell[i] = static_cast<std::uint8_t>(i * 13 + 5);
    EncodePrgCell(DecodePrgCell(cell), cellOut);
    EXPECT_TRUE(std::equal(cell, cell + sizeof cell, cellOut));
    // A cell's fields at their offsets.
    const CS_PRG_INSTRUCTION c = DecodePrgCell(cell);
    EXPECT_EQ(c.operand[1].kind, cell[30 + 7 + 2]);
    EXPECT_EQ(c.operand[5].index, static_cast<std::int32_t>(GetU32(cell + 30 + 35 + 3)));
    EXPECT_EQ(c.op, cell[72]);
    EXPECT_EQ(c.relation, cell[73]);
    EXPECT_EQ(c.secondRowStep, static_cast<std::int32_t>(GetU32(cell + 86)));
    EXPECT_EQ(c.number, static_cast<std::int32_t>(GetU32(cell + 90)));
    // The entry's data pointer is written as 0.
    std::uint8_t entry[kPrgVarEntrySize];
    for (std::size_t i = 0; i < sizeof entry; ++i) entry[i] = static_cast<std::uint8_t>(i + 1);
    std::uint8_t entryOut[kPrgVarEntrySize];
    CS_VAR_ENTRY_TYPE e = DecodePrgVarEntry(entry);
    EXPECT_EQ(e.data, nullptr);
    EncodePrgVarEntry(e, entryOut);
    for (int i = 4; i < 8; ++i) EXPECT_EQ(entryOut[i], 0);
    for (int i : {0, 3, 8, 11, 12, 32}) EXPECT_EQ(entryOut[i], entry[i]);
}

TEST_F(PrgFileTest, VersionOneSystemReferencesMoveUpOne) {
    // One cell whose six slots name system variables 0..5, one with 6 and a user variable 3.
    WriteListing("old", "int x 1\n"
                        "cell 0 1 1 main 0 1\n"
                        "cell 1 1 5 A raw:1,1,12,0 B raw:1,1,12,1 C raw:1,1,12,2 iA raw:1,1,12,3 iB raw:1,1,12,4 "
                        "iC raw:1,1,12,5\n"
                        "cell 2 1 5 A raw:1,1,12,6 B raw:1,1,10,3 C raw:1,1,12,-1\n");
    std::string f = ReadWholeFile(ProgramFile("old"));
    f[8] = 1;
    WriteWholeFile(ProgramFile("old"), f);
    ASSERT_EQ(Open("old"), 1) << ::testing::PrintToString(Messages());
    const std::int32_t expected[6] = {1, 2, 3, 4, 5, 0};
    for (int s = 0; s < 6; ++s) EXPECT_EQ(PrgCell(1, 1).operand[s].index, expected[s]) << "slot " << s;
    EXPECT_EQ(PrgCell(2, 1).operand[0].index, 0);
    EXPECT_EQ(PrgCell(2, 1).operand[1].index, 3);  // not a system variable: kept
    EXPECT_EQ(PrgCell(2, 1).operand[2].index, 0);
    // The file is version 2 now and differs only in the version and the converted indexes.
    const std::string now = ReadWholeFile(ProgramFile("old"));
    ASSERT_EQ(now.size(), f.size());
    EXPECT_EQ(I32(now, 8), 2);
    int differing = 0;
    for (std::size_t i = 0; i < f.size(); ++i) differing += now[i] != f[i];
    EXPECT_EQ(differing, 1 + 5 + 2 + 4);  // the version; the low bytes of 0..4, 5 and 6; all four of -1
    EXPECT_TRUE(std::filesystem::exists(ProgramFile("old")));
    EXPECT_FALSE(std::filesystem::exists(ProgramFile("old").string() + ".tmp"));
}

TEST_F(PrgFileTest, SaveWritesEveryEntryAndTheDataPointerAsZero) {
    WriteListing("three", "int a 5\nint - 0\nint b 7\nint c 1\ndouble d 2\ncell 0 1 1 main 0 1\ncell 1 1 2\n");
    ASSERT_EQ(Open("three"), 1);
    const std::string before = ReadWholeFile(ProgramFile("three"));
    PrgChanged = 1;
    ASSERT_EQ(SavePrgProgram(), 1);
    EXPECT_EQ(PrgChanged, 0);
    const std::string f = ReadWholeFile(ProgramFile("three"));
    EXPECT_EQ(f, before);  // the loaded data blocks leave no address in the file
    ASSERT_EQ(f.size(), 673004u);
    const std::size_t ints = 200694, doubles = ints + 50 * 33;
    const struct {
        std::size_t at;
        std::int32_t inUse, count;
        const char* name;
    } entries[] = {{ints, 1, 5, "a"}, {ints + 33, 0, 0, ""}, {ints + 66, 1, 7, "b"}, {ints + 99, 1, 1, "c"},
                   {doubles, 1, 2, "d"}};
    for (const auto& e : entries) {
        EXPECT_EQ(I32(f, e.at), e.inUse);
        EXPECT_EQ(I32(f, e.at + 4), 0) << "data pointer";
        EXPECT_EQ(I32(f, e.at + 8), e.count);
        EXPECT_EQ(Cstr(f, e.at + 12), e.name);
    }
    // The free entries behind them stay zero, all 50 and 20 of them written.
    EXPECT_EQ(f.substr(ints + 4 * 33, 46 * 33), std::string(46 * 33, '\0'));
    EXPECT_EQ(f.substr(doubles + 33, 19 * 33), std::string(19 * 33, '\0'));
}

TEST_F(PrgFileTest, ASaveThatCantWriteKeepsTheOldFile) {
    ASSERT_EQ(Open("prg001"), 1);
    const std::string before = ReadWholeFile(ProgramFile("prg001"));
    std::filesystem::create_directory(ProgramFile("prg001").string() + ".tmp");  // the temporary name is taken
    PrgCell(5, 5).present = 1;
    PrgChanged = 1;
    EXPECT_EQ(SavePrgProgram(), 0);
    EXPECT_EQ(PrgChanged, 1);
    EXPECT_EQ(ReadWholeFile(ProgramFile("prg001")), before);
    const auto m = Messages();
    EXPECT_NE(std::find(m.begin(), m.end(), "ERROR: *.prg file can't open!"), m.end()) << ::testing::PrintToString(m);
}

// The question box is the program's own (dialog 262), answered as an operator would.
TEST_F(PrgFileTest, CloseAsksOnlyWhenTheProgramWasChanged) {
    plat::ResetThreadUi();
    plat::ClearAutomationScript();
    InstallProgramResources();
    const std::string question = "message-box 262 Saveing | The program was changed! Do you like to UPDATE?";
    auto record = [] {
        std::vector<std::string> r;
        for (const auto& e : plat::TakeAutomationRecord())
            if (e.kind == "message-box") r.push_back(plat::FormatAutomationEntry(e));
        return r;
    };
    const struct {
        bool changed;
        const char* answer;  // the automation's steps
        bool saved;
    } cases[] = {{false, "", false}, {true, "dialog 262\nclick 1\n", true}, {true, "dialog 262\nclick 2\n", false}};
    for (const auto& c : cases) {
        ASSERT_EQ(Open("prg001"), 1);
        const std::string before = ReadWholeFile(ProgramFile("prg001"));
        plat::TakeAutomationRecord();
        if (*c.answer) {
            ASSERT_TRUE(plat::SetAutomationScript(c.answer, nullptr));
        }
        PrgCell(9, 9).present = 1;
        PrgChanged = c.changed;
        EXPECT_EQ(ClosePrgProgram(), 1);
        EXPECT_EQ(PrgLoaded, 0);
        EXPECT_EQ(record(), c.changed ? std::vector<std::string>{question} : std::vector<std::string>{});
        EXPECT_EQ(ReadWholeFile(ProgramFile("prg001")) != before, c.saved);
        plat::ClearAutomationScript();
    }
    plat::ResetThreadUi();
}

TEST_F(PrgFileTest, HeaderLimitsRefuseTheFileAndLeaveIt) {
    WriteListing("good", "int a 5\ndouble d 2\ncell 0 1 1 main 0 1\ncell 1 1 2\n");
    const std::string good = ReadWholeFile(ProgramFile("good"));
    auto with = [&](std::size_t at, std::int32_t v) {
        std::string f = good;
        PutU32(reinterpret_cast<std::uint8_t*>(f.data()) + at, static_cast<std::uint32_t>(v));
        return f;
    };
    const std::size_t countOfA = 200694 + 8, countOfD = 200694 + 50 * 33 + 8;
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"0 columns", with(12, 0)},           {"10001 columns", with(12, 10001)},
        {"0 rows", with(16, 0)},              {"negative rows", with(16, -100)},
        {"1001 x 1000 cells", with(16, 1000).replace(12, 4, std::string("\xE9\x03\0\0", 4))},
        {"-1 integer slots", with(28, -1)},   {"10001 integer slots", with(28, 10001)},
        {"10001 double slots", with(32, 10001)},
        {"start column outside", with(0, 50)}, {"start row outside", with(4, -1)},
        {"start row past the rows", with(4, 100)},
        {"integer count 0", with(countOfA, 0)}, {"double count 200001", with(countOfD, 200001)},
        {"integer count negative", with(countOfA, -1)},
    };
    for (const auto& c : cases) {
        WriteWholeFile(ProgramFile("bad"), c.bytes);
        EXPECT_EQ(Open("bad"), 0) << c.what;
        EXPECT_EQ(PrgLoaded, 0) << c.what;
        EXPECT_TRUE(Prg.grid.empty() && Prg.intVars.empty()) << c.what;
        EXPECT_TRUE(PrgSysVars.empty()) << c.what;
        EXPECT_EQ(Messages().size(), 1u) << c.what;
        EXPECT_TRUE(ReadWholeFile(ProgramFile("bad")) == c.bytes) << c.what;
    }
    // The good file itself opens.
    WriteWholeFile(ProgramFile("bad"), good);
    EXPECT_EQ(Open("bad"), 1);
    EXPECT_TRUE(Messages().empty());
}

// A file cut short of the tables and grid its header describes would run its missing cells
// as empty ones: it is refused, said with what it holds, and left as it was; so is one cut
// inside its header. Whole, it opens.
TEST_F(PrgFileTest, AShortFileIsRefusedAsCut) {
    WriteListing("short", "int a 5\ncell 0 1 1 main 0 1\ncell 1 1 2\ncell 90 40 2\n");
    const std::string full = ReadWholeFile(ProgramFile("short"));
    const struct {
        std::size_t size;
        std::string says;
    } cuts[] = {
        {203004 + 60 * 50 * 94, "it is cut: it holds " + std::to_string(203004 + 60 * 50 * 94) + " of the " +
                                    std::to_string(full.size()) + " bytes its header describes"},
        {full.size() - 1, "it holds " + std::to_string(full.size() - 1) + " of the"},
        {100, "it is cut: its 100 bytes are shorter than a program's 646-byte header"},
    };
    for (const auto& c : cuts) {
        SCOPED_TRACE(c.size);
        const std::string cut = full.substr(0, c.size);
        WriteWholeFile(ProgramFile("short"), cut);
        Messages();
        EXPECT_EQ(Open("short"), 0);
        EXPECT_EQ(PrgLoaded, 0);
        const auto m = Messages();
        ASSERT_EQ(m.size(), 1u) << ::testing::PrintToString(m);
        EXPECT_NE(m[0].find("short.prg\" can't be opened: it is cut: "), std::string::npos) << m[0];
        EXPECT_NE(m[0].find(c.says), std::string::npos) << m[0];
        EXPECT_EQ(ReadWholeFile(ProgramFile("short")), cut);
    }
    WriteWholeFile(ProgramFile("short"), full);
    ASSERT_EQ(Open("short"), 1);
    EXPECT_EQ(PrgCell(1, 1).type, 2u);
    EXPECT_EQ(PrgCell(90, 40).type, 2u);
    EXPECT_EQ(Prg.intVars[0].count, 5u);
}

TEST_F(PrgFileTest, ANameThatIsNoPlainFileNameIsRefused) {
    for (const char* name : {"../prg", "a/b", "a\\b", "..", "", "c:x"}) {
        EXPECT_EQ(Open(name), 0) << name;
        EXPECT_EQ(Messages().size(), 1u) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "prg.prg"));
    EXPECT_TRUE(std::filesystem::is_empty(dir_.path() / "cs"));
}

// The screens close the program through the hook the script hands them at start-up: leaving
// the script screen (mode 29) closes it, leaving any other screen keeps it.
TEST_F(PrgFileTest, LeavingTheScriptScreenClosesTheProgram) {
    for (const int leaving : {29, 6}) {
        ASSERT_EQ(Open("prg001"), 1);
        PrgChanged = 0;
        doc()->screenMode = leaving;
        SetViewMode(doc(), 36);  // leaves the old mode and shows nothing new
        EXPECT_EQ(PrgLoaded, leaving == 29 ? 0 : 1) << leaving;
        if (PrgLoaded) ClosePrgProgram();
    }
    EXPECT_TRUE(Messages().empty());
}

}  // namespace
}  // namespace scripttest
