// The interpreter: arithmetic and stores of EXPRESSION, the relations of IF and both of its
// exits, FOR loops, and the guards that end a walk with one message.
#include <climits>
#include <cstring>

#include "script_fixture.h"

namespace scripttest {
namespace {

// Each test writes a small program as listing text, has it opened and run through Run, and then
// reads what the run left in the global tables: variables in Prg, the final position, step count
// and failure flag in PrgRun, and the messages shown.
class PrgInterpreterTest : public ScriptTest {
protected:
    // Builds, opens and runs a listing; the messages it showed.
    std::vector<std::string> Run(const std::string& listing) {
        // The result is thrown away on purpose: it takes the messages left from before, so that
        // the list returned at the end belongs to this run alone.
        Messages();
        WriteListing("t", listing);
        // The text after << is evaluated only when the check fails, so a passing check doesn't use
        // up messages that the caller wants to see. The checks here are EXPECT and not ASSERT
        // because ASSERT needs a function that returns void.
        EXPECT_EQ(Open("t"), 1) << ::testing::PrintToString(Messages());
        // 1 is expected for refused programs too, since the refusal test also comes through here.
        // Whether the walk failed is told by PrgRun.failed and the messages, not by this result.
        EXPECT_EQ(RunPrgProgram(), 1);
        return Messages();
    }
    // A column of cells under the start cell at (0, 1), each moving down, then a stop cell.
    static std::string Column(const std::string& variables, const std::vector<std::string>& cells) {
        // An exit gives the column step first and the row step second, so "main 0 1" goes one row
        // down in the same column.
        std::string l = variables + "cell 0 1 1 main 0 1\n";
        int row = 1;
        // The first entry of cells lands in row 1, the second in row 2, which is the row the
        // expected messages name. A cell that brings its own "main" keeps it; the others get the
        // step down appended.
        for (const auto& c : cells)
            l += "cell " + std::to_string(row++) + " 1 " + c + (c.find("main") == std::string::npos ? " main 0 1" : "") + "\n";
        // After the loop, row is the first free one: three cells fill rows 1 to 3 and the stop
        // cell (type 2) stands in row 4.
        return l + "cell " + std::to_string(row) + " 1 2\n";
    }
    // Finds an integer variable of the open program by name among the entries in use and reads one
    // element of its data. The element must lie below the count the listing declared.
    static std::int32_t Int(const char* name, int element = 0) {
        for (const auto& e : Prg.intVars)
            if (e.inUse && std::strcmp(e.name, name) == 0) return static_cast<std::int32_t*>(e.data)[element];
        // The returned 0 could pass for an expected value, so the missing name is recorded as a
        // failure of its own.
        ADD_FAILURE() << "no integer " << name;
        return 0;
    }
    static double Dbl(const char* name, int element = 0) {
        for (const auto& e : Prg.doubleVars)
            if (e.inUse && std::strcmp(e.name, name) == 0) return static_cast<double*>(e.data)[element];
        ADD_FAILURE() << "no double " << name;
        return 0;
    }
};

// The order and the counts matter: raw operands name a variable by its entry in the table, so y is
// entry 1 of table 10, and the three elements of y give the range 0 .. 2 in the index messages.
const char* const kVariables = "int x 1\nint y 3\ndouble d 2\n";

TEST_F(PrgInterpreterTest, ExpressionsComputeAndStore) {
    // Together these two cells leave 2.9 in d[0] using whole constants: 29 is stored, then divided
    // by 10 as a double.
    const std::string toD29 = "5 A double:d B const:29", div10 = "5 op 4 A double:d B double:d C const:10";
    const struct {
        const char* what;
        std::vector<std::string> cells;
        // The expected x follows 32-bit arithmetic. 65536 * 65537 is 2^32 + 65536, of which 65536
        // remains; -7 / 2 is cut toward zero to -3; INT_MIN / -1 would be 2^31, which doesn't fit,
        // and has to give INT_MIN again. In the index case x is 2, y[2] becomes 9, and x then
        // reads it back.
        std::int32_t x;
    } cases[] = {
        {"2.9 to an integer", {toD29, div10, "5 A int:x B double:d"}, 2},
        {"-2.9 to an integer", {"5 A double:d B const:-29", div10, "5 A int:x B double:d"}, -2},
        {"7 / 2", {"5 op 4 A int:x B const:7 C const:2"}, 3},
        {"-7 / 2", {"5 op 4 A int:x B const:-7 C const:2"}, -3},
        {"INT_MIN / -1", {"5 op 4 A int:x B const:-2147483648 C const:-1"}, INT_MIN},
        {"INT_MAX + 1 wraps", {"5 op 1 A int:x B const:2147483647 C const:1"}, INT_MIN},
        {"INT_MIN - 1 wraps", {"5 op 2 A int:x B const:-2147483648 C const:1"}, INT_MAX},
        {"65536 * 65537 wraps", {"5 op 3 A int:x B const:65536 C const:65537"}, 65536},
        {"12 & 10", {"5 op 5 A int:x B const:12 C const:10"}, 8},
        {"12 | 10", {"5 op 6 A int:x B const:12 C const:10"}, 14},
        {"a double operand read at its own width as data type 1", {toD29, div10, "5 A int:x B raw:1,1,11,0"}, 2},
        {"an integer read as data type 2", {"5 A int:y B const:7", "5 A int:x B raw:1,2,10,1"}, 7},
        {"element index from a variable", {"5 A int:x B const:2", "5 A int:y iA int:x B const:9", "5 A int:x B int:y iB const:2"}, 9},
        {"a system variable and a define", {"5 op 1 A int:x B sys:qrs_num C def:A_CODE"}, 3 + 4097},
        {"an output element", {"5 A out:bar_100b iA const:99 B const:5", "5 A int:x B out:bar_100b iB const:99"}, 5},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(Run(Column(kVariables, c.cells)).empty()) << c.what;
        EXPECT_EQ(Int("x"), c.x) << c.what;
    }
    // Double arithmetic.
    EXPECT_TRUE(Run(Column(kVariables, {toD29, div10, "5 op 3 A double:d iA const:1 B double:d C const:-2"})).empty());
    // The comparison allows for rounding in the last places, since 2.9 has no exact binary form.
    // Element 1 is 2.9 * -2 = -5.8, and element 0 must survive that store.
    EXPECT_DOUBLE_EQ(Dbl("d", 0), 2.9);
    EXPECT_DOUBLE_EQ(Dbl("d", 1), -5.8);
}

TEST_F(PrgInterpreterTest, EveryRefusalShowsOneMessageAndEndsTheWalk) {
    // Each case: x := 5 first, the refused cell, then y := 1, which must not run.
    const struct {
        // Goes into row 2 of the column, so the messages that name a position say row 2, column 1.
        const char* cell;
        // Compared letter for letter after the prefix "ERROR: ", so a change to the wording or
        // spelling of a message in the interpreter has to be made here as well.
        const char* message;
    } cases[] = {
        {"5 op 4 A int:x B const:7 C const:0", "devide by zero (2)!"},
        {"5 op 4 A double:d B const:7 C const:0", "devide by zero (1)!"},
        {"5 op 5 A double:d B const:7 C const:1", "relation error (1)!"},
        {"5 op 6 A double:d B const:7 C const:1", "relation error (1)!"},
        {"5 A sys:qrs_num B const:1", "SI_VAR write error (1)!"},
        {"5 A def:N_CODE B const:1", "SI_VAR write error (1)!"},
        {"5 A const:3 B const:1", "I_CONST write error!"},
        {"5 A raw:1,1,11,0 B const:1", "type error (3)!"},
        {"5 A raw:1,2,10,0 B const:1", "type error (1)!"},
        {"5 A raw:1,2,14,0 B const:1", "type error (1)!"},
        {"5 A int:x", "EXPRESSION parameter absent!"},
        {"5 op 1 A int:x B const:1", "EXPRESSION parameter absent!"},
        {"5 B const:1", "EXPRESSION parameter absent!"},
        {"5 op 9 A int:x B const:1 C const:1", "The operator 9 of cell (row 2, column 1) is unknown!"},
        {"5 A int:y iA const:3 B const:1", "The index 3 of \"y\" in cell (row 2, column 1) is outside 0 .. 2!"},
        {"5 A int:y iA const:-1 B const:1", "The index -1 of \"y\" in cell (row 2, column 1) is outside 0 .. 2!"},
        {"5 A int:x B sys:qrs_type iB const:3", "The index 3 of \"qrs_type\" in cell (row 2, column 1) is outside 0 .. 2!"},
        {"5 A int:x B raw:1,1,10,7", "Operand B of cell (row 2, column 1) names no variable (table 10, entry 7)!"},
        {"5 A int:x B raw:1,1,12,12", "Operand B of cell (row 2, column 1) names no variable (table 12, entry 12)!"},
        {"6 main 0 1 A int:x B const:1", "REL2 absent!"},
        {"6 rel 9 A int:x", "IF parameter absent!"},
        {"6 rel 7 A double:d B const:1", "relation error (2)!"},
        {"6 rel 8 A double:d B const:1", "relation error (2)!"},
        {"3 A double:d B const:0 C const:1", "FOR(A.. var not UserInt type!"},
        {"3 A int:x B const:0", "FOR variables incomplete!"},
        {"20", "cell (row 2, column 1) holds the cell type 20, outside 1 .. 13!"},
        {"0", "cell (row 2, column 1) holds the cell type 0, outside 1 .. 13!"},
    };
    for (const auto& c : cases) {
        const auto m = Run(Column(kVariables, {"5 A int:x B const:5", c.cell, "5 A int:y B const:1"}));
        // Comparing the whole list checks the count as well as the text: a second message after
        // the refusal would fail here.
        EXPECT_EQ(m, std::vector<std::string>{"ERROR: " + std::string(c.message)}) << c.cell;
        // A 5 shows that the cell before the refusal ran and that the refused cell stored nothing.
        // The FOR without C, for instance, must not have set x to its B of 0 before it found C
        // absent.
        EXPECT_EQ(Int("x"), 5) << c.cell;
        EXPECT_EQ(Int("y"), 0) << c.cell;
        EXPECT_EQ(PrgRun.row, 2) << c.cell;  // the position stays on the refusing cell
        EXPECT_EQ(PrgRun.failed, 1) << c.cell;
    }
}

// IF at (3, 1): its main exit goes down to a := 1 and a stop; its second exit enters the
// vertical path at (3, 2), which leads down to b := 1 and a stop.
std::string IfProgram(const std::string& setup1, const std::string& setup2, const std::string& test) {
    // The two setup cells fill rows 1 and 2, so a test can prepare both x and d before the IF in
    // row 3. Since a and b start at 0 and each path sets just one of them, the pair shows which
    // exit was taken.
    return std::string(kVariables) + "int a 1\nint b 1\n" +
           "cell 0 1 1 main 0 1\n"
           "cell 1 1 " + setup1 + " main 0 1\n"
           "cell 2 1 " + setup2 + " main 0 1\n"
           "cell 3 1 6 main 0 1 second 1 0 " + test + "\n"
           "cell 3 2 8 main 0 1\n"
           "cell 4 1 5 main 0 1 A int:a B const:1\n"
           "cell 5 1 2\n"
           "cell 4 2 5 main 0 1 A int:b B const:1\n"
           "cell 5 2 2\n";
}

TEST_F(PrgInterpreterTest, IfTakesTheMainExitWhenTheRelationHoldsAndTheSecondWhenNot) {
    // Stands in row 2 for all cases, so d[0] is 2.9 at every IF, while d[1] keeps the 0 of a
    // cleared variable.
    const std::string d29 = "5 op 4 A double:d B const:29 C const:10";
    const struct {
        const char* setup;  // x or d
        const char* test;
        // The type of A decides how the two sides are compared. With integer A, 2.9 is cut to 2
        // and equals x = 2; with double A, 2.9 stays and differs from 2. Relation 9 between 2 and
        // -2147483648 must be false, although a 32-bit difference would wrap to a negative number
        // and look like "less".
        bool holds;
    } cases[] = {
        {"5 A int:x B const:2", "rel 11 A int:x B double:d", true},   // B 2.9 read as 2
        {"5 A int:x B const:3", "rel 11 A int:x B double:d", false},
        {"5 A int:x B const:2", "rel 9 A int:x B const:5", true},
        {"5 A int:x B const:2", "rel 10 A int:x B const:5", false},
        {"5 A int:x B const:2", "rel 7 A int:x B const:0", false},
        {"5 A int:x B const:2", "rel 7 A int:x B const:-1", true},
        {"5 A int:x B const:2", "rel 8 A int:x B const:0", true},
        {"5 A int:x B const:0", "rel 8 A int:x B const:0", false},
        {"5 A int:x B const:2", "rel 12 A int:x B const:2", false},
        {"5 A int:x B const:2", "rel 13 A int:x B const:2", true},
        {"5 A int:x B const:-3", "rel 14 A int:x B const:2", false},
        {"5 A int:x B const:2", "rel 15 A int:x B const:2", false},  // outside 7..14: false
        {"5 A int:x B const:2", "rel 9 A int:x B const:-2147483648", false},
        {"5 A int:x B const:0", "rel 10 A double:d B const:2", true},  // 2.9 > 2
        {"5 A int:x B const:0", "rel 11 A double:d B const:2", false},
        {"5 A int:x B const:0", "rel 12 A double:d B const:3", true},
        {"5 A int:x B const:0", "rel 13 A double:d B int:x", false},
        {"5 A int:x B const:0", "rel 14 A double:d iA const:1 B const:0", true},  // d[1] is 0
    };
    for (const auto& c : cases) {
        // No message may appear even for relation 15: a number outside the known relations counts
        // as false and takes the second exit, without ending the walk as an error.
        EXPECT_TRUE(Run(IfProgram(c.setup, d29, c.test)).empty()) << c.test;
        EXPECT_EQ(Int("a"), c.holds ? 1 : 0) << c.setup << " / " << c.test;
        EXPECT_EQ(Int("b"), c.holds ? 0 : 1) << c.setup << " / " << c.test;
    }
}

// FOR i = B; i < C; i++ { n := n + 1 } with its end at (3, 1).
std::string ForProgram(const std::string& from, const std::string& to) {
    // The two loop cells point at each other by their second exits: the FOR in row 1 steps 2 down
    // to its end in row 3, and the end steps 2 back up. Moving one of them means changing both
    // steps.
    return "int i 1\nint n 1\n"
           "cell 0 1 1 main 0 1\n"
           "cell 1 1 3 main 0 1 second 0 2 A int:i B " + from + " C " + to + "\n"
           "cell 2 1 5 main 0 1 op 1 A int:n B int:n C const:1\n"
           "cell 3 1 4 second 0 -2\n"
           "cell 4 1 2\n";
}

TEST_F(PrgInterpreterTest, ForRunsItsBodyFromBToBelowC) {
    const struct {
        const char* from;
        const char* to;
        // i ends at C after a full loop and stays at B when B is not below C, as in 5 .. 2. The
        // last case makes one pass and leaves i at 2147483647, the largest value it can hold, so
        // the loop has to stop there without another increment.
        int body, i;
    } cases[] = {{"const:0", "const:0", 0, 0}, {"const:0", "const:3", 3, 3}, {"const:5", "const:2", 0, 5},
                 {"const:-2", "const:1", 3, 1}, {"const:0", "sys:qrs_num", 3, 3},
                 {"const:2147483646", "const:2147483647", 1, 2147483647}};
    for (const auto& c : cases) {
        EXPECT_TRUE(Run(ForProgram(c.from, c.to)).empty()) << c.from << " .. " << c.to;
        EXPECT_EQ(Int("n"), c.body) << c.from << " .. " << c.to;
        EXPECT_EQ(Int("i"), c.i) << c.from << " .. " << c.to;
        EXPECT_EQ(PrgRun.row, 4);  // ended on the stop cell below the loop
    }
}

TEST_F(PrgInterpreterTest, TheWalkEndsWithAMessageOnAMoveOffTheGridOrACycle) {
    const struct {
        // The first three listings move off the grid: row 1 - 5 = -4, column 1 - 2 = -1 and column
        // 1 + 49 = 50. In the fourth, the cells in rows 1 and 2 lead to each other for ever.
        std::string listing;
        std::string message;
    } cases[] = {
        {Column(kVariables, {"7 main 0 -5"}), "The walk leaves the grid at row -4 from cell (row 1, column 1)!"},
        {Column(kVariables, {"7 main -2 0"}), "The walk leaves the grid at column -1 from cell (row 1, column 1)!"},
        {"cell 0 1 1 main 0 1\ncell 1 1 7 main 49 0\n",
         "The walk leaves the grid at column 50 from cell (row 1, column 1)!"},
        {"cell 0 1 1 main 0 1\ncell 1 1 8 main 0 1\ncell 2 1 8 main 0 -1\n",
         "The program did not end within 100000000 steps; it was stopped at cell (row 2, column 1)!"},
    };
    for (const auto& c : cases) EXPECT_EQ(Run(c.listing), std::vector<std::string>{"ERROR: " + c.message});
    // Reads the state of the last case, so the cycle must stay last in the table. The start cell
    // is step 1, row 1 is step 2 and row 2 is step 3, so odd steps fall on row 2; step 100000001
    // is odd, which is why the message names that row.
    EXPECT_EQ(PrgRun.steps, kPrgMaxSteps + 1);
}

TEST_F(PrgInterpreterTest, ANewProgramEndsAtOnceWithEverythingZero) {
    ASSERT_EQ(Open("prg001"), 1);
    // Marks the last element of each output, so clearing that stopped short of the end would be
    // noticed.
    for (auto& e : PrgOutputs) static_cast<std::int32_t*>(e.data)[e.count - 1] = 77;  // cleared by the run
    EXPECT_EQ(RunPrgProgram(), 1);
    EXPECT_TRUE(Messages().empty());
    // One step for the start cell and one for the cell that ends the walk.
    EXPECT_EQ(PrgRun.steps, 2);
    EXPECT_EQ(PrgRun.failed, 0);
    for (const auto& e : PrgOutputs) {
        const auto v = Ints(e);
        EXPECT_TRUE(std::all_of(v.begin(), v.end(), [](int x) { return x == 0; })) << e.name;
    }
    // An empty cell ends the walk too, quietly.
    EXPECT_TRUE(Run("int x 1\ncell 0 1 1 main 0 1\n").empty());
    // The start cell leads down to row 1, where no cell was written, and the position stays there.
    EXPECT_EQ(PrgRun.row, 1);
}

TEST_F(PrgInterpreterTest, EachRunStartsFromClearedVariables) {
    // x and bar_100a add to their own old values, so a second run on uncleared data would give 2
    // and 4 instead of 1 and 2.
    const std::string listing = Column(kVariables, {"5 op 1 A int:x B int:x C const:1",
                                                    "5 op 1 A out:bar_100a B out:bar_100a C const:2",
                                                    "5 A out:rw_buff iA const:49999 B sys:qrs_num"});
    Run(listing);
    // Runs the same open program again without opening it anew, so the clearing checked below must
    // come from the run itself.
    EXPECT_EQ(RunPrgProgram(), 1);
    EXPECT_EQ(Int("x"), 1);
    EXPECT_EQ(Ints(PrgOutputs[kOutBarA])[0], 2);
    EXPECT_EQ(Ints(PrgOutputs[kOutRwBuff])[49999], 3);
    EXPECT_EQ(Ints(PrgSysVars[kSysQrsNum])[0], 3);  // the bound values stay
    EXPECT_EQ(Ints(PrgDefines[4])[0], 8);
}

}  // namespace
}  // namespace scripttest
