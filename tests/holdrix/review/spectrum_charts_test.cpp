// The spectrum panes: the level thresholds T_k, the awake and asleep periods of a recording
// that starts at 23:00, bins of 0 drawing no line, and values above half the scale taking
// level 9's colour on the spectromap.
#include <algorithm>

#include "chart_fixture.h"

namespace reviewtest {
namespace {

using SpectrumChartTest = ChartTest;

TEST_F(SpectrumChartTest, LevelThresholdsStepByATwentiethOfTheScale) {
    int t[10];
    SpectrumLevels(800, t);
    EXPECT_EQ(std::vector<int>(t, t + 10), (std::vector<int>{40, 80, 120, 160, 200, 240, 280, 320, 360, 400}));
    const struct {
        int value, level;
    } rows[] = {{0, 0}, {40, 0}, {41, 1}, {360, 8}, {400, 9}, {401, 10}, {799, 10}};
    for (const auto& r : rows) EXPECT_EQ(SpectrumLevel(t, r.value), r.level) << r.value;
    SpectrumLevels(7, t);  // (7 x 5 / 10) x 1024 / 10 = 307 per step, truncated
    EXPECT_EQ(std::vector<int>(t, t + 10), (std::vector<int>{0, 0, 0, 1, 1, 1, 2, 2, 2, 2}));
}

TEST_F(SpectrumChartTest, AwakeAndAsleepPeriodsOfARecordingStartingAt23) {
    const struct {
        int view, startMinuteOfDay, start, end;
    } rows[] = {
        {20, 23 * 60, 420 * 7500, 1380 * 7500},  // 06:00 to 22:00 of the next day
        {21, 23 * 60, 1380 * 7500, 420 * 7500},  // 22:00 of the next day, wrapping to 06:00
        {20, 5 * 60, 60 * 7500, 1020 * 7500},
        {21, 5 * 60, 1020 * 7500, 60 * 7500},
        {19, 23 * 60, -1, 11257500},
    };
    for (const auto& r : rows) {
        int start = 0, end = 0;
        SpectrumPeriod(r.view, r.startMinuteOfDay, &start, &end);
        EXPECT_EQ(start, r.start) << r.view << " " << r.startMinuteOfDay;
        EXPECT_EQ(end, r.end) << r.view << " " << r.startMinuteOfDay;
    }
}

TEST_F(SpectrumChartTest, BinsOfZeroDrawNoLineAndHighValuesTakeLevelNinesColour) {
    std::uint8_t* fft = AddSection(173, 768000, 0);
    PutU16(fft + 2 * 10, 300);
    PutU16(fft + 2 * 20, 799);
    PutU16(fft + 2 * 255, 1);  // a spectrum was computed for minute 0
    PutU16(reinterpret_cast<std::uint8_t*>(&bytes_[209]), 800);
    Open(8, 0, 1);
    DRAW_WIN_TYPE* pane = PaneOf(19, 320, 303);
    const std::vector<DRAWN> calls = Record([&](plat::HDC dc) { PaintSpectrumPane(pane, pane->hwnd, dc); });
    const std::vector<SEGMENT> s = Segments(calls);
    std::vector<int> xs;
    for (const SEGMENT& g : s)
        if (g.pen == Pen(33) && g.x1 == g.x2) xs.push_back(g.x1);
    // Bins 10, 20 and the mark in 255: three lines across 260 pixels.
    const long step = 260L * 1024 / 256;
    EXPECT_EQ(xs, (std::vector<int>{40 + static_cast<int>(10 * step / 1024), 40 + static_cast<int>(20 * step / 1024),
                                    40 + static_cast<int>(255 * step / 1024)}));
    // The spectromap: bin 20's 799 lies above half the scale (level 10): level 9's white.
    DRAW_WIN_TYPE* map = PaneOf(24, 1570, 300);
    SetChartGeometry(50);
    const std::vector<SEGMENT> runs = Segments(Record([&](plat::HDC dc) { DrawSpectromap(dc, 0, 0, 1570, 300); }));
    (void)map;
    EXPECT_EQ(SpectrumScale, 800);
    ASSERT_GE(runs.size(), 5u);  // 0-9, 10, 11-19, 20, 21-255
    EXPECT_EQ(runs[1].pen, HexColour(0x00FFFF));  // 300: level 7
    EXPECT_EQ(runs[3].pen, HexColour(0xFFFFFF));
    EXPECT_EQ(runs[0].pen, HexColour(0xC0C0C0));
}

TEST_F(SpectrumChartTest, APeriodWithoutASpectrumShowsDashesForItsBandValues) {
    // One minute at 08:00 holds a spectrum: the whole recording and the awake period show its
    // band values, the asleep period (22:00 to 06:00) none, as the page prints it: "-".
    std::uint8_t* fft = AddSection(173, 768000, 0);
    PutU16(fft + 2 * 10, 300);
    PutU16(fft + 2 * 255, 1);
    PutU16(reinterpret_cast<std::uint8_t*>(&bytes_[209]), 800);
    Open(8, 0, 1);
    const struct {
        int view;
        bool values;
    } panes[] = {{19, true}, {20, true}, {21, false}};
    for (const auto& p : panes) {
        SCOPED_TRACE(p.view);
        DRAW_WIN_TYPE* pane = PaneOf(p.view, 320, 303);
        const std::vector<std::string> texts = Texts(Record([&](plat::HDC dc) { PaintSpectrumPane(pane, pane->hwnd, dc); }));
        for (const char* band : {"Pow:", "VLF:", "LF:", "HF:"}) {
            const auto at = std::find_if(texts.begin(), texts.end(), [&](const std::string& t) { return t.rfind(band, 0) == 0; });
            ASSERT_NE(at, texts.end()) << band;
            if (p.values) EXPECT_NE(*at, std::string(band) + "-");
            else EXPECT_EQ(*at, std::string(band) + "-");
        }
    }
}

}  // namespace
}  // namespace reviewtest
