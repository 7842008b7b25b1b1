// The HRV charts on a small result file's HRV block: the histogram's full scale, the Lorenz
// thresholds and colours, SDNN blocks cut at the axis, the hourly bars, and charts without
// data (no block, an empty histogram, a Lorenz sum of 0, a spectrum scale of 0, a plot
// narrower than its margins) drawing their axes and frame only.
#include <algorithm>
#include <map>

#include "chart_fixture.h"

namespace reviewtest {
namespace {

constexpr std::size_t kHrvBytes = 127836;

class HrvChartTest : public ChartTest {
protected:
    std::uint8_t* Hrv() { return AddSection(177, kHrvBytes, 0); }
    static void Word(std::uint8_t* block, int i, std::int32_t v) { PutU32(block + 4 * i, static_cast<std::uint32_t>(v)); }
    // The calls of a pane painted through its window of w x h.
    std::vector<DRAWN> PaintPane(int view, int w, int h, int (*painter)(DRAW_WIN_TYPE*, plat::HWND, plat::HDC)) {
        DRAW_WIN_TYPE* pane = PaneOf(view, w, h);
        return Record([&](plat::HDC dc) { painter(pane, pane->hwnd, dc); });
    }
};

int Count(const std::vector<DRAWN>& calls, const std::string& op, const std::string& pen) {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                          [&](const DRAWN& d) { return d.op == op && (pen.empty() || d.pen == pen); }));
}

bool HasText(const std::vector<DRAWN>& calls, const std::string& text) {
    const std::vector<std::string> t = Texts(calls);
    return std::find(t.begin(), t.end(), text) != t.end();
}

TEST_F(HrvChartTest, TheHistogramScaleIsTheNext200AboveItsLargestBin) {
    const struct {
        int largest, scale;
    } rows[] = {{0, 200}, {1, 200}, {199, 200}, {200, 400}, {399, 400}, {400, 600}};
    for (const auto& r : rows) EXPECT_EQ(RrHistogramScale(r.largest), r.scale) << r.largest;
    std::uint8_t* block = Hrv();
    Word(block, 0, 3);
    Word(block, 209 + 100, 250);  // all beats: 800 ms
    Word(block, 209 + 101, 10);
    Word(block, 459 + 100, 150);  // normal beats
    Open(8, 0, 60);
    const std::vector<DRAWN> all = PaintPane(37, 660, 436, PaintRrHistogramPane);
    // Value labels every fifth of the scale (the time labels run 0, 400, ... 2000).
    EXPECT_TRUE(HasText(all, "320"));
    EXPECT_FALSE(HasText(all, "600"));
    EXPECT_EQ(Count(all, "LineTo", Pen(12)), 2);  // one line per non-empty bin
    EXPECT_TRUE(HasText(all, "RR"));
    const std::vector<DRAWN> normal = PaintPane(38, 660, 436, PaintRrHistogramPane);
    EXPECT_TRUE(HasText(normal, "120"));
    EXPECT_FALSE(HasText(normal, "320"));
    EXPECT_EQ(Count(normal, "LineTo", Pen(12)), 1);
    EXPECT_TRUE(HasText(normal, "NRR"));
    // The bin at 800 ms of a plot 590 pixels wide, 250 beats of 400 over 410 pixels.
    const std::vector<SEGMENT> s = Segments(all);
    auto bar = std::find_if(s.begin(), s.end(), [&](const SEGMENT& g) { return g.pen == Pen(12); });
    ASSERT_NE(bar, s.end());
    EXPECT_EQ(bar->x1, 60 + static_cast<int>(100 * (590L * 1024 / 250) / 1024));
    EXPECT_EQ(bar->y1, 436 - 16);
    EXPECT_EQ(bar->y2, 420 - static_cast<int>(250 * (410L * 1024 / 400) / 1024));
}

TEST_F(HrvChartTest, LorenzCellsTakeTheirColourByTheThresholds) {
    // 9,999 beats: low = 9999 / 10000 + 2 = 2, high = 9999 / 1000 + 20 = 29.
    std::uint8_t* block = Hrv();
    Word(block, 0, 1);
    Word(block, 709 + 125 * 50 + 50, 1);
    Word(block, 709 + 125 * 51 + 50, 2);
    Word(block, 709 + 125 * 52 + 50, 29);
    Word(block, 709 + 125 * 53 + 50, 30);
    Word(block, 709 + 125 * 54 + 50, 9999 - 1 - 2 - 29 - 30);
    Open(8, 0, 60);
    const std::vector<DRAWN> calls = PaintPane(39, 660, 436, PaintLorenzPane);
    std::vector<std::string> pens;
    for (const DRAWN& d : calls)
        if (d.op == "Rectangle") {
            pens.push_back(d.pen);
            EXPECT_EQ(d.args[2] - d.args[0], 2);
            EXPECT_EQ(d.args[3] - d.args[1], 2);
        }
    EXPECT_EQ(pens, (std::vector<std::string>{Pen(47), Pen(46), Pen(46), Pen(45), Pen(45)}));
    EXPECT_TRUE(HasText(calls, "RRn-1"));
    // The grid of normal beats is empty: axes and frame only.
    EXPECT_EQ(Count(PaintPane(40, 660, 436, PaintLorenzPane), "Rectangle", ""), 0);
    // On paper: a pixel, a square of 16 and one of 24 units.
    DRAW_WIN_TYPE* pane = PaneOf(39, 660, 436);
    const std::vector<DRAWN> paper = Record([&](plat::HDC dc) { DrawLorenzPoints(pane, nullptr, dc, 0, 0, 660, 436); });
    std::vector<int> sizes;
    for (const DRAWN& d : paper)
        if (d.op == "Rectangle") sizes.push_back(d.args[2] - d.args[0]);
    EXPECT_EQ(sizes, (std::vector<int>{16, 16, 24, 24}));
    EXPECT_EQ(Count(paper, "SetPixel", ""), 1);
}

TEST_F(HrvChartTest, SdnnBlocksLowerThanTheirHeightEndAtTheAxis) {
    std::uint8_t* block = Hrv();
    Word(block, 0, 3);
    Word(block, 54, 2);       // 80 x log10 2 = 24 of 240: 2 pixels on a plot 24 high
    Word(block, 55, 0);       // skipped
    Word(block, 56, 1000);    // 240: the top
    Open(8, 0, 180);
    SetChartGeometry(50);
    const std::vector<DRAWN> calls = Record([&](plat::HDC dc) { DrawSdnnBars(main_, dc, 0, 0, 1570, 56); });
    std::vector<std::vector<int>> rects;
    for (const DRAWN& d : calls)
        if (d.op == "Rectangle") rects.push_back(d.args);
    ASSERT_EQ(rects.size(), 2u);
    const int axis = 56 - 19;
    EXPECT_EQ(rects[0], (std::vector<int>{50, axis - 2, 60, axis}));
    EXPECT_EQ(rects[1], (std::vector<int>{50 + 120, axis - 23, 60 + 120, axis - 19}));
    EXPECT_EQ(calls.front().pen, Pen(42));
}

TEST_F(HrvChartTest, HourlyBarsStandOnTheAxisUpToTheirValue) {
    std::uint8_t* block = Hrv();
    Word(block, 0, 2);
    Word(block, 158, 50);
    Word(block, 159, -1);
    Word(block, 184, 75);
    Open(8, 0, 120);
    SetChartGeometry(50);
    // A plot of 1,500 by 300: pNN50 50 of 100 is 150 pixels, rMSSD 75 of 150 likewise.
    const std::vector<DRAWN> p = Record([&](plat::HDC dc) { DrawPnn50Bars(main_, dc, 0, 0, 1570, 332); });
    const std::vector<DRAWN> r = Record([&](plat::HDC dc) { DrawRmssdBars(main_, dc, 0, 0, 1570, 332); });
    for (const auto* calls : {&p, &r}) {
        std::vector<std::vector<int>> rects;
        for (const DRAWN& d : *calls)
            if (d.op == "Rectangle") rects.push_back(d.args);
        ASSERT_EQ(rects.size(), 1u);
        EXPECT_EQ(rects[0], (std::vector<int>{50, 313 - 150, 60, 313}));
        EXPECT_EQ(calls->front().pen, Pen(38));
    }
}

TEST_F(HrvChartTest, ChartsWithoutDataDrawAxesAndFrameOnly) {
    Open(8, 0, 60);  // no HRV section: the block reads as -1
    for (int view : {35, 36, 37, 38, 39, 40}) {
        int (*painter)(DRAW_WIN_TYPE*, plat::HWND, plat::HDC) = view == 35   ? PaintPnn50Pane
                                                                : view == 36 ? PaintRmssdPane
                                                                : view <= 38 ? PaintRrHistogramPane
                                                                             : PaintLorenzPane;
        const std::vector<DRAWN> calls = PaintPane(view, 660, 436, painter);
        EXPECT_EQ(Count(calls, "Rectangle", ""), 0) << view;
        EXPECT_EQ(Count(calls, "LineTo", Pen(12)), 0) << view;
        EXPECT_EQ(Count(calls, "LineTo", Pen(0)), 4) << view;  // the chart frame
        // A pane narrower than its margins paints without dividing by its size.
        PaintPane(view, 40, 20, painter);
    }
    SetChartGeometry(40);
    const std::vector<DRAWN> zero = Record([&](plat::HDC dc) { DrawSpectrumAxes(main_, dc, 0, 0, 500, 300, 0); });
    EXPECT_EQ(Count(zero, "LineTo", ""), 4);  // the box
    EXPECT_TRUE(Texts(zero).empty());
    const std::vector<DRAWN> small = Record([&](plat::HDC dc) { DrawSpectrumAxes(main_, dc, 0, 0, 500, 300, 7); });
    EXPECT_TRUE(HasText(small, "0.5"));
}

TEST_F(HrvChartTest, SpectrumAxesLabelTheBandsAndThePower) {
    Open(8, 0, 60);
    SetChartGeometry(40);
    const std::vector<DRAWN> calls = Record([&](plat::HDC dc) { DrawSpectrumAxes(main_, dc, 0, 0, 560, 332, 5000); });
    const std::vector<std::string> t = Texts(calls);
    EXPECT_EQ(std::vector<std::string>(t.begin(), t.begin() + 6),
              (std::vector<std::string>{"0", "0.1", "0.2", "0.3", "0.4", "0.5"}));
    EXPECT_EQ(std::vector<std::string>(t.begin() + 6, t.end()),
              (std::vector<std::string>{" 0", "10", "20", "30", "40", "50"}));
}

}  // namespace
}  // namespace reviewtest
