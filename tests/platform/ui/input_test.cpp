// Input and hit testing: scripted mouse actions reaching the window under the point in its
// own client coordinates, the capture, the button state, controls made by CreateWindow
// behaving as template items, and a worker's dialog that does not wait for a busy owner.
#include <atomic>

#include "platform/kernel/thread.h"
#include "platform/ui/input.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

struct MouseSeen {
    HWND hwnd;
    UINT message;
    int x, y;
    WPARAM keys;
    bool leftDown;
};
std::vector<MouseSeen> g_mouse;

LRESULT MouseProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= WM_MOUSEMOVE && message <= WM_RBUTTONUP)
        g_mouse.push_back({hwnd, message, static_cast<std::int16_t>(LOWORD(static_cast<WPARAM>(lParam))),
                           static_cast<std::int16_t>(HIWORD(static_cast<WPARAM>(lParam))), wParam,
                           GetKeyState(VK_LBUTTON) < 0});
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class InputTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        g_mouse.clear();
        WNDCLASS cls;
        cls.lpfnWndProc = MouseProc;
        cls.lpszClassName = "MouseClass";
        RegisterClass(cls);
        pane_ = CreateWindow("MouseClass", "pane", WS_CHILD | WS_VISIBLE, 20, 30, 100, 80, main_,
                             reinterpret_cast<HMENU>(7), nullptr, nullptr);
        inner_ = CreateWindow("MouseClass", "inner", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, pane_,
                              reinterpret_cast<HMENU>(8), nullptr, nullptr);
        ASSERT_NE(inner_, nullptr);
    }
    // Runs the script in the main loop until it has finished.
    void RunScript(const std::string& script) {
        std::string error;
        ASSERT_TRUE(SetAutomationScript(script, &error)) << error;
        for (int i = 0; i < 1000 && !AutomationFinished() && !AutomationFailed(); ++i) {
            Pump();
            RunAutomationStep();
        }
        Pump();
        ASSERT_TRUE(AutomationFinished());
    }
    HWND pane_ = nullptr;
    HWND inner_ = nullptr;
};

TEST_F(InputTest, HitTestingFindsTheDeepestShownEnabledWindow) {
    EXPECT_EQ(ChildWindowFromPoint(main_, POINT{25, 35}), pane_);
    EXPECT_EQ(ChildWindowFromPoint(main_, POINT{5, 5}), main_);
    EXPECT_EQ(ChildWindowFromPoint(main_, POINT{700, 5}), nullptr);
    EXPECT_EQ(WindowFromPoint(POINT{35, 45}), inner_);
    EXPECT_EQ(WindowFromPoint(POINT{25, 35}), pane_);
    EnableWindow(inner_, false);  // a disabled child lets the click reach its parent
    EXPECT_EQ(WindowFromPoint(POINT{35, 45}), pane_);
    EnableWindow(inner_, true);
    ShowWindow(inner_, SW_HIDE);
    EXPECT_EQ(WindowFromPoint(POINT{35, 45}), pane_);
    POINT p{1, 2};
    ASSERT_TRUE(ClientToScreen(inner_, &p));
    EXPECT_EQ(p.x, 31);
    EXPECT_EQ(p.y, 42);
}

TEST_F(InputTest, ScriptedMouseReachesTheChildUnderThePointInItsClientCoordinates) {
    RunScript("mouse move 25 35\nmouse down 35 45\nmouse up 36 46\nmouse rdown 5 6\nmouse rup 5 6\n");
    ASSERT_EQ(g_mouse.size(), 3u);
    EXPECT_EQ(g_mouse[0].hwnd, pane_);
    EXPECT_EQ(g_mouse[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(g_mouse[0].x, 5);
    EXPECT_EQ(g_mouse[0].y, 5);
    EXPECT_EQ(g_mouse[1].hwnd, inner_);
    EXPECT_EQ(g_mouse[1].message, WM_LBUTTONDOWN);
    EXPECT_EQ(g_mouse[1].x, 5);
    EXPECT_EQ(g_mouse[1].y, 5);
    EXPECT_EQ(g_mouse[1].keys & MK_LBUTTON, MK_LBUTTON);
    EXPECT_TRUE(g_mouse[1].leftDown);
    EXPECT_EQ(g_mouse[2].message, WM_LBUTTONUP);
    EXPECT_EQ(g_mouse[2].keys & MK_LBUTTON, 0u);
    EXPECT_FALSE(g_mouse[2].leftDown);
    // The right button at a point of the main window itself reaches the main window.
    std::vector<LoggedMessage> onMain;
    for (const auto& m : LoggedFrom(WM_MOUSEMOVE))
        if (m.message >= WM_MOUSEMOVE && m.message <= WM_RBUTTONUP) onMain.push_back(m);
    ASSERT_EQ(onMain.size(), 2u);
    EXPECT_EQ(onMain[0].message, WM_RBUTTONDOWN);
    EXPECT_EQ(onMain[0].wParam & MK_RBUTTON, MK_RBUTTON);
    EXPECT_EQ(onMain[0].lParam, MAKELPARAM(5, 6));
    EXPECT_EQ(onMain[1].message, WM_RBUTTONUP);
}

TEST_F(InputTest, CaptureKeepsTheMouseOnTheCapturingWindow) {
    SetCapture(inner_);
    EXPECT_EQ(GetCapture(), inner_);
    RunScript("mouse move 5 5\nmouse down 300 200\n");
    ASSERT_EQ(g_mouse.size(), 2u);
    EXPECT_EQ(g_mouse[0].hwnd, inner_);
    EXPECT_EQ(g_mouse[0].x, 5 - 30);  // relative to the capturing window, outside it
    EXPECT_EQ(g_mouse[0].y, 5 - 40);
    EXPECT_EQ(g_mouse[1].hwnd, inner_);
    EXPECT_EQ(g_mouse[1].x, 270);
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
    g_mouse.clear();
    RunScript("mouse up 300 200\n");
    EXPECT_TRUE(g_mouse.empty());  // released: the main window under the point gets it
    bool onMain = false;
    for (const auto& m : LoggedFrom(WM_MOUSEMOVE))
        if (m.message == WM_LBUTTONUP && m.lParam == MAKELPARAM(300, 200)) onMain = true;
    EXPECT_TRUE(onMain);
}

TEST_F(InputTest, AClickOnAButtonMadeByCreateWindowNotifiesItsParent) {
    HWND button = CreateWindow("Button", "Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 200, 200, 60, 20, main_,
                               reinterpret_cast<HMENU>(33), nullptr, nullptr);
    ASSERT_NE(button, nullptr);
    RunScript("mouse down 210 205\nmouse up 211 206\nmouse down 210 205\nmouse up 400 400\n");
    std::vector<std::pair<WPARAM, LPARAM>> commands;
    for (const auto& m : LoggedFrom(WM_COMMAND))
        if (m.message == WM_COMMAND) commands.push_back({m.wParam, m.lParam});
    // The second press was released away from the button: no click.
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].first, MAKEWPARAM(33, BN_CLICKED));
    EXPECT_EQ(commands[0].second, reinterpret_cast<LPARAM>(button));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(InputTest, ControlsMadeByCreateWindowAreRealControls) {
    auto make = [&](const char* cls, std::uint32_t style, int id) {
        return CreateWindow(cls, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 80, 20, main_,
                            reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr, nullptr);
    };
    HWND combo = make("ComboBox", CBS_DROPDOWNLIST, 50);
    HWND list = make("ListBox", LBS_NOTIFY, 51);
    HWND edit = make("Edit", ES_PASSWORD, 52);
    HWND check = make("Button", BS_AUTOCHECKBOX, 53);
    for (const char* s : {"VES", "SVES", "Pause"}) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessage(combo, CB_SETITEMDATA, 1, 4711), 0);
    EXPECT_EQ(SendMessage(combo, CB_GETITEMDATA, 1, 0), 4711);
    EXPECT_EQ(SendMessage(combo, CB_GETITEMDATA, 7, 0), CB_ERR);
    EXPECT_EQ(SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("sves")), 1);
    EXPECT_EQ(SendMessage(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Pa")), 2);
    EXPECT_EQ(GetWindowTextString(combo), "Pause");
    EXPECT_EQ(SendMessage(combo, LB_SETHORIZONTALEXTENT, 10, 0), CB_ERR);  // not a combo box message
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one"));
    EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 0, 0), 0);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 0);
    SendMessage(edit, EM_LIMITTEXT, 8, 0);
    EXPECT_EQ(SendMessage(edit, EM_GETLIMITTEXT, 0, 0), 8);
    EXPECT_EQ(SendMessage(edit, EM_GETPASSWORDCHAR, 0, 0), '*');
    EXPECT_EQ(SendMessage(edit, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x")), 0);  // an edit has no list
    SendMessage(check, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
    EXPECT_EQ(GetClassName(combo), "ComboBox");
}

// Typed characters come one UTF-8 byte a message (as a display or a script types them); an
// edit and an editable combo box take them as whole characters against a limit in
// characters: a character that does not fit is refused whole, none is ever split (the combo
// box used to keep the trailing bytes of refused characters).
TEST_F(InputTest, TypedTextKeepsToTheLimitInCharactersAndNeverSplitsOne) {
    struct CASE {
        const char* cls;
        std::uint32_t style;
        UINT limitMessage;
        const char* typed;
        const char* shown;
    };
    const CASE cases[] = {
        {"Edit", 0, EM_LIMITTEXT, "abcdef\xc3\xa1\xc3\xa9\xc3\x96\xc3\xb6", "abcdef"},
        {"Edit", 0, EM_LIMITTEXT, "abcd\xc3\xa1\xc3\xa9\xc3\x96", "abcd\xc3\xa1\xc3\xa9"},
        {"ComboBox", CBS_DROPDOWN, CB_LIMITTEXT, "abcdef\xc3\xa1\xc3\xa9\xc3\x96\xc3\xb6", "abcdef"},
        {"ComboBox", CBS_DROPDOWN, CB_LIMITTEXT, "abcd\xc3\xa1\xe2\x82\xac\xc3\x96", "abcd\xc3\xa1\xe2\x82\xac"},
    };
    int id = 60;
    for (const CASE& c : cases) {
        HWND field = CreateWindow(c.cls, "", WS_CHILD | WS_VISIBLE | c.style, 0, 0, 80, 20, main_,
                                  reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id++)), nullptr, nullptr);
        SendMessage(field, c.limitMessage, 6, 0);
        for (const char* p = c.typed; *p; ++p) SendMessage(field, WM_CHAR, static_cast<unsigned char>(*p), 0);
        EXPECT_EQ(GetWindowTextString(field), c.shown) << c.cls << " " << c.typed;
    }
}

TEST_F(InputTest, AWorkersDialogAppearsWhileTheOwnersThreadIsBusy) {
    std::atomic<bool> shown{false};
    std::atomic<bool> release{false};
    std::atomic<INT_PTR> result{0};
    HWND owner = main_;
    plat::Thread worker([&](plat::Thread&) -> std::uint32_t {
        result = DialogBoxParam(GetModuleHandle(nullptr), 501, owner,
                                [](HWND d, UINT m, WPARAM, LPARAM) -> INT_PTR {
                                    if (m == WM_INITDIALOG) {
                                        SetTimer(d, 1, 10, nullptr);
                                        return 1;
                                    }
                                    if (m == WM_TIMER) EndDialog(d, 9);
                                    return 0;
                                },
                                0);
        shown = true;
        return 0;
    });
    worker.Resume();
    // The UI thread does not pump: the dialog must still open, run and end.
    for (int i = 0; i < 500 && !shown; ++i) plat::Sleep(10);
    EXPECT_TRUE(shown.load());
    release = true;
    worker.Join();
    EXPECT_EQ(result.load(), 9);
    EXPECT_TRUE(IsWindowEnabled(main_));
    Pump();
    bool enableSeen = false;
    for (const auto& m : LoggedFrom(WM_ENABLE))
        if (m.message == WM_ENABLE) enableSeen = true;
    EXPECT_TRUE(enableSeen);  // the owner heard of it when its thread took messages
}

}  // namespace
}  // namespace uitest
