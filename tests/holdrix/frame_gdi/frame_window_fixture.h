// Set-up of the status line, toolbar and hover label tests: settings and the GDI pool, the
// frame's window classes, a main window that records the commands posted to it, and an
// empty UI around each test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "holdrix/base/frame_state.h"
#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/info_window.h"
#include "holdrix/base/status_line.h"
#include "holdrix/base/toolbar.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/window_paint.h"
#include "platform/kernel/clock.h"
#include "platform/ui/automation.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "settings_fixture.h"

namespace frametest {

// Gives each test a fresh main window with settings, pooled GDI objects and registered window
// classes, and takes them down afterwards. Commands that reach the window procedure are kept in a
// global list, which tests can read after Pump has emptied the message queue. The list outlives a
// single test, so SetUp clears it.
struct PostedCommand {
    plat::WPARAM wParam;
    plat::LPARAM lParam;
};
inline std::vector<PostedCommand> g_commands;

inline plat::LRESULT TestMainProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    if (message == plat::WM_COMMAND) g_commands.push_back({wParam, lParam});
    // Nothing is drawn between the two calls: the grey of the window comes from its class colour,
    // and the pair marks the paint as done.
    if (message == plat::WM_PAINT) {
        plat::PAINTSTRUCT ps;
        plat::BeginPaint(hwnd, &ps);
        plat::EndPaint(hwnd, &ps);
        return 0;
    }
    return plat::DefWindowProc(hwnd, message, wParam, lParam);
}

inline void RegisterOnce(const char* name, plat::WNDPROC proc, plat::COLORREF background = plat::kNoClassBrush) {
    plat::WNDCLASS cls;
    // A class that is already registered keeps its first procedure and background, so running
    // SetUp for every test is harmless.
    if (plat::GetClassInfo(name, &cls)) return;
    cls.lpfnWndProc = proc;
    cls.lpszClassName = name;
    cls.background = background;
    plat::RegisterClass(cls);
}

class FrameWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::UseRealClock();
        plat::ResetThreadUi();
        plat::ForgetWindowSurfaces();
        plat::SetScreenSize(1024, 768);
        CreateGdiPool();
        RegisterOnce("TestMainClass", TestMainProc, 0xC0C0C0);
        RegisterOnce(kStatusLineClass, StatusLineWndProc);
        RegisterOnce(kToolbarClass, ToolbarWndProc);
        RegisterOnce(kInfoWindowClass, InfoWndProc);
        main_ = plat::CreateWindow("TestMainClass", "Holdrix", plat::WS_POPUP | plat::WS_VISIBLE, 0, 0, 800, 240,
                                   nullptr, nullptr, nullptr, nullptr);
        // A failure here skips the test body, but TearDown still runs.
        ASSERT_NE(main_, nullptr);
        MainWindow = main_;
        g_commands.clear();
    }
    void TearDown() override {
        // The status line and the pool are released before the windows are reset.
        DestroyStatusLine();
        FreeGdiPool();
        MainWindow = nullptr;
        plat::ResetThreadUi();
        plat::ForgetWindowSurfaces();
        plat::UseRealClock();
    }
    // Handles everything queued: posted commands, then paints.
    void Pump() {
        plat::MSG msg;
        while (plat::PeekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) plat::DispatchMessage(&msg);
    }
    plat::COLORREF Pixel(int x, int y) { return plat::SurfacePixel(plat::WindowSurface(main_), x, y); }

    // As a member it is built before SetUp and destroyed after TearDown, so settings exist for the
    // pool's whole life.
    ScopedSettings settings_;
    plat::HWND main_ = nullptr;
};

inline plat::LPARAM At(int x, int y) {
    // The casts keep the low 16 bits, so a negative coordinate fits its half: -1 becomes 0xFFFF.
    return plat::MAKELPARAM(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y));
}

}  // namespace frametest
