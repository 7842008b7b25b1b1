// The trend plotter and its hour axis on small result files: curves broken at minutes
// without a value, ST beyond half the span on the axis, capped heart rates, the pacemaker
// view's flag, a short recording, the 25-hour row's end, event marks, the print pens, the
// hour labels (every few hours on a narrow axis), value labels that give way to captions and
// view 42's window with its cursor column.
#include <algorithm>

#include "chart_fixture.h"
#include "holdrix/recordings/block_index.h"
#include "holdrix/review/chart_axes.h"

namespace reviewtest {
namespace {

using TrendPlotTest = ChartTest;

// A plot of 1,500 pixels by `height`: minute t at x = 50 + t, value v at y = height - 19 - v
// when the full scale equals the plot height.
void Geometry() {
    SetChartGeometry(50);
    PanelGeom.colour1 = SettingsColour(52);
    PanelGeom.colour2 = SettingsColour(51);
    PanelGeom.colour3 = SettingsColour(50);
}

std::vector<DRAWN> Plot(ChartTest* t, DRAW_WIN_TYPE* pane, plat::HWND window, int height) {
    Geometry();
    return t->Record([&](plat::HDC dc) { PlotTrend(pane, window, dc, 0, 0, 1570, height); });
}

TEST_F(TrendPlotTest, ACurveIsBrokenAtAMinuteWithoutAValue) {
    std::uint8_t* hr = AddRow(9);
    for (int t = 0; t < 10; ++t) hr[t] = 80;
    hr[5] = 0;
    RECORD_DOC_TYPE* doc = Open(8, 0, 10);
    (void)doc;
    DRAW_WIN_TYPE* pane = PaneOf(6, 1570, 232);
    const std::vector<SEGMENT> s = Segments(Plot(this, pane, pane->hwnd, 232));
    // Two pieces: minutes 0..4 and 6..9, at y = 232 - 19 - 80.
    ASSERT_EQ(s.size(), 7u);
    EXPECT_TRUE(s[0].startsPiece);
    EXPECT_EQ(s[0].x1, 50);
    EXPECT_EQ(s[0].y1, 133);
    EXPECT_EQ(s[3].x2, 54);
    EXPECT_TRUE(s[4].startsPiece);
    EXPECT_EQ(s[4].x1, 56);
    EXPECT_EQ(s[6].x2, 59);
    for (const SEGMENT& g : s) EXPECT_EQ(g.pen, Pen(52));
}

TEST_F(TrendPlotTest, StBeyondHalfTheSpanLiesOnTheTimeAxis) {
    // Factor trunc(3.5 x 48828.125 / 313) = 546: byte 100 is 546 uV, byte 120 is 655 uV.
    std::uint8_t* st = AddRow(49, 126);
    const std::int8_t bytes[] = {100, 120, -120, 0, -100};
    for (int t = 0; t < 5; ++t) st[t] = static_cast<std::uint8_t>(bytes[t]);
    RECORD_DOC_TYPE* doc = Open(8, 0, 6);
    doc->stValueSpan = 1200;
    DRAW_WIN_TYPE* pane = PaneOf(10, 1570, 288);
    const std::vector<SEGMENT> s = Segments(Plot(this, pane, pane->hwnd, 288));
    ASSERT_EQ(s.size(), 4u);  // minute 5 holds 126: no value
    const int axis = 288 - 19;
    EXPECT_EQ(s[0].y1, axis - (600 + 546) * 256 / 1200);
    EXPECT_EQ(s[0].y2, axis);
    EXPECT_EQ(s[1].y2, axis);
    EXPECT_EQ(s[2].y2, axis - 600 * 256 / 1200);
    EXPECT_EQ(s[3].y2, axis - (600 - 546) * 256 / 1200);
    EXPECT_EQ(s[0].pen, Pen(26));
}

TEST_F(TrendPlotTest, SpikeCountViewsDrawEveryMinuteCappedAt200) {
    for (int view : {54, 55, 56, 57}) {
        bytes_.resize(kRowsStart);
        std::uint8_t* row = AddRow(117 + 4 * (view - 54));
        row[0] = 250;
        row[1] = 0;
        row[2] = 100;
        Open(8, 0, 3);
        DRAW_WIN_TYPE* pane = PaneOf(view, 1570, 232);
        const std::vector<SEGMENT> s = Segments(Plot(this, pane, pane->hwnd, 232));
        ASSERT_EQ(s.size(), 2u) << view;
        EXPECT_EQ(s[0].y1, 213 - 200) << view;
        EXPECT_EQ(s[0].y2, 213) << view;  // 0 is drawn at 0, no gap
        EXPECT_EQ(s[1].y2, 113) << view;
    }
}

TEST_F(TrendPlotTest, ThePacemakerViewIsBlankWhileTheRecordHasNoPacemakerData) {
    std::uint8_t* row = AddRow(165);
    for (int t = 0; t < 5; ++t) row[t] = 60;
    RECORD_DOC_TYPE* doc = Open(8, 0, 5, 5);
    DRAW_WIN_TYPE* pane = PaneOf(9, 1570, 232);
    doc->channelFlags[kFlagPacer] = 0;
    EXPECT_TRUE(Plot(this, pane, pane->hwnd, 232).empty());
    doc->channelFlags[kFlagPacer] = 1;
    EXPECT_EQ(Segments(Plot(this, pane, pane->hwnd, 232)).size(), 4u);
    // Below analysis level 5 there are no pacemaker values either.
    doc->analysisHeader[246 + 12] = 4;
    EXPECT_TRUE(Plot(this, pane, pane->hwnd, 232).empty());
}

TEST_F(TrendPlotTest, AShortRecordingDrawsOnlyItsOwnMinutes) {
    std::uint8_t* hr = AddRow(9, 70);
    (void)hr;
    Open(8, 40, 3);
    DRAW_WIN_TYPE* pane = PaneOf(6, 1570, 232);
    const std::vector<SEGMENT> s = Segments(Plot(this, pane, pane->hwnd, 232));
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].x1, 90);
    EXPECT_EQ(s[1].x2, 92);
}

TEST_F(TrendPlotTest, ATwentyFiveHourRecordingStartingLateStopsAtTheRowsEnd) {
    AddRow(9, 70);
    Open(8, 40, 1500);
    DRAW_WIN_TYPE* pane = PaneOf(6, 1570, 232);
    const std::vector<SEGMENT> s = Segments(Plot(this, pane, pane->hwnd, 232));
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.back().x2, 50 + 1499);
    EXPECT_EQ(s.size(), 1500u - 40 - 1);
}

TEST_F(TrendPlotTest, EventMarksOfTheStTrendRowAndThePrintPens) {
    RECORD_DOC_TYPE* doc = Open(8, 0, 10, 5);
    ASSERT_EQ(AllocStTrend(doc), 1);
    doc->stTrend->STT.assign(14 * 1500, 126);
    doc->stTrend->STT[18000 + 2] = 2;   // a line in colour 32 and a dot in colour 5
    doc->stTrend->STT[18000 + 3] = 5;   // a line in colour 31 and a dot in colour 22
    doc->stTrend->STT[18000 + 4] = 0x17;  // low bits 7: nothing
    DRAW_WIN_TYPE* pane = PaneOf(45, 1570, 288);
    const std::vector<DRAWN> calls = Plot(this, pane, pane->hwnd, 288);
    const std::vector<SEGMENT> s = Segments(calls);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].x1, 52);
    EXPECT_EQ(s[0].y1, 3);
    EXPECT_EQ(s[0].y2, 7);
    EXPECT_EQ(s[0].pen, Pen(32));
    EXPECT_EQ(s[1].y1, 7);
    EXPECT_EQ(s[1].y2, 12);
    EXPECT_EQ(s[1].pen, Pen(31));
    std::vector<std::vector<int>> dots;
    for (const DRAWN& d : calls)
        if (d.op == "SetPixel") dots.push_back(d.args);
    ASSERT_EQ(dots.size(), 2u);
    EXPECT_EQ(dots[0], (std::vector<int>{52, 7, static_cast<int>(SettingsColour(5))}));
    EXPECT_EQ(dots[1], (std::vector<int>{53, 7, static_cast<int>(SettingsColour(22))}));
    // On paper the marks stand above the plot, in the print colour.
    doc->stTrend->STT[18000 + 3] = 0;
    const std::vector<SEGMENT> paper = Segments(Plot(this, pane, nullptr, 288));
    ASSERT_EQ(paper.size(), 2u);
    EXPECT_EQ(paper[0].y1, -95);
    EXPECT_EQ(paper[0].y2, -105);
    EXPECT_EQ(paper[1].y2, -170);
    for (const SEGMENT& g : paper) EXPECT_EQ(g.pen, Pen(77));
}

TEST_F(TrendPlotTest, NegativeFlagMinutesDrawTheStCurveInTheSecondColour) {
    std::uint8_t* flags = AddRow(57);  // kind 20
    flags[2] = 0x80;
    flags[3] = 0x81;
    AddRow(53, 0);  // kind 5, the first ST series: all 0 uV
    RECORD_DOC_TYPE* doc = Open(8, 0, 5, 5);
    doc->stValueSpan = 1200;
    DRAW_WIN_TYPE* pane = PaneOf(10, 1570, 288);
    const std::vector<SEGMENT> s = Segments(Plot(this, pane, pane->hwnd, 288));
    ASSERT_GE(s.size(), 4u);
    EXPECT_EQ(s[0].pen, Pen(26));  // minute 1
    EXPECT_EQ(s[1].pen, Pen(29));  // minute 2
    EXPECT_EQ(s[2].pen, Pen(29));
    EXPECT_EQ(s[3].pen, Pen(26));
}

TEST_F(TrendPlotTest, TheHourAxisSpans25HoursAndItsLabelsWrapAtMidnight) {
    Open(22, 30, 60);
    DRAW_WIN_TYPE* pane = PaneOf(6, 1570, 232);
    Geometry();
    const std::vector<DRAWN> calls = Record([&](plat::HDC dc) { DrawHourAxis(pane, pane->hwnd, dc, 0, 0, 1570, 232); });
    const std::vector<std::string> texts = Texts(calls);
    ASSERT_GE(texts.size(), 25u);
    EXPECT_EQ(texts[0], "23");
    EXPECT_EQ(texts[1], "0");
    EXPECT_EQ(texts[23], "22");
    EXPECT_EQ(texts[24], "[hour]");
    // Heart-rate labels every 20 from 0 to 200 (every 40 in mode 10).
    EXPECT_NE(std::find(texts.begin(), texts.end(), "180"), texts.end());
    RecordDoc->screenMode = 10;
    const std::vector<std::string> wide =
        Texts(Record([&](plat::HDC dc) { DrawHourAxis(pane, pane->hwnd, dc, 0, 0, 1570, 232); }));
    EXPECT_EQ(std::find(wide.begin(), wide.end(), "180"), wide.end());
    EXPECT_NE(std::find(wide.begin(), wide.end(), "160"), wide.end());
}

TEST_F(TrendPlotTest, ANarrowAxisLabelsEveryFewHoursAndValueLabelsGiveWayToCaptions) {
    Open(22, 30, 60);
    DRAW_WIN_TYPE* pane = PaneOf(6, 400, 120);
    Geometry();
    const std::vector<DRAWN> calls = Record([&](plat::HDC dc) { DrawHourAxis(pane, pane->hwnd, dc, 0, 0, 400, 120); });
    // The hour labels: on every step-th tick after the start at 22 h, wrapping at midnight, each
    // clear of the next and of "[hour]".
    const DRAWN* caption = nullptr;
    for (const DRAWN& d : calls)
        if (d.op == "TextOut" && d.text == "[hour]" && d.args.size() >= 2) caption = &d;
    ASSERT_NE(caption, nullptr);
    std::vector<const DRAWN*> hours;  // the texts on the caption's line
    for (const DRAWN& d : calls)
        if (d.op == "TextOut" && &d != caption && d.args.size() >= 2 && d.args[1] == caption->args[1]) hours.push_back(&d);
    ASSERT_GE(hours.size(), 4u);
    ASSERT_LT(hours.size(), 24u);
    const int step = (std::stoi(hours[1]->text) - std::stoi(hours[0]->text) + 24) % 24;
    EXPECT_GE(step, 2);
    for (std::size_t i = 0; i < hours.size(); ++i) {
        EXPECT_EQ(std::stoi(hours[i]->text), (22 + (static_cast<int>(i) + 1) * step) % 24) << i;
        if (i > 0) { EXPECT_GE(hours[i]->args[0] - hours[i - 1]->args[0], 16) << i; }
    }
    EXPECT_GE(caption->args[0] - hours.back()->args[0], 20);
    // A value label under a caption's box is left out, its tick kept.
    const auto labels = [&](const std::vector<DRAWN>& drawn) {
        std::vector<std::string> out;
        for (const DRAWN& d : drawn)
            if (d.op == "TextOut" && d.args.size() >= 2 && d.args[1] != caption->args[1]) out.push_back(d.text);
        return out;
    };
    const std::vector<std::string> all = labels(calls);
    ASSERT_FALSE(all.empty());
    KeepValueLabelsClearOf({plat::RECT{0, 0, 60, 40}});
    const std::vector<DRAWN> kept = Record([&](plat::HDC dc) { DrawHourAxis(pane, pane->hwnd, dc, 0, 0, 400, 120); });
    KeepValueLabelsClearOf({});
    const std::vector<std::string> fewer = labels(kept);
    EXPECT_LT(fewer.size(), all.size());
    EXPECT_EQ(std::find(fewer.begin(), fewer.end(), "200"), fewer.end());
    for (const DRAWN& d : kept)
        if (d.op == "TextOut" && d.args.size() >= 2 && d.args[1] != caption->args[1]) {
            EXPECT_GE(d.args[1], 40) << d.text;  // baselines below the box: no label within it
        }
}

TEST_F(TrendPlotTest, TheStWindowOfView42FollowsTheCursorAndKeepsATallColumn) {
    RECORD_DOC_TYPE* doc = Open(8, 10, 600);
    ASSERT_EQ(AllocStTrend(doc), 1);
    doc->stTrend->STT.assign(14 * 1500, 0);
    DRAW_WIN_TYPE* pane = PaneOf(42, 800, 700);
    pane->trendCursor = 90 * 7500;  // minute 100 of the row
    pane->cursorShown = 0;
    Geometry();
    PanelGeom.leftMargin = 56;
    const std::vector<DRAWN> calls = Record([&](plat::HDC dc) { PlotTrend(pane, pane->hwnd, dc, 0, 0, 800, 700); });
    // The window runs 70..130, its origin at minute 60, 75 minutes across 724 pixels.
    const long h = 724L * 1024 / 75;
    auto x = [&](int t) { return 56 + static_cast<int>((t - 60) * h / 1024); };
    const std::vector<SEGMENT> s = Segments(calls);
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.front().x1, x(70));
    EXPECT_EQ(s.back().x2, x(129));
    int middle = 0, cursor = 0;
    for (const DRAWN& d : calls) {
        if (d.op != "SetPixel") continue;
        if (d.args[0] == x(100) && d.args[2] == static_cast<int>(SettingsColour(29))) ++middle;
        if (d.args[0] == x(100) && d.args[2] == static_cast<int>(SettingsColour(33))) ++cursor;
    }
    // From top + (700 - 200) / 2 to bottom - 20: 431 rows, more than 200.
    EXPECT_EQ(middle, 431);
    EXPECT_EQ(cursor, 431);
    EXPECT_EQ(pane->cursorShown, 1);
    EXPECT_EQ(pane->cursorX, x(100));
    const std::vector<std::string> texts =
        Texts(Record([&](plat::HDC dc) { DrawHourAxis(pane, pane->hwnd, dc, 0, 0, 800, 700); }));
    ASSERT_GE(texts.size(), 5u);
    EXPECT_EQ(texts[0], "9:15");
    EXPECT_EQ(texts[3], "10:00");  // minutes always in two digits
    EXPECT_EQ(texts[4], "[h:m]");
}

}  // namespace
}  // namespace reviewtest
