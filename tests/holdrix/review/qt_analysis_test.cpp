// The QT screen's record built from small result files: which beats enter the grids, the
// per-minute mean QT and the sliding rows, the grid edges, the straight-line fit against a
// closed-form regression, the "part" and "man+" sets, the display series and the failures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <filesystem>

#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/review/qt_analysis.h"
#include "holdrix/review/qt_plots.h"
#include "holdrix/review/screen_modes.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/window_paint.h"
#include "holdrix/review/trend_painters.h"
#include "platform/ui/automation.h"
#include "result_file_builder.h"
#include "review_fixture.h"

namespace {

constexpr std::uint16_t kN = 0x0002, kV = 0x0008;

// A beat that passes every check: RR rr, the same QT in leads 1 and 2, good quality and
// amplitude.
BuiltBeat QtBeat(int rr, int qt, std::uint16_t label = kN) {
    BuiltBeat b;
    b.rr = rr;
    b.label = label;
    b.more = [qt](BEAT_RECORD& r) {
        r.postFit3[0] = static_cast<std::int16_t>(qt);
        r.postFit3[1] = static_cast<std::int16_t>(qt);
        r.postAmplitude[0] = 100;  // x 800 / 100 = 800
        r.postAmplitude[1] = 100;
    };
    return b;
}

class QtAnalysisTest : public reviewtest::ReviewTest {
protected:
    void SetUp() override {
        ReviewTest::SetUp();
        FreeQtAnalysis();
        plat::ClearAutomationScript();
        plat::TakeAutomationRecord();
    }
    void TearDown() override {
        FreeQtAnalysis();
        ResetQtView();
        plat::ClearAutomationScript();
        ReviewTest::TearDown();
    }
    // Writes the beats as the result file of a recording starting at `startMinute` and loads.
    int Load(const std::vector<BuiltBeat>& beats, int startMinute = 0, int channels = 2) {
        const std::string x = (dir_.path() / "data" / "QT000001.X01").string();
        std::string y = x;
        y[y.size() - 3] = 'Y';
        BuildResultFile(y, beats);
        RECORD_DOC_TYPE* doc = MakeDocument(true, channels);
        std::snprintf(doc->recordingPath, sizeof doc->recordingPath, "%s", x.c_str());
        std::snprintf(doc->path, sizeof doc->path, "%s", x.c_str());
        const std::vector<std::uint8_t> header = TestRecordingHeader(startMinute);
        std::memcpy(doc->recordingHeader, header.data(), header.size());
        return LoadQtAnalysis();
    }
    static std::uint32_t GridTotal(int set, int lead) {
        std::uint32_t n = 0;
        for (const auto& row : QtAnalysis->grids[set][lead])
            for (std::uint32_t c : row) n += c;
        return n;
    }
};

TEST_F(QtAnalysisTest, AnEctopicBeatsNeighbourhoodStaysOutOfTheGrids) {
    std::vector<BuiltBeat> beats(200, QtBeat(100, 190));
    beats[100] = QtBeat(70, 190, kV);
    beats[101] = QtBeat(130, 190);
    ASSERT_EQ(Load(beats), 1);
    for (int i = 10; i <= 189; ++i) {
        const bool near = i >= 98 && i <= 103;
        EXPECT_EQ(QtAnalysis->beats[static_cast<std::size_t>(i)].usable[0], near ? 0 : 1) << i;
    }
    // The cleared beats never entered the ring of five RR, so the odd RR of 100 and 101 is
    // not held against the beats after them.
    EXPECT_EQ(QtPointCount[0], GridTotal(kQtAll, 0));
    EXPECT_EQ(QtPointCount[1], QtPointCount[0]);
    EXPECT_EQ(QtPointCount[2], 0u);  // no QT in the third lead
    EXPECT_EQ(QtAnalysis->grids[kQtAll][0][50][110], QtPointCount[0]);
    EXPECT_EQ(Load(beats), 0) << "a second load while loaded does nothing";
}

TEST_F(QtAnalysisTest, PoorQualitySmallAmplitudeAndAnUnevenRrLeaveALeadOrTheBeatOut) {
    std::vector<BuiltBeat> beats(100, QtBeat(100, 190));
    beats[30].measures[0] = 5;                                       // lead 1 first byte above 4
    beats[31].measures[3] = 8;                                       // lead 2 second byte above 7
    beats[32].more = [](BEAT_RECORD& r) {
        r.postFit3[0] = r.postFit3[1] = 190;
        r.postAmplitude[0] = -24;                                    // |-192| below 200
        r.postAmplitude[1] = 25;                                     // 200 passes
    };
    beats[50].rr = 107;                                              // 6 above the ring's mean of 101
    ASSERT_EQ(Load(beats), 1);
    const auto& e = QtAnalysis->beats;
    EXPECT_EQ(e[30].usable[0], 0);
    EXPECT_EQ(e[30].usable[1], 1);
    EXPECT_EQ(e[31].usable[0], 1);
    EXPECT_EQ(e[31].usable[1], 0);
    EXPECT_EQ(e[32].usable[0], 0);
    EXPECT_EQ(e[32].usable[1], 1);
    EXPECT_EQ(e[50].usable[0], 0);
    EXPECT_EQ(e[50].usable[1], 0);
}

TEST_F(QtAnalysisTest, AMinuteOfNineteenQtValuesHoldsNoValueAndOfTwentyItsMean) {
    // RR 100 ticks: beat i ends at 100 (i + 1) ticks, in minute (i + 1) / 75. Lead 2 gets 19
    // QT values in minute 1 and 20 in minute 2; lead 1 keeps them all.
    std::vector<BuiltBeat> beats(400, QtBeat(100, 190));
    for (int i = 74; i <= 223; ++i) {
        const int minute = (i + 1) / 75, inMinute = (i + 1) % 75;
        if (inMinute >= (minute == 1 ? 19 : 20))
            beats[static_cast<std::size_t>(i)].more = [](BEAT_RECORD& r) {
                r.postFit3[0] = 190;
                r.postAmplitude[0] = r.postAmplitude[1] = 100;
            };
    }
    ASSERT_EQ(Load(beats, 7), 1);
    EXPECT_EQ(QtAnalysis->meanQt[0][7 + 1], 2 * 190 - 220);
    EXPECT_EQ(QtAnalysis->meanQt[1][7 + 0], 160);
    EXPECT_EQ(QtAnalysis->meanQt[1][7 + 1], 254);
    EXPECT_EQ(QtAnalysis->meanQt[1][7 + 2], 160);
    EXPECT_EQ(QtAnalysis->meanQt[1][7 + 3], 160);
    EXPECT_EQ(QtAnalysis->meanQt[0][6], 254) << "rows begin at the start minute";
}

TEST_F(QtAnalysisTest, TheGridsEdgesAndTheRrRange) {
    struct CASE {
        int rr, qt;
        bool counted;
        int row, column;
    } cases[] = {
        {100, 259, true, 50, 179}, {100, 260, false, 0, 0}, {100, 80, true, 50, 0},  {100, 79, false, 0, 0},
        {50, 150, true, 0, 70},    {49, 150, false, 0, 0},  {174, 150, true, 124, 70}, {175, 150, false, 0, 0},
    };
    for (const CASE& c : cases) {
        FreeQtAnalysis();
        ASSERT_EQ(Load(std::vector<BuiltBeat>(60, QtBeat(c.rr, c.qt))), 1) << c.rr << " " << c.qt;
        EXPECT_EQ(QtPointCount[0], c.counted ? 40u : 0u) << c.rr << " " << c.qt;
        if (c.counted) {
            EXPECT_EQ(QtAnalysis->grids[kQtAll][0][c.row][c.column], 40u) << c.rr << " " << c.qt;
        }
    }
}

TEST_F(QtAnalysisTest, TheFitEqualsAClosedFormRegressionOfQtOnRr) {
    // RR climbs slowly from 90 to 139 (one tick every 8 beats); QT = 60 + RR with a small
    // wobble of -2 .. 2, so every beat passes and the line is not exact.
    std::vector<BuiltBeat> beats;
    for (int i = 0; i < 400; ++i) {
        const int rr = 90 + i / 8;
        beats.push_back(QtBeat(rr, 60 + rr + (i * 7) % 5 - 2));
    }
    ASSERT_EQ(Load(beats), 1);
    ASSERT_EQ(QtPointCount[0], 380u);
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
    for (int i = 10; i <= 389; ++i) {
        const double x = 90 + i / 8 - 50, y = 60 + (90 + i / 8) + (i * 7) % 5 - 2 - 80;
        n += 1;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
        syy += y * y;
    }
    const double b = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const double a = (sy - b * sx) / n;
    const double r = (n * sxy - sx * sy) / std::sqrt((n * sxx - sx * sx) * (n * syy - sy * sy));
    const QT_FIT& fit = QtAnalysis->fits[kQtAll][0];
    ASSERT_TRUE(fit.lined);
    EXPECT_NEAR(fit.slope, b, 1e-9);
    EXPECT_NEAR(fit.intercept, a, 1e-9);
    EXPECT_NEAR(fit.r, r, 1e-9);
    EXPECT_NEAR(fit.qtc, 2 * (a + 75 * b) + 160, 1e-9);
    EXPECT_EQ(fit.line[60], static_cast<int>(std::trunc(b * 60 + a)));
    double error = 0;
    for (int i = 10; i <= 389; ++i) {
        const int row = 90 + i / 8 - 50, column = 60 + (90 + i / 8) + (i * 7) % 5 - 2 - 80;
        error += std::abs(column - fit.line[row]);
    }
    EXPECT_NEAR(fit.error, 2 * error / n, 1e-9);
    // The second fit has its figures too.
    EXPECT_GT(QtAnalysis->gFits[kQtAll][0].a, 0);
    EXPECT_GT(QtAnalysis->gFits[kQtAll][0].qtc, 0);

    // The screen of this record: the "all" scatter holds a pixel per non-empty cell in the
    // palette, and the screen is saved for a person to look at.
    ASSERT_EQ(LoadLanguageLibrary(1), 1);
    CreateGdiPool();
    SetViewMode(RecordDoc, 28);
    LayoutPanes(0, 29, 1280, 1000);
    BuildQtPartGrids(0, 60000);
    for (int i = 100; i < 200; ++i) QtAnalysis->beats[static_cast<std::size_t>(i)].marked = 1;
    RebuildQtScatter(2439);
    for (DRAW_WIN_TYPE* pane : RecordDoc->panes)
        if (pane && pane->hwnd) plat::InvalidateRect(pane->hwnd, nullptr, true);
    Drain();
    const std::filesystem::path out = std::filesystem::path(HOLDRIX_BINARY_DIR) / "test-output";
    std::filesystem::create_directories(out);
    EXPECT_TRUE(plat::SaveWindowPng(main_, (out / "qt-screen-synthetic.png").string()));
    std::vector<std::string> calls;
    {
        plat::HDC dc = plat::CreateMetaFile(nullptr);
        DrawQtPaneFrame(Pane(3), Pane(3)->hwnd, dc);
        calls = plat::MetaFileListing(dc);
        plat::DeleteMetaFile(plat::CloseMetaFile(dc));
    }
    int cells = 0, pixels = 0;
    for (const auto& row : QtAnalysis->grids[kQtAll][0])
        for (std::uint32_t c : row) cells += c > 0;
    for (const std::string& c : calls) pixels += c.rfind("SetPixel ", 0) == 0;
    EXPECT_GE(pixels, cells);
    EXPECT_GT(cells, 20);
    // The fit figures of a set with beats are numbers; of a set without a qualified beat, "-".
    auto figures = [&]() {
        plat::HDC dc = plat::CreateMetaFile(nullptr);
        DrawQtScatter(dc, plat::RECT{0, 0, 400, 300}, kQtAll);
        std::vector<std::string> lines = plat::MetaFileListing(dc);
        plat::DeleteMetaFile(plat::CloseMetaFile(dc));
        std::string texts;
        for (const std::string& line : lines)
            if (line.find("\"L: ") != std::string::npos || line.find("\"G: ") != std::string::npos) texts += line;
        return texts;
    };
    const std::string shown = figures();
    EXPECT_NE(shown.find("QTc="), std::string::npos) << shown;
    EXPECT_EQ(shown.find("=-"), std::string::npos) << shown;
    for (auto& row : QtAnalysis->grids[kQtAll][QtLeadShown()])
        for (std::uint32_t& c : row) c = 0;
    const std::string empty = figures();
    EXPECT_NE(empty.find("\"L: r=-  slp=-  err=-  QTc=-    \""), std::string::npos) << empty;
    EXPECT_NE(empty.find("\"G: r_min=-  a=-  err=-  QTc=-    \""), std::string::npos) << empty;
    FreeGdiPool();
    FreeLanguageLibrary();
}

TEST_F(QtAnalysisTest, TheSecondFitFindsThePowerLawOfQtOnRr) {
    // QT = QTc x (RR / 1000 ms)^a, to the grid's 2 ms, with RR climbing slowly from 600 to
    // 1,192 ms: the fit gives back the exponent and QTc, and the QT corrected with it no
    // longer follows RR. A grid of one RR has no exponent: all figures 0.
    struct CASE {
        double a, qtc;
    } cases[] = {{0.5, 400}, {0.333, 380}, {0.25, 430}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.a);
        FreeQtAnalysis();
        std::vector<BuiltBeat> beats;
        for (int i = 0; i < 600; ++i) {
            const int rr = 75 + i / 8;
            const double qtMs = c.qtc * std::pow(8.0 * rr / 1000.0, c.a);
            beats.push_back(QtBeat(rr, static_cast<int>(std::lround(qtMs / 2))));
        }
        ASSERT_EQ(Load(beats), 1);
        const QT_G_FIT& g = QtAnalysis->gFits[kQtAll][0];
        EXPECT_NEAR(g.a, c.a, 0.01);
        EXPECT_NEAR(g.qtc, c.qtc, 2.0);
        EXPECT_LT(std::abs(g.rMin), 0.01);
        EXPECT_LT(g.error, 1.0) << "the QT of the beats lie within their 2 ms of the curve";
        // the straight line through them gives its own figures beside
        EXPECT_GT(QtAnalysis->fits[kQtAll][0].r, 0.9);
    }
    FreeQtAnalysis();
    ASSERT_EQ(Load(std::vector<BuiltBeat>(100, QtBeat(100, 190))), 1);
    const QT_G_FIT& g = QtAnalysis->gFits[kQtAll][0];
    EXPECT_EQ(g.a, 0);
    EXPECT_EQ(g.qtc, 0);
    EXPECT_EQ(g.rMin, 0);
    EXPECT_EQ(g.error, 0);
}

TEST_F(QtAnalysisTest, AGridWithoutSpreadGivesZeroFiguresAndNoLine) {
    ASSERT_EQ(Load(std::vector<BuiltBeat>(100, QtBeat(100, 190))), 1);
    const QT_FIT& fit = QtAnalysis->fits[kQtAll][0];
    EXPECT_FALSE(fit.lined);
    EXPECT_EQ(fit.slope, 0);
    EXPECT_EQ(fit.qtc, 0);
    EXPECT_EQ(fit.error, 0);
    EXPECT_FALSE(QtAnalysis->gFits[kQtAll][0].fitted);
    EXPECT_FALSE(QtAnalysis->fits[kQtAll][2].lined) << "an empty grid";
}

TEST_F(QtAnalysisTest, AGridWhoseBeatsLieInOneRrRowShowsNoFigures) {
    // The grid holds beats but they give no line and no exponent: its figures are "-", not 0,
    // whether it holds one beat or many of one RR (with or without a spread of QT); two rows
    // give numbers.
    ASSERT_EQ(LoadLanguageLibrary(1), 1);
    CreateGdiPool();
    const struct {
        const char* name;
        std::vector<BuiltBeat> beats;
        bool figures;
    } cases[] = {
        {"many beats of one RR and QT", std::vector<BuiltBeat>(100, QtBeat(100, 190)), false},
        {"one RR, QT spread", [] {
             std::vector<BuiltBeat> b;
             for (int i = 0; i < 100; ++i) b.push_back(QtBeat(100, 188 + i % 5));
             return b;
         }(), false},
        {"two RR rows", [] {
             std::vector<BuiltBeat> b;
             for (int i = 0; i < 200; ++i) b.push_back(QtBeat(i < 100 ? 100 : 104, i < 100 ? 190 : 192));
             return b;
         }(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreeQtAnalysis();
        ASSERT_EQ(Load(c.beats), 1);
        std::uint32_t inGrid = 0;
        for (const auto& row : QtAnalysis->grids[kQtAll][QtLeadShown()])
            for (std::uint32_t n : row) inGrid += n;
        ASSERT_GT(inGrid, 0u) << "the beats enter the grid";
        plat::HDC dc = plat::CreateMetaFile(nullptr);
        DrawQtScatter(dc, plat::RECT{0, 0, 400, 300}, kQtAll);
        const std::vector<std::string> lines = plat::MetaFileListing(dc);
        plat::DeleteMetaFile(plat::CloseMetaFile(dc));
        std::string texts;
        for (const std::string& line : lines)
            if (line.find("\"L: ") != std::string::npos || line.find("\"G: ") != std::string::npos) texts += line;
        if (c.figures) {
            EXPECT_EQ(texts.find("=- "), std::string::npos) << texts;
            EXPECT_EQ(texts.find("QTc=0 "), std::string::npos) << texts;
        } else {
            EXPECT_NE(texts.find("\"L: r=-  slp=-  err=-  QTc=-    \""), std::string::npos) << texts;
            EXPECT_NE(texts.find("\"G: r_min=-  a=-  err=-  QTc=-    \""), std::string::npos) << texts;
        }
    }
    FreeGdiPool();
    FreeLanguageLibrary();
}

TEST_F(QtAnalysisTest, SlidingRowsOnlyForRecordingsLongerThanAnHour) {
    // QT = 60 + RR with RR alternating slowly between 96 and 104: a slope of 1 grid unit.
    auto recording = [](int minutes) {
        std::vector<BuiltBeat> beats;
        long t = 0;
        for (int i = 0;; ++i) {
            const int rr = 100 + static_cast<int>(4 * std::sin(i / 40.0));
            if (t + rr > minutes * 7500L) break;
            beats.push_back(QtBeat(rr, 60 + rr));
            t += rr;
        }
        return beats;
    };
    ASSERT_EQ(Load(recording(60), 5), 1);
    for (int m = 0; m < kQtMinutes; ++m) {
        ASSERT_EQ(QtAnalysis->slopeRow[0][m], 254) << m;
        ASSERT_EQ(QtAnalysis->qtcRow[0][m], 254) << m;
    }
    FreeQtAnalysis();
    ASSERT_EQ(Load(recording(90), 5), 1);
    // The first window (minutes 1 .. 60) is stored 30 minutes back from minute 60.
    EXPECT_EQ(QtAnalysis->slopeRow[0][5 + 29], 254);
    EXPECT_EQ(QtAnalysis->slopeRow[0][5 + 30], 220);               // 1 x 200 + 20
    EXPECT_EQ(QtAnalysis->qtcRow[0][5 + 30], 2 * (60 + 125) - 220); // QT at RR 1000 ms
    EXPECT_EQ(QtAnalysis->slopeRow[0][5 + 59], 220);
    EXPECT_EQ(QtAnalysis->slopeRow[0][5 + 61], 254);
}

TEST_F(QtAnalysisTest, PartAndManualSetsAndTheirDisplaySeries) {
    ASSERT_EQ(Load(std::vector<BuiltBeat>(300, QtBeat(100, 190)), 3), 1);
    EXPECT_EQ(QtAnalysis->partValid, 0u);
    // Beat i ends at 100 (i + 1) ticks: strictly between 2000 and 3000 are beats 20 .. 28.
    ASSERT_EQ(BuildQtPartGrids(3000, 2000), 1);
    EXPECT_EQ(QtAnalysis->partValid, 1u);
    EXPECT_EQ(GridTotal(kQtPart, 0), 9u);
    EXPECT_EQ(GridTotal(kQtPart, 1), 9u);

    // The range's beats are the marked ones; another range moves the marks.
    for (std::size_t i = 0; i < QtAnalysis->beats.size(); ++i)
        ASSERT_EQ(QtAnalysis->beats[i].marked, i >= 20 && i <= 28 ? 1 : 0) << i;
    ASSERT_EQ(RebuildQtScatter(2439), 1);
    EXPECT_EQ(GridTotal(kQtManual, 0), 9u);
    ASSERT_EQ(BuildQtPartGrids(10000, 11050), 1);  // beats 99 .. 109: 100 .. 109 taken
    EXPECT_EQ(QtAnalysis->beats[25].marked, 0);
    EXPECT_EQ(QtAnalysis->beats[99].marked, 0) << "its end lies on the range's start";
    ASSERT_EQ(RebuildQtScatter(2440), 1);
    EXPECT_EQ(GridTotal(kQtManual, 0), 9u) << "taking out beats that are not in changes nothing";
    ASSERT_EQ(RebuildQtScatter(2441), 1);
    ASSERT_EQ(RebuildQtScatter(2439), 1);
    EXPECT_EQ(QtAnalysis->selectionValid, 1u);
    EXPECT_EQ(GridTotal(kQtManual, 0), 10u);
    EXPECT_EQ(QtAnalysis->gFits[kQtManual][0].a, 0) << "one RR: no second fit";
    std::uint8_t* marks = QtTrendSeries(RecordDoc, 4);
    // Beats 100 .. 109 end at 10,100 .. 11,000 ticks: minute 1 (from the start minute 3).
    for (int m = 0; m < kQtMinutes; ++m) EXPECT_EQ(marks[m], m == 4 ? 1 : 254) << m;
    delete[] marks;
    for (int i = 105; i < 110; ++i) QtAnalysis->beats[static_cast<std::size_t>(i)].marked = 0;
    ASSERT_EQ(RebuildQtScatter(2440), 1);
    EXPECT_EQ(GridTotal(kQtManual, 0), 5u);
    ASSERT_EQ(RebuildQtScatter(2441), 1);
    EXPECT_EQ(QtAnalysis->selectionValid, 0u);
    EXPECT_EQ(GridTotal(kQtManual, 0), 0u);

    SelectQtPlot(2);
    EXPECT_EQ(GetQtPlot(), 2);
    std::uint8_t* mean = QtTrendSeries(RecordDoc, 0);
    EXPECT_EQ(0, std::memcmp(mean, QtAnalysis->meanQt[1], kQtMinutes));
    EXPECT_EQ(mean[3 + 1], 160);
    delete[] mean;
    std::uint8_t* other = QtTrendSeries(RecordDoc, 6);
    for (int m = 0; m < kQtMinutes; ++m) EXPECT_EQ(other[m], 0);
    delete[] other;
    SelectQtPlot(4);
    EXPECT_EQ(GetQtPlot(), 2) << "only 1 .. 3";
}

TEST_F(QtAnalysisTest, WithoutARecordEverySeriesHoldsNoValueAndTheRebuildsDoNothing) {
    MakeDocument(true, 2);
    for (int kind : {0, 1, 2, 3, 4, 5}) {
        std::uint8_t* s = QtTrendSeries(RecordDoc, kind);
        for (int m = 0; m < kQtMinutes; ++m) ASSERT_EQ(s[m], 254) << kind << " " << m;
        delete[] s;
    }
    EXPECT_EQ(BuildQtPartGrids(0, 100000), 0);
    EXPECT_EQ(RebuildQtScatter(2439), 0);
    EXPECT_EQ(FreeQtAnalysis(), 1);
}

TEST_F(QtAnalysisTest, AMissingResultFileShowsItsMessageAndLeavesNothingLoaded) {
    ASSERT_TRUE(plat::SetAutomationScript("dialog 277\nclick 1\n", nullptr));
    RECORD_DOC_TYPE* doc = MakeDocument(true, 2);
    const std::string x = (dir_.path() / "data" / "NONE0001.X01").string();
    std::snprintf(doc->recordingPath, sizeof doc->recordingPath, "%s", x.c_str());
    EXPECT_EQ(LoadQtAnalysis(), 0);
    EXPECT_EQ(QtAnalysis, nullptr);
    bool shown = false;
    for (const plat::AutomationEntry& e : plat::TakeAutomationRecord())
        if (e.kind == "message-box" && e.caption == "Error!" && e.text == "Anal file open!") shown = true;
    EXPECT_TRUE(shown);
    // A file cut inside its beat blocks: the load fails and holds nothing.
    const std::string y = (dir_.path() / "data" / "QT000002.Y01").string();
    BuildResultFile(y, std::vector<BuiltBeat>(300, QtBeat(100, 190)));
    std::vector<std::uint8_t> bytes = ReadFileBytes(y);
    bytes.resize(bytes.size() - 10000);
    testsupport::WriteWholeFile(y, std::string(bytes.begin(), bytes.end()));
    std::string x2 = y;
    x2[x2.size() - 3] = 'X';
    std::snprintf(doc->recordingPath, sizeof doc->recordingPath, "%s", x2.c_str());
    EXPECT_EQ(LoadQtAnalysis(), 0);
    EXPECT_EQ(QtAnalysis, nullptr);
}

TEST(QtPaletteTest, TheRampsCorners) {
    BuildQtPalette();
    auto rgb = [](int i) {
        const plat::COLORREF c = QtPalette[i];
        return std::vector<int>{static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                                static_cast<int>((c >> 16) & 0xFF)};
    };
    EXPECT_EQ(rgb(0), (std::vector<int>{255, 0, 120}));
    EXPECT_EQ(rgb(59), (std::vector<int>{4, 0, 252}));
    EXPECT_EQ(rgb(60), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(rgb(129), (std::vector<int>{47, 251, 59}));
    EXPECT_EQ(rgb(130), (std::vector<int>{49, 255, 56}));
    EXPECT_EQ(rgb(199), (std::vector<int>{162, 3, 0}));
    EXPECT_EQ(rgb(255), (std::vector<int>{254, 0, 0}));
}

}  // namespace
