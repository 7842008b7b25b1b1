// The X11 backend on a real X server (Xvfb), driven by real pointer and key events from
// xdotool: what the screen shows and what the window procedures get.
#include <cstdio>
#include <filesystem>

#include "platform/ui/input.h"
#include "x11_fixture.h"

namespace x11test {
namespace {

// Turns a point inside the window into the "x y" text that xdotool's mousemove takes: with place
// at left 100, top 80, the point (50, 60) gives "150 140".
std::string At(const RECT& place, int x, int y) {
    return std::to_string(place.left + x) + " " + std::to_string(place.top + y);
}

TEST_F(X11Test, TheScreenShowsTheWindowsImagePixelForPixel) {
    g_fill = RGB(30, 120, 200);
    HWND w = CreateWindow("X11Picture", "picture", WS_POPUP | WS_VISIBLE, 100, 80, 400, 300, nullptr, nullptr,
                          nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    // Starts at -1 so that the 0 expected below can only come from PlaceOf having written it.
    int bar = -1;
    const RECT place = PlaceOf(w, &bar);
    ASSERT_EQ(place.right - place.left, 400);
    EXPECT_EQ(bar, 0);  // no menu, no menu bar
    // The condition never holds, so the loop pumps for its whole limit and the paint has time to
    // reach the display.
    PumpUntil([] { return false; }, 200);
    testsupport::Screen screen;
    std::string error;
    ASSERT_TRUE(testsupport::CaptureScreen(&screen, &error)) << error;
    EXPECT_EQ(DifferingPixels(screen, w, place, bar), 0);
    EXPECT_EQ(screen.at(place.left + 30, place.top + 30), 0x000000u);
    // RGB keeps red in the lowest byte while the captured pixel has it in the highest: 30, 120,
    // 200 are 0x1E, 0x78, 0xC8.
    EXPECT_EQ(screen.at(place.left + 200, place.top + 200), 0x1E78C8u);

    // A repaint reaches the screen through the changed rectangle alone.
    g_fill = RGB(200, 40, 40);
    // The fill has changed for the whole window but only this part is invalid. So (120, 120),
    // inside it, must turn to the new colour and (200, 200), outside it, must keep the old one; a
    // repaint of everything would fail the second check.
    RECT part{100, 100, 150, 140};
    InvalidateRect(w, &part, true);
    PumpUntil([] { return false; }, 200);
    ASSERT_TRUE(testsupport::CaptureScreen(&screen, &error)) << error;
    EXPECT_EQ(screen.at(place.left + 120, place.top + 120), 0xC82828u);
    EXPECT_EQ(screen.at(place.left + 200, place.top + 200), 0x1E78C8u);
    EXPECT_EQ(DifferingPixels(screen, w, place, bar), 0);
    DestroyWindow(w);
}

TEST_F(X11Test, PointerButtonsMotionAndDoubleClicksReachTheWindowUnderThePointer) {
    HWND w = CreateWindow("X11Picture", "pointer", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                          nullptr);
    const RECT place = PlaceOf(w);
    {
        Operator op([&] {
            testsupport::Xdotool("mousemove " + At(place, 50, 60) + " click 1");
            // Moving to another point first keeps this pair apart from the single click before it.
            testsupport::Xdotool("mousemove " + At(place, 70, 90) + " click --repeat 2 --delay 60 1");
            testsupport::Xdotool("click 3");
        });
        // The right button's release is the last input sent, so once it is logged the left clicks
        // before it have been handled too. op.done() alone would not do: xdotool can return before
        // the window gets its events.
        PumpUntil([&] { return op.done() && Of(g_log, WM_RBUTTONUP).size() == 1; });
    }
    const auto log = TakeLog();
    const auto downs = Of(log, WM_LBUTTONDOWN);
    const auto ups = Of(log, WM_LBUTTONUP);
    const auto doubles = Of(log, WM_LBUTTONDBLCLK);
    // Three left clicks were made. The second of the pair arrives as WM_LBUTTONDBLCLK in place of
    // a WM_LBUTTONDOWN, which leaves two downs, one double and three ups.
    ASSERT_EQ(downs.size(), 2u);
    ASSERT_EQ(ups.size(), 3u);
    ASSERT_EQ(doubles.size(), 1u);  // the second click of the pair, within the interval
    EXPECT_EQ(LOWORD(static_cast<WPARAM>(downs[0].lParam)), 50);
    EXPECT_EQ(HIWORD(static_cast<WPARAM>(downs[0].lParam)), 60);
    // wParam gives the buttons as they stand after the event: the left bit is set on its press and
    // already clear on its release.
    EXPECT_EQ(downs[0].wParam & MK_LBUTTON, MK_LBUTTON);
    EXPECT_EQ(ups[0].wParam & MK_LBUTTON, 0u);
    EXPECT_EQ(LOWORD(static_cast<WPARAM>(doubles[0].lParam)), 70);
    EXPECT_EQ(HIWORD(static_cast<WPARAM>(doubles[0].lParam)), 90);
    EXPECT_EQ(Of(log, WM_RBUTTONDOWN).size(), 1u);
    EXPECT_FALSE(Of(log, WM_MOUSEMOVE).empty());
    DestroyWindow(w);
}

TEST_F(X11Test, KeysArriveAsVirtualKeysWithTheirCharactersInUtf8) {
    HWND w = CreateWindow("X11Picture", "keys", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                          nullptr);
    const RECT place = PlaceOf(w);
    {
        Operator op([&] {
            testsupport::Xdotool("mousemove " + At(place, 100, 100));
            testsupport::Xdotool("key --delay 30 shift+a b F5 BackSpace Return");
            testsupport::Xdotool("type --delay 30 'é'");
        });
        // Six WM_CHAR are due: A, b, Backspace, Return and the two UTF-8 bytes of é. Shift and F5
        // give none.
        PumpUntil([&] { return op.done() && Of(g_log, WM_CHAR).size() >= 6; });
        // A key's release can follow its character, so the pump goes on a little for the last
        // messages.
        PumpUntil([] { return false; }, 200);
    }
    const auto log = TakeLog();
    std::vector<WPARAM> keys;
    for (const Logged& l : Of(log, WM_KEYDOWN)) keys.push_back(l.wParam);
    const std::vector<WPARAM> wantKeys = {VK_SHIFT, 'A', 'B', VK_F1 + 4, VK_BACK, VK_RETURN};
    // Must stop the test on failure, since the next line reads six entries. The keys typed for é
    // come after these and are not compared.
    ASSERT_GE(keys.size(), wantKeys.size());
    EXPECT_EQ(std::vector<WPARAM>(keys.begin(), keys.begin() + 6), wantKeys);
    std::string chars;
    // Each WM_CHAR carries one byte, so joining them in order rebuilds the UTF-8 text.
    for (const Logged& l : Of(log, WM_CHAR)) chars += static_cast<char>(l.wParam);
    EXPECT_EQ(chars, "Ab\b\r\xC3\xA9");
    // Shift held while 'A' was handled, released before 'b'.
    for (const Logged& l : Of(log, WM_KEYDOWN)) {
        if (l.wParam == 'A') {
            EXPECT_TRUE(l.shift);
        }
        if (l.wParam == 'B') {
            EXPECT_FALSE(l.shift);
        }
    }
    EXPECT_FALSE(Of(log, WM_KEYUP).empty());
    DestroyWindow(w);
}

TEST_F(X11Test, AltF4AndTheWindowManagersCloseBecomeWmClose) {
    HWND w = CreateWindow("X11Picture", "close", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                          nullptr);
    const RECT place = PlaceOf(w);
    {
        Operator op([&] {
            testsupport::Xdotool("mousemove " + At(place, 100, 100));
            testsupport::Xdotool("key alt+F4");
        });
        // Waits for exactly one WM_CLOSE; a second would fail the count below.
        PumpUntil([&] { return op.done() && Of(g_log, WM_CLOSE).size() == 1; });
    }
    EXPECT_EQ(Of(TakeLog(), WM_CLOSE).size(), 1u);
    DestroyWindow(w);
}

TEST_F(X11Test, InputToAWindowThatIsGoneIsDropped) {
    HWND w = CreateWindow("X11Picture", "gone", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                          nullptr);
    // Has to be read while the window exists; afterwards X11WindowPlace fails, yet the operator
    // needs the spot where it stood.
    const RECT place = PlaceOf(w);
    DestroyWindow(w);
    // Discards what creation and destruction logged, so that anything found later comes from the
    // input.
    TakeLog();
    EXPECT_FALSE(X11WindowPlace(w, nullptr, nullptr));
    {
        Operator op([&] { testsupport::Xdotool("mousemove " + At(place, 50, 50) + " click 1 key a"); });
        PumpUntil([&] { return op.done(); });
        // There is no message to wait for, so late input is given time to turn up before the log
        // is expected empty.
        PumpUntil([] { return false; }, 200);
    }
    EXPECT_TRUE(TakeLog().empty());
    // The same rule without the display: input posted straight to the dead handle is refused as
    // well.
    EXPECT_EQ(PostWindowMouseInput(w, WM_LBUTTONDOWN, 5, 5, kInputLButton), nullptr);
    EXPECT_FALSE(PostInput(w, WM_KEYDOWN, 'A', 0, 0));
}

TEST_F(X11Test, ResizingTheMainWindowOnTheDisplayPostsWmSize) {
    HWND w = CreateWindow("X11Picture", "resize", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                          nullptr);
    PlaceOf(w);
    {
        // Resizes from outside the program, finding the X window by its exact title.
        Operator op([&] { testsupport::Xdotool("search --name '^resize$' windowsize 500 260"); });
        // The window's own WM_SIZE of its creation may come first: wait for the new size's.
        PumpUntil([&] {
            const auto sizes = Of(g_log, WM_SIZE);
            // The empty check must come before back(), which is undefined on an empty vector.
            return op.done() && !sizes.empty() && LOWORD(static_cast<WPARAM>(sizes.back().lParam)) == 500;
        });
    }
    const auto sizes = Of(TakeLog(), WM_SIZE);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(LOWORD(static_cast<WPARAM>(sizes.back().lParam)), 500);
    EXPECT_EQ(HIWORD(static_cast<WPARAM>(sizes.back().lParam)), 260);
    RECT client;
    // A client rectangle starts at 0, 0, so right and bottom are its size: the window itself must
    // have taken the new size, not just been told of it.
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, 500);
    EXPECT_EQ(client.bottom, 260);
    DestroyWindow(w);
}

}  // namespace
}  // namespace x11test
