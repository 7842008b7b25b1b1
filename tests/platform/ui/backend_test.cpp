// The display backend seam: a backend hears of every window's life and changes, and the
// loops wait for input through it, so input it turns into messages reaches the procedures.
#include "platform/ui/backend.h"
#include "platform/ui/ui_state.h"

#include "ui_fixture.h"

namespace uitest {
namespace {

struct Heard {
    std::vector<std::string> events;
    int waits = 0;
};

class RecordingBackend : public UiBackend {
public:
    explicit RecordingBackend(Heard* heard, HWND inputTarget) : heard_(heard), target_(inputTarget) {}
    void WindowCreated(HWND hwnd) override { heard_->events.push_back("created " + GetClassName(hwnd)); }
    void WindowDestroyed(HWND hwnd) override { heard_->events.push_back("destroyed " + GetClassName(hwnd)); }
    void WindowChanged(HWND hwnd) override { heard_->events.push_back("changed " + GetClassName(hwnd)); }
    void WaitForInput(int) override {
        // The display's input: one key character on the first wait.
        if (heard_->waits++ == 0) PostMessage(target_, WM_CHAR, 'k', 0);
    }

private:
    Heard* heard_;
    HWND target_;
};

TEST_F(UiTest, BackendHearsWindowsAndFeedsInputToTheLoop) {
    Heard heard;
    auto previous = SetUiBackend(std::make_unique<RecordingBackend>(&heard, main_));
    HWND child = CreateWindow("Static", "label", WS_CHILD, 0, 0, 10, 10, main_, nullptr, nullptr, nullptr);
    ShowWindow(child, SW_SHOW);
    SetWindowText(child, "new");
    MoveWindow(child, 1, 1, 5, 5, false);
    EnableWindow(child, false);
    DestroyWindow(child);
    Pump();  // drains what is queued; nothing waits here
    MSG msg;
    ASSERT_EQ(GetMessage(&msg, nullptr, WM_CHAR, WM_CHAR), 1);  // arrives through the backend's wait
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>('k'));
    SetUiBackend(std::move(previous));
    EXPECT_EQ(heard.events, (std::vector<std::string>{"created Static", "changed Static", "changed Static",
                                                      "changed Static", "changed Static", "destroyed Static"}));
    EXPECT_GE(heard.waits, 1);
}

// A loop with nothing to do blocks in the backend's wait until something arrives or the
// script's next step is due. A post that waits for the dialog's owner (disabled while the
// dialog is open) does not keep it turning: before, every wait returned at once on it and an
// idle dialog took a whole core.
class CountingBackend : public UiBackend {
public:
    void WaitForInput(int milliseconds) override {
        ++waits;
        detail::WaitForQueue(milliseconds);
    }
    int waits = 0;
};

INT_PTR ClosableProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return 1;
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) return EndDialog(dialog, IDCANCEL), 1;
    return 0;
}

TEST_F(UiTest, AnIdleModalLoopWaitsThoughAPostIsHeldForItsOwner) {
    auto counting = std::make_unique<CountingBackend>();
    CountingBackend* backend = counting.get();
    auto previous = SetUiBackend(std::move(counting));
    ASSERT_TRUE(PostMessage(main_, WM_USER, 0, 0));  // held until the dialog ends
    ASSERT_TRUE(SetAutomationScript("dialog 500\nwait 300\nclose\n", nullptr));
    EXPECT_EQ(DialogBoxParam(GetModuleHandle(nullptr), 500, main_, ClosableProc, 0), IDCANCEL);
    const int waits = backend->waits;
    SetUiBackend(std::move(previous));
    EXPECT_TRUE(AutomationFinished());
    // 300 ms of nothing: a few waits (the step's time, a paint, the close), never a spin.
    EXPECT_LE(waits, 20);
    MSG msg;
    EXPECT_TRUE(PeekMessage(&msg, main_, WM_USER, WM_USER, PM_REMOVE));  // the post went nowhere
}

}  // namespace
}  // namespace uitest
