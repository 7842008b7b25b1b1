// Windows painting into their top-level window's image: erase, child origins and clips,
// hidden windows, sizes that follow the windows, and PNG files.
#include <gtest/gtest.h>

#include <cairo.h>

#include "platform/gdi/gdi.h"
#include "platform/gdi/window_paint.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "scratch_dir.h"

using namespace plat;

namespace {

LRESULT PaintRed(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        RECT big{-50, -50, 1000, 1000};  // far beyond the window: the DC keeps it inside
        FillRect(dc, &big, red);
        DeleteObject(red);
        SetPixel(dc, 0, 0, RGB(0, 0, 255));  // the child's own top-left corner
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT PaintNothing(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class WindowPaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetThreadUi();
        ForgetWindowSurfaces();
        Register("GdiTestMain", PaintNothing, RGB(0, 128, 0));
        Register("GdiTestChild", PaintRed, kNoClassBrush);
        main_ = CreateWindow("GdiTestMain", "main", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                             nullptr, nullptr);
        ASSERT_NE(main_, nullptr);
    }
    void TearDown() override {
        ResetThreadUi();
        ForgetWindowSurfaces();
    }
    static void Register(const char* name, WNDPROC proc, COLORREF background) {
        WNDCLASS cls;
        if (GetClassInfo(name, &cls)) return;
        cls.lpfnWndProc = proc;
        cls.lpszClassName = name;
        cls.background = background;
        RegisterClass(cls);
    }
    void Pump() {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    }
    COLORREF Pixel(int x, int y) { return SurfacePixel(WindowSurface(main_), x, y); }
    HWND main_ = nullptr;
};

TEST_F(WindowPaintTest, AWindowIsErasedWithItsClassColourAndAChildDrawsOnlyInsideItself) {
    HWND child = CreateWindow("GdiTestChild", "", WS_CHILD | WS_VISIBLE, 50, 20, 30, 10, main_, nullptr, nullptr,
                              nullptr);
    Pump();
    EXPECT_EQ(Pixel(10, 10), RGB(0, 128, 0));
    EXPECT_EQ(Pixel(50, 20), RGB(0, 0, 255));
    EXPECT_EQ(Pixel(51, 20), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(79, 29), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(80, 29), RGB(0, 128, 0));
    EXPECT_EQ(Pixel(79, 30), RGB(0, 128, 0));
    // A grandchild is clipped to its parent as well.
    HWND grandchild = CreateWindow("GdiTestChild", "", WS_CHILD | WS_VISIBLE, 20, 5, 40, 40, child, nullptr,
                                   nullptr, nullptr);
    ASSERT_NE(grandchild, nullptr);
    HDC dc = GetDC(grandchild);
    RECT all{0, 0, 100, 100};
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(dc, &all, blue);
    ReleaseDC(grandchild, dc);
    DeleteObject(blue);
    EXPECT_EQ(Pixel(70, 25), RGB(0, 0, 255));
    EXPECT_EQ(Pixel(79, 29), RGB(0, 0, 255));
    EXPECT_EQ(Pixel(80, 25), RGB(0, 128, 0));
    EXPECT_EQ(Pixel(70, 30), RGB(0, 128, 0));
}

TEST_F(WindowPaintTest, AHiddenWindowDrawsNothing) {
    HWND child = CreateWindow("GdiTestChild", "", WS_CHILD, 50, 20, 30, 10, main_, nullptr, nullptr, nullptr);
    Pump();
    HDC dc = GetDC(child);
    RECT all{0, 0, 30, 10};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &all, red);
    ReleaseDC(child, dc);
    DeleteObject(red);
    EXPECT_EQ(Pixel(60, 25), RGB(0, 128, 0));
    ShowWindow(child, SW_SHOW);
    InvalidateRect(child, nullptr, false);
    Pump();
    EXPECT_EQ(Pixel(60, 25), RGB(255, 0, 0));
}

TEST_F(WindowPaintTest, TheImageFollowsTheWindowSizeAndIsSavedAsPng) {
    Pump();
    MoveWindow(main_, 0, 0, 300, 150, true);
    Pump();
    const SIZE size = SurfaceSize(WindowSurface(main_));
    EXPECT_EQ(size.cx, 300);
    EXPECT_EQ(size.cy, 150);
    EXPECT_EQ(Pixel(299, 149), RGB(0, 128, 0));
    testsupport::ScratchDir dir;
    const std::string path = (dir.path() / "main.png").string();
    ASSERT_TRUE(SaveWindowPng(main_, path));
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    EXPECT_EQ(cairo_image_surface_get_width(png), 300);
    cairo_surface_destroy(png);
    // A destroyed window has no image.
    DestroyWindow(main_);
    EXPECT_EQ(WindowSurface(main_), nullptr);
    EXPECT_FALSE(SaveWindowPng(main_, path));
}

TEST_F(WindowPaintTest, WindowDcsReportTheScreen) {
    SetScreenSize(1280, 1024);
    HDC dc = GetDC(main_);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1280);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 1024);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
    ReleaseDC(main_, dc);
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 1280);
    ReleaseDC(nullptr, screen);
}

}  // namespace
