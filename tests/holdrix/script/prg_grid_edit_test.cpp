// The grid edits of the script editor on programs built from listings: columns and rows
// inserted and deleted with the start cell following and FORs stretching and shrinking, the
// refusals with their warnings (answered through the program's message box), the IF diamond
// and its removal, and the V-count program drawn with these edits alone.
#include <algorithm>
#include <sstream>

#include "headless_ui.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/resources/program_resources.h"
#include "holdrix/script/prg_commands.h"
#include "holdrix/script/prg_dialogs.h"
#include "platform/ui/automation.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"
#include "script_fixture.h"

namespace scripttest {
namespace {

// Runs the script editor's edits without a screen and compares the grid as text. Load writes a
// listing and opens it as program "g", Column, Row or At sets the global PrgMarks, and Edit runs
// one operation with an answer ready for its warning box and returns the warning's text. Cells
// then turns the global Prg back into listing lines. A mark has to be set before the edit that
// reads it. The last two tests add user variables and fill in the number dialogs instead of
// editing the grid.
class PrgGridEditTest : public ScriptTest {
protected:
    // The warnings and dialogs are built from the program's resources, so the resources and the
    // instance handle are in place before the base fixture starts.
    void SetUp() override {
        testsupport::ResetHeadlessUi();
        InstallProgramResources();
        ProgramInstance = plat::GetModuleHandle(nullptr);
        ScriptTest::SetUp();
    }
    // Steps left over from a test are dropped first, so they can't answer a box in the next one.
    // The thread's UI state is reset last, after the base fixture has finished.
    void TearDown() override {
        plat::ClearAutomationScript();
        ScriptTest::TearDown();
        plat::ResetThreadUi();
    }
    // The same name is used each time, so a new listing replaces the program before it. A failed
    // ASSERT ends only this helper, not the test that called it.
    void Load(const std::string& listing) {
        PrgChanged = 0;  // the program before goes without the save question
        WriteListing("g", listing);
        ASSERT_EQ(Open("g"), 1) << ::testing::PrintToString(Messages());
    }
    // The edit with its warning answered; the warning's text ("" when none was shown).
    std::string Edit(int (*edit)(), int* result = nullptr) {
        // The answer is queued before the edit because the warning box would otherwise wait for
        // one. An edit that shows no warning leaves these steps unused, and they are cleared right
        // after it.
        EXPECT_TRUE(plat::SetAutomationScript("timeout 5000\ndialog 277\nclick 1\n", nullptr));
        // Empties the record, so that only boxes shown by this edit are found below.
        plat::TakeAutomationRecord();
        const int r = edit();
        if (result) *result = r;
        plat::ClearAutomationScript();
        std::string text;
        // If an edit showed several boxes, the text of the last one would be returned.
        for (const auto& e : plat::TakeAutomationRecord())
            if (e.kind == "message-box") text = e.caption + ": " + e.text;
        return text;
    }
    // The three mark helpers reset the whole structure first, so exactly one kind of mark is set
    // and an earlier one can't steer the edit.
    static void Column(int c) { PrgMarks = PRG_MARKS{}; PrgMarks.column = 1; PrgMarks.columnAt = c; }
    static void Row(int r) { PrgMarks = PRG_MARKS{}; PrgMarks.row = 1; PrgMarks.rowAt = r; }
    static void At(int r, int c) {
        PrgMarks = PRG_MARKS{};
        PrgMarks.cell = 1;
        PrgMarks.cellRow = r;
        PrgMarks.cellColumn = c;
    }
    // The start and cell lines of the loaded program's listing, and its used size.
    static std::string Cells() {
        // Going through the listing leaves out the variable lines and gives cells in row order.
        // The used size is added from the header, so an edit that moves cells but forgets the
        // header fails the comparison too.
        std::istringstream in(PrgListing(Prg, "g"));
        std::string out;
        for (std::string line; std::getline(in, line);)
            if (line.rfind("cell ", 0) == 0 || line.rfind("start ", 0) == 0) out += line + "\n";
        return out + "used " + std::to_string(Prg.header.usedColumns) + " x " + std::to_string(Prg.header.usedRows) + "\n";
    }
};

// Cells are named row first, but steps are given column first: "cell 1 1 8 main 0 1" is a path at
// row 1, column 1 leading one row down, and "main 1 0" leads one column right. The used size is
// also columns first and counts from 0, so cells in column 1 over two rows use 2 x 2.
const char* const kNewProgram = "start 0 1\ncell 0 1 1 main 0 1\ncell 1 1 2\n";

// start, three downward paths, stop, in column 1.
const char* const kColumn =
    "start 0 1\ncell 0 1 1 main 0 1\ncell 1 1 8 main 0 1\ncell 2 1 8 main 0 1\ncell 3 1 8 main 0 1\ncell 4 1 2\n";

TEST_F(PrgGridEditTest, ANewProgramMarkedAtRowZeroGainsAPathCell) {
    Load(kNewProgram);
    // A new row goes in below the marked one: the start stays in row 0 and the stop moves from row
    // 1 to row 2.
    Row(0);
    EXPECT_EQ(Edit(InsertPrgRow), "");
    EXPECT_EQ(Cells(), "start 0 1\ncell 0 1 1 main 0 1\ncell 1 1 8 main 0 1\ncell 2 1 2\nused 2 x 3\n");
    EXPECT_EQ(PrgChanged, 1);
    // The path takes an expression, which a run passes.
    At(1, 1);
    EXPECT_EQ(Edit(InsertPrgExpression), "");
    EXPECT_EQ(PrgCell(1, 1).type, static_cast<std::uint32_t>(kCellExpression));
    // Instructions take their number from a counter in the header, so the first one inserted into
    // a new program gets 1.
    EXPECT_EQ(PrgCell(1, 1).number, 1);
}

TEST_F(PrgGridEditTest, ColumnsMoveWithTheStartAndComeBack) {
    Load(kColumn);
    const std::string before = Cells();
    // A new column goes in at the mark, unlike a row: column 1 itself moves to column 2, and the
    // start position moves with it.
    Column(1);
    EXPECT_EQ(Edit(InsertPrgColumn), "");
    EXPECT_EQ(Cells(),
              "start 0 2\ncell 0 2 1 main 0 1\ncell 1 2 8 main 0 1\ncell 2 2 8 main 0 1\ncell 3 2 8 main 0 1\n"
              "cell 4 2 2\nused 3 x 5\n");
    // Column 1 is empty now, so it may be deleted, and the cells and the start move back left.
    Column(1);
    EXPECT_EQ(Edit(DeletePrgColumn), "");
    EXPECT_EQ(Cells(), before);
    // A column whose left neighbour leads on gets horizontal paths pointing its way.
    Load("start 0 0\ncell 0 0 1 main 1 0\ncell 0 1 11 main 0 1\ncell 1 1 2\n");
    Column(1);
    EXPECT_EQ(Edit(InsertPrgColumn), "");
    // Only row 0 gets a path in the new column. In row 1 the left neighbour is empty, so the new
    // cell stays empty.
    EXPECT_EQ(Cells(), "start 0 0\ncell 0 0 1 main 1 0\ncell 0 1 7 main 1 0\ncell 0 2 11 main 0 1\ncell 1 2 2\nused 3 x 2\n");
}

TEST_F(PrgGridEditTest, RowsInsideAForStretchAndShrinkIt) {
    // The second steps tie the two ends of the FOR together: +2 from row 1 reaches row 3 and -2
    // leads back. They must stay equal with opposite signs, or the loop would jump to a wrong
    // cell.
    Load("int i 1\nstart 0 1\ncell 0 1 1 main 0 1\ncell 1 1 3 main 0 1 second 0 2 num 1\ncell 2 1 8 main 0 1\n"
         "cell 3 1 4 main 0 1 second 0 -2 num 1\ncell 4 1 2\n");
    const std::string before = Cells();
    Row(1);
    EXPECT_EQ(Edit(InsertPrgRow), "");
    EXPECT_EQ(Cells(),
              "start 0 1\ncell 0 1 1 main 0 1\ncell 1 1 3 main 0 1 second 0 3 num 1\ncell 2 1 8 main 0 1\n"
              "cell 3 1 8 main 0 1\ncell 4 1 4 main 0 1 second 0 -3 num 1\ncell 5 1 2\nused 2 x 6\n");
    // Deleting takes out the marked row itself, so the row inserted below mark 1 is removed with
    // mark 2. Both steps go back from 3 to 2.
    Row(2);
    EXPECT_EQ(Edit(DeletePrgRow), "");
    EXPECT_EQ(Cells(), before);
}

TEST_F(PrgGridEditTest, RefusedEditsWarnAndLeaveTheGrid) {
    // The refusals follow from the room an instruction needs. A FOR takes two cells in its column,
    // so the last path above the stop is too short for it. An IF takes two rows and the columns on
    // both sides, so column 0, an occupied cell beside it or a missing second row rule it out. At
    // column 49 and row 99 nothing lies beyond the mark either, but the range warning is the one
    // expected.
    const struct {
        const char* what;
        const char* listing;
        // The marks are lambdas without captures, which turn into plain function pointers. They
        // can call At, Row and Column because those are static.
        void (*mark)();
        int (*edit)();
        // In the two phase-error cases one end of the FOR points wrong before the edit. A start in
        // row 1 with step 4 aims at row 5 while its end is in row 3, and an end in row 3 with step
        // -3 aims at row 0 while its start is in row 1. The edit has to notice this before it
        // moves a row.
        const char* warning;
    } cases[] = {
        {"expression on the start", kColumn, [] { At(0, 1); }, InsertPrgExpression, "Can't insert the expression!"},
        {"expression on the stop", kColumn, [] { At(4, 1); }, InsertPrgExpression, "Can't insert the expression!"},
        {"expression on a horizontal path", "start 0 0\ncell 0 0 1 main 1 0\ncell 0 1 7 main 1 0\ncell 0 2 2\n",
         [] { At(0, 1); }, InsertPrgExpression, "Can't insert the expression!"},
        {"FOR on the last path above the stop", kColumn, [] { At(3, 1); }, InsertPrgForCycle,
         "Can't insert the for cicle!"},
        {"IF in column 0", "start 0 0\ncell 0 0 1 main 0 1\ncell 1 0 8 main 0 1\ncell 2 0 8 main 0 1\ncell 3 0 2\n",
         [] { At(1, 0); }, InsertPrgIf, "Can't insert the 'IF' instruction!"},
        {"IF beside a cell", "start 0 1\ncell 0 1 1 main 0 1\ncell 1 1 8 main 0 1\ncell 2 1 8 main 0 1\ncell 2 2 8\ncell 3 1 2\n",
         [] { At(1, 1); }, InsertPrgIf, "Can't insert the 'IF' instruction!"},
        {"IF on the last path", kColumn, [] { At(3, 1); }, InsertPrgIf, "Can't insert the 'IF' instruction!"},
        {"delete a path", kColumn, [] { At(2, 1); }, DeletePrgInstruction, "There is not instruction!"},
        {"delete a column with a start", kColumn, [] { Column(1); }, DeletePrgColumn, "Can't delete the marked column!"},
        {"insert a column right of everything", kColumn, [] { Column(2); }, InsertPrgColumn,
         "There is not instruction in the right side!"},
        {"delete a column right of everything", kColumn, [] { Column(3); }, DeletePrgColumn,
         "There is not instruction in the right side!"},
        {"insert a column at the right edge", kColumn, [] { Column(49); }, InsertPrgColumn, "Out of range (right)!"},
        {"delete a row with the start", kColumn, [] { Row(0); }, DeletePrgRow, "Can't delete the marked row!"},
        {"insert a row under the stop", kColumn, [] { Row(4); }, InsertPrgRow, "There is not instruction in the down side!"},
        {"insert a row at the bottom edge", kColumn, [] { Row(99); }, InsertPrgRow, "Out of range (down)!"},
        {"delete a row under the stop", kColumn, [] { Row(5); }, DeletePrgRow, "There is not instruction in the down side!"},
        {"delete a FOR with a body", "int i 1\nstart 0 1\ncell 0 1 1 main 0 1\ncell 1 1 3 main 0 1 second 0 2 num 1\n"
                                     "cell 2 1 5 main 0 1 num 2\ncell 3 1 4 main 0 1 second 0 -2 num 1\ncell 4 1 2\n",
         [] { At(1, 1); }, DeletePrgInstruction, "The path isn't clear!"},
        {"delete an IF with an expression in a branch",
         "start 0 1\ncell 0 1 1 main 0 1\ncell 1 1 6 main 1 0 second -1 0 num 1\ncell 1 0 11 main 0 1\n"
         "cell 1 2 9 main 0 1\ncell 2 0 12 main 1 0\ncell 2 1 13 main 0 1\ncell 2 2 5 main 0 1 num 2\n"
         "cell 3 2 10 main -1 0\ncell 3 1 2\n",
         [] { At(1, 1); }, DeletePrgInstruction, "The path isn't clear!"},
        {"a FOR start that misses by two", "int i 1\nstart 0 1\ncell 0 1 1 main 0 1\ncell 1 1 3 main 0 1 second 0 4 num 1\n"
                                         "cell 2 1 8 main 0 1\ncell 3 1 4 main 0 1 second 0 -2 num 1\ncell 4 1 2\n",
         [] { Row(2); }, InsertPrgRow, "Phase error in the FOR (START) instruction!"},
        {"a FOR start that a deleted row leaves behind",
         "int i 1\nstart 0 1\ncell 0 1 1 main 0 1\ncell 1 1 3 main 0 1 second 0 2 num 1\ncell 2 1 8 main 0 1\n"
         "cell 3 1 4 main 0 1 second 0 -3 num 1\ncell 4 1 2\n",
         [] { Row(2); }, DeletePrgRow, "Phase error in the FOR (END) instruction!"},
    };
    for (const auto& c : cases) {
        Load(c.listing);
        // Cleared again after opening, so a set flag at the end of the case can only come from the
        // edit.
        PrgChanged = 0;
        const std::string before = Cells();
        const PRG_HEADER_TYPE header = Prg.header;
        c.mark();
        int result = 0;
        EXPECT_EQ(Edit(c.edit, &result), std::string("Warning: ") + c.warning) << c.what;
        EXPECT_EQ(result, -1) << c.what;
        EXPECT_EQ(Cells(), before) << c.what;
        // A refused edit must not use up an instruction number either, which the cell text alone
        // wouldn't show.
        EXPECT_EQ(Prg.header.instructionCounter, header.instructionCounter) << c.what;
        EXPECT_EQ(PrgChanged, 0) << c.what;
    }
}

TEST_F(PrgGridEditTest, TheIfDiamondGoesInAndOutAndARowUnderItKeepsBothBranches) {
    Load(kColumn);
    const std::string before = Cells();
    // The IF replaces the paths in rows 1 and 2. Its main step goes right through (1,2) and (2,2),
    // its second step goes left through (1,0) and (2,0), and both meet at (2,1), which leads on
    // down.
    At(1, 1);
    EXPECT_EQ(Edit(InsertPrgIf), "");
    EXPECT_EQ(Cells(),
              "start 0 1\ncell 0 1 1 main 0 1\ncell 1 0 11 main 0 1\ncell 1 1 6 main 1 0 second -1 0 num 1\n"
              "cell 1 2 9 main 0 1\ncell 2 0 12 main 1 0\ncell 2 1 13 main 0 1\ncell 2 2 10 main -1 0\n"
              "cell 3 1 8 main 0 1\ncell 4 1 2\nused 3 x 5\n");
    // A row under the IF: both branches go on down, the new middle cell is a path.
    Row(1);
    EXPECT_EQ(Edit(InsertPrgRow), "");
    EXPECT_EQ(Cells(),
              "start 0 1\ncell 0 1 1 main 0 1\ncell 1 0 11 main 0 1\ncell 1 1 6 main 1 0 second -1 0 num 1\n"
              "cell 1 2 9 main 0 1\ncell 2 0 8 main 0 1\ncell 2 1 8 main 0 1\ncell 2 2 8 main 0 1\n"
              "cell 3 0 12 main 1 0\ncell 3 1 13 main 0 1\ncell 3 2 10 main -1 0\ncell 4 1 8 main 0 1\ncell 5 1 2\n"
              "used 3 x 6\n");
    // Deleting the IF leaves its column as paths down to the join row.
    At(1, 1);
    EXPECT_EQ(Edit(DeletePrgInstruction), "");
    EXPECT_EQ(Cells(),
              "start 0 1\ncell 0 1 1 main 0 1\ncell 1 1 8 main 0 1\ncell 2 1 8 main 0 1\ncell 3 1 8 main 0 1\n"
              "cell 4 1 8 main 0 1\ncell 5 1 2\nused 2 x 6\n");
    Row(1);
    EXPECT_EQ(Edit(DeletePrgRow), "");
    EXPECT_EQ(Cells(), before);
}

TEST_F(PrgGridEditTest, AForWithAnEmptyBodyIsDeletedToPaths) {
    Load(kColumn);
    const std::string before = Cells();
    At(1, 1);
    EXPECT_EQ(Edit(InsertPrgForCycle), "");
    // With nothing between them the two ends are neighbours, so their steps are 1 and -1.
    EXPECT_EQ(PrgCell(1, 1).secondRowStep, 1);
    EXPECT_EQ(PrgCell(2, 1).secondRowStep, -1);
    At(1, 1);
    EXPECT_EQ(Edit(DeletePrgInstruction), "");
    EXPECT_EQ(Cells(), before);
    // The counter keeps its value after the deletion, so the next instruction gets 2 and no number
    // is given out twice.
    EXPECT_EQ(Prg.header.instructionCounter, 1);
}

// The V-count program's shape drawn with the edits from a new program: a FOR over the beats,
// the label masked with V_CODE, an IF whose "y" branch counts.
TEST_F(PrgGridEditTest, TheVCountProgramIsDrawnFromANewProgram) {
    Load(kNewProgram);
    int result = 0;
    // Sets the mark, runs the edit and expects it to pass without a warning. A step that fails
    // here would make the steps after it work on the wrong cells.
    auto edit = [&](void (*mark)(), int (*op)()) {
        mark();
        EXPECT_EQ(Edit(op, &result), "");
        EXPECT_EQ(result, 1);
    };
    // A new program has no path between start and stop. Two added rows give the FOR the two cells
    // it needs, in rows 1 and 2.
    edit([] { Row(0); }, InsertPrgRow);
    edit([] { Row(0); }, InsertPrgRow);
    edit([] { At(1, 1); }, InsertPrgForCycle);
    // Inserting below the FOR's start three times puts rows 2 to 4 into its body and moves its end
    // from row 2 to row 5.
    for (int k = 0; k < 3; ++k) edit([] { Row(1); }, InsertPrgRow);
    edit([] { At(2, 1); }, InsertPrgExpression);
    // The IF takes rows 3 and 4, the rest of the body. The row added next opens its branches,
    // which moves the join to row 5 and the FOR's end to row 6, so the FOR's step becomes 5.
    edit([] { At(3, 1); }, InsertPrgIf);
    edit([] { Row(3); }, InsertPrgRow);
    edit([] { At(4, 2); }, InsertPrgExpression);
    // The numbers follow the order of insertion: the FOR has 1 at both of its ends, the masking
    // expression 2, the IF 3 and the counting expression 4.
    EXPECT_EQ(Cells(),
              "start 0 1\ncell 0 1 1 main 0 1\ncell 1 1 3 main 0 1 second 0 5 num 1\ncell 2 1 5 main 0 1 num 2\n"
              "cell 3 0 11 main 0 1\ncell 3 1 6 main 1 0 second -1 0 num 3\ncell 3 2 9 main 0 1\n"
              "cell 4 0 8 main 0 1\ncell 4 1 8 main 0 1\ncell 4 2 5 main 0 1 num 4\n"
              "cell 5 0 12 main 1 0\ncell 5 1 13 main 0 1\ncell 5 2 10 main -1 0\n"
              "cell 6 1 4 main 0 1 second 0 -5 num 1\ncell 7 1 2\nused 3 x 8\n");
}

TEST_F(PrgGridEditTest, UserVariablesTakeTheirSizeAndAFullTableWarns) {
    Load(kNewProgram);
    // A variable holds 1 to 200000 elements. The cases take both limits and the first value
    // outside each.
    static const struct {
        long count;
        bool isDouble;
        const char* warning;
    } cases[] = {{0, false, "Block size is out of range!"},
                 {200001, true, "Block size is out of range!"},
                 {200000, true, ""},
                 {1, false, ""}};
    for (const auto& c : cases) {
        // Edit takes a plain function pointer, so its lambda can't capture the case. It reaches
        // the case through a static pointer instead, which is initialised only on the first pass
        // and therefore set again on the next line.
        static const auto* current = &c;
        current = &c;
        int result = 0;
        const std::string shown = Edit([] { return AddPrgUserVariable("x", current->count, current->isDouble); }, &result);
        EXPECT_EQ(shown, *c.warning ? std::string("Warning: ") + c.warning : "") << c.count;
        EXPECT_EQ(result, *c.warning ? -1 : 1) << c.count;
    }
    // The refused size took no slot: the accepted double variable is in entry 0 and entry 1 is
    // still free.
    EXPECT_EQ(Prg.doubleVars[0].count, 200000u);
    EXPECT_EQ(Prg.intVars[0].count, 1u);
    EXPECT_FALSE(Prg.doubleVars[1].inUse);
    EXPECT_EQ(Edit([] { return AddPrgUserVariable("", 1, false); }), "Warning: The variable has no name!");
    EXPECT_FALSE(Prg.intVars[1].inUse);
    // The integer table holds 50: the 51st is refused with a warning and nothing changes.
    for (int i = 1; i < 50; ++i) EXPECT_EQ(AddPrgUserVariable("n", 1, false), 1);
    // The variable x and the 49 named n fill the table. Equal names are therefore accepted; only
    // an empty name is refused.
    EXPECT_EQ(Edit([] { return AddPrgUserVariable("last", 1, false); }),
              "Warning: The table of the integer variables is full!");
    EXPECT_EQ(std::count_if(Prg.intVars.begin(), Prg.intVars.end(), [](const auto& e) { return e.inUse != 0; }), 50);
}

TEST_F(PrgGridEditTest, NumberFieldsTakeTheirWholeText) {
    Load(kNewProgram);
    // "12x" is refused with the dialog kept open; "-12" is taken.
    ASSERT_TRUE(plat::SetAutomationScript(
        "timeout 5000\ndialog 3106\nset 1001 12x\nclick 1\ndialog 277\nclick 1\nset 1001 -12\nclick 1\n", nullptr));
    plat::TakeAutomationRecord();
    std::int32_t value = 0;
    EXPECT_EQ(PrgAskConstValue(&value), 1);
    EXPECT_EQ(value, -12);
    // All steps were used, including the second entry of the number. That shows the dialog stayed
    // open after the warning.
    EXPECT_TRUE(plat::AutomationFinished());
    std::vector<std::string> shown;
    for (const auto& e : plat::TakeAutomationRecord())
        if (e.kind == "message-box") shown.push_back(e.text);
    EXPECT_EQ(shown, std::vector<std::string>{"The value isn't a number!"});
    // A size that is no number is out of range.
    ASSERT_TRUE(plat::SetAutomationScript(
        "timeout 5000\ndialog 3104\nset 1001 big\nset 1002 5x\ncheck 1003 1\nclick 1\n", nullptr));
    PRG_VARIABLE_ANSWER answer;
    // Unlike the constant's dialog, this one closes on a bad number and passes it on as 0, not as
    // the 5 it begins with. AddPrgUserVariable refuses a size of 0.
    EXPECT_EQ(PrgAskUserVariable(&answer), 1);
    EXPECT_STREQ(answer.name, "big");
    EXPECT_EQ(answer.count, 0);
    EXPECT_TRUE(answer.isDouble);
}

}  // namespace
}  // namespace scripttest
