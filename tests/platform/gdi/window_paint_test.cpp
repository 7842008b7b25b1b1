// Windows painting into their top-level window's image: erase, child origins and clips,
// hidden windows, sizes that follow the windows, and PNG files; a combo box's dropped list
// standing over a strip too short for it, in the window's snapshot.
#include <gtest/gtest.h>

#include <cairo.h>

#include "platform/gdi/gdi.h"
#include "platform/gdi/window_paint.h"
#include "platform/ui/controls.h"
#include "platform/ui/input.h"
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

// A combo box in a strip 30 pixels high (a toolbar): its list drops below the strip as a
// window of its own, the snapshot of the main window shows it there, and a click on a row
// reaches the list and picks that entry.
TEST_F(WindowPaintTest, ADroppedComboListStandsBelowItsStripInTheSnapshotAndTakesTheClick) {
    HWND strip = CreateWindow("GdiTestMain", "strip", WS_CHILD | WS_VISIBLE, 0, 0, 200, 30, main_, nullptr, nullptr,
                              nullptr);
    HWND combo = CreateWindow("ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 4, 120, 22, strip,
                              reinterpret_cast<HMENU>(1), nullptr, nullptr);
    ASSERT_NE(combo, nullptr);
    for (const char* kind : {"Patient marker", "SVES", "VES", "Pause"})
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kind));
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    Pump();
    EXPECT_EQ(SendMessage(combo, CB_SHOWDROPDOWN, 1, 0), 1);
    Pump();
    ASSERT_TRUE(IsComboDropped(combo));
    const std::vector<HWND> lists = DroppedLists(main_);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(GetParent(lists[0]), nullptr);  // no child of the strip that would clip it
    RECT at{};
    GetWindowRect(lists[0], &at);
    EXPECT_EQ(at.left, 10);
    EXPECT_EQ(at.top, 26);
    EXPECT_EQ(at.bottom, 26 + 4 * 14 + 4);
    // The snapshot: the list's white field with dark letters in each of its four rows, below
    // the strip, over the main window's green.
    testsupport::ScratchDir dir;
    const std::string path = (dir.path() / "dropped.png").string();
    ASSERT_TRUE(SaveWindowPng(main_, path));
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    cairo_surface_flush(png);
    const unsigned char* data = cairo_image_surface_get_data(png);
    const int stride = cairo_image_surface_get_stride(png);
    auto at32 = [&](int x, int y) {
        return *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4) & 0xFFFFFFu;
    };
    int rowsWithLetters = 0, white = 0;
    for (int row = 0; row < 4; ++row) {
        int dark = 0;
        for (int y = 28 + row * 14; y < 28 + row * 14 + 14; ++y)
            for (int x = 14; x < 120; ++x) {
                const std::uint32_t p = at32(x, y);
                white += p == 0xFFFFFFu;
                // Letters: dark, or the selected row's white on its blue.
                dark += ((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60;
            }
        rowsWithLetters += dark > 5;
    }
    cairo_surface_destroy(png);
    EXPECT_EQ(rowsWithLetters, 4);
    EXPECT_GT(white, 1000);
    // The window's own image under the list is untouched: the snapshot only shows the list.
    EXPECT_EQ(Pixel(60, 70), RGB(0, 128, 0));
    // A click on the third row, given at the main window like the operator's, picks "VES".
    PostMouseInput(main_, WM_LBUTTONDOWN, 40, 28 + 2 * 14 + 7, kInputLButton);
    PostMouseInput(main_, WM_LBUTTONUP, 40, 28 + 2 * 14 + 7, 0);
    Pump();
    EXPECT_FALSE(IsComboDropped(combo));
    EXPECT_TRUE(DroppedLists(main_).empty());
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
    // Destroyed with its box: a list left open does not outlive it.
    SendMessage(combo, CB_SHOWDROPDOWN, 1, 0);
    Pump();
    const HWND open = DroppedLists(main_).empty() ? nullptr : DroppedLists(main_)[0];
    ASSERT_NE(open, nullptr);
    DestroyWindow(strip);
    EXPECT_FALSE(IsWindow(open));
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
