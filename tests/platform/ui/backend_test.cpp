// The display backend seam: a backend hears of every window's life and changes, and the
// loops wait for input through it, so input it turns into messages reaches the procedures.
#include "platform/ui/backend.h"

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

}  // namespace
}  // namespace uitest
