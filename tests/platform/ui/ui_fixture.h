// Shared set-up of the window-service tests: a small resource table (dialog 500 with one
// item of each kind, dialog 501 with OK and Cancel, dialog 502 with marked letters, menu 600, accelerator table 700), a
// logging window class, and a fixture that leaves the thread's UI empty around each test.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/clock.h"
#include "platform/ui/automation.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"

namespace uitest {

using namespace plat;

inline const RES_DIALOG_ITEM kItems500[] = {
    {kResEdit, 10, "", 0, 0, 0, 50, 10, 5, 0},
    {kResEdit, 11, "fixed", kResReadOnly, 0, 0, 50, 10, 0, 0},
    {kResListBox, 12, nullptr, 0, 0, 0, 50, 40, 0, 0},
    {kResComboBox, 13, nullptr, 0, 0, 0, 50, 40, 0, 0},
    {kResCheckBox, 14, "Full", 0, 0, 0, 50, 10, 0, 0},
    {kResRadioButton, 15, "A", 0, 0, 0, 50, 10, 0, 1},
    {kResRadioButton, 16, "B", 0, 0, 0, 50, 10, 0, 1},
    {kResButton, 20, "Later", kResDisabled, 0, 0, 50, 10, 0, 0},
    {kResStatic, 30, "", kResOwnerDraw, 0, 0, 80, 12, 0, 0},
    {kResButton, 40, "Inner", 0, 0, 0, 50, 10, 0, 0},
    {kResButton, 1, "OK", 0, 0, 0, 50, 10, 0, 0},
    {kResButton, 2, "Cancel", 0, 0, 0, 50, 10, 0, 0},
};
inline const RES_DIALOG_ITEM kItems501[] = {
    {kResStatic, 5, "inner", 0, 0, 0, 50, 10, 0, 0},
    {kResButton, 1, "OK", 0, 0, 0, 50, 10, 0, 0},
    {kResButton, 2, "Cancel", 0, 0, 0, 50, 10, 0, 0},
};
// Texts with marked letters: Alt + the letter goes to the item.
inline const RES_DIALOG_ITEM kItems502[] = {
    {kResStatic, 5, "&Name:", 0, 0, 0, 50, 10, 0, 0},
    {kResEdit, 10, "", 0, 0, 0, 50, 10, 20, 0},
    {kResCheckBox, 14, "P- && T-&wave", 0, 0, 0, 50, 10, 0, 0},
    {kResButton, 3, "&Load", 0, 0, 0, 50, 10, 0, 0},
    {kResButton, 1, "OK", 0, 0, 0, 50, 10, 0, 0},
};
inline const RES_DIALOG kDialogs[] = {
    {500, "Items", 200, 150, kItems500, static_cast<int>(std::size(kItems500))},
    {501, "Inner", 100, 60, kItems501, static_cast<int>(std::size(kItems501))},
    {502, "Marks", 120, 80, kItems502, static_cast<int>(std::size(kItems502))},
};
inline const RES_MENU_ITEM kMenu600[] = {
    {0, 0, "&File", MF_POPUP},
    {1, 4091, "&Open", 0},
    {1, 4092, "&Read", MF_GRAYED},
    {1, 0, "", MF_SEPARATOR},
    {1, 0, "&More", MF_POPUP},
    {2, 4093, "E&xit", 0},
    {0, 0, "&Help", MF_POPUP},
    {1, 4052, "&Content", MF_CHECKED},
};
inline const RES_MENU kMenus[] = {{600, kMenu600, static_cast<int>(std::size(kMenu600))}};
inline const RES_ACCEL kAccel700[] = {
    {FVIRTKEY | FCONTROL, static_cast<std::uint16_t>(VK_F1), 4091},
    {FVIRTKEY | FCONTROL | FALT, static_cast<std::uint16_t>(VK_F1 + 8), 4112},
};
inline const RES_ACCEL_TABLE kAccels[] = {{700, kAccel700, 2}};
inline const RES_STRING kStrings[] = {{51, "OK"}, {60, "Árvíztűrő tükörfúrógép"}};
inline const int kCursors[] = {243};
inline const RES_TABLE kTable = {kDialogs, static_cast<int>(std::size(kDialogs)), kMenus, 1, kStrings, 2, kAccels, 1, kCursors, 1, nullptr, 0};

// A window class whose procedure logs every message it gets (with the thread it ran on).
struct LoggedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::thread::id thread;
};

inline std::mutex g_logMutex;
inline std::vector<LoggedMessage> g_log;

inline LRESULT LoggingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    {
        std::lock_guard<std::mutex> lock(g_logMutex);
        g_log.push_back({message, wParam, lParam, std::this_thread::get_id()});
    }
    if (message == WM_USER + 1) return static_cast<LRESULT>(wParam) * 2;
    if (message == WM_DESTROY) return 0;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// The messages of the log with numbers of at least `from` (the program's own range by default).
inline std::vector<LoggedMessage> LoggedFrom(UINT from) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    std::vector<LoggedMessage> out;
    for (const auto& m : g_log)
        if (m.message >= from) out.push_back(m);
    return out;
}

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseRealClock();
        ResetThreadUi();
        ClearAutomationScript();
        TakeAutomationRecord();
        SetProgramResources(&kTable);
        {
            std::lock_guard<std::mutex> lock(g_logMutex);
            g_log.clear();
        }
        WNDCLASS cls;
        cls.lpfnWndProc = LoggingProc;
        cls.cbWndExtra = 8;
        cls.lpszClassName = "LogClass";
        RegisterClass(cls);  // once per process; later calls find the name taken
        main_ = CreateWindow("LogClass", "main", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                             nullptr);
        ASSERT_NE(main_, nullptr);
        SetAutomationMainWindow(main_);
    }
    void TearDown() override {
        ClearAutomationScript();
        ResetThreadUi();
        UseRealClock();
    }
    // Takes and dispatches everything queued now; returns how many messages it handled.
    int Pump() {
        int n = 0;
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quitSeen_ = true;
                quitCode_ = static_cast<int>(msg.wParam);
                continue;
            }
            DispatchMessage(&msg);
            ++n;
        }
        return n;
    }
    HWND main_ = nullptr;
    bool quitSeen_ = false;
    int quitCode_ = 0;
};

}  // namespace uitest
