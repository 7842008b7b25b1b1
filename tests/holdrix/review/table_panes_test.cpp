// The tables and ST panes: the hourly table of both forms ("min" for an RR of 0, "-" for ST
// without a value and for ST3, a minute page that starts at page 1), the ST episode table's
// 20 words, the ST axis range, the HRV time table's hourly rows and "24 Hour" row.
#include <algorithm>

#include "chart_fixture.h"
#include "holdrix/review/table_panes.h"

namespace reviewtest {
namespace {

using TablePaneTest = ChartTest;

bool Has(const std::vector<std::string>& texts, const std::string& t) {
    return std::find(texts.begin(), texts.end(), t) != texts.end();
}

// The texts that follow `first` in the listing.
std::vector<std::string> After(const std::vector<std::string>& texts, const std::string& first, std::size_t n) {
    auto at = std::find(texts.begin(), texts.end(), first);
    if (at == texts.end()) return {};
    return std::vector<std::string>(at, std::min(texts.end(), at + static_cast<long>(n)));
}

TEST_F(TablePaneTest, TheSingleFileHourlyTableShowsMinZeroForAnRrOfZero) {
    // A D-form file: header page 0, hour records on pages 1 and 2, the third ends the table.
    std::string f(4 * 4096, '\0');
    auto rec = [&](int page) { return reinterpret_cast<std::uint8_t*>(&f[static_cast<std::size_t>(page) * 4096]); };
    std::uint8_t* a = rec(1);
    a[0] = 10, a[1] = 8, a[2] = 50;
    PutU16(a + 50, 3000);  // beats; shortest and longest RR 0
    std::uint8_t* b = rec(2);
    b[0] = 0, b[1] = 9, b[2] = 60;
    PutU16(b + 50, 4200);
    PutU16(b + 52, 150);   // max 7500 / 300 = 25
    PutU16(b + 54, 250);   // min 7500 / 500 = 15
    PutU16(b + 62, 7);     // VES total
    rec(3)[0] = 255;
    const auto file = dir_.path() / "data" / "01020304.D01";
    testsupport::WriteWholeFile(file, f);
    RECORD_DOC_TYPE* doc = MakeDocument(false, 2);
    std::snprintf(doc->ownPath, sizeof doc->ownPath, "%s", file.c_str());
    doc->dHeader[0] = 1;
    for (int e = 0; e < 3; ++e) PutU32(doc->dHeader + 18 + 4 * e, static_cast<std::uint32_t>(e + 1));
    DRAW_WIN_TYPE* pane = PaneOf(2, 800, 400);
    const std::vector<std::string> t = Texts(Record([&](plat::HDC dc) { DrawHourlyTable(pane, pane->hwnd, dc); }));
    EXPECT_EQ(After(t, "8:10", 5), (std::vector<std::string>{"8:10", "3000", "0", "60", "0"}));
    EXPECT_EQ(After(t, "9:00", 9), (std::vector<std::string>{"9:00", "4200", "15", "70", "25", "0", "0", "0", "7"}));
    EXPECT_FALSE(Has(t, "ST"));
    EXPECT_EQ(std::count(t.begin(), t.end(), std::string("TOTAL")), 1);
}

class MinuteTableTest : public ChartTest {
protected:
    // Minute records from place 0; the beat list begins right behind them.
    std::uint8_t* Minutes(int count) {
        std::uint8_t* m = AddSection(197, static_cast<std::size_t>(count) * 35 + 16, 0);
        PutU32(reinterpret_cast<std::uint8_t*>(&bytes_[1]), static_cast<std::uint32_t>(bytes_.size() - 16));
        return m;
    }
};

TEST_F(MinuteTableTest, StWithoutAValueAndSt3PrintADashAndAnEmptyFirstHalfHourTurnsThePage) {
    std::uint8_t* m = Minutes(60);
    for (int i = 30; i < 60; ++i) {
        std::uint8_t* r = m + i * 35;
        PutU16(r, 70);
        PutU16(r + 2, 90);
        PutU16(r + 4, 72);
        PutU16(r + 6, 60);
        PutU16(r + 30, 5);
        r[32] = 10;    // 10 x 10^6 x 3.5 / 2048 / 313 = 54 uV
        r[33] = 126;
        r[34] = 126;
    }
    RECORD_DOC_TYPE* doc = Open(8, 0, 60);
    DRAW_WIN_TYPE* pane = PaneOf(2, 800, 500);
    pane->pageKind = 2;
    pane->pageIndex = 0;
    const std::vector<std::string> t = Texts(Record([&](plat::HDC dc) { DrawHourlyTable(pane, pane->hwnd, dc); }));
    EXPECT_EQ(pane->pageIndex, 1);
    EXPECT_EQ(doc->minuteTablePage, 1);
    EXPECT_EQ(pane->painterValues[0], 51);
    EXPECT_EQ(pane->painterValues[1], 13);
    const std::vector<std::string> row = After(t, "8:30", 20);
    ASSERT_EQ(row.size(), 20u);
    EXPECT_EQ(std::vector<std::string>(row.begin(), row.begin() + 5), (std::vector<std::string>{"8:30", "70", "60", "72", "90"}));
    EXPECT_EQ(std::vector<std::string>(row.begin() + 16, row.end()), (std::vector<std::string>{"5", "54", "-", "-"}));
    EXPECT_TRUE(Has(t, "8:59"));
    EXPECT_EQ(StMicrovolts(doc, -10), -54);
    // The hourly rows (kind 1) sum the hour: 30 minutes with beats.
    pane->pageKind = 1;
    const std::vector<std::string> hours = Texts(Record([&](plat::HDC dc) { DrawHourlyTable(pane, pane->hwnd, dc); }));
    EXPECT_EQ(After(hours, "8:00", 2), (std::vector<std::string>{"8:00", "2100"}));
    EXPECT_EQ(doc->minuteTablePage, -1);
}

TEST_F(TablePaneTest, TheStEpisodeTablePrintsTheTwentyWordsColumnByColumn) {
    RECORD_DOC_TYPE* doc = Open(8, 0, 60);
    DRAW_WIN_TYPE* pane = PaneOf(41, 500, 160);
    const std::vector<std::string> empty = Texts(Record([&](plat::HDC dc) { DrawStEpisodeTable(pane, pane->hwnd, dc); }));
    EXPECT_TRUE(Has(empty, "Deviation"));
    EXPECT_TRUE(Has(empty, "Totals"));
    EXPECT_TRUE(Has(empty, "5+ Minute"));
    ASSERT_EQ(AllocStTrend(doc), 1);
    for (int i = 0; i < 20; ++i) doc->stTrend->episodeCounters[i] = static_cast<std::uint16_t>(100 + i);
    const std::vector<std::string> t = Texts(Record([&](plat::HDC dc) { DrawStEpisodeTable(pane, pane->hwnd, dc); }));
    ASSERT_GE(t.size(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(t[t.size() - 20 + static_cast<std::size_t>(i)], std::to_string(100 + i));
}

TEST_F(TablePaneTest, TheStAxisRangeReachesTheNextStepAboveTheLargestDeviation) {
    RECORD_DOC_TYPE* doc = Open(8, 0, 60);
    EXPECT_EQ(StAxisRange(doc, 45), 400);  // no ST record yet
    ASSERT_EQ(AllocStTrend(doc), 1);
    const struct {
        int extreme, view, range;
    } rows[] = {{0, 42, 400}, {0, 45, 400}, {100, 45, 1200}, {-100, 47, 1200}, {100, 46, 400}, {1000, 42, 1400}, {20, 42, 400}, {40, 42, 600}};
    for (const auto& r : rows) {
        doc->stTrend->stExtreme = r.extreme;
        EXPECT_EQ(StAxisRange(doc, r.view), r.range) << r.extreme << " " << r.view;
    }
    // The pane paint sets the document's span from it.
    doc->stTrend->STT.assign(14 * 1500, 126);
    doc->stTrend->stExtreme = 100;
    DRAW_WIN_TYPE* pane = PaneOf(45, 800, 300);
    Record([&](plat::HDC dc) { DrawStTrendPaneB(pane, pane->hwnd, dc); });
    EXPECT_EQ(doc->stValueSpan, 1200);
}

// A stored template with an R peak far above its base and a deep S wave, drawn on paper into
// a box: the curve stays whole inside it (drawn smaller), not flattened at its top or floor.
TEST_F(TablePaneTest, APrintedStTemplateTallerThanItsBoxStaysWholeInside) {
    RECORD_DOC_TYPE* doc = Open(8, 0, 60);
    ASSERT_EQ(AllocStTrend(doc), 1);
    ST_TREND_TYPE* st = doc->stTrend;
    st->templateValid = 1;
    std::fill(std::begin(st->stTemplate), std::end(st->stTemplate), 512);
    st->stTemplate[20] = 900;
    st->stTemplate[21] = 1023;  // the R peak
    st->stTemplate[22] = 900;
    st->stTemplate[23] = 100;
    st->stTemplate[24] = 0;     // the S wave's floor
    st->stTemplate[25] = 100;
    constexpr int top = 2800, bottom = 6100;
    const std::vector<SEGMENT> curve = Segments(Record([&](plat::HDC dc) {
        EXPECT_EQ(DrawStTemplate(nullptr, dc, 1400, top, 7300, bottom), 1);
    }));
    // The curve: the first 49 pieces (the markers follow as single lines).
    ASSERT_GE(curve.size(), 49u);
    std::vector<int> ys{curve[0].y1};
    for (std::size_t i = 0; i < 49; ++i) ys.push_back(curve[i].y2);
    for (int y : ys) {
        EXPECT_GE(y, top);
        EXPECT_LE(y, bottom);
    }
    EXPECT_LT(ys[21], ys[20]);  // the peak above its neighbours
    EXPECT_LT(ys[21], ys[22]);
    EXPECT_GT(ys[24], ys[23]);  // the floor below its neighbours
    EXPECT_GT(ys[24], ys[25]);
}

TEST_F(TablePaneTest, TheHrvTableHasAnHourlyRowPerPeriodAndThe24HourRow) {
    std::uint8_t* block = AddSection(177, 127836, 0);
    auto word = [&](int i, std::int32_t v) { PutU32(block + 4 * i, static_cast<std::uint32_t>(v)); };
    word(0, 2);
    for (int g = 0; g < 8; ++g) {
        word(1 + 26 * g, 1000 + g);
        word(2 + 26 * g, 10 + g);
        word(3 + 26 * g, 20 + g);
    }
    word(3 + 26 * 3, -1);  // the second hour's SDANN: no value
    Open(23, 10, 120);
    DRAW_WIN_TYPE* pane = PaneOf(33, 560, 400);
    const std::vector<std::string> t = Texts(Record([&](plat::HDC dc) { DrawHrvTimeTable(pane, pane->hwnd, dc); }));
    EXPECT_EQ(After(t, "23:10", 9), (std::vector<std::string>{"23:10", "10", "11", "12", "13", "14", "15", "16", "17"}));
    EXPECT_EQ(After(t, "0:00", 9), (std::vector<std::string>{"0:00", "20", "21", "22", "-", "24", "25", "26", "27"}));
    EXPECT_EQ(After(t, "24 Hour", 3), (std::vector<std::string>{"24 Hour", "1000", "1001"}));
    EXPECT_TRUE(Has(t, "[%]"));
    // A block of -1 (none written): the headings alone.
    bytes_.resize(kRowsStart);
    Open(23, 10, 120);
    pane = PaneOf(33, 560, 400);  // the document's panes are new
    const std::vector<std::string> none = Texts(Record([&](plat::HDC dc) { DrawHrvTimeTable(pane, pane->hwnd, dc); }));
    EXPECT_TRUE(Has(none, "rMSSD"));
    EXPECT_FALSE(Has(none, "24 Hour"));
}

}  // namespace
}  // namespace reviewtest
