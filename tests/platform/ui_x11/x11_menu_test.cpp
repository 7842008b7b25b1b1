// The menu bar of a window on the display: the mouse, Alt with the underlined letters, Alt
// alone and the arrows; greyed items are not chosen; a chosen item arrives as WM_COMMAND; an
// item enabled while its list is open shows at once and can be chosen.
#include "platform/ui/menu.h"
#include "platform/ui/resources.h"
#include "x11_fixture.h"

namespace x11test {
namespace {

const RES_MENU_ITEM kItems[] = {
    {0, 0, "&File", MF_POPUP},
    {1, 4091, "&Open\tCtrl+F1", 0},
    {1, 4092, "&Read", MF_GRAYED},
    {1, 0, "", MF_SEPARATOR},
    {1, 0, "&More", MF_POPUP},
    {2, 4093, "E&xit", 0},
    {0, 0, "&Help", MF_POPUP},
    {1, 4052, "&Content", MF_CHECKED},
};
const RES_MENU kMenus[] = {{600, kItems, static_cast<int>(std::size(kItems))}};
const RES_TABLE kTable = {nullptr, 0, kMenus, 1, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};

class X11MenuTest : public X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        if (IsSkipped()) return;
        SetProgramResources(&kTable);
        menu_ = LoadMenu(GetModuleHandle(nullptr), 600);
        ASSERT_NE(menu_, nullptr);
        window_ = CreateWindow("X11Picture", "menu", WS_POPUP | WS_VISIBLE, 0, 0, 500, 300, nullptr, menu_, nullptr,
                               nullptr);
        place_ = PlaceOf(window_, &bar_);
        PumpUntil([] { return false; }, 200);
        TakeLog();
    }
    void TearDown() override {
        if (window_) DestroyWindow(window_);
        if (menu_) DestroyMenu(menu_);
        X11Test::TearDown();
    }
    // Runs xdotool steps, then returns the commands the window got.
    std::vector<WPARAM> Commands(const std::vector<std::string>& steps) {
        Operate(steps);
        std::vector<WPARAM> out;
        for (const Logged& l : Of(TakeLog(), WM_COMMAND)) out.push_back(l.wParam);
        return out;
    }
    HMENU menu_ = nullptr;
    HWND window_ = nullptr;
    RECT place_{};
    int bar_ = 0;
};

TEST_F(X11MenuTest, TheMouseOpensATitleAndChoosesAnItem) {
    EXPECT_EQ(bar_, kMenuBarHeight);
    EXPECT_EQ(place_.bottom - place_.top, 300 + kMenuBarHeight);  // the bar lies above the client
    std::vector<WPARAM> got;
    {
        Operator op([&] {
            testsupport::Xdotool("mousemove 20 10 click 1");
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            testsupport::Screen screen;
            std::string error;
            if (testsupport::CaptureScreen(&screen, &error)) SaveScreenPng(screen, RECT{0, 0, 300, 160}, "x11_menu.png");
            // The greyed item: the click chooses nothing and the list stays.
            testsupport::Xdotool("mousemove 50 49 click 1");
            std::this_thread::sleep_for(std::chrono::milliseconds(120));
            testsupport::Xdotool("mousemove 50 31 click 1");  // Open
        });
        PumpUntil([&] { return op.done() && !Of(g_log, WM_COMMAND).empty(); });
    }
    for (const Logged& l : Of(TakeLog(), WM_COMMAND)) got.push_back(l.wParam);
    EXPECT_EQ(got, std::vector<WPARAM>{4091});
}

// A click outside an open menu closes it and is spent on it, press and release: the window
// under the pointer hears of neither. With the menu closed the window takes its clicks.
TEST_F(X11MenuTest, TheClickThatClosesAMenuReachesNothingElse) {
    TakeLog();
    Operate({"mousemove 20 10 click 1", "mousemove " + std::to_string(place_.left + 300) + " " +
                                            std::to_string(place_.top + bar_ + 200) + " click 1"});
    std::vector<Logged> log = TakeLog();
    EXPECT_TRUE(Of(log, WM_COMMAND).empty());
    EXPECT_TRUE(Of(log, WM_LBUTTONDOWN).empty()) << Of(log, WM_LBUTTONDOWN).size();
    EXPECT_TRUE(Of(log, WM_LBUTTONUP).empty()) << Of(log, WM_LBUTTONUP).size();
    Operate({"mousemove " + std::to_string(place_.left + 200) + " " + std::to_string(place_.top + bar_ + 150) +
             " click 1"});
    log = TakeLog();
    EXPECT_EQ(Of(log, WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(Of(log, WM_LBUTTONUP).size(), 1u);
}

TEST_F(X11MenuTest, AltWithTheUnderlinedLettersReachesItemsAndGreyedOnesAreNotChosen) {
    const std::string at = "mousemove " + std::to_string(place_.left + 250) + " " + std::to_string(place_.top + 150);
    // Alt+F opens File; R names the greyed Read: nothing; Esc closes.
    EXPECT_TRUE(Commands({at, "key alt+f", "key r", "key Escape"}).empty());
    // Alt+F, M opens More, X chooses Exit.
    EXPECT_EQ(Commands({"key alt+f", "key m", "key x"}), std::vector<WPARAM>{4093});
    // Alt alone takes the bar; Right to Help, Down drops it, Enter chooses Content.
    EXPECT_EQ(Commands({"key alt", "key Right", "key Down", "key Return"}), std::vector<WPARAM>{4052});
}

TEST_F(X11MenuTest, AnItemEnabledWhileItsListIsOpenTurnsBlackAndCanBeChosen) {
    // The operator opens File; the program enables the greyed Read meanwhile; the list shows
    // it at once, and a click on it chooses it.
    std::atomic<int> phase{0};
    testsupport::Screen greyed, enabled;
    bool seen = true;
    std::vector<WPARAM> got;
    {
        Operator op([&] {
            std::string error;
            // Each capture waits until the screen shows the step's effect and has stopped
            // changing: the list open below the title, then Read's row drawn again.
            auto differ = [](const testsupport::Screen& a, const testsupport::Screen& b, int top, int bottom) {
                int n = 0;
                for (int y = top; y < bottom; ++y)
                    for (int x = 0; x < 300; ++x) n += a.at(x, y) != b.at(x, y);
                return n;
            };
            testsupport::Screen closed;
            seen = testsupport::CaptureScreen(&closed, &error);
            testsupport::Xdotool("mousemove 20 10 click 1");
            seen = seen && testsupport::CaptureSettled(&greyed, [&](const testsupport::Screen& s) {
                return differ(s, closed, 20, 160) > 500;
            }, 10000, &error);
            phase = 1;
            for (int i = 0; i < 500 && phase != 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            seen = seen && (testsupport::CaptureSettled(&enabled, [&](const testsupport::Screen& s) {
                return differ(s, greyed, 38, 60) > 0;
            }, 10000, &error) || !enabled.pixels.empty());
            if (seen) SaveScreenPng(enabled, RECT{0, 0, 300, 160}, "x11_menu_enabled_while_open.png");
            testsupport::Xdotool("mousemove 50 49 click 1");  // Read
        });
        PumpUntil([&] { return phase == 1; }, 10000);
        EXPECT_EQ(EnableMenuItem(menu_, 4092, MF_ENABLED), static_cast<int>(MF_GRAYED));
        phase = 2;
        PumpUntil([&] { return op.done() && !Of(g_log, WM_COMMAND).empty(); });
    }
    for (const Logged& l : Of(TakeLog(), WM_COMMAND)) got.push_back(l.wParam);
    EXPECT_EQ(got, std::vector<WPARAM>{4092});
    ASSERT_TRUE(seen);
    // Read's row: its grey letters turned dark; nothing else of the screen changed.
    auto lightness = [](std::uint32_t p) { return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF); };
    int letters = 0, elsewhere = 0;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 300; ++x) {
            if (greyed.at(x, y) == enabled.at(x, y)) continue;
            if (y >= 38 && y < 60)
                letters += lightness(enabled.at(x, y)) + 150 < lightness(greyed.at(x, y));
            else
                ++elsewhere;
        }
    EXPECT_GT(letters, 20);
    EXPECT_EQ(elsewhere, 0);
}

}  // namespace
}  // namespace x11test
