// The paper road of the HRV charts and the spectromap (window 0): print pens, sizes and
// precision recorded on a metafile, then played onto an image of the paper that is saved
// under test-output/ for a person to look at.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "chart_fixture.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/surface.h"

namespace reviewtest {
namespace {

// A chart of 18,000 x 6,000 print units (0.01 mm) drawn at 10 units a pixel.
constexpr int kWidth = 18000, kHeight = 6000, kUnitsPerPixel = 10;

// Fills a synthetic recording, draws its charts in paper units into a metafile, and checks the
// recorded calls for widths, heights, pens and counts. SetUp writes the sections and opens the
// recording. Each test then puts the paper layout into the shared PanelGeom and passes a drawing
// lambda to Paper, which returns the parsed calls. Those calls are still in paper units, so a bar
// 12 units wide can be checked exactly although it is about one pixel in the saved image.
// PaperGeometry has to run before Paper because the layout is shared state, not an argument.
class PrintRoadTest : public ChartTest {
protected:
    void SetUp() override {
        ChartTest::SetUp();
        // The size is 31,959 four-byte words. The tables filled below lie end to end: 250 words
        // from 209, 250 from 459, then two 125 x 125 grids from 709 and 16334, the second ending
        // exactly at the section's end.
        std::uint8_t* hrv = AddSection(177, 127836, 0);
        auto word = [&](int i, std::int32_t v) { PutU32(hrv + 4 * i, static_cast<std::uint32_t>(v)); };
        // The same 20 as the entries written below, and the number of bars the hourly tests
        // expect.
        word(0, 20);
        for (int p = 0; p < 20; ++p) {
            word(54 + p, 60 + 5 * p);
            word(158 + p, 5 + p * 2);
            word(184 + p, 20 + p * 3);
        }
        for (int b = 0; b < 250; ++b) {
            // A bell around bin 100: 300 at the centre, 110 at bin 112. Truncation leaves bins 72
            // to 128 nonzero in both tables.
            const double g = std::exp(-std::pow((b - 100) / 12.0, 2));
            word(209 + b, static_cast<std::int32_t>(300 * g));
            word(459 + b, static_cast<std::int32_t>(280 * g));
        }
        for (int i = 40; i < 70; ++i)
            for (int j = 40; j < 70; ++j) {
                // A pyramid with its peak of 60 at cell (55, 55), losing 2 per step along either
                // axis: cell (40, 55) holds 30, and the corner (40, 40) is 30 steps away and holds
                // 0.
                const int n = std::max(0, 60 - 2 * (std::abs(i - 55) + std::abs(j - 55)));
                word(709 + 125 * i + j, n);
                word(16334 + 125 * i + j, n / 2);
            }
        // NRR: the two RR-based rows (words 37 and 41), u16 per minute.
        std::uint8_t* low = AddSection(37, 3000, 0);
        // Only the first 600 of the 1,500 minutes get varying values, 700 to 749; view 34 must
        // draw 600 rectangles.
        for (int t = 0; t < 1500; ++t) PutU16(low + 2 * t, static_cast<std::uint16_t>(t < 600 ? 700 + t % 50 : 55555));
        std::uint8_t* high = AddSection(41, 3000, 0);
        for (int t = 0; t < 1500; ++t) PutU16(high + 2 * t, static_cast<std::uint16_t>(t < 600 ? 950 + t % 70 : 55555));
        // Spectra: 600 minutes, power falling with the frequency and rising through the day.
        std::uint8_t* fft = AddSection(173, 768000, 0);
        for (int m = 0; m < 600; ++m)
            for (int b = 0; b < 256; ++b) {
                // The ramp over time starts again at minute 300. Bin 100 at minute 150 gets 500 *
                // 150 / 300 = 250; bin 0 peaks at 797 in minutes 299 and 599. Bin 255 stays at 1
                // throughout.
                const int v = b == 255 ? 1 : std::min(799, (800 - 3 * b) * (m % 300) / 300);
                PutU16(fft + 2 * (m * 256 + b), static_cast<std::uint16_t>(std::max(v, 0)));
            }
        PutU16(reinterpret_cast<std::uint8_t*>(&bytes_[209]), 800);
        Open(8, 0, 600);
    }
    static void PaperGeometry() {
        PanelGeom.leftMargin = 1500;
        PanelGeom.bottomMargin = 600;
        PanelGeom.rightMargin = 300;
        PanelGeom.topMargin = 300;
        PanelGeom.textHeight = 200;
        PanelGeom.tickLength = 100;
        // The tests compare recorded pens with Pen(77), so this setting number and theirs must
        // stay the same.
        PanelGeom.colour1 = SettingsColour(77);
        PanelGeom.lineMode = 1;
    }
    // Records a paper chart, saves it as test-output/print-road-NAME.png and returns its calls.
    template <typename F>
    std::vector<DRAWN> Paper(const std::string& name, F draw) {
        plat::HDC mf = plat::CreateMetaFile(nullptr);
        UseFont(mf, 2);
        draw(mf);
        plat::HMETAFILE played = plat::CloseMetaFile(mf);
        // Read from the metafile rather than the image, so coordinates keep full paper precision;
        // it has to happen before the metafile is deleted below.
        std::vector<DRAWN> calls = ParseListing(plat::MetaFileListing(played));
        plat::HBITMAP bitmap =
            plat::CreateBitmapOfSize(kWidth / kUnitsPerPixel, kHeight / kUnitsPerPixel, plat::RGB(255, 255, 255));
        plat::HDC dc = plat::CreateCompatibleDC(nullptr);
        plat::SelectObject(dc, bitmap);
        // As in Windows GDI, the mapping mode comes before the extents, which take effect only in
        // a scalable mode. Ten logical units then make one pixel, so 18,000 x 6,000 units fill the
        // 1800 x 600 bitmap.
        plat::SetMapMode(dc, plat::MM_ANISOTROPIC);
        plat::SetViewportExtEx(dc, 1, 1, nullptr);
        plat::SetWindowExtEx(dc, kUnitsPerPixel, kUnitsPerPixel, nullptr);
        plat::PlayMetaFile(dc, played);
        const std::filesystem::path folder = std::filesystem::path(HOLDRIX_BINARY_DIR) / "test-output";
        std::filesystem::create_directories(folder);
        // An EXPECT, so a failed save still reaches the clean-up and the calls are still returned.
        EXPECT_TRUE(plat::SaveBitmapPng(bitmap, (folder / ("print-road-" + name + ".png")).string()));
        // The DC goes first because the bitmap is still selected into it.
        plat::DeleteDC(dc);
        plat::DeleteObject(bitmap);
        plat::DeleteMetaFile(played);
        return calls;
    }
};

// Keeps the arguments in recorded order: left, top, right, bottom. Hence r[2] - r[0] is a width
// and r[3] - r[1] a height.
std::vector<std::vector<int>> Rects(const std::vector<DRAWN>& calls) {
    std::vector<std::vector<int>> out;
    for (const DRAWN& d : calls)
        if (d.op == "Rectangle") out.push_back(d.args);
    return out;
}

TEST_F(PrintRoadTest, HourlyBarsAndTheNrrTrendOnPaper) {
    for (int view : {34, 35, 36}) {
        DRAW_WIN_TYPE* pane = PaneOf(view, 600, 300);
        PaperGeometry();
        const std::vector<DRAWN> calls = Paper("view" + std::to_string(view), [&](plat::HDC dc) {
            DrawHourAxis(pane, nullptr, dc, 0, 0, kWidth, kHeight);
            if (view == 34) PlotTrend(pane, nullptr, dc, 0, 0, kWidth, kHeight);
            if (view == 35) DrawPnn50Bars(nullptr, dc, 0, 0, kWidth, kHeight);
            if (view == 36) DrawRmssdBars(nullptr, dc, 0, 0, kWidth, kHeight);
        });
        const std::vector<std::vector<int>> rects = Rects(calls);
        ASSERT_FALSE(rects.empty()) << view;
        // In units of 0.01 mm: 0.12 mm for a minute's mark of the trend, 2 mm for an hourly bar.
        for (const auto& r : rects) EXPECT_EQ(r[2] - r[0], view == 34 ? 12 : 200) << view;
        EXPECT_EQ(rects.size(), view == 34 ? 600u : 20u) << view;
        for (const DRAWN& d : calls) {
            if (d.op == "Rectangle") {
                EXPECT_EQ(d.pen, Pen(77)) << view;
            }
        }
    }
    // The SDNN blocks on paper: 40 units high.
    PaperGeometry();
    const std::vector<std::vector<int>> sdnn =
        Rects(Paper("sdnn", [&](plat::HDC dc) { DrawSdnnBars(nullptr, dc, 0, 0, kWidth, kHeight); }));
    ASSERT_EQ(sdnn.size(), 20u);
    for (const auto& r : sdnn) EXPECT_EQ(r[3] - r[1], 40);
}

TEST_F(PrintRoadTest, HistogramsAndLorenzPlotsOnPaper) {
    for (int view : {37, 38}) {
        DRAW_WIN_TYPE* pane = PaneOf(view, 600, 300);
        PaperGeometry();
        const std::vector<DRAWN> calls = Paper("view" + std::to_string(view), [&](plat::HDC dc) {
            DrawRrHistogramAxes(nullptr, dc, 0, 0, kWidth, kHeight, 400);
            DrawRrHistogram(pane, nullptr, dc, 0, 0, kWidth, kHeight, 400);
        });
        const std::vector<SEGMENT> s = Segments(calls);
        // Counts vertical strokes running from a larger y to a smaller one. The floor of 20 is
        // loose, as the fixture's bell has 57 nonzero bins.
        EXPECT_GT(std::count_if(s.begin(), s.end(), [](const SEGMENT& g) { return g.x1 == g.x2 && g.y1 > g.y2; }), 20);
        for (const SEGMENT& g : s) EXPECT_EQ(g.pen, Pen(77));
    }
    for (int view : {39, 40}) {
        DRAW_WIN_TYPE* pane = PaneOf(view, 600, 300);
        PaperGeometry();
        const std::vector<DRAWN> calls = Paper("view" + std::to_string(view), [&](plat::HDC dc) {
            DrawLorenzAxes(nullptr, dc, 0, 0, kWidth, kHeight);
            DrawLorenzPoints(pane, nullptr, dc, 0, 0, kWidth, kHeight);
        });
        const std::vector<std::vector<int>> rects = Rects(calls);
        // Without this an empty drawing would pass, since the loop below would have nothing to
        // check.
        ASSERT_FALSE(rects.empty()) << view;
        for (const auto& r : rects) EXPECT_TRUE(r[2] - r[0] == 16 || r[2] - r[0] == 24) << view;
    }
}

TEST_F(PrintRoadTest, TheSpectromapOnPaperHatchesItsLevels) {
    DRAW_WIN_TYPE* pane = PaneOf(24, 600, 300);
    PaperGeometry();
    // Matches the 800 that SetUp stores at byte 209. Half of it is 400, and the fixture's values,
    // from 0 to 797, fall on both sides, so bars and strokes both occur.
    SpectrumScale = 800;
    const std::vector<DRAWN> calls = Paper("view24", [&](plat::HDC dc) {
        DrawHourAxis(pane, nullptr, dc, 0, 0, kWidth, kHeight);
        DrawSpectromapPrint(dc, 0, 0, kWidth, kHeight);
    });
    // Values above half the scale: filled bars 12 units wide; lower levels: strokes.
    const std::vector<std::vector<int>> rects = Rects(calls);
    ASSERT_FALSE(rects.empty());
    for (const auto& r : rects) EXPECT_EQ(r[2] - r[0], 12);
    const std::vector<SEGMENT> s = Segments(calls);
    // Horizontal strokes 4 and 10 units long must each occur at least once. The axis is recorded
    // in the same listing, so other segments are allowed.
    EXPECT_GT(std::count_if(s.begin(), s.end(), [](const SEGMENT& g) { return g.y1 == g.y2 && g.x2 - g.x1 == 4; }), 0);
    EXPECT_GT(std::count_if(s.begin(), s.end(), [](const SEGMENT& g) { return g.y1 == g.y2 && g.x2 - g.x1 == 10; }), 0);
}

}  // namespace
}  // namespace reviewtest
