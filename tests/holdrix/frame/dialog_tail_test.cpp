// The common tail of the program's dialog procedures: what WM_CLOSE posts, the item painter
// of WM_DRAWITEM, the colour answers, the activity marks, and what it leaves alone.
#include "holdrix/base/dialog_common.h"

#include "frame_ui_fixture.h"
#include "platform/ui/message_loop.h"

namespace frametest {
namespace {

using namespace plat;

int g_drawn = -1;
void DrawItem(HWND, int controlId, const DRAWITEMSTRUCT*) { g_drawn = controlId; }

LRESULT Quiet(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) { return DefWindowProc(hwnd, message, wParam, lParam); }

TEST_F(FrameUiTest, TheDialogTailAnswersTheCommonMessages) {
    WNDCLASS cls;
    cls.lpfnWndProc = Quiet;
    cls.lpszClassName = "TailTarget";
    RegisterClass(cls);
    HWND dialog = CreateWindow("TailTarget", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(dialog, nullptr);
    struct Case {
        int closeCommand;
    } cases[] = {{IDCANCEL}, {IDOK}};
    for (const Case& c : cases) {
        EXPECT_EQ(DialogTail(dialog, WM_CLOSE, 0, 0, {-1, c.closeCommand, nullptr}), 1);
        MSG msg;
        ASSERT_TRUE(PeekMessage(&msg, dialog, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.message, WM_COMMAND);
        EXPECT_EQ(static_cast<int>(msg.wParam), c.closeCommand);
    }
    g_drawn = -1;
    DRAWITEMSTRUCT item;
    EXPECT_EQ(DialogTail(dialog, WM_DRAWITEM, 30, reinterpret_cast<LPARAM>(&item), {-1, IDCANCEL, DrawItem}), 1);
    EXPECT_EQ(g_drawn, 30);
    // Without an item painter the request is not claimed, nor a colour without a colour.
    EXPECT_EQ(DialogTail(dialog, WM_DRAWITEM, 30, reinterpret_cast<LPARAM>(&item), {}), 0);
    EXPECT_EQ(DialogTail(dialog, WM_CTLCOLORDLG, 0, 0, {}), 0);
    EXPECT_EQ(DialogTail(dialog, WM_CHAR, 'a', 0, {}), 1);  // typing marks activity
    EXPECT_EQ(DialogTail(dialog, WM_TIMER, 1, 0, {}), 0);
    MSG left;
    EXPECT_FALSE(PeekMessage(&left, dialog, 0, 0, PM_REMOVE));
    DestroyWindow(dialog);
}

}  // namespace
}  // namespace frametest
