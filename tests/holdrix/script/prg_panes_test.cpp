// The script panes' painters by their drawing calls on a metafile: list panes that fit or
// stop short, the function pane's relation text, the legend on an all-zero map, the trend's
// gap and origin line, the regression's cells kept inside the map and seen again by a second
// display, and the plots that keep only their frame for settings they can't draw.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "holdrix/base/gdi_pool.h"
#include "holdrix/review/chart_draw.h"
#include "holdrix/script/prg_commands.h"
#include "holdrix/script/prg_display.h"
#include "holdrix/script/prg_panes.h"
#include "platform/gdi/metafile.h"
#include "script_fixture.h"

namespace scripttest {
namespace {

// One line of a metafile's listing taken apart: the call's name, its numbers in order, and the
// quoted text if it has one.
struct CALL {
    std::string op;
    std::vector<int> args;
    std::string text;
};

// The painters read the global program and editor state, so a test sets that state, records a
// painter into a metafile and checks the calls. No window is needed, and the output arrays are
// filled by hand instead of by a run.
class PrgPaneTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        CreateGdiPool();
        // Has an integer array, a single integer and a double array, so the panes have both kinds
        // of names to show: with a count and without.
        WriteListing("p", "int count 3\nint one 1\ndouble ratio 2\nstart 0 1\ncell 0 1 1 main 0 1\ncell 1 1 2\n");
        // A fatal failure in SetUp keeps the test body from running on a program that didn't open.
        ASSERT_EQ(Open("p"), 1) << ::testing::PrintToString(Messages());
    }
    // Takes things down in the reverse order of SetUp: the pool goes first, then what the base
    // fixture set up.
    void TearDown() override {
        FreeGdiPool();
        ScriptTest::TearDown();
    }
    template <typename F>
    static std::vector<CALL> Record(F draw) {
        // The listing is read while the metafile is still open; closing it then yields the handle
        // that is deleted, so each recording frees its own.
        plat::HDC dc = plat::CreateMetaFile(nullptr);
        draw(dc);
        std::vector<CALL> out;
        for (const std::string& line : plat::MetaFileListing(dc)) {
            CALL c;
            const auto quote = line.find('"');
            // Only the part before the quote is split into words, so digits inside a drawn text
            // are not taken for arguments.
            std::istringstream in(quote == std::string::npos ? line : line.substr(0, quote));
            in >> c.op;
            // Choosing pens, brushes and fonts draws nothing. The skip comes before the arguments
            // are parsed, so those of this call need not be numbers.
            if (c.op == "SelectObject") continue;
            // Hexadecimal words go through an unsigned conversion, because std::stoi throws on
            // values above the int range. The cast keeps their bits, and a caller can cast back to
            // compare a colour.
            for (std::string w; in >> w;)
                c.args.push_back(w.rfind("0x", 0) == 0 ? static_cast<int>(std::stoul(w, nullptr, 16)) : std::stoi(w));
            // Drops the quote at both ends. In a line TextOut 6 25 "(i) one" the quote is at 13
            // and the length is 22, so 22 - 13 - 2 = 7 characters are taken from position 14.
            if (quote != std::string::npos) c.text = line.substr(quote + 1, line.size() - quote - 2);
            out.push_back(c);
        }
        plat::DeleteMetaFile(plat::CloseMetaFile(dc));
        return out;
    }
    static std::vector<std::string> Texts(const std::vector<CALL>& calls) {
        std::vector<std::string> out;
        for (const CALL& c : calls)
            if (c.op == "TextOut") out.push_back(c.text);
        return out;
    }
    // Points straight into the program's output array, so a write through it changes what the next
    // painter call draws.
    static std::int32_t* Output(int k) { return static_cast<std::int32_t*>(PrgOutputs[k].data); }
    // The calls that draw inside a rectangle (its edges excluded), or cross it.
    static int CallsInside(const std::vector<CALL>& calls, const plat::RECT& b) {
        int n = 0;
        // The comparisons are strict so that a plot's own frame, whose corners lie on the edges,
        // doesn't count as content.
        auto in = [&](int x, int y) { return x > b.left && x < b.right && y > b.top && y < b.bottom; };
        for (const CALL& c : calls) {
            if (c.op == "SetPixel" || c.op == "MoveToEx" || c.op == "LineTo" || c.op == "TextOut")
                n += in(c.args[0], c.args[1]);
            else if (c.op == "Rectangle" || c.op == "Polyline")
                for (std::size_t i = 0; i + 1 < c.args.size(); i += 2) n += in(c.args[i], c.args[i + 1]);
        }
        return n;
    }
    static constexpr plat::RECT kDisplay{0, 0, 1020, 850};
};

TEST_F(PrgPaneTest, ListPanesShowWhatFitsAndKeepTheLineAfterTheLast) {
    // 12 system variables need 25 + 12 x 14 = 193 pixels.
    std::vector<std::string> texts = Texts(Record([](plat::HDC dc) { DrawSysVarPane(dc, {0, 0, 200, 193}); }));
    // The title and 12 variables: the last line ends at exactly 193, the pane's height, and still
    // counts as fitting.
    ASSERT_EQ(texts.size(), 13u);
    EXPECT_EQ(texts[0], "System Variables");
    EXPECT_EQ(texts[1], "(i) start_min");
    EXPECT_EQ(texts[3], "(i) qrs_g_pos [ 3]");
    EXPECT_EQ(texts[7], "(i) bl_artef [ 9]");
    // The end is the index after the last line shown, so 12 means that entries 0 .. 11 are
    // visible.
    EXPECT_EQ(PrgScroll.endLine[kListSysVars], 12);
    texts = Texts(Record([](plat::HDC dc) { DrawSysVarPane(dc, {0, 0, 200, 192}); }));
    // One pixel less and the twelfth line no longer fits: the title and 11 variables remain, and
    // the end falls to 11.
    EXPECT_EQ(texts.size(), 12u);
    EXPECT_EQ(texts.back(), "(i) T_ampl [ 9]");
    EXPECT_EQ(PrgScroll.endLine[kListSysVars], 11);
    // One line down shows the last one.
    ScrollSysVarPaneDown();
    texts = Texts(Record([](plat::HDC dc) { DrawSysVarPane(dc, {0, 0, 200, 192}); }));
    EXPECT_EQ(texts[1], "(i) qrs_num");
    EXPECT_EQ(texts.back(), "(i) QT_interval [ 9]");
    ScrollSysVarPaneDown();  // nothing more below
    EXPECT_EQ(PrgScroll.firstLine[kListSysVars], 1);
    // The user pane: integers in use, then doubles; a high pane leaves the rest empty.
    texts = Texts(Record([](plat::HDC dc) { DrawUserVarPane(dc, {0, 0, 200, 600}); }));
    // A variable with a single element is written without a count, as "one" shows.
    EXPECT_EQ(texts, (std::vector<std::string>{"User Variables", "(i) count [ 3]", "(i) one", "(d) ratio [ 2]"}));
    texts = Texts(Record([](plat::HDC dc) { DrawSysDefPane(dc, {0, 0, 200, 600}); }));
    EXPECT_EQ(texts.size(), 8u);
    EXPECT_EQ(texts.back(), "(i) A_CODE");
    // The lines stand at top + 25, 14 apart, x 6.
    const auto calls = Record([](plat::HDC dc) { DrawSysOutPane(dc, {0, 10, 200, 600}); });
    std::vector<std::pair<int, int>> at;
    for (const CALL& c : calls)
        if (c.op == "TextOut" && c.text.rfind("(i)", 0) == 0) at.push_back({c.args[0], c.args[1]});
    ASSERT_EQ(at.size(), 10u);
    // The pane's top is 10 here, so 10 + 25 = 35 shows that the lines are placed relative to the
    // pane and not to the window.
    EXPECT_EQ(at[0], std::make_pair(6, 35));
    EXPECT_EQ(at[9], std::make_pair(6, 35 + 9 * 14));
}

TEST_F(PrgPaneTest, TheFunctionPaneWritesTheInstructionInItsEditForm) {
    PrgEdit = PRG_EDIT{};
    PrgEdit.active = 1;
    PrgEdit.cell.type = kCellIf;
    PrgEdit.cell.relation = 11;
    // The fields are presence, data type, table and entry. Operand 0 is A, 1 is B, 2 is C, and 3
    // is the index of A. Entry 0 of the integers is "count", the first one in the listing of
    // SetUp.
    PrgEdit.cell.operand[0] = CS_OPERAND{1, kPrgTypeInt, kPrgUserInt, 0};
    PrgEdit.cell.operand[1] = CS_OPERAND{1, kPrgTypeConst, 0, -7};
    PrgEdit.cell.operand[3] = CS_OPERAND{1, kPrgTypeInt, kPrgSystem, 1};
    std::vector<std::string> texts = Texts(Record([](plat::HDC dc) { DrawFunctionPane(dc, {0, 0, 1000, 120}); }));
    // B has no index, so its brackets are drawn with nothing between them; an absent operand
    // leaves out its own text but not the fixed text around it.
    EXPECT_EQ(texts, (std::vector<std::string>{"F U N C T I O N", " IF (", "count", " [ ", "qrs_num", " ] ", " = ",
                                               "-7", " [ ", " ] )"}));
    PrgEdit.cell.type = kCellExpression;
    // The operands stay as they were, so the same A and B now appear in the form of an assignment.
    // C was never set and leaves its place after the operator empty.
    PrgEdit.cell.op = 4;
    texts = Texts(Record([](plat::HDC dc) { DrawFunctionPane(dc, {0, 0, 1000, 120}); }));
    EXPECT_EQ(texts, (std::vector<std::string>{"F U N C T I O N", "count", " [ ", "qrs_num", " ]  = ", "-7", " [ ",
                                               " ] ", " / ", " [ ", " ]"}));
    // The fixed texts stand where the line puts them.
    const auto calls = Record([](plat::HDC dc) { DrawFunctionPane(dc, {0, 0, 1000, 120}); });
    std::vector<int> fixedX;
    for (const CALL& c : calls)
        if (c.op == "TextOut" && (c.text == " [ " || c.text == " ]  = " || c.text == " ] " || c.text == " ]"))
            fixedX.push_back(c.args[0]);
    // The brackets of A, B and C stand in pairs 90 pixels apart, whatever the length of the names
    // between them.
    EXPECT_EQ(fixedX, (std::vector<int>{85, 175, 275, 365, 475, 565}));
    PrgEdit = PRG_EDIT{};
    EXPECT_EQ(Texts(Record([](plat::HDC dc) { DrawFunctionPane(dc, {0, 0, 1000, 120}); })),
              std::vector<std::string>{"F U N C T I O N"});
}

TEST_F(PrgPaneTest, TheLegendOfAnAllZeroMapWithAutorangeHasNoBar) {
    Prg.header.scatterAutorange = 1;
    // Autorange takes the maximum from the map itself. Nothing has been stored since the program
    // was opened, so the largest cell is 0, and the height must come out as 0 too.
    EXPECT_EQ(PrgScatterMaximum(), 0);
    EXPECT_EQ(PrgLegendHeight(198, PrgScatterMaximum()), 0);
    const PRG_DISPLAY_LAYOUT l = PrgDisplayLayout(kDisplay);
    EXPECT_EQ(CallsInside(Record([](plat::HDC dc) { DrawDisplayPane(nullptr, dc, kDisplay); }), l.legend), 0);
    // A largest cell of 200,000 fills the height; 25,000 (the default maximum) 83 % of it.
    Output(kOutScatter)[17] = 200000;
    EXPECT_EQ(PrgScatterMaximum(), 200000);
    EXPECT_EQ(PrgLegendHeight(198, 200000), 198);
    Prg.header.scatterAutorange = 0;
    // The height follows logarithms: 198 * ln(25000) / ln(200000) is about 164.3, cut to 164. A
    // linear scale would give 24.
    EXPECT_EQ(PrgLegendHeight(198, PrgScatterMaximum()), 164);
}

TEST_F(PrgPaneTest, ATrendIsBrokenWhereItIsZeroAndItsOriginLiesOnTheBottomLine) {
    std::int32_t* r = Output(kOutTrendR);
    for (int t = 0; t < 1500; ++t) r[t] = t >= 100 && t < 200 ? 0 : 100;
    // The origin is set to 1 as well, so this minute lies on the bottom line without being zero.
    // It must not break the trend, which a real zero does.
    r[50] = 1;
    Prg.header.trendYOrigin[0] = 1;  // minute 50 holds the origin
    const PRG_DISPLAY_LAYOUT l = PrgDisplayLayout(kDisplay);
    const auto calls = Record([](plat::HDC dc) { DrawDisplayPane(nullptr, dc, kDisplay); });
    // Holds pointers into calls, which must stay unchanged while they are used.
    std::vector<const CALL*> lines;
    for (const CALL& c : calls)
        if (c.op == "Polyline" && CallsInside({c}, l.rows[0]) > 0) lines.push_back(&c);
    ASSERT_EQ(lines.size(), 2u);
    const int pl = l.rows[0].left + 60, pb = l.rows[0].bottom - 16, pw = l.rows[0].right - 10 - pl;
    // The step is kept in 1024ths of a pixel to use whole numbers. For a width of 750 it would be
    // 750 * 1024 / 1500 = 512, and minute 99 would fall 49 pixels from the left. The expected
    // positions must round in the same way as the painter's.
    const long long step = pw * 1024LL / 1500;
    auto x = [&](int t) { return pl + static_cast<int>(t * step / 1024); };
    // Each point takes two arguments, so 100 minutes give 200, and index 198 is the x of the last
    // one.
    EXPECT_EQ(lines[0]->args.size(), 200u);  // minutes 0 .. 99
    EXPECT_EQ(lines[0]->args[198], x(99));
    EXPECT_EQ(lines[1]->args[0], x(200));
    EXPECT_EQ(lines[1]->args.size(), 2u * 1300);
    // Index 101 is 2 * 50 + 1, the y of minute 50. Minute 0 has the value 100 and must lie higher,
    // which means a smaller y.
    EXPECT_EQ(lines[0]->args[101], pb);  // minute 50 at the origin
    EXPECT_LT(lines[0]->args[1], pb);
}

TEST_F(PrgPaneTest, RegressionCellsStayInsideTheMapAndASecondDisplayShowsThem) {
    PRG_HEADER_TYPE& h = Prg.header;
    h.scatterRegression = 1;
    // The map is stored column by column, so cell (x, y) is at x * 10 + y, and 20 * 10 = 200 cells
    // are in use at the start of a much larger array.
    h.scatterXUnits = 20;
    h.scatterYUnits = 10;
    h.scatterXPixels = h.scatterYPixels = 8;
    std::int32_t* cells = Output(kOutScatter);
    // A steep cloud: its line leaves rows 0 .. 9 at both ends.
    for (int x = 8; x <= 11; ++x) cells[x * 10 + std::clamp((x - 8) * 3, 0, 9)] = 50;
    PRG_REGRESSION fit;
    // Besides filling fit, the call writes its marks into the scatter output itself: -1 for cells
    // of the line and -2 for cells of the curve. The checks below read them from there.
    ASSERT_TRUE(PrgScatterRegression(&fit));
    EXPECT_GT(fit.slope, 2.0);
    int lineCells = 0, curveCells = 0;
    for (int i = 0; i < 32400; ++i) {
        if (i >= 200) EXPECT_EQ(cells[i], 0) << i;  // nothing outside the 20 x 10 cells
        lineCells += cells[i] == -1;
        curveCells += cells[i] == -2;
    }
    EXPECT_GT(lineCells, 0);
    EXPECT_LT(lineCells, 20);  // the columns where the line leaves the map have none
    for (int x = 0; x < 20; ++x) {
        const double row = std::trunc(fit.slope * x + fit.offset);
        // The clamp keeps the index inside the column when the line is outside the map: a row of
        // -3 looks at cell 0, which then must not be marked. A mark is expected exactly when the
        // row cut to a whole number is 0 .. 9.
        EXPECT_EQ(cells[x * 10 + static_cast<int>(std::clamp(row, 0.0, 9.0))] == -1, row >= 0 && row <= 9) << x;
    }
    // Without the regression a second display draws the -1 cells in the line's colour.
    h.scatterRegression = 0;
    h.scatterMax = 100;
    const auto calls = Record([](plat::HDC dc) { DrawDisplayPane(nullptr, dc, kDisplay); });
    const plat::COLORREF lineColour = SettingsColour(6);
    int linePixels = 0;
    for (const CALL& c : calls) linePixels += c.op == "SetPixel" && static_cast<plat::COLORREF>(c.args[2]) == lineColour;
    // Each cell is drawn as 8 x 8 pixels, which makes 64 calls in the line's colour.
    EXPECT_EQ(linePixels, lineCells * 64);
}

TEST_F(PrgPaneTest, PlotsWhoseSettingsCantBeDrawnKeepTheirFrameAlone) {
    // Each case starts again from this copy, so the settings of one case can't spoil the plots of
    // the next.
    const PRG_HEADER_TYPE defaults = Prg.header;
    const PRG_DISPLAY_LAYOUT l = PrgDisplayLayout(kDisplay);
    for (int i = 0; i < 100; ++i) Output(kOutBarA)[i] = Output(kOutBarB)[i] = 10 * i;
    // Fills the default map of 45 x 45 = 2025 cells, so an empty plot can't be explained by empty
    // data.
    for (int i = 0; i < 2025; ++i) Output(kOutScatter)[i] = i % 7;
    const struct {
        const char* what;
        void (*set)(PRG_HEADER_TYPE&);
        // Names the plot the case is about. The bar displays are elements of an array, which such
        // a member pointer can't select, so nullptr stands for bar display A.
        plat::RECT PRG_DISPLAY_LAYOUT::*plot;
    } cases[] = {
        {"bar A of 0 units", [](PRG_HEADER_TYPE& h) { h.bar[0].xUnits = 0; }, nullptr},
        {"bar A with grid step 0", [](PRG_HEADER_TYPE& h) { h.bar[0].xGridStep = 0; }, nullptr},
        {"bar A with Y max at its origin", [](PRG_HEADER_TYPE& h) { h.bar[0].yMax = h.bar[0].yOrigin = 5; }, nullptr},
        {"scatter of 181 x 180 cells", [](PRG_HEADER_TYPE& h) { h.scatterXUnits = 181; h.scatterYUnits = 180; },
         &PRG_DISPLAY_LAYOUT::scatter},
        {"scatter of 0 pixels a unit", [](PRG_HEADER_TYPE& h) { h.scatterXPixels = 0; }, &PRG_DISPLAY_LAYOUT::scatter},
        {"scatter with M of 1", [](PRG_HEADER_TYPE& h) { h.scatterMax = 1; }, &PRG_DISPLAY_LAYOUT::scatter},
        {"scatter with Y max at its origin", [](PRG_HEADER_TYPE& h) { h.scatterYMax = h.scatterYOrigin; },
         &PRG_DISPLAY_LAYOUT::scatter},
        {"legend with M of 1", [](PRG_HEADER_TYPE& h) { h.scatterMax = 1; }, &PRG_DISPLAY_LAYOUT::legend},
    };
    for (const auto& c : cases) {
        Prg.header = defaults;
        c.set(Prg.header);
        const auto calls = Record([](plat::HDC dc) { DrawDisplayPane(nullptr, dc, kDisplay); });
        const plat::RECT plot = c.plot ? l.*c.plot : l.bar[0];
        // The data is there but the settings rule out a drawing. For the scatter of 181 x 180,
        // that is 32580 cells, more than the 32400 of the output.
        EXPECT_EQ(CallsInside(calls, plot), 0) << c.what;
        int frames = 0;
        for (const CALL& k : calls)
            frames += k.op == "Rectangle" && k.args == std::vector<int>{plot.left, plot.top, plot.right, plot.bottom};
        // Exactly one Rectangle with the plot's own corners: the frame must be neither missing nor
        // drawn twice.
        EXPECT_EQ(frames, 1) << c.what;
        // Bar display B is drawn all the same.
        EXPECT_GT(CallsInside(calls, l.bar[1]), 0) << c.what;
    }
    // A regression without a slope (all mass in one column) keeps the scatter's frame alone.
    Prg.header = defaults;
    Prg.header.scatterRegression = 1;
    // Clears the whole output, including the values stored for the cases above, so that only the
    // two cells below carry weight.
    std::fill(Output(kOutScatter), Output(kOutScatter) + 32400, 0);
    Output(kOutScatter)[3 * 45 + 4] = 9;
    Output(kOutScatter)[3 * 45 + 9] = 9;
    PRG_REGRESSION fit;
    // Both cells lie in column 3, in rows 4 and 9, so x doesn't vary and no slope can be computed;
    // the fit reports this by returning false.
    EXPECT_FALSE(PrgScatterRegression(&fit));
    EXPECT_EQ(CallsInside(Record([](plat::HDC dc) { DrawDisplayPane(nullptr, dc, kDisplay); }), l.scatter), 0);
}

}  // namespace
}  // namespace scripttest
