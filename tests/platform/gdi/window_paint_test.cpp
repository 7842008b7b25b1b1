// Windows painting into their top-level window's image: erase, child origins and clips,
// hidden windows, sizes that follow the windows, and PNG files; a combo box's dropped list
// standing over a strip too short for it, in the window's snapshot; the rows of lists and
// dropped lists taken where they are drawn, and the click a dropped list takes spent on it.
#include <gtest/gtest.h>

#include <cairo.h>

#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/window_paint.h"
#include "platform/ui/controls.h"
#include "platform/ui/input.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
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
    const int row = ListRowHeight();  // the rows the list draws and takes (their own test is below)
    EXPECT_EQ(at.bottom, 26 + 4 * row + 4);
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
    for (int n = 0; n < 4; ++n) {
        int dark = 0;
        for (int y = 28 + n * row; y < 28 + n * row + row; ++y)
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
    PostMouseInput(main_, WM_LBUTTONDOWN, 40, 28 + 2 * row + row / 2, kInputLButton);
    PostMouseInput(main_, WM_LBUTTONUP, 40, 28 + 2 * row + row / 2, 0);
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

// The event kinds of the record toolbar's combo box: more than a dropped list shows at once.
const char* const kKinds[] = {"Patient marker", "Pause", "Brady", "Tachy", "SVES", "S_PAIR", "S_FLU",
                              "VES",            "V_PAIR", "V_RUN", "BIGEMINY", "V_BIG"};
constexpr int kKindCount = static_cast<int>(std::size(kKinds));
const COLORREF kSelectionBlue = RGB(10, 36, 106);

// The rows of an image where the selection's colour stands at column x: [first, last].
bool SelectionBand(HSURFACE image, int x, int height, int* first, int* last) {
    *first = *last = -1;
    for (int y = 0; y < height; ++y)
        if (SurfacePixel(image, x, y) == kSelectionBlue) {
            if (*first < 0) *first = y;
            *last = y;
        }
    return *first >= 0;
}

// Records the mouse messages it takes (the window under a dropped list).
std::vector<UINT> g_mouseTaken;
LRESULT LogMouse(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_LBUTTONDBLCLK) g_mouseTaken.push_back(message);
    return PaintNothing(hwnd, message, wParam, lParam);
}

class ListRowsTest : public WindowPaintTest {
protected:
    void SetUp() override {
        WindowPaintTest::SetUp();
        Register("GdiTestLogMouse", LogMouse, RGB(0, 0, 128));
        MoveWindow(main_, 0, 0, 400, 300, true);
        g_mouseTaken.clear();
    }
    // The operator's click: the press, then the release once the press was taken.
    void Click(int x, int y) {
        PostMouseInput(main_, WM_LBUTTONDOWN, x, y, kInputLButton);
        Pump();
        PostMouseInput(main_, WM_LBUTTONUP, x, y, 0);
        Pump();
    }
    void Keys(HWND to, const std::vector<UINT>& keys) {
        for (UINT key : keys) PostInput(to, WM_KEYDOWN, key, 0, 0);
        Pump();
    }
    static std::vector<UINT> HomeAndDowns(int downs) {
        std::vector<UINT> keys{VK_HOME};
        keys.insert(keys.end(), static_cast<std::size_t>(downs), VK_DOWN);
        return keys;
    }
    static std::string Chosen(HWND box, bool combo) {
        const LRESULT sel = SendMessage(box, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
        if (sel < 0) return "(none)";
        char text[64] = {};
        SendMessage(box, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(text));
        return text;
    }
};

// Every row a dropped list draws is taken where it is drawn: the keys put the choice on a
// row (drawn on the selection's colour), and a click on the top, middle and bottom pixel
// row of that band picks the same entry, by its text, scrolled or not. The list holds
// whole rows only: none is cut at its foot.
TEST_F(ListRowsTest, AClickOnTheTopMiddleOrBottomOfEveryDrawnRowOfADroppedListPicksThatRow) {
    HWND combo = CreateWindow("ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 20, 10, 120, 22, main_,
                              reinterpret_cast<HMENU>(1), nullptr, nullptr);
    ASSERT_NE(combo, nullptr);
    for (const char* kind : kKinds) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kind));
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    Pump();
    int bandHeight = -1;
    for (int entry = 0; entry < kKindCount; ++entry) {
        SCOPED_TRACE(kKinds[entry]);
        // The band of the entry as the list draws it when the keys chose it.
        Click(130, 21);
        ASSERT_TRUE(IsComboDropped(combo));
        Keys(combo, HomeAndDowns(entry));
        const std::vector<HWND> lists = DroppedLists(main_);
        ASSERT_EQ(lists.size(), 1u);
        RECT at{};
        GetWindowRect(lists[0], &at);
        const int height = at.bottom - at.top;
        int first = -1, last = -1;
        // Looked for right of the texts, which the band holds in white.
        ASSERT_TRUE(SelectionBand(WindowSurface(lists[0]), at.right - at.left - 10, height, &first, &last));
        // Inside the frame, every band as high as the others, and the rows the list holds whole.
        EXPECT_GE(first, 2);
        EXPECT_LE(last, height - 3);
        if (bandHeight < 0) bandHeight = last - first + 1;
        EXPECT_EQ(last - first + 1, bandHeight);
        EXPECT_EQ((height - 4) % bandHeight, 0) << "a row cut at the list's foot: " << height;
        Keys(combo, {VK_ESCAPE});
        ASSERT_FALSE(IsComboDropped(combo));
        for (const int y : {first, (first + last) / 2, last}) {
            SCOPED_TRACE("row " + std::to_string(y) + " of the list");
            // Another entry chosen first, so that the click must change the choice.
            SendMessage(combo, CB_SETCURSEL, entry == 0 ? 1 : 0, 0);
            Click(130, 21);
            Keys(combo, HomeAndDowns(entry));
            Click(at.left + 30, at.top + y);
            EXPECT_FALSE(IsComboDropped(combo));
            EXPECT_EQ(Chosen(combo, true), kKinds[entry]);
        }
    }
    // Eight rows at most: the list of twelve kinds scrolls, and every row stayed whole.
    EXPECT_GT(bandHeight, 0);
}

// The same for a list box in a window: the keys choose, the drawn band is clicked.
TEST_F(ListRowsTest, AClickOnTheTopMiddleOrBottomOfEveryDrawnRowOfAListBoxPicksThatRow) {
    HWND list = CreateWindow("ListBox", "", WS_CHILD | WS_VISIBLE, 20, 10, 150, 100, main_, reinterpret_cast<HMENU>(2),
                             nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    for (const char* kind : kKinds) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kind));
    Pump();
    SetFocus(list);
    for (int entry = 0; entry < kKindCount; ++entry) {
        SCOPED_TRACE(kKinds[entry]);
        Keys(list, HomeAndDowns(entry));
        int first = -1, last = -1;
        // The list's rows in the main window's image, right of the texts.
        ASSERT_TRUE(SelectionBand(WindowSurface(main_), 20 + 150 - 10, 10 + 100, &first, &last));
        EXPECT_GE(first, 10 + 2);
        for (const int y : {first, (first + last) / 2, last}) {
            SCOPED_TRACE("row " + std::to_string(y) + " of the window");
            SendMessage(list, LB_SETCURSEL, entry == 0 ? 1 : 0, 0);
            Click(60, y);
            EXPECT_EQ(Chosen(list, false), kKinds[entry]);
            // Put back as the keys left it, so that the band stays where it was measured.
            Keys(list, HomeAndDowns(entry));
        }
    }
}

// A click a dropped list takes is its own, press and release: one outside closes the list
// and one on a row picks it, and the window under the list hears of neither. With the
// list closed the same window takes the same click.
TEST_F(ListRowsTest, TheClickThatClosesADroppedListDoesNothingElse) {
    HWND beneath = CreateWindow("GdiTestLogMouse", "", WS_CHILD | WS_VISIBLE, 0, 40, 400, 260, main_, nullptr,
                                nullptr, nullptr);
    HWND combo = CreateWindow("ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 20, 10, 120, 22, main_,
                              reinterpret_cast<HMENU>(1), nullptr, nullptr);
    ASSERT_NE(beneath, nullptr);
    ASSERT_NE(combo, nullptr);
    for (const char* kind : kKinds) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kind));
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    Pump();
    // Outside the list, over the window beneath.
    Click(130, 21);
    ASSERT_TRUE(IsComboDropped(combo));
    Click(300, 200);
    EXPECT_FALSE(IsComboDropped(combo));
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(g_mouseTaken.empty()) << g_mouseTaken.size();
    // On a row that lies over the window beneath: the release finds the list gone.
    Click(130, 21);
    ASSERT_TRUE(IsComboDropped(combo));
    RECT at{};
    GetWindowRect(DroppedLists(main_)[0], &at);
    Click(at.left + 30, at.bottom - 8);
    EXPECT_FALSE(IsComboDropped(combo));
    EXPECT_NE(SendMessage(combo, CB_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(g_mouseTaken.empty()) << g_mouseTaken.size();
    // The list closed: the window beneath takes its clicks.
    Click(300, 200);
    EXPECT_EQ(g_mouseTaken, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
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
