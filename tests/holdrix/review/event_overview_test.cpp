// The event overview of the event-list screens: its rows by mode and form, an event's tick
// in its row at its minute, and the cursor line kept across a repaint.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "holdrix/review/event_overview.h"
#include "holdrix/review/pane_mouse.h"
#include "platform/gdi/metafile.h"
#include "platform/kernel/byte_order.h"
#include "platform/ui/window.h"
#include "review_fixture.h"

namespace reviewtest {
namespace {

class EventOverviewTest : public ReviewTest {
protected:
    void SetUp() override {
        ReviewTest::SetUp();
        CreateGdiPool();
    }
    void TearDown() override {
        ReviewTest::TearDown();
        FreeGdiPool();
    }
    std::vector<std::string> PaintOverview() {
        plat::HDC dc = plat::CreateMetaFile(nullptr);
        PaintEventOverviewPane(Pane(0), Pane(0)->hwnd, dc);
        std::vector<std::string> calls = plat::MetaFileListing(dc);
        plat::DeleteMetaFile(plat::CloseMetaFile(dc));
        return calls;
    }
    static bool Has(const std::vector<std::string>& calls, const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
};

TEST_F(EventOverviewTest, RowsByModeAndForm) {
    const struct {
        int mode;
        bool xForm;
        std::vector<int> ids;
        bool userRow;
    } rows[] = {
        {17, true, {26, 27, 28, 29, 30, 31, 32}, false},
        {17, false, {27, 28, 29, 30, 31, 32}, false},
        {18, true, {26, 33, 34, 35, 36, 37, 38, 39, 40, 163}, true},
        {18, false, {33, 34, 35, 36, 37, 38, 39, 40}, false},
        {19, true, {26, 41, 42, 43}, false},
        {20, false, {44, 45}, false},
        {6, true, {}, false},
    };
    for (const auto& r : rows) {
        const OVERVIEW_ROWS o = OverviewRows(r.mode, r.xForm);
        EXPECT_EQ(o.captionIds, r.ids) << r.mode << " " << r.xForm;
        EXPECT_EQ(o.userRow, r.userRow) << r.mode << " " << r.xForm;
    }
    const OVERVIEW_ROWS ves = OverviewRows(18, true);
    EXPECT_EQ(OverviewRowOfKind(ves, 0), 0);
    EXPECT_EQ(OverviewRowOfKind(ves, 7), 1);
    EXPECT_EQ(OverviewRowOfKind(ves, 14), 8);
    EXPECT_EQ(OverviewRowOfKind(ves, 20), 9);
    EXPECT_EQ(OverviewRowOfKind(ves, 1), -1);
    EXPECT_EQ(OverviewRowOfKind(OverviewRows(18, false), 7), 0);
    EXPECT_EQ(OverviewRowOfKind(OverviewRows(18, false), 20), -1);
}

TEST_F(EventOverviewTest, AnEventIsATickInItsRowAtItsMinuteAndTheCursorLineStays) {
    RECORD_DOC_TYPE* doc = MakeDocument(true);
    doc->screenMode = 18;
    plat::ShowWindow(Pane(0)->hwnd, plat::SW_SHOW);
    // 1000 x 223: ten rows of 20 pixels; 600/1024 pixel a minute from x 100, the left end of
    // the axis a click on the overview picks its minute on.
    plat::MoveWindow(Pane(0)->hwnd, 0, 0, 1000, 223, false);
    EVENT_ITEM e{};
    const std::uint32_t position = 100 * 7500 + 10;  // minute 100
    PutU16(e.copied, static_cast<std::uint16_t>(position & 0xFFFF));
    e.copied[2] = static_cast<std::uint8_t>(position >> 16);
    e.copied[3] = 8;  // V_COU: row 2 under the patient-marker row and VES
    e.kind = 2;
    doc->events.push_back(e);
    doc->eventCount = 1;
    std::vector<std::string> calls = PaintOverview();
    EXPECT_EQ(doc->barRowCount, 10);
    EXPECT_EQ(doc->barHasLastKindRow, 1);
    const int x = 100 + 100 * 600 / 1024;
    EXPECT_EQ(OverviewMinuteX(doc, 1000, 100), x);
    // A click on the tick picks its minute, to the pixel (a pixel is 1.7 minutes).
    int picked = -1;
    ASSERT_TRUE(MinuteAtX(x, 100, 1000, &picked));
    EXPECT_NEAR(picked, 100 + doc->recordingHeader[12], 2);
    EXPECT_TRUE(Has(calls, "MoveToEx " + std::to_string(x) + " 46")) << "from row 2's top + 6";
    EXPECT_TRUE(Has(calls, "LineTo " + std::to_string(x) + " 62"));
    // The strip's move draws the cursor line (XOR) and keeps its x; the overview's repaint
    // draws it again where it stands, so that the next move's XOR takes it away.
    MoveOverviewCursor(static_cast<int>(position));
    EXPECT_EQ(Pane(0)->overviewCursorX, x);
    calls = PaintOverview();
    const auto rop = std::find(calls.begin(), calls.end(), "SetROP2 7");
    ASSERT_NE(rop, calls.end());
    EXPECT_TRUE(Has(calls, "MoveToEx " + std::to_string(x) + " 6"));
    EXPECT_TRUE(Has(calls, "LineTo " + std::to_string(x) + " 202"));
    // Outside the event-list screens the cursor does not move.
    doc->screenMode = 6;
    MoveOverviewCursor(0);
    EXPECT_EQ(Pane(0)->overviewCursorX, x);
}

}  // namespace
}  // namespace reviewtest
