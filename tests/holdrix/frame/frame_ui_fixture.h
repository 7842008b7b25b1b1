// Set-up of the message box and language tests: the program's resources installed, an
// owner window whose timer runs a probe inside the modal loops (so a test can look at the
// innermost dialog from the UI thread), and an empty UI around each test.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "headless_ui.h"
#include "holdrix/resources/program_resources.h"
#include "platform/kernel/clock.h"
#include "platform/ui/automation.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"

namespace frametest {

// Runs on each timer tick of the owner window with the innermost modal dialog (or null).
inline std::function<void(plat::HWND)> g_probe;

inline plat::LRESULT ProbeProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    if (message == plat::WM_TIMER && g_probe) g_probe(plat::CurrentModalDialog());
    return plat::DefWindowProc(hwnd, message, wParam, lParam);
}

class FrameUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ResetHeadlessUi();
        InstallProgramResources();
        g_probe = nullptr;
        owner_ = testsupport::CreateOwnerWindow("ProbeClass", ProbeProc);
        ASSERT_NE(owner_, nullptr);
    }
    void TearDown() override {
        g_probe = nullptr;
        plat::ClearAutomationScript();
        plat::ResetThreadUi();
    }
    void StartProbe(std::function<void(plat::HWND)> probe) {
        g_probe = std::move(probe);
        plat::SetTimer(owner_, 1, 10, nullptr);
    }
    std::vector<std::string> Record() {
        std::vector<std::string> out;
        for (const auto& e : plat::TakeAutomationRecord()) out.push_back(plat::FormatAutomationEntry(e));
        return out;
    }
    plat::HWND owner_ = nullptr;
};

}  // namespace frametest
