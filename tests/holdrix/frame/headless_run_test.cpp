// A small headless program run driven by an automation script file: the program starts,
// asks a question in its message box, the script answers it, presses an accelerator and
// gives the Exit command; the loop ends and the record lists what was shown.
#include <filesystem>

#include "frame_ui_fixture.h"
#include "holdrix/base/message_box.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/menu.h"
#include "platform/ui/resources.h"
#include "scratch_dir.h"

namespace frametest {
namespace {

using namespace plat;

constexpr UINT kAskCommand = 2400;  // the program's own first question after start
int g_answer = 0;
std::vector<int> g_commands;

LRESULT MiniMainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        PostMessage(hwnd, WM_COMMAND, kAskCommand, 0);
        return 0;
    case WM_COMMAND:
        g_commands.push_back(LOWORD(wParam));
        if (LOWORD(wParam) == kAskCommand) g_answer = ShowMessageBox(hwnd, "Start Analysis ?", "Warning", 1);
        if (LOWORD(wParam) == 4093) DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// The shape of the program's run: main window, accelerator table 197, the message loop.
int RunMiniProgram() {
    WNDCLASS cls;
    cls.lpfnWndProc = MiniMainProc;
    cls.cbWndExtra = 4;
    cls.lpszClassName = " Corventa ";
    RegisterClass(cls);
    HWND main = CreateWindow(" Corventa ", " Corventa ", 0x80040000u, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, nullptr, nullptr, GetModuleHandle(nullptr), nullptr);
    if (!main) return -2;
    SetAutomationMainWindow(main);
    HACCEL table = LoadAccelerators(GetModuleHandle(nullptr), IDA_MAIN);
    if (!table) return -3;
    ShowWindow(main, SW_SHOWMAXIMIZED);
    UpdateWindow(main);
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        if (!TranslateAccelerator(main, table, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    DestroyAcceleratorTable(table);
    return static_cast<int>(msg.wParam);
}

TEST_F(FrameUiTest, ScriptRunsTheProgramFromStartToExit) {
    testsupport::ScratchDir dir;
    std::filesystem::path script = dir.path() / "run.script";
    testsupport::WriteWholeFile(script,
                                "# answer the start question, open data by its key, exit\r\n"
                                "dialog 262\r\n"
                                "click 1\r\n"
                                "key ctrl 112\r\n"
                                "command 4093\r\n");
    std::string error;
    ASSERT_TRUE(LoadAutomationScriptFile(script.string(), &error)) << error;
    g_answer = 0;
    g_commands.clear();
    EXPECT_EQ(RunMiniProgram(), 0);
    EXPECT_TRUE(AutomationFinished());
    EXPECT_EQ(g_answer, 1);
    EXPECT_EQ(g_commands, (std::vector<int>{kAskCommand, 4091, 4093}));
    EXPECT_EQ(Record(), (std::vector<std::string>{"dialog 262", "message-box 262 Warning | Start Analysis ?",
                                                  "end 262 1", "command 4093"}));
}

TEST_F(FrameUiTest, ScriptThatExpectsAnotherDialogEndsTheRun) {
    ASSERT_TRUE(SetAutomationScript("timeout 300\ndialog 277\nclick 1\n", nullptr));
    g_answer = 0;
    EXPECT_EQ(RunMiniProgram(), 1);  // abandoned at the time-out: the box was cancelled and the loop quit
    EXPECT_TRUE(AutomationFailed());
    EXPECT_EQ(g_answer, 2);
    auto record = Record();
    ASSERT_EQ(record.size(), 4u);
    EXPECT_EQ(record[0], "dialog 262");
    EXPECT_EQ(record[2].rfind("error line 2 (dialog)", 0), 0u) << record[2];
    EXPECT_EQ(record[3], "end 262 2");
}

}  // namespace
}  // namespace frametest
