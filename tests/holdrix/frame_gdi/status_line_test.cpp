// The status line: items, their texts and bars, layout and painting.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "frame_window_fixture.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"

using namespace frametest;

namespace {

class StatusLineTest : public FrameWindowTest {
protected:
    void SetUp() override {
        FrameWindowTest::SetUp();
        ASSERT_EQ(CreateFrameChildren(main_), 1);
    }
    plat::RECT ItemRect(int id) {
        for (STATUS_ITEM* i = StatusLine->items; i != nullptr; i = i->next) {
            if (i->id == id) return i->rect;
        }
        return plat::RECT{};
    }
};

TEST_F(StatusLineTest, SixItemsFromTheRightAtTheBottomOfTheMainWindow) {
    plat::RECT r;
    plat::GetWindowRect(StatusLine->window, &r);
    EXPECT_EQ(r.top, 240 - kStatusLineHeight);
    EXPECT_EQ(r.bottom, 240);
    EXPECT_EQ(r.right, 800);
    EXPECT_EQ(ItemRect(6).right, 800);
    EXPECT_EQ(ItemRect(6).left, 700);
    EXPECT_EQ(ItemRect(2).left, 580);
    EXPECT_EQ(ItemRect(5).left, 480);
    EXPECT_EQ(ItemRect(4).left, 300);
    EXPECT_EQ(ItemRect(1).left, 50);
    EXPECT_EQ(ItemRect(3).left, 0);
    EXPECT_EQ(ItemRect(3).right, 50);

    // Moving to a wider line keeps every width but the last item's, which stretches.
    MoveStatusLine(0, 400, 1000, 422);
    EXPECT_EQ(ItemRect(6).left, 900);
    EXPECT_EQ(ItemRect(6).right, 1000);
    EXPECT_EQ(ItemRect(1).left, 250);
    EXPECT_EQ(ItemRect(1).right, 500);
    EXPECT_EQ(ItemRect(3).left, 0);
    EXPECT_EQ(ItemRect(3).right, 250);
    plat::GetWindowRect(StatusLine->window, &r);
    EXPECT_EQ(r.top, 400);
    EXPECT_EQ(r.right, 1000);
}

TEST_F(StatusLineTest, TextsStayInlineBelowEightyCharactersAndGoToTheHeapFromThere) {
    const std::string t79(79, 'a');
    const std::string t80(80, 'b');
    ASSERT_EQ(SetStatusItem(1, t79.c_str()), 1);
    EXPECT_EQ(GetStatusItemText(1), t79);
    EXPECT_EQ(StatusLine->items->next->next->next->next->heapText, nullptr);  // item 1 is the fifth
    ASSERT_EQ(SetStatusItem(1, t80.c_str()), 1);
    EXPECT_EQ(GetStatusItemText(1), t80);
    EXPECT_NE(StatusLine->items->next->next->next->next->heapText, nullptr);
    ASSERT_EQ(SetStatusItem(1, "short"), 1);
    EXPECT_STREQ(GetStatusItemText(1), "short");
    EXPECT_EQ(StatusLine->items->next->next->next->next->heapText, nullptr);

    // Kinds 3 and 4 keep their texts inline: a long text is cut at 79 characters.
    const std::string t200(200, 'c');
    ASSERT_EQ(SetStatusItem(3, t200.c_str()), 1);
    EXPECT_EQ(std::string(GetStatusItemText(3)), std::string(79, 'c'));
    // Unknown ids and the wrong kind of value change nothing.
    EXPECT_EQ(SetStatusItem(9, "x"), 0);
    EXPECT_EQ(SetStatusItem(2, "50"), 0);
    EXPECT_EQ(SetStatusItem(3, 50), 0);
    EXPECT_EQ(std::string(GetStatusItemText(3)), std::string(79, 'c'));
}

TEST_F(StatusLineTest, AWorkerSetsATextItemThroughTheLinesOwnThread) {
    // The print worker's "Printing %d. page.": sent from its thread, set by the thread that
    // paints the line while it waits taking sends.
    std::atomic<int> answer{-1};
    std::thread worker([&] {
        const char text[] = "Printing 3. page.";
        answer = static_cast<int>(
            plat::SendMessage(StatusLine->window, plat::WM_SETTEXT, 1, reinterpret_cast<plat::LPARAM>(text)));
    });
    while (answer.load() < 0) plat::SleepHandlingSends(5);
    worker.join();
    EXPECT_EQ(answer.load(), 1);
    EXPECT_STREQ(GetStatusItemText(1), "Printing 3. page.");
    // A bar or an unknown id takes no text this way either.
    EXPECT_EQ(plat::SendMessage(StatusLine->window, plat::WM_SETTEXT, 2, reinterpret_cast<plat::LPARAM>("50")), 0);
    EXPECT_EQ(plat::SendMessage(StatusLine->window, plat::WM_SETTEXT, 9, reinterpret_cast<plat::LPARAM>("x")), 0);
}

TEST_F(StatusLineTest, BarsClampTo100AndTakeTheLowSixteenBits) {
    struct Case {
        int value;
        int percent;
    };
    const Case cases[] = {{0, 0}, {42, 42}, {100, 100}, {150, 100}, {0x10032, 50}, {0xFFFF, 100}};
    for (const Case& c : cases) {
        ASSERT_EQ(SetStatusItem(2, c.value), 1);
        EXPECT_EQ(GetStatusItemPercent(2), c.percent) << c.value;
    }
    EXPECT_EQ(GetStatusItemPercent(1), -1);
}

TEST_F(StatusLineTest, PaintDrawsTheBarPartAndItsNumberOnlyWhenNotZero) {
    const plat::COLORREF bar = SettingsColor(63);
    const plat::COLORREF background = SettingsColor(72);
    const int top = 240 - kStatusLineHeight;
    SetStatusItem(2, 50);
    Pump();
    // Item 2 spans 580-700: the inner bar runs 582-698, half of it filled.
    EXPECT_EQ(Pixel(585, top + 4), bar);
    EXPECT_EQ(Pixel(635, top + 4), bar);
    EXPECT_EQ(Pixel(645, top + 4), background);
    EXPECT_EQ(Pixel(695, top + 4), background);
    // "50%" is written across the middle (in colour 71, smoothed at its edges): pixels of
    // neither the bar nor the background colour.
    auto numberPixels = [&] {
        int n = 0;
        for (int x = 582; x < 698; ++x) {
            for (int y = top + 3; y < top + 20; ++y) n += Pixel(x, y) != bar && Pixel(x, y) != background ? 1 : 0;
        }
        return n;
    };
    EXPECT_GT(numberPixels(), 10);

    SetStatusItem(2, 0);
    Pump();
    EXPECT_EQ(numberPixels(), 0);
    EXPECT_EQ(Pixel(585, top + 4), background);
    // The line across the top is in the text colour; the frame's left edge in colour 74.
    EXPECT_EQ(Pixel(10, top), SettingsColor(73));
    EXPECT_EQ(Pixel(581, top + 10), SettingsColor(74));
}

TEST_F(StatusLineTest, DestroyFreesTheItemsAndTheWindow) {
    SetStatusItem(1, std::string(100, 'x').c_str());
    plat::HWND window = StatusLine->window;
    DestroyStatusLine();
    EXPECT_EQ(StatusLine, nullptr);
    EXPECT_FALSE(plat::IsWindow(window));
    EXPECT_EQ(SetStatusItem(1, "x"), 0);
    DestroyStatusLine();
}

}  // namespace
