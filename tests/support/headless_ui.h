// Set-up shared by the tests that drive windows and dialogs headless: an empty UI on the
// test's thread, and an owner window that the automation takes as the main window.
//   ResetHeadlessUi, CreateOwnerWindow
#pragma once

#include "platform/kernel/clock.h"
#include "platform/ui/automation.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"

namespace testsupport {

// The real clock, no windows, no automation script and an empty automation record.
inline void ResetHeadlessUi() {
    plat::UseRealClock();
    plat::ResetThreadUi();
    plat::ClearAutomationScript();
    plat::TakeAutomationRecord();
}

// A popup window of `className` (registered with `proc`), made the automation's main
// window; null when it cannot be created.
inline plat::HWND CreateOwnerWindow(const char* className, plat::WNDPROC proc) {
    plat::WNDCLASS cls;
    cls.lpfnWndProc = proc;
    cls.lpszClassName = className;
    plat::RegisterClass(cls);
    plat::HWND owner =
        plat::CreateWindow(className, "owner", plat::WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    if (owner) plat::SetAutomationMainWindow(owner);
    return owner;
}

}  // namespace testsupport
