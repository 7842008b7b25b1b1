// The script screen as an operator uses it, through hx-screen on MIT-BIH record 119: the
// program list's questions, Save As, the save question when a changed program is closed, the
// V-count program drawn with the mouse and the script toolbar (its dump and its count), and
// PNGs of the grid with every cell type, each instruction in the function pane and the
// display after the RR-histogram run, saved under test-output/ for a person to look at.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysed_record.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string kBin = std::string(HOLDRIX_BINARY_DIR) + "/bin/";
const std::string kListings = std::string(HOLDRIX_SOURCE_DIR) + "/tests/tools/script/";

// The grid pane's click points: cell (c, r), the row band of r, the function pane's boxes.
std::string Cell(int c, int r, const char* button = "lup") {
    return "--do mouse:5:" + std::string(button) + ":" + std::to_string(80 * c + 40) + ":" + std::to_string(50 * r + 45);
}
std::string MarkCell(int c, int r) { return Cell(c, r, "rup"); }
std::string MarkRow(int r) { return "--do mouse:5:rup:40:" + std::to_string(50 * r + 20); }
std::string MarkColumn(int c) { return "--do mouse:5:rup:" + std::to_string(80 * c + 1) + ":100"; }
std::string Box(int x) { return "--do mouse:4:lup:" + std::to_string(x) + ":50"; }
// Line k of list pane p (0 system variables, 1 defines, 2 user variables).
std::string Pick(int p, int k) { return "--do mouse:" + std::to_string(p) + ":lup:30:" + std::to_string(32 + 14 * k); }
std::string Command(int id) { return "--do command:" + std::to_string(id); }

class HxScreenScriptTest : public testsupport::AnalysedRecordSuite<HxScreenScriptTest> {
protected:
    // A program from a listing, in its own folder (so that what hx-screen copies back beside it
    // stands alone).
    static std::string Program(const std::string& folder, const std::string& name, const std::string& listing) {
        fs::create_directories(Path(folder));
        const std::string lst = Path(folder + "/" + name + ".lst"), prg = Path(folder + "/" + name + ".prg");
        testsupport::WriteWholeFile(lst, listing);
        EXPECT_EQ(Run(kBin + "hx-script build " + lst + " " + prg, nullptr), 0);
        return prg;
    }
    // hx-screen in mode 29 with the program, the answers and the steps; its stderr.
    static int Screen(const std::string& program, const std::string& answers, const std::string& steps,
                      const std::string& png, std::string* errors) {
        std::string command = kBin + "hx-screen";
        if (!program.empty()) command += " --prg " + program;
        if (!answers.empty()) {
            testsupport::WriteWholeFile(Path("answers.txt"), "timeout 20000\n" + answers);
            command += " --answers " + Path("answers.txt");
        }
        return Run(command + " " + steps + " " + Record() + " 29 " + png, nullptr, errors);
    }
    static std::string Dump(const std::string& program) {
        std::string out;
        EXPECT_EQ(Run(kBin + "hx-script dump " + program, &out), 0);
        std::istringstream in(out);
        std::string cells;
        for (std::string line; std::getline(in, line);)
            if (line.rfind("#", 0) != 0 && line.rfind("stamp ", 0) != 0) cells += line + "\n";
        return cells;
    }
    // "v N" of a run over the record.
    static std::string Count(const std::string& program, const char* variable) {
        std::string out;
        EXPECT_EQ(Run(kBin + "hx-script run " + program + " " + Record(), &out), 0);
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            if (line.rfind(std::string(variable) + " ", 0) == 0) return line;
        return "";
    }
    static fs::path Output(const std::string& name) {
        const fs::path folder = fs::path(HOLDRIX_BINARY_DIR) / "test-output";
        fs::create_directories(folder);
        return folder / name;
    }

};

const char* const kNewProgram = "start 0 1\ncell 0 1 1 main 0 1\ncell 1 1 2\n";

TEST_F(HxScreenScriptTest, AnEmptyProgramFolderOffersANewProgramAndTheListWantsASelection) {
    std::string errors;
    EXPECT_EQ(Screen("", "", "", Path("new.png"), &errors), 0) << errors;
    EXPECT_NE(errors.find("message box New: Open a new program!"), std::string::npos) << errors;
    // With a program listed, OK on no line keeps the list open with its warning.
    const std::string program = Program("list", "first", kNewProgram);
    EXPECT_EQ(Screen(program, "dialog 3101\nclick 1\ndialog 277\nclick 1\nclick 2\n", Command(2485), Path("list.png"),
                     &errors),
              0)
        << errors;
    EXPECT_NE(errors.find("automation: message-box 277 Warning | Please select the program!\n"
                          "hx-screen: automation: end 277 1\n"
                          "hx-screen: automation: end 3101 0"),
              std::string::npos)
        << errors;
}

TEST_F(HxScreenScriptTest, SaveAsSavesUnderTheNewNameAndAChangedProgramAsksToUpdate) {
    const std::string program = Program("save", "orig", kNewProgram);
    const std::string before = Dump(program);
    std::string errors;
    EXPECT_EQ(Screen(program,
                     "dialog 3104\nset 1001 n\nset 1002 5\nclick 1\n"
                     "dialog 3103\nclick 1002\ndialog 3102\nset 1001 copy\nclick 1\n",
                     Command(2467) + " " + Command(2486), Path("saveas.png"), &errors),
              0)
        << errors;
    ASSERT_TRUE(fs::exists(Path("save/copy.prg"))) << errors;
    EXPECT_NE(Dump(Path("save/copy.prg")).find("int n 5\n"), std::string::npos);
    // The program that was opened is left as it was; the changed one was saved as "copy".
    EXPECT_EQ(Dump(program), before);

    // Leaving the script screen with a change asks; Cancel keeps the file, OK saves it.
    for (const auto& [answer, saved] : {std::pair{"click 2", false}, std::pair{"click 1", true}}) {
        EXPECT_EQ(Screen(program, std::string("dialog 3104\nset 1001 m\nset 1002 7\nclick 1\ndialog 262\n") + answer + "\n",
                         Command(2467) + " " + Command(4101), Path("update.png"), &errors),
                  0)
            << errors;
        EXPECT_NE(errors.find("message-box 262 Saveing | The program was changed! Do you like to UPDATE?"),
                  std::string::npos)
            << errors;
        EXPECT_EQ(Dump(program).find("int m 7\n") != std::string::npos, saved) << answer;
    }
}

// An edit left on the screen when hx-screen ends: leaving the frame asks to update (answered
// OK), and only then is the program copied back, so its file holds the edit.
TEST_F(HxScreenScriptTest, AnEditStillOnTheScreenAtTheEndIsSavedBeforeTheProgramIsCopiedBack) {
    const std::string program = Program("end", "edit", kNewProgram);
    std::string errors;
    ASSERT_EQ(Screen(program, "dialog 3104\nset 1001 k\nset 1002 3\nclick 1\n", Command(2467), Path("end.png"), &errors),
              0)
        << errors;
    EXPECT_NE(errors.find("The program was changed! Do you like to UPDATE?"), std::string::npos) << errors;
    EXPECT_NE(Dump(program).find("int k 3\n"), std::string::npos) << Dump(program);
}

// The V-count program drawn from a new program with the mouse and the script toolbar.
TEST_F(HxScreenScriptTest, TheVCountProgramDrawnOnTheScreenDumpsAsItsListingAndCounts) {
    const std::string program = Program("draw", "vdraw", kNewProgram);
    std::vector<std::string> steps = {
        // The grid: two rows under the start, a FOR, three rows in its body, an EXPRESSION,
        // an IF, a row under the IF and an EXPRESSION on its "y" branch.
        MarkRow(0), Command(2461), MarkRow(0), Command(2461), MarkCell(1, 1), Command(2465),
        MarkRow(1), Command(2461), MarkRow(1), Command(2461), MarkRow(1), Command(2461),
        MarkCell(1, 2), Command(2464), MarkCell(1, 3), Command(2466), MarkRow(3), Command(2461),
        MarkCell(2, 4), Command(2464),
        // The variables i, t and v.
        Command(2467), Command(2467), Command(2467),
        // FOR (i = 0 ; i < qrs_num ; i ++)
        Cell(1, 1), Box(100), Pick(2, 0), Box(190), Command(2470), Box(370), Pick(0, 1), Command(2468),
        // t = qrs_type [ i ] & V_CODE
        Cell(1, 2), Box(50), Pick(2, 1), Box(250), Pick(0, 4), Box(340), Pick(2, 0), Box(395), Command(2475),
        Box(450), Pick(1, 4), Command(2468),
        // IF (t != 0)
        Cell(1, 3), Box(90), Pick(2, 1), Box(235), Command(2482), Box(300), Command(2470), Command(2468),
        // v = v + 1 on the "y" branch
        Cell(2, 4), Box(50), Pick(2, 2), Box(250), Pick(2, 2), Box(395), Command(2471), Box(450), Command(2470),
        Command(2468),
        Command(2486)};
    std::string joined;
    for (const std::string& s : steps) joined += s + " ";
    const std::string answers =
        "dialog 3104\nset 1001 i\nset 1002 1\nclick 1\n"
        "dialog 3104\nset 1001 t\nset 1002 1\nclick 1\n"
        "dialog 3104\nset 1001 v\nset 1002 1\nclick 1\n"
        "dialog 3106\nset 1001 0\nclick 1\ndialog 3105\nset 1001 FOR\nset 1002 i < n\nclick 1\n"
        "dialog 3105\nset 1001 t=type\nset 1002 & V\nclick 1\n"
        "dialog 3106\nset 1001 0\nclick 1\ndialog 3105\nset 1001 t != 0\nclick 1\n"
        "dialog 3106\nset 1001 1\nclick 1\ndialog 3105\nset 1001 v=v+1\nclick 1\n"
        "dialog 3103\nclick 1\n";
    std::string errors;
    ASSERT_EQ(Screen(program, answers, joined, Output("script-vcount-grid.png").string(), &errors), 0) << errors;
    // The listing of the V-count program as the editor shapes an IF: "y" to the right,
    // "n" to the left, both joining below it.
    EXPECT_EQ(Dump(program),
              "counter 4\nint i 1\nint t 1\nint v 1\nstart 0 1\n"
              "cell 0 1 1 main 0 1\n"
              "cell 1 1 3 main 0 1 second 0 5 num 1 title FOR \"i < n\" A int:i B const:0 C sys:qrs_num\n"
              "cell 2 1 5 main 0 1 num 2 op 5 title t=type \"& V\" A int:t B sys:qrs_type C def:V_CODE iB int:i\n"
              "cell 3 0 11 main 0 1\n"
              "cell 3 1 6 main 1 0 second -1 0 num 3 rel 12 title \"t != 0\" \"\" A int:t B const:0\n"
              "cell 3 2 9 main 0 1\n"
              "cell 4 0 8 main 0 1\n"
              "cell 4 1 8 main 0 1\n"
              "cell 4 2 5 main 0 1 num 4 op 1 title v=v+1 \"\" A int:v B int:v C const:1\n"
              "cell 5 0 12 main 1 0\n"
              "cell 5 1 13 main 0 1\n"
              "cell 5 2 10 main -1 0\n"
              "cell 6 1 4 main 0 1 second 0 -5 num 1\n"
              "cell 7 1 2\n");
    // It counts as the script-language listing does.
    const std::string reference = Path("draw/vcount.prg");
    ASSERT_EQ(Run(kBin + "hx-script build " + kListings + "vcount.lst " + reference, nullptr), 0);
    const std::string counted = Count(program, "v");
    EXPECT_NE(counted, "");
    EXPECT_EQ(counted, Count(reference, "v"));

    // A column inserted at the "y" branch stretches it with horizontal paths: every cell type
    // stands on the grid, and the count stays.
    ASSERT_EQ(Screen(program, "dialog 3103\nclick 1\n", MarkColumn(2) + " " + Command(2459) + " " + Command(2486),
                     Output("script-grid-all-cell-types.png").string(), &errors),
              0)
        << errors;
    const std::string stretched = Dump(program);
    std::set<int> types;
    std::istringstream lines(stretched);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string cell;
        int row = 0, column = 0, type = 0;
        if (words >> cell >> row >> column >> type && cell == "cell") types.insert(type);
    }
    EXPECT_EQ(types.size(), 13u) << stretched;
    EXPECT_NE(stretched.find("cell 3 2 7 main 1 0\n"), std::string::npos) << stretched;
    EXPECT_EQ(Count(program, "v"), counted);

    // Each instruction in the function pane.
    const struct {
        int c, r;
        const char* png;
    } instructions[] = {{1, 1, "script-function-for.png"}, {1, 2, "script-function-expression.png"},
                        {1, 3, "script-function-if.png"}};
    for (const auto& i : instructions)
        EXPECT_EQ(Screen(program, "", Cell(i.c, i.r), Output(i.png).string(), &errors), 0) << errors;
}

TEST_F(HxScreenScriptTest, TheDisplayAfterTheRrHistogramRun) {
    fs::create_directories(Path("display"));
    const std::string program = Path("display/rrhist.prg");
    ASSERT_EQ(Run(kBin + "hx-script build " + kListings + "rrhist.lst " + program, nullptr), 0);
    // Bar display A shows the 100 bins of 20 ms from 0 with an autoscale; a click on its plot
    // opens its definition.
    const std::string answers =
        "dialog 3109\nset 1006 100\nset 1007 0\nset 1009 10\ncheck 1010 1\nset 1001 RR hist\nset 1002 RR\n"
        "set 1004 20ms\nclick 1\n";
    std::string errors;
    ASSERT_EQ(Screen(program, answers,
                     Command(2487) + " " + Command(2488) + " " + Command(2457) + " --do mouse:5:lup:500:100",
                     Output("script-display-119-rrhist.png").string(), &errors),
              0)
        << errors;
    EXPECT_NE(errors.find("automation: end 3109 1"), std::string::npos) << errors;
}

}  // namespace
