// The ST, HRV time- and frequency-domain, extremes and turbulence pages on small result
// files: their ranges, scales, windows, rectangles and tables, and what they leave behind
// (no ST or turbulence record, the first pane as it was).
#include <gtest/gtest.h>

#include <cstring>

#include "holdrix/analysis/rhythm/hrt.h"
#include "holdrix/reports/report_pages.h"
#include "holdrix/review/draw_pane.h"
#include "holdrix/review/trend_painters.h"
#include "body_fixture.h"

namespace {

using namespace reporttest;

class PageBodiesTest : public ReportBodyFixture {
protected:
    void SetUp() override {
        ReportBodyFixture::SetUp();
        pane_.viewType = 44;
        pane_.speed = 50.0;
        pane_.gain[0] = pane_.gain[1] = 20.0;
        pane_.eventShown = 3;
        pane_.stripStart = 777;
        pane_.stripState = 2;
        doc_.panes[0] = &pane_;
        doc_.sampleRate = 125.0;
    }
    void TearDown() override {
        doc_.panes[0] = nullptr;
        ReportBodyFixture::TearDown();
    }
    void ExpectPaneAsBefore() {
        EXPECT_EQ(pane_.viewType, 44);
        EXPECT_EQ(pane_.speed, 50.0);
        EXPECT_EQ(pane_.gain[0], 20.0);
        EXPECT_EQ(pane_.gain[1], 20.0);
        EXPECT_EQ(pane_.eventShown, 3);
        EXPECT_EQ(pane_.stripStart, 777);
        EXPECT_EQ(pane_.stripState, 2);
    }
    DRAW_WIN_TYPE pane_;
};

// The outline of the box (x1, y1)-(x2, y2) mm among the calls.
bool HasBox(const std::vector<std::string>& calls, int x1, int y1, int x2, int y2) {
    const std::string a = "MoveToEx " + std::to_string(x1 * 100) + " " + std::to_string(y1 * 100);
    const std::string c = "LineTo " + std::to_string(x2 * 100) + " " + std::to_string(y2 * 100);
    for (std::size_t i = 0; i + 2 < calls.size(); ++i)
        if (calls[i] == a && calls[i + 2] == c) return true;
    return false;
}

int CountStarting(const std::vector<std::string>& texts, const std::string& head) {
    int n = 0;
    for (const std::string& t : texts) n += t.compare(0, head.size(), head) == 0;
    return n;
}

TEST_F(PageBodiesTest, StRangeFromTheLargestDeviation) {
    // G 3.5, D 313: f = -546; k = ((2 x e x 546) / 200) / 100.
    struct Case {
        int deviation, range;
    } cases[] = {{0, 400}, {18, 400}, {19, 400}, {-19, 400}, {60, 800}, {-60, 800}, {92, 1200}, {110, 1400},
                 {500, 1400}, {100000, 1400}};
    for (const Case& c : cases) EXPECT_EQ(StPageRange(3.5, 313.0, c.deviation), c.range) << c.deviation;
    EXPECT_EQ(StPageRange(3.5, 0.0, 60), 400);
}

TEST_F(PageBodiesTest, StPageWithoutAMeasurementPrintsDashesAndLeavesNoRecord) {
    Install();
    std::strcpy(doc_.ownPath, "..\\data\\missing.Y00");  // the result file cannot be opened
    doc_.stValueSpan = 1200;
    const auto calls = PageCalls([](PRINT_PAGE_TYPE* page, plat::HDC dc) { EXPECT_EQ(DrawStPage(page, nullptr, dc, 2), 1); });
    EXPECT_EQ(doc_.stTrend, nullptr);
    EXPECT_EQ(doc_.stValueSpan, 400);
    EXPECT_EQ(TextAt(calls, 10400, 2300), "ST Analisys: Ch2");
    EXPECT_EQ(TextAt(calls, 2600, 6200), "J <-> ST : - msec");
    for (int x : {108, 126, 144, 162, 180})
        for (int y : {4273, 4773, 5273, 5973}) EXPECT_EQ(TextAt(calls, x * 100, y), "-") << x << " " << y;
    EXPECT_EQ(TextAt(calls, 9000, 3353), "Deviation");
    EXPECT_EQ(TextAt(calls, 12600, 3573), "Episodes");
    EXPECT_EQ(TextAt(calls, 10800, 3573), "[min]");
    EXPECT_EQ(TextAt(calls, 9000, 5973), "Totals");
    EXPECT_TRUE(HasBox(calls, 14, 27, 73, 67));
    EXPECT_TRUE(HasBox(calls, 75, 27, 194, 67));
    for (int top : {69, 128, 156, 215}) EXPECT_TRUE(HasBox(calls, 14, top, 194, top == 69 ? 126 : top == 128 ? 154 : top == 156 ? 213 : 258));
    EXPECT_EQ(TextAt(calls, 1600, 13000), "Asc.");
    EXPECT_EQ(TextAt(calls, 1600, 14900), "Desc.");
    EXPECT_EQ(TextAt(calls, 1600, 15800), "ST");
    EXPECT_EQ(TextAt(calls, 1600, 16080), "norm.");
    ExpectPaneAsBefore();
    // A record the ST screen holds stays the document's.
    ST_TREND_TYPE screens;
    doc_.stTrend = &screens;
    PageCalls([](PRINT_PAGE_TYPE* page, plat::HDC dc) { DrawStPage(page, nullptr, dc, 1); });
    EXPECT_EQ(doc_.stTrend, &screens);
    doc_.stTrend = nullptr;
}

TEST_F(PageBodiesTest, HistogramScaleIsTheNextStepOf200AboveTheLargestBin) {
    std::vector<std::uint8_t> bins(250 * 4, 0);
    struct Case {
        std::uint32_t largest;
        int scale;
    } cases[] = {{0, 200}, {1, 200}, {199, 200}, {200, 400}, {399, 400}, {400, 600}};
    for (const Case& c : cases) {
        PutU32(bins.data() + 4 * 117, c.largest);
        EXPECT_EQ(HistogramScale(bins.data()), c.scale) << c.largest;
    }
    // An unset bin is no count.
    PutU32(bins.data() + 4 * 3, 0xFFFFFFFFu);
    EXPECT_EQ(HistogramScale(bins.data()), 600);
}

TEST_F(PageBodiesTest, HrvTimeTableRowsTotalsAndMissingWords) {
    start(9, 37);
    for (int h = 0; h < 10; ++h) Minute(h == 0 ? 37 : h * 60, 100 + static_cast<std::uint16_t>(h), 90, 70, 50);
    for (int w = 1; w <= 208; ++w) HrvWord(w, static_cast<std::uint32_t>(w));
    HrvWord(80 + 3, 0xFFFFFFFFu);  // SDANN of hour 3
    HrvWord(79, 0xFFFFFFFFu);      // the whole recording's SDANN
    Install();
    const auto calls = PageCalls([](PRINT_PAGE_TYPE* page, plat::HDC dc) { EXPECT_EQ(DrawHrvTimePage(page, nullptr, dc), 1); });
    auto rowY = [](int r) { return 6793 + 220 * r; };
    EXPECT_EQ(TextAt(calls, 3200, rowY(0)), "9:37");
    EXPECT_EQ(TextAt(calls, 3200, rowY(9)), "18:00");
    EXPECT_EQ(TextAt(calls, 3200, rowY(10)), "");
    EXPECT_EQ(TextAt(calls, 4200, rowY(2)), "102");
    EXPECT_EQ(TextAt(calls, 5200, rowY(2)), "4");     // word 2 + r
    EXPECT_EQ(TextAt(calls, 6600, rowY(2)), "50");
    EXPECT_EQ(TextAt(calls, 11400, rowY(2)), "56");   // SDNN word 54 + r
    EXPECT_EQ(TextAt(calls, 12800, rowY(3)), "-");
    EXPECT_EQ(TextAt(calls, 12800, rowY(2)), "82");
    EXPECT_EQ(TextAt(calls, 14200, rowY(3)), "109");
    EXPECT_EQ(TextAt(calls, 18400, rowY(3)), "187");
    // The totals line 3.2 mm below the tenth row.
    const int totals = rowY(9) + 320;
    EXPECT_EQ(TextAt(calls, 3200, totals), "24 Hour");
    EXPECT_EQ(TextAt(calls, 4200, totals), "1045");
    EXPECT_EQ(TextAt(calls, 5200, totals), "1");
    EXPECT_EQ(TextAt(calls, 12800, totals), "-");
    EXPECT_EQ(TextAt(calls, 18400, totals), "183");
    EXPECT_EQ(TextAt(calls, 6600, totals), "");
    EXPECT_EQ(TextAt(calls, 17000, 6473), "[%]");
    EXPECT_EQ(TextAt(calls, 10400, 2300), "H R V  -  T i m e   A n a l y s i s");
    for (int x : {14, 59, 105, 150}) EXPECT_TRUE(HasBox(calls, x, 27, x == 14 ? 57 : x == 59 ? 103 : x == 105 ? 148 : 194, 57));
    EXPECT_TRUE(HasBox(calls, 14, 59, 194, 125));
    EXPECT_TRUE(HasBox(calls, 14, 238, 194, 259));
    EXPECT_EQ(TextAt(calls, 1500, 2860), "RR");
    EXPECT_EQ(TextAt(calls, 1600, 18400), "SDNN");
    ExpectPaneAsBefore();
}

// A line from (x1, y1) to (x2, y2) in page units among the calls.
bool HasLine(const std::vector<std::string>& calls, int x1, int y1, int x2, int y2) {
    const std::string a = "MoveToEx " + std::to_string(x1) + " " + std::to_string(y1);
    const std::string b = "LineTo " + std::to_string(x2) + " " + std::to_string(y2);
    for (std::size_t i = 0; i + 1 < calls.size(); ++i)
        if (calls[i] == a && calls[i + 1] == b) return true;
    return false;
}

TEST_F(PageBodiesTest, HrvTimeChartsShowTheirOwnIntervals) {
    // All intervals: 150 in bin 50 (400 ms); normal intervals: 120 in bin 100 (800 ms).
    HrvWord(0, 0);
    for (int b = 0; b < 250; ++b) {
        HrvWord(209 + b, b == 50 ? 150 : 0);
        HrvWord(459 + b, b == 100 ? 120 : 0);
    }
    Install();
    const auto calls = PageCalls([](PRINT_PAGE_TYPE* page, plat::HDC dc) { DrawHrvTimePage(page, nullptr, dc); });
    // Scale 200 in both; the plots' bottom at 54 mm, 25 mm high: a count n is n x 12.5 units.
    // RR (plot x 26-55): bin b at 2600 + b x 2900 / 250.
    EXPECT_TRUE(HasLine(calls, 3179, 5400, 3179, 5400 - 1875));
    EXPECT_FALSE(HasLine(calls, 3759, 5400, 3759, 5400 - 1500));
    // NRR (plot x 71-101): bin b at 7100 + b x 3000 / 250.
    EXPECT_TRUE(HasLine(calls, 8300, 5400, 8300, 5400 - 1500));
    EXPECT_FALSE(HasLine(calls, 7700, 5400, 7700, 5400 - 1875));
    ExpectPaneAsBefore();
}

TEST_F(PageBodiesTest, AwakeAndAsleepWindowsAndTheHourCells) {
    struct Case {
        int hour, minute, a6, a22;
    } cases[] = {
        {9, 0, 7500 * (1800 - 540), 7500 * (1320 - 540)},
        {23, 10, 7500 * (1800 - 1390), 7500 * (2760 - 1390)},
        {5, 0, 7500 * 60, 7500 * (1320 - 300)},
    };
    for (const Case& c : cases) {
        int a6 = 0, a22 = 0;
        AwakeAsleepBounds(c.hour, c.minute, &a6, &a22);
        EXPECT_EQ(a6, c.a6) << c.hour;
        EXPECT_EQ(a22, c.a22) << c.hour;
    }
    int from = 0, to = 0;
    HourCellWindow(59, 0, &from, &to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 7500);
    HourCellWindow(59, 1, &from, &to);
    EXPECT_EQ(from, 15000);
    EXPECT_EQ(to, 457500);
    HourCellWindow(0, 2, &from, &to);
    EXPECT_EQ(from, 907500);
    EXPECT_EQ(to, 1350000);

    start(10, 59);
    Install();
    const auto calls =
        PageCalls([](PRINT_PAGE_TYPE* page, plat::HDC dc) { EXPECT_EQ(DrawHrvFrequencyPage(page, nullptr, dc), 1); });
    EXPECT_EQ(TextAt(calls, 3500, 7050), "10h-11h");
    EXPECT_EQ(TextAt(calls, 3500 + 36 * 400, 7050 + 26 * 400), "10h-11h");  // cell 24
    EXPECT_EQ(TextAt(calls, 3500 + 36 * 100, 7050), "11h-12h");
    EXPECT_EQ(CountStarting(Texts(calls), "Pow:"), 28);
    EXPECT_EQ(TextAt(calls, 5400, 3100), "24 Hours");
    // The awake and asleep titles are wider than the room from their places (114, 175 mm) to
    // their plots' right edges (131, 192 mm): each ends half a millimetre inside its edge.
    EXPECT_EQ(TextAt(calls, 11312, 3100), "Awake (06-22)");
    EXPECT_EQ(TextAt(calls, 17392, 3100), "Asleep (22-06)");
    // The file holds no minute with a spectrum: no value, not 0.
    EXPECT_EQ(TextAt(calls, 5600, 3400), "Pow:-");
    EXPECT_EQ(CountStarting(Texts(calls), "Pow:-"), 28);
    // The caption is wider than the room from its place (16 mm) to a millimetre before the
    // value axis (30 mm): it ends there.
    EXPECT_EQ(TextAt(calls, 1499, 22800), "spectromap");
    ExpectPaneAsBefore();
}

TEST_F(PageBodiesTest, HrvFrequencyCurvesDrawEachWindowsAverageAtTheRecordingsScale) {
    // The first 60 minutes from 9:37 (rows 37-96 of the grid) hold 400 in bin 10 and 200 in
    // bin 40; the recording's spectrum scale is 800.
    for (int row = 37; row < 97; ++row) {
        const long at = kSpectraAt + row * 512L;
        Put16(at + 2 * 10, 400);
        Put16(at + 2 * 40, 200);
        Put16(at + 2 * 255, 1);  // a spectrum was computed for the minute
    }
    Put16(209, 800);
    Install();
    // What a spectrum screen left behind does not show on the page.
    SpectrumScale = 3;
    for (int& v : AveragedSpectrum) v = 7;
    const auto calls = PageCalls([](PRINT_PAGE_TYPE* page, plat::HDC dc) { DrawHrvFrequencyPage(page, nullptr, dc); });
    EXPECT_EQ(SpectrumScale, 800);
    // 24 hours (plot 24-70 x 29-62 mm): bin b at 2400 + b x 4600 / 256, v at v x 3300 / 800.
    EXPECT_TRUE(HasLine(calls, 2579, 6200, 2579, 6200 - 1650));
    EXPECT_TRUE(HasLine(calls, 3118, 6200, 3118, 6200 - 825));
    EXPECT_FALSE(HasLine(calls, 2400 + 20 * 4600 / 256, 6200, 2400 + 20 * 4600 / 256, 6200 - 7 * 3300 / 3));
    // The band values: (400 + 200 + 1) / 10, 400 / 10, 200 / 10, 0.
    EXPECT_EQ(TextAt(calls, 5600, 3400), "Pow:60");
    EXPECT_EQ(TextAt(calls, 5600, 3650), "VLF:40");
    EXPECT_EQ(TextAt(calls, 5600, 3900), "LF:20");
    EXPECT_EQ(TextAt(calls, 5600, 4150), "HF:0");
    // Hour cell 0 (plot 19-48 x 69-90 mm) covers 9:37-10:00: bin 10 at 1900 + 10 x 2900 / 256.
    EXPECT_TRUE(HasLine(calls, 2013, 9000, 2013, 9000 - 1050));
    // The spectromap marks the first hour's bins 10 and 40 (levels 9 and 4) at its scale.
    EXPECT_NE(LineWith(calls, "Rectangle"), "");
    ExpectPaneAsBefore();
}

TEST_F(PageBodiesTest, ExtremesPageRectanglesAndStripScales) {
    Install();
    const auto calls = PageCalls([](PRINT_PAGE_TYPE* page, plat::HDC dc) { EXPECT_EQ(DrawExtremesPage(page, nullptr, dc, 0), 1); });
    const int tops[] = {37, 72, 107, 142, 169, 196};
    int boxes = 0;
    for (int top : tops) {
        boxes += HasBox(calls, 14, top, 103, top + 25);
        boxes += HasBox(calls, 105, top, 194, top + 25);
    }
    boxes += HasBox(calls, 14, 231, 103, 256);
    EXPECT_EQ(boxes, 13);
    EXPECT_FALSE(HasBox(calls, 105, 231, 194, 256));
    for (int top : {29, 64, 99, 134, 223}) EXPECT_TRUE(HasBox(calls, 14, top, 194, top + 6)) << top;
    EXPECT_EQ(TextAt(calls, 10400, 22700), "RR maximum");
    EXPECT_EQ(TextAt(calls, 10400, 3300), "HR (minimum, maximum)");
    ExpectPaneAsBefore();
    EXPECT_EQ(doc_.extremeIndex, 12);
    // Another page than the one asked for draws nothing.
    EXPECT_TRUE(PageCalls([](PRINT_PAGE_TYPE* page, plat::HDC dc) { DrawExtremesPage(page, nullptr, dc, 1); }).empty());

    const STRIP_ITEM_SCALES extreme = StripItemScales(&doc_, true, 2500);
    EXPECT_EQ(extreme.speed, 12.5);
    EXPECT_EQ(extreme.gain, 5.0);
    EXPECT_EQ(extreme.h, 10240);
    EXPECT_EQ(extreme.v, static_cast<int>(5.0 * 3.5 * 1000 / 1024 / 313.0 * 102400));
    EXPECT_EQ(extreme.base, static_cast<int>(512 - (1250.0 * 1024) / extreme.v));
    const STRIP_ITEM_SCALES x = StripItemScales(&doc_, false, 2500);
    EXPECT_EQ(x.speed, 25.0);
    EXPECT_EQ(x.gain, 10.0);
    EXPECT_EQ(x.h, 20480);
    doc_.storageForm = 'D';
    const STRIP_ITEM_SCALES d = StripItemScales(&doc_, false, 2500);
    EXPECT_EQ(d.speed, 12.5);
    EXPECT_EQ(d.gain, 5.0);
    doc_.storageForm = 'X';
    // A calibration that gives no vertical scale: no scale, no offset, only the frame drawn.
    doc_.amplitudeScale = 0;
    const STRIP_ITEM_SCALES none = StripItemScales(&doc_, false, 2500);
    EXPECT_EQ(none.v, 0);
    EXPECT_TRUE(Recorded([](plat::HDC dc) { DrawEventStripItem(dc, 1400, 3000, 19400, 8000, 0); }).empty());
    ExpectPaneAsBefore();
}

TEST_F(PageBodiesTest, TurbulencePageLeavesNoRecordAndEmptyPageDrawsNothing) {
    Install();
    PRINT_PAGE_TYPE page;
    page.pageCount = 1;
    const auto calls = Recorded([&](plat::HDC dc) { EXPECT_EQ(DrawTurbulencePage(&page, nullptr, dc), 1); });
    EXPECT_EQ(page.bodyField, 28);
    EXPECT_EQ(HrtRecord, nullptr);
    EXPECT_EQ(HrtComputed, 0);
    EXPECT_EQ(TextAt(calls, 10400, 2400), "H e a r t  -  r a t e   t u r b u l e n c e");
    ExpectPaneAsBefore();
    EXPECT_TRUE(Recorded([](plat::HDC dc) { EXPECT_EQ(DrawEmptyPage(nullptr, dc), 1); }).empty());
}

}  // namespace
