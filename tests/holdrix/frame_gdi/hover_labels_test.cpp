// Hover labels: when they show, where they go, and that erasing puts the window back.
#include <gtest/gtest.h>

#include <vector>

#include "frame_window_fixture.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/info_window.h"
#include "holdrix/base/hover_labels.h"
#include "holdrix/base/toolbar_bitmap_cache.h"
#include "holdrix/resources/toolbar_pictures.h"

using namespace frametest;

namespace {

TEST(HoverLabelPlacement, BelowTheButtonUnlessAnEdgeIsNear) {
    const plat::RECT client{0, 0, 800, 600};
    struct Case {
        plat::RECT button;
        int w, h;
        plat::RECT expected;
    };
    const Case cases[] = {
        {{100, 10, 126, 35}, 60, 18, {100, 37, 160, 55}},    // plain: below, left edges aligned
        {{770, 10, 796, 35}, 60, 18, {738, 37, 798, 55}},    // right edge: ends 2 pixels before it
        {{740, 10, 766, 35}, 60, 18, {738, 37, 798, 55}},    // x + width reaches the edge exactly
        {{100, 570, 126, 595}, 60, 18, {100, 548, 160, 566}}, // bottom: above the button
    };
    for (const Case& c : cases) {
        const plat::RECT r = HoverLabelRect(c.button, c.w, c.h, client);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

class HoverTest : public FrameWindowTest {
protected:
    void SetUp() override {
        FrameWindowTest::SetUp();
        plat::LocalTime t;
        t.year = 2026;
        t.month = 12;
        t.day = 12;
        t.hour = 10;
        plat::SetTestClock(t, 1000);
        CreateToolbarBitmapCache();
        ASSERT_EQ(StartHoverLabels(main_, false), 1);
        toolbar_ = CreateToolbar(nullptr, main_);
        plat::POINT next{};
        for (int i = 0; i < 2; ++i) {
            const ToolbarPicture p = i == 0 ? kPictureOpenRecord : kPictureTrends;
            AddToolbarButton(toolbar_, i == 0 ? "Open record" : "HR, ST trends", 4091 + i, 0, kPushButton, kButtonUp,
                             ToolbarBitmapId(p, 0), ToolbarBitmapId(p, 1), ToolbarBitmapId(p, 2), 4 + i * 30, 2, &next);
        }
        SetToolbarRect(toolbar_, 0, 0, 800, toolbar_->height);
        ShowToolbar(toolbar_, true);
        Pump();
        before_ = Snapshot();
    }
    void TearDown() override {
        DestroyToolbar(toolbar_);
        StopHoverLabels();
        FreeToolbarBitmapCache();
        FrameWindowTest::TearDown();
    }
    int Now() {
        const plat::LocalTime t = plat::GetLocalTime();
        return t.hour * 3600 + t.minute * 60 + t.second;
    }
    std::vector<plat::COLORREF> Snapshot() {
        std::vector<plat::COLORREF> all;
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 200; ++x) all.push_back(Pixel(x, y));
        }
        return all;
    }
    void Move(int button) {
        const plat::RECT r = toolbar_->buttons[0].rect;
        const int x = (r.left + r.right) / 2 + button * 30;
        const int y = (r.top + r.bottom) / 2;
        plat::SendMessage(toolbar_->window, plat::WM_MOUSEMOVE, 0, At(x, y));
    }
    void Pass() { DoHoverAction(HoverLabelPass(Now())); }
    TOOLBAR_TYPE* toolbar_ = nullptr;
    std::vector<plat::COLORREF> before_;
};

TEST_F(HoverTest, ALabelShowsAfterASecondOfRestAndMovingOffErasesIt) {
    Move(0);
    EXPECT_EQ(HoverLabelPass(Now()), HoverAction::kNone);  // not yet a second
    plat::AdvanceTestClock(1000);
    ASSERT_EQ(HoverLabelPass(Now()), HoverAction::kShow);
    DoHoverAction(HoverAction::kShow);
    ASSERT_TRUE(HoverLabelShown());
    // Below the button, in the label colours.
    const plat::RECT b = toolbar_->buttons->rect;
    EXPECT_EQ(Pixel(b.left, b.bottom + 2), SettingsColor(68));      // the outline
    EXPECT_EQ(Pixel(b.left + 2, b.bottom + 4), SettingsColor(33));  // the inside
    EXPECT_NE(Snapshot(), before_);
    EXPECT_EQ(HoverLabelPass(Now()), HoverAction::kNone);  // stays while the mouse rests

    // Off the buttons: hover is cancelled and the label erased, the window as it was.
    plat::SendMessage(toolbar_->window, plat::WM_MOUSEMOVE, 0, At(600, 5));
    ASSERT_EQ(HoverLabelPass(Now()), HoverAction::kErase);
    DoHoverAction(HoverAction::kErase);
    EXPECT_FALSE(HoverLabelShown());
    // The toolbar redraws its frames on mouse moves; compare once it has painted again.
    Pump();
    EXPECT_EQ(Snapshot(), before_);
}

TEST_F(HoverTest, ToAnotherButtonTheOldLabelGoesAndTheNewOneComesAfterItsSecond) {
    Move(0);
    plat::AdvanceTestClock(1000);
    Pass();
    ASSERT_TRUE(HoverLabelShown());
    Move(1);
    EXPECT_EQ(HoverLabelPass(Now()), HoverAction::kErase);
    DoHoverAction(HoverAction::kErase);
    EXPECT_FALSE(HoverLabelShown());
    EXPECT_EQ(HoverLabelPass(Now()), HoverAction::kNone);
    plat::AdvanceTestClock(1000);
    Pass();
    EXPECT_TRUE(HoverLabelShown());
}

TEST_F(HoverTest, AClickErasesTheLabelAndTheSameButtonDoesNotShowItAgain) {
    Move(0);
    plat::AdvanceTestClock(1000);
    Pass();
    ASSERT_TRUE(HoverLabelShown());
    const plat::RECT r = toolbar_->buttons->rect;
    plat::SendMessage(toolbar_->window, plat::WM_LBUTTONDOWN, 0, At((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    EXPECT_FALSE(HoverLabelShown());
    plat::SendMessage(toolbar_->window, plat::WM_LBUTTONUP, 0, At((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    Pump();
    Move(0);
    plat::AdvanceTestClock(3000);
    EXPECT_EQ(HoverLabelPass(Now()), HoverAction::kNone);
    // Once another button's label was shown, this one shows again.
    Move(1);
    plat::AdvanceTestClock(1000);
    Pass();
    ASSERT_TRUE(HoverLabelShown());
    Move(0);
    Pass();  // erases the other label
    plat::AdvanceTestClock(1000);
    Pass();
    EXPECT_TRUE(HoverLabelShown());
}

// The pointer moving off the toolbar onto another window (on the script screen the buttons
// stand in strips beside the panes) erases the label, whatever its position's numbers: they
// count in that window, not in the toolbar, even where they fall inside the button's rectangle
// there or repeat the last position seen.
TEST_F(HoverTest, MovingOntoAnotherWindowErasesTheLabel) {
    plat::HWND beside = plat::CreateWindow(kInfoWindowClass, "", plat::WS_CHILD | plat::WS_VISIBLE, 300, 100, 200, 60,
                                           main_, nullptr, nullptr, nullptr);
    ASSERT_NE(beside, nullptr);
    const plat::RECT r = toolbar_->buttons[0].rect;
    for (const bool sameNumbers : {false, true}) {
        SCOPED_TRACE(sameNumbers ? "the toolbar's last position" : "inside the button's rectangle");
        Move(0);
        plat::AdvanceTestClock(1000);
        Pass();
        ASSERT_TRUE(HoverLabelShown());
        const plat::LPARAM at = sameNumbers ? LastInputPosition : At(r.left + 1, r.top + 1);
        plat::SendMessage(beside, plat::WM_MOUSEMOVE, 0, at);
        EXPECT_EQ(HoverLabelPass(Now()), HoverAction::kErase);
        Pass();
        EXPECT_FALSE(HoverLabelShown());
    }
    plat::DestroyWindow(beside);
}

TEST_F(HoverTest, DestroyingTheToolbarUnderALabelErasesItAndForgetsItsButtons) {
    Move(0);
    plat::AdvanceTestClock(1000);
    Pass();
    ASSERT_TRUE(HoverLabelShown());
    DestroyToolbar(toolbar_);
    toolbar_ = nullptr;
    EXPECT_FALSE(HoverLabelShown());
    plat::AdvanceTestClock(5000);
    EXPECT_EQ(HoverLabelPass(Now()), HoverAction::kNone);
}

// Entering a screen mode drops what the label saved: the new screen has painted the label's
// area, and moving off the button must leave it so (it was painted back with the pixels of
// the screen that was left).
TEST_F(HoverTest, AfterAModeChangeTheLabelsAreaKeepsTheNewScreen) {
    Move(0);
    plat::AdvanceTestClock(1000);
    Pass();
    ASSERT_TRUE(HoverLabelShown());
    const plat::RECT b = toolbar_->buttons->rect;
    const plat::COLORREF fresh = plat::RGB(1, 130, 7);
    plat::HDC dc = plat::GetDC(main_);
    plat::HBRUSH brush = plat::CreateSolidBrush(fresh);
    const plat::RECT all{0, 0, 200, 80};
    plat::FillRect(dc, &all, brush);
    plat::DeleteObject(brush);
    plat::ReleaseDC(main_, dc);
    DropHoverLabel();  // what entering a screen mode does
    EXPECT_FALSE(HoverLabelShown());
    plat::SendMessage(toolbar_->window, plat::WM_MOUSEMOVE, 0, At(600, 5));
    Pass();
    EXPECT_EQ(Pixel(b.left + 2, b.bottom + 4), fresh);
    EXPECT_EQ(Pixel(b.left, b.bottom + 2), fresh);
    // Back on the button, its label comes again after its second.
    Move(0);
    plat::AdvanceTestClock(1000);
    EXPECT_EQ(HoverLabelPass(Now()), HoverAction::kShow);
}

TEST_F(HoverTest, TheThreadDecidesAndTheUiThreadDraws) {
    plat::UseRealClock();
    StopHoverLabels();
    ASSERT_EQ(StartHoverLabels(main_, true), 1);
    Move(0);
    // Within a few seconds of real time the label is drawn by the messages the thread posted.
    for (int i = 0; i < 800 && !HoverLabelShown(); ++i) {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(HoverLabelShown());
    StopHoverLabels();
}

}  // namespace
