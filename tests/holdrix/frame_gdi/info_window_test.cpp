// The info window: measured text, position, painting and hiding on the mouse.
#include <gtest/gtest.h>

#include "frame_window_fixture.h"
#include "holdrix/frame/child_windows.h"
#include "holdrix/frame/window_classes.h"

using namespace frametest;

namespace {

// Exercises the info window through its messages and pixels. SetInfoText measures a text into the
// shared InfoWindow record, MoveInfoWindow places the window, and Pixel reads back what was
// painted once Pump has run. Both fixtures reset that global before creating a hidden child window
// in it and clear it again before the base teardown, so no test sees a handle or size left by
// another. The second fixture lays a pane under the window to check which of them ends on top
// after a repaint.
class InfoWindowTest : public FrameWindowTest {
protected:
    void SetUp() override {
        FrameWindowTest::SetUp();
        InfoWindow = INFO_WINDOW_TYPE{};
        InfoWindow.window = plat::CreateWindow(kInfoWindowClass, "", plat::WS_CHILD, 0, 0, 0, 0, main_, nullptr,
                                               nullptr, nullptr);
        ASSERT_NE(InfoWindow.window, nullptr);
    }
    void TearDown() override {
        InfoWindow = INFO_WINDOW_TYPE{};
        FrameWindowTest::TearDown();
    }
    // Measures with font 1 on the main window's DC, so the expected sizes follow the font in use
    // instead of fixed numbers. Pass a single line: the call measures the string as one run and
    // does not break it at line ends.
    plat::SIZE Extent(const char* text) {
        plat::HDC dc = plat::GetDC(main_);
        plat::SelectObject(dc, GetFontById(1));
        plat::SIZE s{};
        plat::GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &s);
        plat::ReleaseDC(main_, dc);
        return s;
    }
};

TEST_F(InfoWindowTest, TheSizeIsTheFirstLineAndOneOrTwoTextHeightsWithFourPixelsMore) {
    SetInfoText("HR: 72 bpm");
    const plat::SIZE one = Extent("HR: 72 bpm");
    EXPECT_EQ(InfoWindow.width, one.cx + 4);
    EXPECT_EQ(InfoWindow.height, one.cy + 4);
    SetInfoText("RR 833 ms\nbeat 1234");
    const plat::SIZE first = Extent("RR 833 ms");
    EXPECT_EQ(InfoWindow.width, first.cx + 4);
    EXPECT_EQ(InfoWindow.height, first.cy * 2 + 4);
    // A carriage return ends the first line just as a newline does, so only "carriage" counts for
    // the width.
    SetInfoText("carriage\rreturn");
    EXPECT_EQ(InfoWindow.width, Extent("carriage").cx + 4);
}

TEST_F(InfoWindowTest, ItPaintsItsLinesInItsColoursAndHidesOnTheMouse) {
    SetInfoText("RR 833 ms\nbeat 1234");
    MoveInfoWindow(100, 60);
    // The window was created without WS_VISIBLE, so it must be shown before Pump can paint it.
    plat::ShowWindow(InfoWindow.window, plat::SW_SHOW);
    Pump();
    plat::RECT r;
    plat::GetWindowRect(InfoWindow.window, &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 60);
    EXPECT_EQ(r.right - r.left, InfoWindow.width);
    EXPECT_EQ(Pixel(100, 60), SettingsColor(16));                     // the outline
    EXPECT_EQ(Pixel(101, 61), SettingsColor(31));                     // the background
    EXPECT_EQ(Pixel(100 + InfoWindow.width - 1, 61), SettingsColor(16));
    // Both lines carry ink: something other than the background in each half.
    auto ink = [&](int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y) {
            // Starting 2 pixels in and stopping 2 short keeps the one-pixel outline from being
            // counted as ink.
            for (int x = 102; x < 100 + InfoWindow.width - 2; ++x) n += Pixel(x, y) != SettingsColor(31) ? 1 : 0;
        }
        return n;
    };
    // With a text height of 16 the window is 36 high and half is 18: rows 62 to 77 hold the first
    // line and 78 to 93 the second.
    const int half = InfoWindow.height / 2;
    EXPECT_GT(ink(62, 60 + half), 5);
    EXPECT_GT(ink(60 + half, 60 + InfoWindow.height - 2), 5);

    plat::SendMessage(InfoWindow.window, plat::WM_MOUSEMOVE, 0, At(3, 3));
    EXPECT_FALSE(plat::IsWindowVisible(InfoWindow.window));
    EXPECT_EQ(ActivityFlag.load(), 1);
}

TEST_F(InfoWindowTest, MarkUserActivityNotesOnlyANewPosition) {
    plat::LocalTime t;
    t.year = 2026;
    plat::SetTestClock(t, 5000);
    ActivityFlag = 0;
    MarkUserActivity(main_, At(10, 10));
    EXPECT_EQ(ActivityFlag.load(), 1);
    EXPECT_EQ(LastActivityTime.load(), 5000u);
    // Cleared by hand, so that a call which wrongly noted the repeated position would show.
    ActivityFlag = 0;
    plat::AdvanceTestClock(700);
    MarkUserActivity(main_, At(10, 10));  // the same position: nothing new
    EXPECT_EQ(ActivityFlag.load(), 0);
    EXPECT_EQ(LastActivityTime.load(), 5000u);
    // One pixel in x is enough to count as new, and the time noted is then 5000 + 700 = 5700.
    MarkUserActivity(main_, At(11, 10));
    EXPECT_EQ(ActivityFlag.load(), 1);
    EXPECT_EQ(LastActivityTime.load(), 5700u);
}

}  // namespace

namespace {

// The info window lies over the review panes: a pane that repaints (its background erased)
// has the info window drawn again on top of it by the window layer itself.
class InfoOverPaneTest : public FrameWindowTest {
protected:
    void SetUp() override {
        FrameWindowTest::SetUp();
        RegisterOnce(kDrawClassName, DrawWndProc, SettingsColor(18));
        // The pane covers 0 to 400 by 0 to 200, so the info window at (100, 60) lies over it while
        // (20, 20) stays bare pane.
        pane_ = plat::CreateWindow(kDrawClassName, "", plat::WS_CHILD | plat::WS_VISIBLE, 0, 0, 400, 200, main_,
                                   nullptr, nullptr, nullptr);
        InfoWindow = INFO_WINDOW_TYPE{};
        InfoWindow.window = plat::CreateWindow(kInfoWindowClass, "", plat::WS_CHILD, 0, 0, 0, 0, main_, nullptr,
                                               nullptr, nullptr);
        ASSERT_NE(pane_, nullptr);
        ASSERT_NE(InfoWindow.window, nullptr);
    }
    void TearDown() override {
        InfoWindow = INFO_WINDOW_TYPE{};
        FrameWindowTest::TearDown();
    }
    plat::HWND pane_ = nullptr;
};

TEST_F(InfoOverPaneTest, APaneThatRepaintsLeavesTheInfoWindowOnTop) {
    SetInfoText("HR: 72 bpm");
    MoveInfoWindow(100, 60);
    plat::ShowWindow(InfoWindow.window, plat::SW_SHOW);
    Pump();
    ASSERT_EQ(Pixel(100, 60), SettingsColor(16));
    ASSERT_EQ(Pixel(101, 61), SettingsColor(31));
    ASSERT_EQ(Pixel(20, 20), SettingsColor(18));  // the pane's own background
    // Passing true has the background erased too, which would leave colour 18 at (100, 60) if the
    // info window were not drawn again.
    plat::InvalidateRect(pane_, nullptr, true);
    Pump();
    EXPECT_EQ(Pixel(100, 60), SettingsColor(16));
    EXPECT_EQ(Pixel(101, 61), SettingsColor(31));
    EXPECT_EQ(Pixel(20, 20), SettingsColor(18));
}

}  // namespace
