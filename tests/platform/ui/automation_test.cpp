// The automation script: answering dialogs item by item, nested dialogs, commands and keys
// into a message loop, waits under the test clock, the record, and abandoning a script
// that cannot go on (the run ends instead of hanging).
#include <atomic>
#include <chrono>
#include <thread>

#include "ui_fixture.h"

namespace uitest {
namespace {

struct Answered {
    std::string edit, combo;
    int list = -2, check = -1, radio15 = -1, radio16 = -1;
    std::vector<std::pair<int, int>> notes;
    int inner = 0;
};
Answered g_answered;

INT_PTR ScriptedProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        SendDlgItemMessage(dialog, 12, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("first"));
        SendDlgItemMessage(dialog, 12, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("second"));
        SendDlgItemMessage(dialog, 13, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one"));
        SendDlgItemMessage(dialog, 13, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("two"));
        return 1;
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        g_answered.notes.push_back({id, HIWORD(wParam)});
        if (id == 40) {
            g_answered.inner = static_cast<int>(DialogBoxParam(GetModuleHandle(nullptr), 501, dialog,
                [](HWND d, UINT m, WPARAM w, LPARAM) -> INT_PTR {
                    if (m == WM_COMMAND && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)) return EndDialog(d, LOWORD(w)), 1;
                    return m == WM_INITDIALOG;
                },
                0));
            return 1;
        }
        if (id == IDOK || id == IDCANCEL) {
            g_answered.edit = GetDlgItemTextString(dialog, 10);
            g_answered.combo = GetDlgItemTextString(dialog, 13);
            g_answered.list = static_cast<int>(SendDlgItemMessage(dialog, 12, LB_GETCURSEL, 0, 0));
            g_answered.check = static_cast<int>(IsDlgButtonChecked(dialog, 14));
            g_answered.radio15 = static_cast<int>(IsDlgButtonChecked(dialog, 15));
            g_answered.radio16 = static_cast<int>(IsDlgButtonChecked(dialog, 16));
            EndDialog(dialog, id == IDOK ? 1 : 2);
            return 1;
        }
        return 0;
    }
    default:
        return 0;
    }
}

std::vector<std::string> Record() {
    std::vector<std::string> out;
    for (const auto& e : TakeAutomationRecord()) out.push_back(FormatAutomationEntry(e));
    return out;
}

bool Noted(int id, int note) {
    for (auto [i, n] : g_answered.notes)
        if (i == id && n == note) return true;
    return false;
}

// A dialog that ends in its first message, before its loop turns (a progress dialog whose
// worker is done at once), still gets the steps that look at it: the item's text is read as
// the dialog stands at its end.
TEST_F(UiTest, AStepThatLooksAtADialogIsTakenWhenTheDialogEndsAtOnce) {
    std::string error;
    ASSERT_TRUE(SetAutomationScript("dialog 500\nuntil 10 Percent: \n", &error)) << error;
    const INT_PTR result = DialogBoxParam(GetModuleHandle(nullptr), 500, main_,
        [](HWND d, UINT m, WPARAM, LPARAM) -> INT_PTR {
            if (m != WM_INITDIALOG) return 0;
            SetDlgItemText(d, 10, "Percent: 7");
            EndDialog(d, 9);
            return 1;
        },
        0);
    EXPECT_EQ(result, 9);
    EXPECT_TRUE(AutomationFinished()) << ::testing::PrintToString(Record());
}

TEST_F(UiTest, ScriptAnswersADialogItemByItem) {
    g_answered = {};
    std::string error;
    ASSERT_TRUE(SetAutomationScript(
        "# fill in dialog 500\n"
        "dialog 500\n"
        "set 10 abcdefgh\n"
        "select 12 1\n"
        "select 13 1\n"
        "check 14 1\n"
        "check 15 1\n"
        "check 16 1\n"
        "click 40\n"
        "dialog 501\n"
        "close\n"
        "click 1\n",
        &error))
        << error;
    EXPECT_EQ(DialogBoxParam(GetModuleHandle(nullptr), 500, main_, ScriptedProc, 0), 1);
    EXPECT_TRUE(AutomationFinished());
    EXPECT_EQ(g_answered.edit, "abcde");  // the edit's limit of 5
    EXPECT_EQ(g_answered.list, 1);
    EXPECT_EQ(g_answered.combo, "two");
    EXPECT_EQ(g_answered.check, 1);
    EXPECT_EQ(g_answered.radio15, 0);
    EXPECT_EQ(g_answered.radio16, 1);
    EXPECT_EQ(g_answered.inner, IDCANCEL);  // closing the inner dialog cancels it
    EXPECT_TRUE(Noted(10, EN_CHANGE));
    EXPECT_TRUE(Noted(12, LBN_SELCHANGE));
    EXPECT_TRUE(Noted(13, CBN_SELCHANGE));
    EXPECT_TRUE(Noted(14, BN_CLICKED));
    EXPECT_EQ(Record(), (std::vector<std::string>{"dialog 500", "dialog 501", "end 501 2", "end 500 1"}));
}

TEST_F(UiTest, ScriptRejectsLinesItCannotRead) {
    std::string error;
    struct Case {
        const char* script;
        const char* line;
    } cases[] = {
        {"dialog\n", "line 1"},
        {"dialog 5\nclick x\n", "line 2"},
        {"\n# c\nselect 3\n", "line 3"},
        {"key ctrl+meta 112\n", "line 1"},
        {"jump 4\n", "line 1"},
        {"close now\n", "line 1"},
        {"closing 357\n", "line 1"},
        {"closing copy.png\n", "line 1"},
    };
    for (const Case& c : cases) {
        error.clear();
        EXPECT_FALSE(SetAutomationScript(c.script, &error)) << c.script;
        EXPECT_NE(error.find(c.line), std::string::npos) << error;
    }
    EXPECT_FALSE(AutomationActive());
}

// The quit code says which: 1 for a step that waited past the time-out, 3 for a script that
// cannot go on otherwise.
TEST_F(UiTest, ScriptThatCannotGoOnEndsTheRunInsteadOfHanging) {
    struct Case {
        const char* script;
        const char* why;
        int code;
    } cases[] = {
        {"dialog 500\nset 11 new text\n", "read-only", 3},
        {"dialog 500\nselect 12 7\n", "no entry 7", 3},
        {"timeout 200\ndialog 500\nclick 20\n", "line 3 (click): waited in vain", 1},  // 20 stays disabled
        {"timeout 200\ndialog 777\n", "line 2 (dialog): waited in vain", 1},
    };
    for (const Case& c : cases) {
        quitSeen_ = false;
        ASSERT_TRUE(SetAutomationScript(c.script, nullptr));
        EXPECT_EQ(DialogBoxParam(GetModuleHandle(nullptr), 500, main_, ScriptedProc, 0), IDCANCEL) << c.script;
        EXPECT_TRUE(AutomationFailed());
        Pump();
        EXPECT_TRUE(quitSeen_);
        EXPECT_EQ(quitCode_, c.code) << c.script;
        EXPECT_EQ(AutomationExitCode(), c.code) << c.script;
        EXPECT_NE(AutomationError().find(c.why), std::string::npos) << AutomationError();
        auto record = TakeAutomationRecord();
        bool found = false;
        for (const auto& e : record)
            if (e.kind == "error" && e.text.find(c.why) != std::string::npos) found = true;
        EXPECT_TRUE(found) << c.script;
    }
}

// A dialog that ends itself after `g_endAfterMs` (a progress dialog whose work ends).
int g_endAfterMs = 0;
INT_PTR SelfEndingProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) {
        SetTimer(dialog, 1, static_cast<UINT>(g_endAfterMs), nullptr);
        return 1;
    }
    if (message == WM_TIMER) {
        EndDialog(dialog, 7);
        return 1;
    }
    return 0;
}

// After the last step nothing answers a dialog headless: one that stays open past the
// script's timeout ends the run (it used to wait for ever); one the program ends itself in
// time, or one a step answered, goes on as before; a box on a worker's thread under the
// UI thread's answered dialog ends the run too.
TEST_F(UiTest, ADialogOpenedAfterTheScriptEndedIsNotWaitedForForEver) {
    struct Case {
        const char* script;
        int endAfterMs;  // 0: the dialog waits for an answer
        INT_PTR result;
        bool abandoned;
    } cases[] = {
        {"timeout 300\n", 0, IDCANCEL, true},
        {"timeout 300\n", 100, 7, false},
        {"timeout 300\ndialog 500\n", 600, 7, false},  // answered by a step: the program ends it
        {"timeout 300\ncommand 4093\n", 0, IDCANCEL, true},
    };
    for (const Case& c : cases) {
        quitSeen_ = false;
        g_endAfterMs = c.endAfterMs;
        ASSERT_TRUE(SetAutomationScript(c.script, nullptr));
        const auto start = std::chrono::steady_clock::now();
        const INT_PTR result = DialogBoxParam(GetModuleHandle(nullptr), 500, main_,
                                              c.endAfterMs ? SelfEndingProc : ScriptedProc, 0);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(result, c.result) << c.script;
        EXPECT_EQ(AutomationFailed(), c.abandoned) << c.script;
        if (c.abandoned) EXPECT_GE(took, std::chrono::milliseconds(300)) << c.script;
        Pump();
        EXPECT_EQ(quitSeen_, c.abandoned) << c.script;
        if (c.abandoned) EXPECT_EQ(quitCode_, 1);  // a time-out
        std::vector<std::string> errors;
        for (const auto& e : TakeAutomationRecord())
            if (e.kind == "error") errors.push_back(e.text);
        if (c.abandoned)
            EXPECT_EQ(errors, std::vector<std::string>{"dialog 500 opened after the script had ended and nothing "
                                                       "answered it"});
        else
            EXPECT_TRUE(errors.empty()) << c.script;
    }

    // A worker's box while the UI thread sits in a dialog the script answered.
    g_endAfterMs = 60000;
    quitSeen_ = false;
    ASSERT_TRUE(SetAutomationScript("timeout 300\ndialog 500\n", nullptr));
    INT_PTR workerResult = 0;
    std::thread worker([&] {
        while (!AutomationFinished()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        workerResult = DialogBoxParam(GetModuleHandle(nullptr), 501, nullptr, ScriptedProc, 0);
    });
    const INT_PTR result = DialogBoxParam(GetModuleHandle(nullptr), 500, main_, SelfEndingProc, 0);
    worker.join();
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(workerResult, IDCANCEL);
    EXPECT_TRUE(AutomationFailed());
    Pump();
    EXPECT_TRUE(quitSeen_);
    bool named = false;
    for (const auto& e : TakeAutomationRecord())
        named = named || (e.kind == "error" && e.text.find("dialog 501 opened after") == 0);
    EXPECT_TRUE(named);
}

// An abandoned script leaves no dialog of any thread waiting: a worker's box open under the
// dialog where the script stopped ends with it (whichever thread's loop found the time-out),
// and one the worker opens after that ends at the time-out; the waiting threads go on and the
// record names the step. (A worker's box that stayed open held the UI thread, waiting for
// that worker, for good.)
TEST_F(UiTest, AnAbandonedScriptLeavesNoDialogOfAnyThreadWaiting) {
    for (const bool after : {false, true}) {
        quitSeen_ = false;
        g_answered = {};
        ASSERT_TRUE(SetAutomationScript("timeout 300\ndialog 500\nuntil 10 never shown\n", nullptr));
        std::atomic<INT_PTR> workerResult{0};
        std::atomic<bool> workerDone{false};
        std::thread worker([&] {
            while (after ? !AutomationFailed() : OpenModalDialogCount() < 1)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            workerResult = DialogBoxParam(GetModuleHandle(nullptr), 501, nullptr, ScriptedProc, 0);
            workerDone = true;
        });
        const INT_PTR result = DialogBoxParam(GetModuleHandle(nullptr), 500, main_, ScriptedProc, 0);
        // The UI thread waits for its worker as the download road does, taking sends only.
        for (int i = 0; i < 500 && !workerDone; ++i) SleepHandlingSends(10);
        EXPECT_TRUE(workerDone) << (after ? "box opened after" : "box open before");
        worker.join();
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(workerResult.load(), IDCANCEL);
        EXPECT_EQ(AutomationExitCode(), 1);
        EXPECT_EQ(AutomationError(), "line 3 (until): item 10 shows \"\"");
        Pump();
        EXPECT_TRUE(quitSeen_);
        TakeAutomationRecord();
    }
}

// Where no loop asks for the next step (this thread only sleeps, taking sends), the watchdog
// holds the time-out: it abandons the step after twice its time-out, naming it, and calls its
// stuck handler when the run is still there twice the time-out later.
std::atomic<int> g_stuckCalls{0};
std::string g_stuckWhy;
TEST_F(UiTest, TheWatchdogHoldsTheTimeOutWhereNoLoopRunsTheSteps) {
    g_stuckCalls = 0;
    ASSERT_TRUE(SetAutomationScript("timeout 200\ndialog 500\n", nullptr));
    StartAutomationWatchdog([](const std::string& why) {
        g_stuckWhy = why;
        g_stuckCalls++;
    });
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 500 && g_stuckCalls == 0; ++i) SleepHandlingSends(10);
    const auto took = std::chrono::steady_clock::now() - start;
    StopAutomationWatchdog();
    EXPECT_EQ(g_stuckCalls.load(), 1);
    EXPECT_TRUE(AutomationFailed());
    EXPECT_EQ(AutomationExitCode(), 1);
    EXPECT_EQ(g_stuckWhy, "line 2 (dialog): waited in vain");
    EXPECT_GE(took, std::chrono::milliseconds(800));  // 2 x 200 to abandon, 2 x 200 more to be stuck
    Pump();
    EXPECT_TRUE(quitSeen_);
    EXPECT_EQ(quitCode_, 1);
}

TEST_F(UiTest, ScriptDrivesTheMainLoopWithKeysCommandsAndWaits) {
    SetTestClock({2026, 12, 12, 6, 8, 0, 0, 0}, 0);
    HACCEL table = LoadAccelerators(GetModuleHandle(nullptr), 700);
    SetTimer(main_, 1, 500, nullptr);
    ASSERT_TRUE(SetAutomationScript("key ctrl 112\nchar hi\nwait 2000\ncommand 4093\n", nullptr));
    MSG msg;
    // The loop of the program: accelerators first; command 4093 ends it here.
    while (GetMessage(&msg, nullptr, 0, 0)) {
        if (TranslateAccelerator(main_, table, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        if (msg.message == WM_COMMAND && LOWORD(msg.wParam) == 4093) PostQuitMessage(0);
    }
    DestroyAcceleratorTable(table);
    EXPECT_TRUE(AutomationFinished());
    std::vector<UINT> seen;
    std::vector<WPARAM> params;
    int timers = 0;
    for (const auto& m : LoggedFrom(WM_KEYDOWN)) {
        if (m.message == WM_TIMER) ++timers;
        if (m.message == WM_COMMAND || m.message == WM_CHAR) {
            seen.push_back(m.message);
            params.push_back(m.wParam);
        }
    }
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], WM_COMMAND);
    EXPECT_EQ(LOWORD(params[0]), 4091);  // Ctrl+F1 through the accelerator table
    EXPECT_EQ(seen[1], WM_CHAR);
    EXPECT_EQ(params[1], static_cast<WPARAM>('h'));
    EXPECT_EQ(params[2], static_cast<WPARAM>('i'));
    EXPECT_EQ(LOWORD(params[3]), 4093);
    EXPECT_EQ(timers, 4);  // 2,000 ms of script time at 500 ms
    EXPECT_EQ(Record(), (std::vector<std::string>{"command 4093"}));
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

TEST_F(UiTest, ItemStepWithoutADialogEndsTheScript) {
    ASSERT_TRUE(SetAutomationScript("click 1\n", nullptr));
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);  // abandoned once idle: the loop quits
    EXPECT_EQ(msg.wParam, 3u);
    auto record = TakeAutomationRecord();
    ASSERT_EQ(record.size(), 1u);
    EXPECT_EQ(FormatAutomationEntry(record[0]), "error line 1 (click): no dialog to act on");
}

}  // namespace
}  // namespace uitest
