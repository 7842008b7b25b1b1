// Windows that compose: a parent that clips its children keeps their pixels, a parent that
// does not has them drawn again on top, later siblings lie over earlier ones, erasing only
// when asked, a title change that repaints nothing, dialogs and controls painted in the loop
// (labels that share id -1 each drawn, owner-drawn items with a DC clipped to them) and the
// automation's snapshots (at a step, and of a dialog as it ends itself).
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <filesystem>
#include <map>

#include "platform/gdi/gdi.h"
#include "platform/gdi/window_paint.h"
#include "platform/ui/automation.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"

using namespace plat;

namespace {

std::map<HWND, int> g_paints;
std::map<HWND, COLORREF> g_colour;
PAINTSTRUCT g_lastPaint;

// Fills its whole client with its colour on every paint and counts the paints.
LRESULT SolidProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        g_lastPaint = ps;
        ++g_paints[hwnd];
        RECT all;
        GetClientRect(hwnd, &all);
        HBRUSH brush = CreateSolidBrush(g_colour[hwnd]);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Paints nothing itself: what shows is the class background, when an erase was asked.
LRESULT BackgroundProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        g_lastPaint = ps;
        ++g_paints[hwnd];
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kGreen = RGB(0, 160, 0);
const COLORREF kGrey = RGB(90, 90, 90);

class CompositionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetThreadUi();
        ForgetWindowSurfaces();
        g_paints.clear();
        g_colour.clear();
        Register("CompSolid", SolidProc, kNoClassBrush);
        Register("CompBackground", BackgroundProc, kGrey);
    }
    void TearDown() override {
        ClearAutomationScript();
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
    HWND Make(const char* cls, COLORREF colour, std::uint32_t style, int x, int y, int w, int h, HWND parent) {
        HWND hwnd = CreateWindow(cls, "", style | WS_VISIBLE, x, y, w, h, parent, nullptr, nullptr, nullptr);
        g_colour[hwnd] = colour;
        return hwnd;
    }
    void Pump() {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    }
    static COLORREF Pixel(HWND w, int x, int y) { return SurfacePixel(WindowSurface(w), x, y); }
};

TEST_F(CompositionTest, AParentThatClipsItsChildrenKeepsTheirPixelsWhenItRepaints) {
    HWND parent = Make("CompSolid", kBlue, WS_POPUP | WS_CLIPCHILDREN, 0, 0, 200, 100, nullptr);
    HWND child = Make("CompSolid", kRed, WS_CHILD, 20, 20, 40, 30, parent);
    Pump();
    ASSERT_EQ(Pixel(parent, 30, 30), kRed);
    const int childPaints = g_paints[child];
    InvalidateRect(parent, nullptr, true);
    Pump();
    EXPECT_EQ(g_paints[child], childPaints);  // nothing of the child needed painting
    EXPECT_EQ(Pixel(parent, 30, 30), kRed);
    EXPECT_EQ(Pixel(parent, 59, 49), kRed);
    EXPECT_EQ(Pixel(parent, 60, 30), kBlue);
    EXPECT_EQ(Pixel(parent, 5, 5), kBlue);
}

TEST_F(CompositionTest, AParentWithoutClippingHasItsChildrenDrawnAgainOnTop) {
    HWND parent = Make("CompSolid", kBlue, WS_POPUP, 0, 0, 200, 100, nullptr);
    HWND child = Make("CompSolid", kRed, WS_CHILD, 20, 20, 40, 30, parent);
    Pump();
    const int childPaints = g_paints[child];
    InvalidateRect(parent, nullptr, false);
    Pump();
    EXPECT_EQ(g_paints[child], childPaints + 1);
    EXPECT_EQ(Pixel(parent, 30, 30), kRed);
    EXPECT_EQ(Pixel(parent, 5, 5), kBlue);
}

TEST_F(CompositionTest, LaterSiblingsLieOverEarlierOnes) {
    HWND parent = Make("CompSolid", kBlue, WS_POPUP | WS_CLIPCHILDREN, 0, 0, 200, 100, nullptr);
    HWND below = Make("CompSolid", kRed, WS_CHILD, 10, 10, 100, 60, parent);
    HWND above = Make("CompSolid", kGreen, WS_CHILD, 50, 30, 30, 20, parent);
    Pump();
    EXPECT_EQ(Pixel(parent, 60, 40), kGreen);
    // The pane below repaints (as the review panes do under the info window): the window over
    // it is drawn again after it.
    InvalidateRect(below, nullptr, false);
    Pump();
    EXPECT_EQ(Pixel(parent, 60, 40), kGreen);
    EXPECT_EQ(Pixel(parent, 20, 20), kRed);
    // Hiding the window on top uncovers the one below it.
    ShowWindow(above, SW_HIDE);
    Pump();
    EXPECT_EQ(Pixel(parent, 60, 40), kRed);
}

TEST_F(CompositionTest, BeginPaintErasesOnlyWhenAskedAndReportsTheUpdateArea) {
    HWND window = Make("CompBackground", 0, WS_POPUP, 0, 0, 100, 50, nullptr);
    Pump();
    ASSERT_EQ(Pixel(window, 50, 25), kGrey);
    HDC dc = GetDC(window);
    HBRUSH red = CreateSolidBrush(kRed);
    RECT all{0, 0, 100, 50};
    FillRect(dc, &all, red);
    DeleteObject(red);
    ReleaseDC(window, dc);
    RECT part{10, 10, 30, 20};
    InvalidateRect(window, &part, false);
    Pump();
    EXPECT_EQ(Pixel(window, 15, 15), kRed);  // no erase asked
    EXPECT_EQ(g_lastPaint.rcPaint.left, 10);
    EXPECT_EQ(g_lastPaint.rcPaint.bottom, 20);
    EXPECT_FALSE(g_lastPaint.fErase);
    InvalidateRect(window, &part, true);
    Pump();
    EXPECT_EQ(Pixel(window, 15, 15), kGrey);  // erased, but only the update area
    EXPECT_EQ(Pixel(window, 50, 25), kRed);
}

TEST_F(CompositionTest, ATitleChangeRepaintsNoClientArea) {
    HWND window = Make("CompSolid", kBlue, WS_POPUP, 0, 0, 100, 50, nullptr);
    Pump();
    const int paints = g_paints[window];
    g_colour[window] = kRed;  // a repaint would show
    SetWindowText(window, "a new title");
    Pump();
    EXPECT_EQ(g_paints[window], paints);
    EXPECT_EQ(Pixel(window, 50, 25), kBlue);
    EXPECT_EQ(GetWindowTextString(window), "a new title");
}

// A dialog with two labels of id -1, an owner-drawn bar and a default button.
constexpr int kBar = 30;
const RES_DIALOG_ITEM kLabelItems[] = {
    {kResStatic, -1, "Name:", 0, 10, 10, 60, 14, 0, 0},
    {kResStatic, -1, "Place:", kResRight, 10, 30, 60, 14, 0, 0},
    {kResStatic, kBar, "", kResOwnerDraw, 10, 50, 100, 12, 0, 0},
    {kResGroupBox, -1, "Birth", 0, 120, 4, 70, 40, 0, 0},
    {kResEdit, 40, "secret", kResPassword, 10, 70, 80, 16, 8, 0},
    {kResButton, IDOK, "OK", kResDefault, 100, 70, 60, 20, 0, 0},
};
const RES_DIALOG kLabelDialog[] = {{610, "Labels", 200, 100, kLabelItems, static_cast<int>(std::size(kLabelItems))}};
const RES_TABLE kTable = {kLabelDialog, 1, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};

struct DrawSeen {
    bool hadDc = false;
    RECT rect;
    COLORREF outside = CLR_INVALID;
};
DrawSeen g_draw;

INT_PTR LabelProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) return 1;
    if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        auto dc = static_cast<HDC>(item->hDC);
        g_draw.hadDc = dc != nullptr;
        g_draw.rect = item->rcItem;
        // Half a bar, then a fill far beyond the item: the DC keeps it to the item.
        RECT half = item->rcItem;
        half.right = half.left + (half.right - half.left) / 2;
        HBRUSH green = CreateSolidBrush(kGreen);
        FillRect(dc, &half, green);
        DeleteObject(green);
        HBRUSH red = CreateSolidBrush(kRed);
        RECT beyond{-100, -100, -1, -1};
        FillRect(dc, &beyond, red);
        DeleteObject(red);
        return 1;
    }
    (void)dialog;
    return 0;
}

bool HasDarkPixel(HWND window, const RECT& r) {
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const COLORREF c = SurfacePixel(WindowSurface(window), x, y);
            if (GetRValue(c) < 80 && GetGValue(c) < 80 && GetBValue(c) < 80) return true;
        }
    return false;
}

// What the dialog showed when OK was clicked (its image goes with it when it ends).
struct Probe {
    HWND dialog = nullptr;
    bool nameDark = false;
    bool placeDark = false;
    COLORREF bar = 0;
    COLORREF barEnd = 0;
};
Probe g_probe;

INT_PTR ProbeProc(HWND d, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_COMMAND && LOWORD(w) == IDOK) {
        g_probe.dialog = d;
        g_probe.nameDark = HasDarkPixel(d, RECT{10, 10, 70, 24});
        g_probe.placeDark = HasDarkPixel(d, RECT{10, 30, 70, 44});
        g_probe.bar = SurfacePixel(WindowSurface(d), 20, 55);
        g_probe.barEnd = SurfacePixel(WindowSurface(d), 100, 55);
        EndDialog(d, IDOK);
        return 1;
    }
    return LabelProc(d, m, w, l);
}

TEST_F(CompositionTest, DialogsPaintInTheLoopAndTheSnapshotShowsEveryLabel) {
    g_probe = Probe{};
    SetProgramResources(&kTable);
    const std::filesystem::path folder = std::filesystem::path(HOLDRIX_BINARY_DIR) / "test-output";
    std::filesystem::create_directories(folder);
    const std::string png = (folder / "labels_dialog.png").string();
    std::filesystem::remove(png);
    std::string error;
    ASSERT_TRUE(SetAutomationScript("dialog 610\nsnapshot " + png + "\nclick 1\n", &error)) << error;
    g_draw = DrawSeen{};
    HWND seen = nullptr;
    EXPECT_EQ(DialogBoxParam(GetModuleHandle(nullptr), 610, nullptr, ProbeProc, 0), IDOK);
    seen = g_probe.dialog;
    EXPECT_NE(seen, nullptr);
    EXPECT_TRUE(AutomationFinished());
    EXPECT_TRUE(g_probe.nameDark);   // both labels of id -1 drew their text
    EXPECT_TRUE(g_probe.placeDark);
    EXPECT_TRUE(g_draw.hadDc);      // the owner-drawn bar got a real DC ...
    EXPECT_EQ(g_draw.rect.right, 100);
    EXPECT_EQ(g_probe.bar, kGreen);  // ... and its half bar shows
    EXPECT_NE(g_probe.barEnd, kGreen);
    EXPECT_NE(g_probe.barEnd, kRed);
    EXPECT_TRUE(std::filesystem::exists(png));
    bool recorded = false;
    for (const auto& e : TakeAutomationRecord())
        if (FormatAutomationEntry(e) == "snapshot " + png) recorded = true;
    EXPECT_TRUE(recorded);
}

// A dialog that fills its bar and ends at once, in one command: the loop never paints the
// full bar, so only the image taken as the dialog ends can show it.
bool g_fullBar = false;
INT_PTR EndsAtOnceProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        PostMessage(dialog, WM_COMMAND, 99, 0);
        return 1;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == 99) {
        g_fullBar = true;
        SetDlgItemText(dialog, kBar, " ");  // repaints the bar
        EndDialog(dialog, IDOK);
        return 1;
    }
    if (message == WM_DRAWITEM && g_fullBar) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        HBRUSH green = CreateSolidBrush(kGreen);
        FillRect(static_cast<HDC>(item->hDC), &item->rcItem, green);
        DeleteObject(green);
        return 1;
    }
    return LabelProc(dialog, message, wParam, lParam);
}

TEST_F(CompositionTest, TheClosingStepSavesTheDialogAsItEndsWithItsLastPaintsDone) {
    g_fullBar = false;
    SetProgramResources(&kTable);
    const std::filesystem::path folder = std::filesystem::path(HOLDRIX_BINARY_DIR) / "test-output";
    std::filesystem::create_directories(folder);
    const std::string png = (folder / "closing_dialog.png").string();
    std::filesystem::remove(png);
    std::string error;
    ASSERT_TRUE(SetAutomationScript("closing 610 " + png + "\n", &error)) << error;
    // The step is passed before the dialog opens (as a loop waiting for the program's work
    // passes it); the script is done then, the image comes with the dialog's end.
    ASSERT_TRUE(RunAutomationStep());
    EXPECT_EQ(DialogBoxParam(GetModuleHandle(nullptr), 610, nullptr, EndsAtOnceProc, 0), IDOK);
    EXPECT_TRUE(AutomationFinished());
    ASSERT_TRUE(std::filesystem::exists(png));
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    auto pixel = [&](int x, int y) {
        std::uint32_t p;
        std::memcpy(&p, cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image) + x * 4, 4);
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    };
    EXPECT_EQ(pixel(12, 55), kGreen);   // the bar's start and end, painted only at the end
    EXPECT_EQ(pixel(108, 55), kGreen);
    EXPECT_NE(pixel(112, 55), kGreen);  // and nothing beyond it
    cairo_surface_destroy(image);
    std::vector<std::string> record;
    for (const auto& e : TakeAutomationRecord()) record.push_back(FormatAutomationEntry(e));
    EXPECT_EQ(record, (std::vector<std::string>{"dialog 610", "snapshot " + png, "end 610 1"}));
}

// The "shows" step waits until the bar shows its colour: here the bar begins to fill on the
// dialog's third timer tick, and OK comes only after it. A colour that never shows abandons
// the script after its timeout, naming the step.
int g_ticks = 0;
bool g_barShown = false;
INT_PTR FillsLaterProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetTimer(dialog, 1, 30, nullptr);
        return 1;
    }
    if (message == WM_TIMER && ++g_ticks == 3) {
        g_fullBar = true;
        SetDlgItemText(dialog, kBar, " ");
        return 1;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        g_barShown = SurfacePixel(WindowSurface(dialog), 12, 55) == kBlue;
        KillTimer(dialog, 1);
        EndDialog(dialog, IDOK);
        return 1;
    }
    if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!g_fullBar) return 1;
        HBRUSH blue = CreateSolidBrush(kBlue);
        RECT part = item->rcItem;
        part.right = part.left + 10;
        FillRect(static_cast<HDC>(item->hDC), &part, blue);
        DeleteObject(blue);
        return 1;
    }
    return message == WM_TIMER ? 1 : LabelProc(dialog, message, wParam, lParam);
}

TEST_F(CompositionTest, TheShowsStepWaitsForTheColourOfAnItem) {
    SetProgramResources(&kTable);
    g_fullBar = false;
    g_ticks = 0;
    g_barShown = false;
    std::string error;
    ASSERT_TRUE(SetAutomationScript("dialog 610\nshows 30 0000ff\nclick 1\n", &error)) << error;
    EXPECT_EQ(DialogBoxParam(GetModuleHandle(nullptr), 610, nullptr, FillsLaterProc, 0), IDOK);
    EXPECT_TRUE(AutomationFinished());
    EXPECT_GE(g_ticks, 3);
    EXPECT_TRUE(g_barShown);
    TakeAutomationRecord();

    g_fullBar = false;
    g_ticks = 0;
    ASSERT_TRUE(SetAutomationScript("timeout 300\ndialog 610\nshows 30 00ff00\nclick 1\n", &error)) << error;
    EXPECT_EQ(DialogBoxParam(GetModuleHandle(nullptr), 610, nullptr, FillsLaterProc, 0), IDCANCEL);
    EXPECT_TRUE(AutomationFailed());
    std::string record;
    for (const auto& e : TakeAutomationRecord()) record += FormatAutomationEntry(e) + "\n";
    EXPECT_NE(record.find("line 3 (shows): the colour is not shown"), std::string::npos) << record;
    EXPECT_FALSE(SetAutomationScript("shows 30 blue\n", &error));
}

}  // namespace
