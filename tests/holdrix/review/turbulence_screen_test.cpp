// The turbulence screen over a small result file of normal beats whose qualifying marks a
// test sets: the navigators' press and release through the pane windows, the forward and
// backward steps, and what the charts draw on screen and on paper (scales, the strip's five
// minute marks, a split curve, spectromap levels, the paper bands, the reference map).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "holdrix/analysis/rhythm/hrt.h"
#include "holdrix/analysis/rhythm/hrv_spectra.h"
#include "holdrix/analysis/rhythm/view_stages.h"
#include "holdrix/base/command_ids.h"
#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/frame/main_window.h"
#include "holdrix/review/chart_draw.h"
#include "holdrix/review/hrt_charts.h"
#include "holdrix/review/hrt_screen.h"
#include "holdrix/review/panel_geometry.h"
#include "holdrix/review/screen_modes.h"
#include "holdrix/review/trend_painters.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/window_paint.h"
#include "platform/ui/automation.h"
#include "platform/ui/messages.h"
#include "result_file_builder.h"
#include "review_fixture.h"

namespace {

constexpr long kMinute = 7500;

std::vector<std::string> Listing(const std::function<void(plat::HDC)>& draw) {
    plat::HDC dc = plat::CreateMetaFile(nullptr);
    draw(dc);
    std::vector<std::string> lines = plat::MetaFileListing(dc);
    plat::DeleteMetaFile(plat::CloseMetaFile(dc));
    return lines;
}

std::vector<std::string> Texts(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.rfind("TextOut ", 0) == 0) out.push_back(l.substr(l.find('"') + 1, l.size() - l.find('"') - 2));
    return out;
}

bool Has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

int CountPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

std::string PenOf(int settingsColour) {
    char b[16];
    std::snprintf(b, sizeof b, "color=0x%06x", static_cast<unsigned>(SettingsColour(settingsColour)));
    return b;
}

// The pieces of polyline drawn with a pen: each MoveToEx under it begins one.
int PiecesWithPen(const std::vector<std::string>& lines, int settingsColour) {
    const std::string pen = PenOf(settingsColour);
    bool under = false;
    int pieces = 0;
    for (const std::string& l : lines) {
        if (l.rfind("SelectObject pen", 0) == 0) under = l.find(pen) != std::string::npos;
        if (under && l.rfind("MoveToEx ", 0) == 0) ++pieces;
    }
    return pieces;
}

class TurbulenceScreenTest : public reviewtest::ReviewTest {
protected:
    void SetUp() override {
        ReviewTest::SetUp();
        ASSERT_EQ(LoadLanguageLibrary(1), 1);
        CreateGdiPool();
        FreeHrt2();
        plat::ClearAutomationScript();
        plat::TakeAutomationRecord();
        HrtPaperLayout = HRT_PAPER_LAYOUT{};
    }
    void TearDown() override {
        FreeHrt2();
        plat::ClearAutomationScript();
        CloseRecordDocument();
        FreeGdiPool();
        FreeLanguageLibrary();
        ReviewTest::TearDown();
    }
    // A recording of `minutes` minutes of normal beats of 800 ms starting at 08:10, opened
    // in screen mode 24 with a window of 30 minutes and its turbulence record built.
    void Open(int minutes = 60) {
        const std::string x = (dir_.path() / "data" / "HRT00001.X01").string();
        std::string y = x;
        y[y.size() - 3] = 'Y';
        BuildResultFile(y, Beats(minutes * 75, BuiltBeat{}));
        RECORD_DOC_TYPE* doc = MakeDocument(true, 2);
        std::snprintf(doc->path, sizeof doc->path, "%s", x.c_str());
        std::snprintf(doc->recordingPath, sizeof doc->recordingPath, "%s", x.c_str());
        doc->recordingHeader[12] = 10;
        doc->recordingHeader[13] = 8;
        doc->hrtWindowLength = 225000;
        ASSERT_EQ(StartHrt2(), 1);
        SetViewMode(doc, 24);
        LayoutPanes(0, 29, 1280, 1000);
        SetHrtPaneMode(1);
    }
    HRT2_TYPE& R() { return *HrtRecord; }
    // The entry a press at x on a navigator starts its search from: the first beat of the
    // minute under x.
    int StartAt(int x, int pane = 3) {
        plat::RECT c{};
        plat::GetClientRect(Pane(pane)->hwnd, &c);
        const long minute = (3L * x - 165) * 500 / (c.right - 75);
        const long time = (minute - (HrtStartTime & 0xFF)) * kMinute;
        int i = 0;
        while (i < R().entryCount && R().beats[static_cast<std::size_t>(i)].time < time) ++i;
        return i;
    }
    void Mouse(int pane, plat::UINT message, int x) {
        plat::SendMessage(Pane(pane)->hwnd, message, 0, static_cast<plat::LPARAM>(x & 0xFFFF) | (5 << 16));
    }
    std::vector<int> PostedCommands() {
        std::vector<int> ids;
        plat::MSG msg;
        for (int guard = 0; guard < 10000 && plat::PeekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE); ++guard) {
            if (msg.message == plat::WM_COMMAND) ids.push_back(static_cast<int>(msg.wParam));
            else plat::DispatchMessage(&msg);  // the paints the handlers asked for
        }
        return ids;
    }
};

TEST_F(TurbulenceScreenTest, PressAndReleaseOnOneSvesSelectItWithoutAPartAndMoveTheStrip) {
    Open();
    const int x = 65, e = StartAt(x) + 5;  // a minute of the hour covers about 2.6 pixels
    R().beats[static_cast<std::size_t>(e)].svesMark = 1;
    R().vesSelected = 1;
    Pane(0)->shownEnd = 1;
    DisclosureStep.on = 1;
    Mouse(3, plat::WM_LBUTTONDOWN, x);
    Mouse(3, plat::WM_LBUTTONUP, x);
    EXPECT_EQ(R().svesSelected, 1);
    EXPECT_EQ(R().svesSelectedEntry, e);
    EXPECT_EQ(R().vesSelected, 0) << "one navigator holds a selection";
    EXPECT_EQ(R().svesPartSet, 0);
    const long t = R().beats[static_cast<std::size_t>(e)].time;
    EXPECT_EQ(Pane(0)->shownPos, (t / kMinute - 2) * kMinute);
    EXPECT_EQ(Pane(0)->shownEnd, Pane(0)->shownPos);
    EXPECT_EQ(DisclosureStep.on, 0) << "the automatic stepping stops";
    EXPECT_EQ(Pane(0)->nextPos, t - 500);
    EXPECT_EQ(Pane(0)->firstShow, 1);
    EXPECT_TRUE(PostedCommands().empty()) << "the screen shows SVES already";
}

TEST_F(TurbulenceScreenTest, AReleaseOnTheSvesNavigatorInVesModePostsTheSwitch) {
    Open();
    const int a = StartAt(60), b = StartAt(75);
    R().beats[static_cast<std::size_t>(a)].svesMark = 1;
    R().beats[static_cast<std::size_t>(b)].svesMark = 1;
    SetHrtPaneMode(7);
    PostedCommands();
    Mouse(3, plat::WM_LBUTTONDOWN, 60);
    Mouse(3, plat::WM_LBUTTONUP, 75);
    EXPECT_EQ(R().svesPartSet, 1);
    EXPECT_EQ(R().svesPartFrom, a);
    EXPECT_EQ(R().svesPartTo, b);
    EXPECT_EQ(R().svesPartCount, 2);
    EXPECT_EQ(R().svesPartSums[10], 2 * 200) << "RR of the marked beats, 4-ms units";
    EXPECT_EQ(PostedCommands(), (std::vector<int>{kCmdHrtPane1}));
    // The VES navigator in SVES mode posts the other switch; in its own mode none.
    R().beats[static_cast<std::size_t>(StartAt(70, 4))].vesMark = 1;
    SetHrtPaneMode(1);
    Mouse(4, plat::WM_LBUTTONDOWN, 70);
    Mouse(4, plat::WM_LBUTTONUP, 70);
    EXPECT_EQ(PostedCommands(), (std::vector<int>{kCmdHrtPane7}));
    // Nothing marked near a release clears the part; another pane or button is not taken.
    R().beats[static_cast<std::size_t>(a)].svesMark = R().beats[static_cast<std::size_t>(b)].svesMark = 0;
    Mouse(3, plat::WM_LBUTTONUP, 65);
    EXPECT_EQ(R().svesPartSet, 0);
    EXPECT_EQ(HandleHrtPaneMouse(Pane(7)->hwnd, plat::WM_LBUTTONDOWN, 0, 100), 0);
    EXPECT_EQ(HandleHrtPaneMouse(Pane(3)->hwnd, plat::WM_RBUTTONDOWN, 0, 100), 0);
}

TEST_F(TurbulenceScreenTest, EqualDistancesChooseTheLaterBeat) {
    Open();
    const int s = StartAt(70);
    ASSERT_GT(s, 40);
    R().beats[static_cast<std::size_t>(s - 40)].svesMark = 1;
    R().beats[static_cast<std::size_t>(s + 40)].svesMark = 1;
    Mouse(3, plat::WM_LBUTTONDOWN, 70);
    EXPECT_EQ(R().svesSelectedEntry, s + 40);
    R().beats[static_cast<std::size_t>(s + 40)].svesMark = 0;
    R().beats[static_cast<std::size_t>(s + 41)].svesMark = 1;
    Mouse(3, plat::WM_LBUTTONDOWN, 70);
    EXPECT_EQ(R().svesSelectedEntry, s - 40) << "nearness counts entries";
}

TEST_F(TurbulenceScreenTest, StepsOfTheStripAndTheNavigators) {
    Open();
    const long end = HrtRecordSeconds * 125;
    R().stripStart = static_cast<std::int32_t>(end - 1000);
    StepHrtCursor(kCmdMoveForward, Pane(2)->hwnd);
    EXPECT_EQ(Pane(0)->shownPos, (HrtRecordSeconds - 240) * 125) << "four minutes before the end";
    R().stripStart = 10000;
    StepHrtCursor(kCmdMoveBackward, Pane(2)->hwnd);
    EXPECT_EQ(Pane(0)->shownPos, 0);
    R().stripStart = 60000;
    StepHrtCursor(kCmdMoveForward, Pane(2)->hwnd);
    EXPECT_EQ(Pane(0)->shownPos, 90000);

    R().beats[1000].vesMark = R().beats[2000].vesMark = 1;
    R().vesSelected = 1;
    R().vesSelectedEntry = 1000;
    StepHrtCursor(kCmdMoveForward, Pane(4)->hwnd);
    EXPECT_EQ(R().vesSelectedEntry, 2000);
    EXPECT_EQ(Pane(0)->nextPos, R().beats[2000].time - 500);
    const int shown = Pane(0)->shownPos;
    StepHrtCursor(kCmdMoveForward, Pane(4)->hwnd);
    EXPECT_EQ(R().vesSelectedEntry, 2000) << "from the last marked beat nothing changes";
    EXPECT_EQ(Pane(0)->shownPos, shown);
    StepHrtCursor(kCmdMoveBackward, Pane(4)->hwnd);
    EXPECT_EQ(R().vesSelectedEntry, 1000);
    // The SVES navigator needs a selection of its own.
    R().beats[1500].svesMark = 1;
    StepHrtCursor(kCmdMoveForward, Pane(3)->hwnd);
    EXPECT_EQ(R().svesSelected, 0);
}

TEST_F(TurbulenceScreenTest, TachogramScales) {
    Open();
    auto draw = [&](int view) {
        return Listing([&](plat::HDC dc) { DrawTurbulenceTachogram(Pane(1)->hwnd, dc, view); });
    };
    // No qualifying beat: 500 .. 1000 ms, no bars and no figures.
    std::vector<std::string> none = draw(51);
    std::vector<std::string> texts = Texts(none);
    EXPECT_TRUE(Has(texts, "500") && Has(texts, "1000")) << ::testing::PrintToString(texts);
    EXPECT_FALSE(Has(texts, "1100"));
    EXPECT_EQ(CountPrefix(none, "FillRect"), 0);
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](const std::string& t) { return t.rfind("n:", 0) == 0; }), 0);
    // Means of 742 .. 1013 ms (the coupling interval and the pause apart): 600 .. 1200.
    R().vesCount = 4;
    for (int k = 0; k < kHrtSums; ++k) R().vesSums[k] = 742 + k * 9;
    R().vesSums[29] = 1013;
    R().vesSums[10] = 400;
    R().vesSums[11] = 1500;
    SetHrtPaneMode(7);
    std::vector<std::string> scaled = draw(51);
    texts = Texts(scaled);
    EXPECT_TRUE(Has(texts, "600") && Has(texts, "1200")) << ::testing::PrintToString(texts);
    EXPECT_FALSE(Has(texts, "500"));
    EXPECT_FALSE(Has(texts, "1300"));
    EXPECT_EQ(CountPrefix(scaled, "FillRect brush " + PenOf(31)), 30);
    EXPECT_TRUE(Has(texts, "n: 4"));
    // The part tachogram of the same screen has no part yet.
    EXPECT_EQ(CountPrefix(draw(50), "FillRect"), 0);
}

TEST_F(TurbulenceScreenTest, TheStripStopsAfterItsFifthMinuteMark) {
    Open();
    Pane(0)->shownPos = 0;
    const std::vector<std::string> lines = Listing([&](plat::HDC dc) { DrawHrtRrStrip(Pane(2)->hwnd, dc); });
    int marks = 0;
    for (const std::string& t : Texts(lines))
        if (t.size() == 5 && t[2] == ':') ++marks;
    EXPECT_EQ(marks, 5);
    // Beat i ends at 100 (i + 1) ticks: the fifth full minute is reached by beat 374.
    EXPECT_EQ(R().stripFirstEntry, 0);
    EXPECT_EQ(R().stripEntryCount, 375);
    EXPECT_EQ(R().stripFirstX, 2);
    // At the last beats the strip ends with the last entry.
    Pane(0)->shownPos = static_cast<int>(R().beats.back().time - 250);
    Listing([&](plat::HDC dc) { DrawHrtRrStrip(Pane(2)->hwnd, dc); });
    EXPECT_EQ(R().stripEntryCount, 3);
}

TEST_F(TurbulenceScreenTest, AGapSplitsATrendAndSpectromapLevelsFollowTheScale) {
    Open();
    const int start = HrtStartTime & 0xFF;
    for (int m = 0; m < 60; ++m) R().vesOnset[start + m] = m == 30 ? kHrtNoValue : 100;
    const std::vector<std::string> onset =
        Listing([&](plat::HDC dc) { DrawTurbulenceOnsetTrend(Pane(7)->hwnd, dc); });
    EXPECT_EQ(PiecesWithPen(onset, 31), 2);

    // One minute's spectrum in five bands of levels: scale 800 gives thresholds 40 .. 400.
    R().spectraComputed = true;
    HrtSpectralScale = 800;
    std::uint16_t* row = &R().spectra[static_cast<std::size_t>(start) * kSpectrumBins];
    const std::uint16_t values[] = {40, 41, 400, 401, 60000};
    for (int b = 0; b < kSpectrumBins; ++b) row[b] = values[std::min(b / 51, 4)];
    const std::vector<std::string> map = Listing([&](plat::HDC dc) { DrawSpectromap(Pane(10)->hwnd, dc); });
    std::vector<std::string> pens;
    for (const std::string& l : map)
        if (l.rfind("SelectObject pen", 0) == 0) pens.push_back(l.substr(l.find("color=")));
    auto colour = [](int level) {
        char b[24];
        std::snprintf(b, sizeof b, "color=0x%06x", static_cast<unsigned>(SpectromapLevelColour(level)));
        return std::string(b);
    };
    // Levels 0, 1 and 9 as they stand; the values above the tenth threshold take level 9's.
    auto at = [&](const std::string& c) { return std::find(pens.begin(), pens.end(), c) != pens.end(); };
    EXPECT_TRUE(at(colour(0)));
    EXPECT_TRUE(at(colour(1)));
    EXPECT_TRUE(at(colour(9)));
    int thresholds[10];
    for (int i = 0; i < 10; ++i) thresholds[i] = (i + 1) * (800 / 20);
    EXPECT_EQ(SpectrumLevel(thresholds, 401), 10);
    EXPECT_EQ(SpectrumLevel(thresholds, 400), 9);
}

TEST_F(TurbulenceScreenTest, PaperChartsTakeTheirBandsAndAdvance) {
    Open();
    struct CASE {
        void (*draw)(plat::HWND, plat::HDC);
        int band, advance;
    } cases[] = {
        {DrawTurbulenceOnsetTrend, 25, 27}, {DrawTurbulenceSlopeTrend, 40, 42}, {DrawSpectralPowerTrend, 35, 37},
        {DrawSpectromap, 35, 37},           {DrawPrematureCountTrend, 25, 27},  {DrawHrtRateTrend, 36, 38},
    };
    int y = 28;
    for (const CASE& c : cases) {
        HrtPaperLayout.positionMm = y;
        const std::vector<std::string> lines = Listing([&](plat::HDC dc) { c.draw(nullptr, dc); });
        EXPECT_EQ(HrtPaperLayout.positionMm, y + c.advance);
        // The outer frame from (14, y) to (194, y + band) and the plot frame inside it.
        std::ostringstream outer, plot;
        outer << "MoveToEx 1400 " << y * 100;
        plot << "MoveToEx 3400 " << (y + 2) * 100;
        EXPECT_TRUE(Has(lines, outer.str())) << c.band;
        EXPECT_TRUE(Has(lines, plot.str())) << c.band;
        std::ostringstream bottom;
        bottom << "LineTo 19400 " << (y + c.band) * 100;
        EXPECT_TRUE(Has(lines, bottom.str())) << c.band;
        y += c.advance;
    }
    HrtPaperLayout.positionMm = 100;
    Listing([&](plat::HDC dc) { DrawHrtNavigator(nullptr, dc, 87); });
    EXPECT_EQ(HrtPaperLayout.positionMm, 112);
}

TEST_F(TurbulenceScreenTest, WithoutARecordTheChartsDrawFramesAxesAndCaptionsOnly) {
    Open();
    FreeHrt2();
    for (auto draw : {DrawTurbulenceOnsetTrend, DrawTurbulenceSlopeTrend, DrawSpectralPowerTrend,
                      DrawPrematureCountTrend}) {
        const std::vector<std::string> lines = Listing([&](plat::HDC dc) { draw(Pane(7)->hwnd, dc); });
        EXPECT_EQ(PiecesWithPen(lines, 31) + PiecesWithPen(lines, 32), 0);
        EXPECT_FALSE(Texts(lines).empty());
    }
    const std::vector<std::string> nav = Listing([&](plat::HDC dc) { DrawHrtNavigator(Pane(3)->hwnd, dc, 87); });
    EXPECT_TRUE(Has(Texts(nav), " SVESs"));
    Listing([&](plat::HDC dc) { DrawHrtRrStrip(Pane(2)->hwnd, dc); });
    EXPECT_EQ(HandleHrtPaneMouse(Pane(3)->hwnd, plat::WM_LBUTTONDOWN, 0, 100), 1);
}

// A navigator's legend stands in its plot, 7 pixels in; in a pane too low for it there (the
// layout of a 768-pixel window gives 42) it stands in the left margin, ending above the hour
// axis 2 pixels under the plot, and so clear of the axis and its labels.
TEST_F(TurbulenceScreenTest, TheNavigatorsLegendKeepsClearOfItsHourAxis) {
    Open();
    plat::HDC measure = plat::CreateCompatibleDC(nullptr);
    plat::SelectObject(measure, GetFontById(2));
    plat::TEXTMETRIC tm{};
    plat::GetTextMetrics(measure, &tm);
    plat::SIZE legend{};
    plat::GetTextExtentPoint32(measure, " SVESs", 6, &legend);
    plat::DeleteDC(measure);
    ASSERT_GT(tm.tmHeight, 0);
    for (int height : {60, 42}) {
        SCOPED_TRACE("height " + std::to_string(height));
        plat::MoveWindow(Pane(3)->hwnd, 40, 400, 500, height, false);
        const std::vector<std::string> lines = Listing([&](plat::HDC dc) { DrawHrtNavigator(Pane(3)->hwnd, dc, 87); });
        int x = -1, y = -1;
        for (const std::string& l : lines)
            if (l.find("\" SVESs\"") != std::string::npos) {
                ASSERT_EQ(std::sscanf(l.c_str(), "TextOut %d %d", &x, &y), 2);
            }
        const int axis = height - 19 + 2;
        if (height == 60) {
            EXPECT_EQ(x, 55 + 7);
            EXPECT_EQ(y, 13 + 3);
        } else {
            EXPECT_EQ(x, 5);
            EXPECT_LE(x + legend.cx, 55) << "in the margin left of the plot";
        }
        EXPECT_LE(y + tm.tmHeight, axis);
    }
}

TEST_F(TurbulenceScreenTest, TheReferenceMapDrawsItsBalancingDotsOrSaysTheFileIsMissing) {
    Open();
    ASSERT_TRUE(plat::SetAutomationScript("timeout 3000\ndialog 277\nclick 1\n", nullptr));
    ResetHrtdMessage();
    Listing([&](plat::HDC dc) { DrawHrtdMap(Pane(0)->hwnd, dc); });
    Listing([&](plat::HDC dc) { DrawSlopeLfChart(Pane(1)->hwnd, dc); });
    int told = 0;
    for (const plat::AutomationEntry& e : plat::TakeAutomationRecord())
        if (e.kind == "message-box" && e.text == "HRTD file is needed!" && e.caption == "Error!") ++told;
    EXPECT_EQ(told, 1) << "once until the screen is entered again";
    plat::ClearAutomationScript();

    // Column 5: one count in row 2 and one in row 6 balance at row 4; column 9: three in row
    // 0 and one in row 8 balance at row 2; a short file counts as missing.
    std::vector<std::uint8_t> bytes(kHrtdBytes, 0);
    auto put = [&](int row, int col, std::uint32_t n) { std::memcpy(&bytes[4 * (row * kHrtdColumns + col)], &n, 4); };
    put(2, 5, 1);
    put(6, 5, 1);
    put(0, 9, 3);
    put(8, 9, 1);
    put(29, 59, 500);
    testsupport::WriteWholeFile(dir_.path() / "data" / "hrt.__d", std::string(bytes.begin(), bytes.end()));
    // The LF caption stands right of the map on a pane wide enough for it (the screen's at
    // 1280 pixels); on a narrower one (the turbulence screen's pane) it goes under the LF
    // labels and the map stands a text row higher. Either way it ends inside the pane.
    plat::HDC measure = plat::CreateCompatibleDC(nullptr);
    plat::SelectObject(measure, GetFontById(2));
    plat::SIZE caption{};
    plat::GetTextExtentPoint32(measure, "LF[ms2]", 7, &caption);
    plat::DeleteDC(measure);
    for (int width : {390, 310}) {
        SCOPED_TRACE("width " + std::to_string(width));
        plat::MoveWindow(Pane(1)->hwnd, 120, 29, width, 240, false);
        const std::vector<std::string> lines = Listing([&](plat::HDC dc) { DrawSlopeLfChart(Pane(1)->hwnd, dc); });
        plat::RECT c{};
        plat::GetClientRect(Pane(1)->hwnd, &c);
        const int x0 = 55, mapRight = x0 + 60 * 4;
        const bool right = mapRight + 6 + caption.cx <= c.right - 3;
        EXPECT_EQ(right, width == 390);
        const int y0 = c.bottom - 19 - (right ? 0 : 12);
        const unsigned dot = SettingsColour(33);
        auto dotAt = [&](int col, int row) {
            std::ostringstream s;
            s << "SetPixel " << x0 + col * 4 + 2 << " " << y0 - row * 6 - 3 << " " << dot;
            return Has(lines, s.str());
        };
        EXPECT_TRUE(dotAt(5, 4));
        EXPECT_TRUE(dotAt(9, 2));
        EXPECT_TRUE(dotAt(59, 29));
        EXPECT_EQ(HrtdMaxCount, 500u);
        int dots = 0;
        const std::string suffix = " " + std::to_string(dot);
        for (const std::string& l : lines)
            if (l.rfind("SetPixel ", 0) == 0 && l.size() > suffix.size() &&
                l.compare(l.size() - suffix.size(), suffix.size(), suffix) == 0)
                ++dots;
        EXPECT_EQ(dots, 3) << "one dot a column with counts";
        int x = -1, y = -1;
        for (const std::string& l : lines)
            if (l.find("\"LF[ms2]\"") != std::string::npos) ASSERT_EQ(std::sscanf(l.c_str(), "TextOut %d %d", &x, &y), 2);
        // Right of the map beside the LF axis, or ending at the map's right end under the labels.
        EXPECT_EQ(x, right ? mapRight + 6 : mapRight);
        EXPECT_EQ(y, right ? y0 - 6 : y0 + 3 + 12);
        EXPECT_LE(y + caption.cy, c.bottom);
    }
    bytes.resize(kHrtdBytes - 4);
    testsupport::WriteWholeFile(dir_.path() / "data" / "hrt.__d", std::string(bytes.begin(), bytes.end()));
    ASSERT_TRUE(plat::SetAutomationScript("timeout 3000\ndialog 277\nclick 1\n", nullptr));
    std::uint32_t counts[kHrtdRows][kHrtdColumns];
    EXPECT_FALSE(ReadHrtdFile(counts));
    EXPECT_TRUE(plat::AutomationFinished());
}

}  // namespace
