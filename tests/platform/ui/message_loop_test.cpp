// Post versus send, sends across threads (while the UI thread pumps, runs a modal dialog,
// or does not pump at all), timers under the test clock, quit, and paint.
#include <algorithm>
#include <atomic>
#include <chrono>

#include "platform/kernel/thread.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

constexpr UINT kA = WM_USER + 10;
constexpr UINT kB = WM_USER + 11;
constexpr UINT kDouble = WM_USER + 1;  // LoggingProc answers wParam * 2

TEST_F(UiTest, SendRunsAtOncePostWaitsForThePump) {
    PostMessage(main_, kA, 1, 0);
    EXPECT_EQ(SendMessage(main_, kDouble, 21, 0), 42);
    PostMessage(main_, kB, 2, 0);
    auto before = LoggedFrom(WM_USER);
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before[0].message, kDouble);
    Pump();
    auto after = LoggedFrom(WM_USER);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[1].message, kA);  // posts in the order they were posted
    EXPECT_EQ(after[2].message, kB);
}

TEST_F(UiTest, SendToAnUnknownWindowReturnsZeroAndPostFails) {
    HWND gone = CreateWindow("LogClass", "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(DestroyWindow(gone));
    EXPECT_FALSE(IsWindow(gone));
    EXPECT_EQ(SendMessage(gone, kDouble, 5, 0), 0);
    EXPECT_FALSE(PostMessage(gone, kA, 0, 0));
}

TEST_F(UiTest, WorkerSendIsHandledOnTheUiThreadWhileItPumps) {
    std::atomic<LRESULT> answer{0};
    plat::Thread worker([&](plat::Thread&) {
        answer = SendMessage(main_, kDouble, 8, 0);
        return 0u;
    });
    worker.Resume();
    MSG msg;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!worker.Finished() && std::chrono::steady_clock::now() < deadline) {
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    }
    worker.Join();
    EXPECT_EQ(answer.load(), 16);
    auto log = LoggedFrom(kDouble);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].thread, std::this_thread::get_id());
}

// The rule: a worker's send waits while the UI thread does not pump (here a plain sleep),
// and goes through as soon as it pumps again; the test never hangs.
TEST_F(UiTest, WorkerSendWaitsWhileTheUiThreadDoesNotPump) {
    std::atomic<bool> returned{false};
    plat::Thread worker([&](plat::Thread&) {
        SendMessage(main_, kDouble, 1, 0);
        returned = true;
        return 0u;
    });
    worker.Resume();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(returned.load());
    EXPECT_TRUE(LoggedFrom(kDouble).empty());
    // The waiting form of the UI thread lets the send through.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!worker.Finished() && std::chrono::steady_clock::now() < deadline) SleepHandlingSends(10);
    worker.Join();
    EXPECT_TRUE(returned.load());
    EXPECT_EQ(LoggedFrom(kDouble).size(), 1u);
}

TEST_F(UiTest, PendingSendIsReleasedWhenTheWindowGoes) {
    HWND target = CreateWindow("LogClass", "t", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    std::atomic<LRESULT> answer{-1};
    plat::Thread worker([&](plat::Thread&) {
        answer = SendMessage(target, kDouble, 4, 0);
        return 0u;
    });
    worker.Resume();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    DestroyWindow(target);  // without pumping: the waiting sender gets 0
    worker.Join();
    EXPECT_EQ(answer.load(), 0);
    EXPECT_TRUE(LoggedFrom(kDouble).empty());
}

// A worker sends to the main window while the UI thread sits in a modal dialog; the modal
// loop handles the send, the worker resumes and then closes the dialog by posting IDOK.
INT_PTR EndOnCommandProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return 1;
    }
    return message == WM_INITDIALOG;
}

std::atomic<HWND>* g_published = nullptr;

INT_PTR PublishingProc(HWND d, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_INITDIALOG) g_published->store(d);
    return EndOnCommandProc(d, m, w, l);
}

TEST_F(UiTest, WorkerSendDuringAModalDialogIsHandledAndTheWorkerResumes) {
    std::atomic<LRESULT> answer{0};
    std::atomic<HWND> dialog{nullptr};
    plat::Thread worker([&](plat::Thread&) {
        // Wait for the dialog the way the analysis worker does, by polling.
        for (int i = 0; i < 500 && !dialog.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        answer = SendMessage(main_, kDouble, 50, 0);
        PostMessage(dialog.load(), WM_COMMAND, IDOK, 0);
        return 0u;
    });
    g_published = &dialog;
    worker.Resume();
    INT_PTR result = DialogBoxParam(GetModuleHandle(nullptr), 501, main_, PublishingProc, 0);
    worker.Join();
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(answer.load(), 100);
    auto log = LoggedFrom(kDouble);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].thread, std::this_thread::get_id());
    EXPECT_TRUE(IsWindowEnabled(main_));  // the owner is enabled again
}

TEST_F(UiTest, TimersFireByTheInjectedClockOnly) {
    SetTestClock({2026, 12, 12, 6, 8, 0, 0, 0}, 1000);
    ASSERT_EQ(SetTimer(main_, 1, 500, nullptr), 1u);
    auto timerCount = [] {
        int n = 0;
        for (const auto& m : LoggedFrom(WM_TIMER))
            if (m.message == WM_TIMER) ++n;
        return n;
    };
    std::this_thread::sleep_for(std::chrono::milliseconds(600));  // real time alone does nothing
    Pump();
    EXPECT_EQ(timerCount(), 0);
    AdvanceTestClock(499);
    Pump();
    EXPECT_EQ(timerCount(), 0);
    AdvanceTestClock(1);
    Pump();
    EXPECT_EQ(timerCount(), 1);
    Pump();
    EXPECT_EQ(timerCount(), 1);  // one tick per period
    AdvanceTestClock(500);
    Pump();
    EXPECT_EQ(timerCount(), 2);
    AdvanceTestClock(2000);  // missed periods are not made up
    Pump();
    EXPECT_EQ(timerCount(), 3);
    EXPECT_TRUE(KillTimer(main_, 1));
    AdvanceTestClock(1000);
    Pump();
    EXPECT_EQ(timerCount(), 3);
    auto timers = LoggedFrom(WM_TIMER);
    EXPECT_EQ(timers[0].wParam, 1u);
}

TEST_F(UiTest, GetMessageEndsOnQuitAfterThePostedMessages) {
    PostMessage(main_, kA, 0, 0);
    PostQuitMessage(7);
    MSG msg;
    ASSERT_EQ(GetMessage(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.message, kA);
    DispatchMessage(&msg);
    // The main window is visible and unpainted: WM_PAINT comes only after the quit.
    ASSERT_EQ(GetMessage(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(UiTest, PaintComesOnceForAnInvalidatedVisibleWindow) {
    Pump();
    auto paints = [] {
        int n = 0;
        for (const auto& m : LoggedFrom(WM_PAINT))
            if (m.message == WM_PAINT) ++n;
        return n;
    };
    int start = paints();
    InvalidateRect(main_, nullptr, true);
    InvalidateRect(main_, nullptr, true);
    Pump();
    EXPECT_EQ(paints(), start + 1);
    ShowWindow(main_, SW_HIDE);
    InvalidateRect(main_, nullptr, true);
    Pump();
    EXPECT_EQ(paints(), start + 1);  // hidden windows are not painted
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

TEST_F(UiTest, OnlyTheOwningThreadDestroysAWindow) {
    std::atomic<bool> destroyed{true};
    plat::Thread worker([&](plat::Thread&) {
        destroyed = DestroyWindow(main_);
        return 0u;
    });
    worker.Resume();
    worker.Join();
    EXPECT_FALSE(destroyed.load());
    EXPECT_TRUE(IsWindow(main_));
    auto log = LoggedFrom(0);
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const LoggedMessage& m) { return m.message == WM_DESTROY; }), 0);
}

// A worker's dialog owned by the main window disables it, but the UI thread's own loop
// still takes the posts to it; the UI thread can end the worker's dialog.
TEST_F(UiTest, WorkerDialogOwnedByTheMainWindowLeavesTheUiQueueAlone) {
    std::atomic<HWND> dialog{nullptr};
    g_published = &dialog;
    std::atomic<INT_PTR> result{0};
    plat::Thread worker([&](plat::Thread&) {
        result = DialogBoxParam(GetModuleHandle(nullptr), 501, main_, PublishingProc, 0);
        return 0u;
    });
    worker.Resume();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The worker's EnableWindow(main, false) is a send to this thread: pump while waiting.
    while (!dialog.load() && std::chrono::steady_clock::now() < deadline) SleepHandlingSends(5);
    ASSERT_NE(dialog.load(), nullptr);
    while (IsWindowEnabled(main_) && std::chrono::steady_clock::now() < deadline) SleepHandlingSends(5);
    EXPECT_FALSE(IsWindowEnabled(main_));
    PostMessage(main_, kA, 0, 0);
    Pump();
    EXPECT_EQ(LoggedFrom(kA).size(), 1u);
    EXPECT_TRUE(EndDialog(dialog.load(), 6));
    while (!worker.Finished() && std::chrono::steady_clock::now() < deadline) SleepHandlingSends(5);
    worker.Join();
    EXPECT_EQ(result.load(), 6);
    Pump();
    EXPECT_TRUE(IsWindowEnabled(main_));
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

// A thread that ends takes its windows and its queue with it.
TEST_F(UiTest, WindowsAndQueueOfAnEndedThreadAreGone) {
    std::atomic<HWND> made{nullptr};
    plat::Thread worker([&](plat::Thread&) {
        made = CreateWindow("LogClass", "worker's", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        PostMessage(nullptr, kA, 0, 0);
        PostQuitMessage(9);
        return 0u;
    });
    worker.Resume();
    worker.Join();
    ASSERT_NE(made.load(), nullptr);
    EXPECT_FALSE(IsWindow(made.load()));
    EXPECT_EQ(SendMessage(made.load(), kDouble, 1, 0), 0);
}

}  // namespace
}  // namespace uitest
