// hx-bench-x11-input [ROUNDS]: how long a pane repaint takes to reach the screen after the
// operator's input. A 1280x1024 window on the X display (DISPLAY; scripts/xvfb gives one)
// repaints its whole client in a new colour at each left button press; a second connection
// presses the button through XTest (as the X server gets it from a real mouse) and reads one
// pixel of the screen until the new colour shows. Prints each round's time in milliseconds
// (the press to the pixel), then the median, the 90th percentile and the largest.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/window_paint.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "platform/ui/x11/x11_backend.h"
#include "tools/tool_options.h"
// After the window layer's headers: X.h names a constant CursorShape.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

using namespace plat;

constexpr int kWidth = 1280;
constexpr int kHeight = 1024;
std::atomic<int> g_round{0};

COLORREF ColourOf(int round) { return RGB(40 + (round * 37) % 200, 200 - (round * 53) % 180, 90 + (round * 29) % 160); }

// The pane: every press repaints it whole in the next colour.
LRESULT PaneProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:  // presses in quick succession pair up as double clicks
        ++g_round;
        InvalidateRect(hwnd, nullptr, false);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        HBRUSH brush = CreateSolidBrush(ColourOf(g_round.load()));
        RECT all{0, 0, kWidth, kHeight};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        EndPaint(hwnd, &ps);
        return 0;
    }
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

unsigned long PixelAt(Display* dpy, int x, int y) {
    XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return ~0ul;
    const unsigned long p = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return p;
}

unsigned long Expected(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

}  // namespace

const ToolUsage kUsage = {"usage: hx-bench-x11-input [ROUNDS]",
                          "Times a full pane repaint from a real button press to the changed pixels on the X display."};

static int BenchMain(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 50;
    if (rounds <= 0) {
        return UsageError(kUsage);
    }
    std::string error;
    if (!InstallX11Backend(nullptr, &error)) {
        std::fprintf(stderr, "hx-bench-x11-input: %s\n", error.c_str());
        return 2;
    }
    Display* observer = XOpenDisplay(nullptr);
    int event = 0, errorBase = 0, major = 0, minor = 0;
    if (!observer || !XTestQueryExtension(observer, &event, &errorBase, &major, &minor)) {
        std::fprintf(stderr, "hx-bench-x11-input: the display has no XTest extension\n");
        return 2;
    }
    WNDCLASS cls;
    cls.lpfnWndProc = PaneProc;
    cls.lpszClassName = "BenchPane";
    RegisterClass(cls);
    HWND pane = CreateWindow("BenchPane", "bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                             nullptr, nullptr);
    RECT place{};
    std::vector<double> times;
    std::atomic<bool> finished{false};
    std::thread operatorThread([&] {
        while (!X11WindowPlace(pane, &place, nullptr)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const int x = place.left + kWidth - 10;  // the far corner: the last part of the image to arrive
        const int y = place.top + kHeight - 10;
        XTestFakeMotionEvent(observer, -1, place.left + kWidth / 2, place.top + kHeight / 2, CurrentTime);
        XSync(observer, False);
        for (int r = 0; r < rounds; ++r) {
            const unsigned long want = Expected(ColourOf(g_round.load() + 1));
            const auto start = std::chrono::steady_clock::now();
            XTestFakeButtonEvent(observer, 1, True, CurrentTime);
            XTestFakeButtonEvent(observer, 1, False, CurrentTime);
            XFlush(observer);
            bool seen = false;
            while (!seen && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) seen = PixelAt(observer, x, y) == want;
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (!seen) {
                std::fprintf(stderr, "hx-bench-x11-input: round %d: the new colour never showed\n", r);
                break;
            }
            times.push_back(ms);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        finished = true;
        PostMessage(pane, WM_USER, 0, 0);  // wakes the loop to see it
    });
    MSG msg;
    while (!finished && GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
    operatorThread.join();
    DestroyWindow(pane);
    XCloseDisplay(observer);
    RemoveX11Backend();
    if (times.size() != static_cast<size_t>(rounds)) return 1;
    for (double t : times) std::printf("%.2f\n", t);
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    std::printf("rounds=%d window=%dx%d median_ms=%.2f p90_ms=%.2f max_ms=%.2f\n", rounds, kWidth, kHeight,
                sorted[sorted.size() / 2], sorted[sorted.size() * 9 / 10], sorted.back());
    return 0;
}

int main(int argc, char** argv) { return RunTool(argc, argv, kUsage, BenchMain); }
