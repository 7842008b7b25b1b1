// Shared set-up of the display tests: the X11 backend on the test display for the whole
// test program, a window class that logs what its procedure gets and paints a known
// picture, and helpers that pump this thread's messages while xdotool acts from another
// thread.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/surface.h"
#include "platform/gdi/window_paint.h"
#include "platform/kernel/clock.h"
#include "platform/ui/automation.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "platform/ui/x11/x11_backend.h"
#include "x11_display.h"

namespace x11test {

using namespace plat;

struct Logged {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool shift;  // GetKeyState(VK_SHIFT) while it was handled
};

inline std::mutex g_mutex;
inline std::vector<Logged> g_log;
inline COLORREF g_fill = RGB(30, 120, 200);

inline bool IsInput(UINT m) {
    return m == WM_LBUTTONDOWN || m == WM_LBUTTONUP || m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDOWN ||
           m == WM_RBUTTONUP || m == WM_KEYDOWN || m == WM_KEYUP || m == WM_CHAR || m == WM_SYSKEYDOWN ||
           m == WM_SYSKEYUP || m == WM_CLOSE || m == WM_COMMAND || m == WM_SIZE || m == WM_MOUSEMOVE;
}

// Paints its client in g_fill with a black square at (20, 20); logs its input; closes on WM_CLOSE.
inline LRESULT PictureProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (IsInput(message)) {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_log.push_back({hwnd, message, wParam, lParam, GetKeyState(VK_SHIFT) < 0});
    }
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        HBRUSH brush = CreateSolidBrush(g_fill);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        RECT square{20, 20, 60, 60};
        HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
        FillRect(dc, &square, black);
        DeleteObject(black);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_CLOSE:
        return 0;  // logged; the test decides
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

inline std::vector<Logged> TakeLog() {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<Logged> out;
    out.swap(g_log);
    return out;
}

class X11Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        skip_ = testsupport::UseTestDisplay();
        if (!skip_.empty()) return;
        std::string error;
        installed_ = InstallX11Backend(nullptr, &error);
        ASSERT_TRUE(installed_) << error;
        WNDCLASS cls;
        cls.lpfnWndProc = PictureProc;
        cls.lpszClassName = "X11Picture";
        RegisterClass(cls);
    }
    static void TearDownTestSuite() {
        if (installed_) RemoveX11Backend();
        installed_ = false;
    }
    void SetUp() override {
        if (!skip_.empty()) GTEST_SKIP() << skip_;
        ASSERT_TRUE(installed_);
        UseRealClock();
        ResetThreadUi();
        ClearAutomationScript();
        TakeAutomationRecord();
        TakeLog();
    }
    void TearDown() override {
        ClearAutomationScript();
        ResetThreadUi();
    }
    // Takes and dispatches this thread's messages until `done` holds or `ms` pass.
    static bool PumpUntil(const std::function<bool()>& done, int ms = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            MSG msg;
            while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
                if (msg.message != WM_QUIT) DispatchMessage(&msg);
            if (done()) return true;
            SleepHandlingSends(5);
        }
        return done();
    }
    // Runs xdotool steps on another thread, a pause after each, while this one takes the
    // messages, and then what they set off.
    static void Operate(const std::vector<std::string>& steps, int pauseMs = 120);
    // Where a window is on the screen, once it is shown there.
    static RECT PlaceOf(HWND hwnd, int* bar = nullptr) {
        RECT place{};
        PumpUntil([&] { return X11WindowPlace(hwnd, &place, bar); });
        return place;
    }
    static inline std::string skip_;
    static inline bool installed_ = false;
};

// Runs xdotool commands on another thread (the test thread keeps pumping meanwhile).
class Operator {
public:
    explicit Operator(std::function<void()> body) : thread_([this, body] {
        body();
        done_ = true;
    }) {}
    ~Operator() { thread_.join(); }
    bool done() const { return done_; }

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

inline void X11Test::Operate(const std::vector<std::string>& steps, int pauseMs) {
    Operator op([&] {
        for (const std::string& step : steps) {
            testsupport::Xdotool(step);
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        }
    });
    PumpUntil([&] { return op.done(); }, 15000);
    PumpUntil([] { return false; }, 150);
}

// The messages of `log` for window `hwnd` of one kind.
inline std::vector<Logged> Of(const std::vector<Logged>& log, UINT message) {
    std::vector<Logged> out;
    for (const Logged& l : log)
        if (l.message == message) out.push_back(l);
    return out;
}

// Whether the screen shows the window's kept image, pixel for pixel, below its menu bar.
inline int DifferingPixels(const testsupport::Screen& screen, HWND hwnd, const RECT& place, int bar) {
    HSURFACE image = WindowSurface(hwnd);
    const SIZE size = SurfaceSize(image);
    int differ = 0;
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x) {
            const int sx = place.left + x;
            const int sy = place.top + bar + y;
            if (sx >= screen.width || sy >= screen.height) continue;
            const COLORREF c = SurfacePixel(image, x, y);
            const std::uint32_t want = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
            differ += screen.at(sx, sy) != want;
        }
    return differ;
}

}  // namespace x11test

namespace x11test {

// Writes part of the screen as PNG into build/.../test-output/ for a person to look at.
inline bool SaveScreenPng(const testsupport::Screen& screen, const RECT& area, const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(HOLDRIX_BINARY_DIR) / "test-output";
    std::filesystem::create_directories(dir);
    const int w = area.right - area.left;
    const int h = area.bottom - area.top;
    HSURFACE image = CreateImageSurface(w, h, RGB(0, 0, 0));
    HDC dc = CreateSurfaceDC(image, 0, 0, RECT{0, 0, w, h});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = screen.at(area.left + x, area.top + y);
            SetPixel(dc, x, y, RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
        }
    ReleaseSurfaceDC(dc);
    const bool ok = SaveSurfacePng(image, (dir / name).string());
    DestroyImageSurface(image);
    return ok;
}

}  // namespace x11test
