// The RR strip's click regions (the first at the next whole minute, none on a page that ends
// before it, at most 98), its bar colours, and the log hour axes' labels.
#include <algorithm>

#include "chart_fixture.h"
#include "holdrix/review/rr_strip.h"

namespace reviewtest {
namespace {

class RrStripTest : public ChartTest {
protected:
    // Mark blocks of `beats` marks of one RR (half position units), the first block at
    // `start` seconds; X-form marks, `kinds` giving the type bits of some beats.
    void MarkBlocks(RECORD_DOC_TYPE* doc, int start, int beats, int rr, std::uint16_t flags = 0) {
        const int blocks = (beats + kMarksPerBlock - 1) / kMarksPerBlock;
        doc->markBlocks.assign(static_cast<std::size_t>(blocks) * kMarkBlockSize, 0xFF);
        long position = static_cast<long>(start) * 250;  // half positions
        for (int b = 0; b < blocks; ++b) {
            std::uint8_t* block = doc->markBlocks.data() + b * kMarkBlockSize;
            PutU32(block, static_cast<std::uint32_t>(position));
            for (int i = 0; i < kMarksPerBlock && b * kMarksPerBlock + i < beats; ++i) {
                PutU16(block + 4 + 2 * i, static_cast<std::uint16_t>(rr | flags));
                position += rr;
            }
        }
        doc->markBlockCount = static_cast<std::uint32_t>(blocks);
    }
    std::vector<CLICK_REGION> Regions() {
        std::vector<CLICK_REGION> out;
        for (int i = 0; i < kClickRegions && CLICK_REGION_TAB[i].x != -1; ++i) out.push_back(CLICK_REGION_TAB[i]);
        return out;
    }
    std::vector<DRAWN> Strip(DRAW_WIN_TYPE* pane, int rows, int right) {
        SetChartGeometry(50);
        PanelGeom.stripRows = rows;
        PanelGeom.rrDivisor = 8;
        PanelGeom.stripTick = 20;
        PanelGeom.tickFoot = 3;
        PanelGeom.labelOffset = 4;
        PanelGeom.pointStep = 1;
        PanelGeom.lineMode = 0;
        PanelGeom.zoom = 0;
        return Record([&](plat::HDC dc) { DrawRrStrip(pane, true, dc, 0, 0, right, 232); });
    }
};

TEST_F(RrStripTest, TheFirstClickMarkIsAtTheNextWholeMinute) {
    RECORD_DOC_TYPE* doc = Open(8, 0, 60);
    MarkBlocks(doc, 30, 100, 250);  // a beat a second from 8:00:30
    DRAW_WIN_TYPE* pane = PaneOf(25, 1000, 232);
    pane->shownPos = 0;
    const std::vector<DRAWN> calls = Strip(pane, 3, 1000);
    const std::vector<CLICK_REGION> r = Regions();
    ASSERT_EQ(r.size(), 2u);
    // The 30th beat reaches 8:01:00; the tick stands at the 29th bar.
    EXPECT_EQ(r[0].value, 7500);
    EXPECT_EQ(r[0].x, 5 + 28);
    EXPECT_EQ(r[0].y, 200 / 3 + 19);
    EXPECT_EQ(r[1].value, 15000);
    const std::vector<std::string> t = Texts(calls);
    EXPECT_EQ(t, (std::vector<std::string>{"08:01", "08:02"}));
    EXPECT_EQ(PanelGeom.beatsDrawn, 100);
    EXPECT_EQ(pane->nextPos, 3750 + 100 * 125);
}

// A strip that follows a click on the 24-hour overview (pane 0, 25 hours from the start hour
// across its axis) starts at the clicked place; left of the axis or before the recording's
// start it starts at the start. The recording starts at 8:15; the axis is 1000 pixels wide
// from x = 50, 40 pixels an hour from 8:00.
TEST_F(RrStripTest, AStripAfterAClickOnTheOverviewStartsAtTheClickedPlace) {
    RECORD_DOC_TYPE* doc = Open(8, 15, 120);
    MarkBlocks(doc, 0, 7200, 250);  // a beat a second for two hours
    DRAW_WIN_TYPE* overview = PaneOf(18, 1070, 232, 0);
    DRAW_WIN_TYPE* strip = PaneOf(25, 1070, 232, 1);
    const struct {
        int x;
        int shown;
        const char* firstLabel;
    } cases[] = {
        {90, 45 * 7500, "09:00"},   // 9:00
        {70, 15 * 7500, "08:30"},   // 8:30
        {55, 0, "08:16"},           // 8:07:30, before the start
        {30, 0, "08:16"},           // left of the axis
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        overview->pickA = c.x;
        strip->shownPos = -1;
        const std::vector<std::string> t = Texts(Strip(strip, 3, 1070));
        EXPECT_EQ(strip->shownPos, c.shown);
        ASSERT_FALSE(t.empty());
        EXPECT_EQ(t.front(), c.firstLabel);
    }
    (void)doc;
}

TEST_F(RrStripTest, APageThatEndsBeforeTheNextMinuteStoresNoMark) {
    RECORD_DOC_TYPE* doc = Open(8, 0, 60);
    MarkBlocks(doc, 30, 20, 250);
    DRAW_WIN_TYPE* pane = PaneOf(25, 1000, 232);
    pane->shownPos = 0;
    Strip(pane, 3, 1000);
    EXPECT_TRUE(Regions().empty());
    EXPECT_EQ(CLICK_REGION_TAB[0].x, -1);
    // No mark blocks at all: nothing drawn, the table empty.
    doc->markBlocks.clear();
    doc->markBlockCount = 0;
    EXPECT_TRUE(Segments(Strip(pane, 3, 1000)).empty());
    EXPECT_EQ(CLICK_REGION_TAB[0].x, -1);
}

TEST_F(RrStripTest, TheTableKeeps98MarksWhileTheTicksGoOn) {
    RECORD_DOC_TYPE* doc = Open(8, 0, 200);
    MarkBlocks(doc, 0, 900, 2000);  // 8 seconds a beat: 120 minutes
    DRAW_WIN_TYPE* pane = PaneOf(25, 1000, 232);
    pane->shownPos = 0;
    const std::vector<DRAWN> calls = Strip(pane, 1, 1000);
    EXPECT_EQ(Regions().size(), 98u);
    EXPECT_EQ(CLICK_REGION_TAB[98].x, -1);
    EXPECT_GT(Texts(calls).size(), 98u);
    for (std::size_t i = 1; i < 98; ++i) EXPECT_EQ(CLICK_REGION_TAB[i].value % 7500 < 1000, true) << i;
}

TEST_F(RrStripTest, BarsTakeTheColourOfTheirBeatType) {
    RECORD_DOC_TYPE* doc = Open(8, 0, 60);
    DRAW_WIN_TYPE* pane = PaneOf(25, 1000, 232);
    const struct {
        std::uint16_t flags;
        int colour;
    } rows[] = {{0, 33}, {0x8000, 32}, {0xC000, 31}, {0x2000, 22}, {0x0800, 30}, {0x0800 | 0xC000, 30}};
    for (const auto& r : rows) {
        MarkBlocks(doc, 0, 3, 250, r.flags);
        pane->shownPos = 0;
        const std::vector<SEGMENT> s = Segments(Strip(pane, 3, 1000));
        ASSERT_EQ(s.size(), 3u);
        EXPECT_EQ(s[0].pen, Pen(r.colour)) << r.flags;
        EXPECT_EQ(s[0].y1 - s[0].y2, 250 / 8);
    }
}

TEST_F(RrStripTest, LogHourAxesWrapTheHoursAndAlternateTheirLabelsInMode13) {
    RECORD_DOC_TYPE* doc = Open(22, 15, 60);
    SetChartGeometry(50);
    const std::vector<std::string> t = Texts(Record([&](plat::HDC dc) { DrawLogHourAxes(true, dc, 0, 0, 1070, 300); }));
    ASSERT_GE(t.size(), 35u);
    EXPECT_EQ(t[0], "23");
    EXPECT_EQ(t[1], "0");
    EXPECT_EQ(t[24], "[hour]");
    EXPECT_EQ(std::vector<std::string>(t.begin() + 25, t.end()),
              (std::vector<std::string>{"1000", "500", "200", "100", "50", "20", "10", "5", "2", "1"}));
    doc->screenMode = 13;
    const std::vector<std::string> m = Texts(Record([&](plat::HDC dc) { DrawLogHourAxes(true, dc, 0, 0, 1070, 300); }));
    EXPECT_EQ(std::vector<std::string>(m.begin() + 25, m.end()), (std::vector<std::string>{"1000", "200", "50", "10", "2"}));
}

}  // namespace
}  // namespace reviewtest
