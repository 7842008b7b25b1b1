// A dialog and its items drawn into the dialog's image: <build>/test-output/dialog.png.
#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>

#include "platform/gdi/dialog_paint.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/window_paint.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"

using namespace plat;

namespace {

constexpr int kText = 10;
constexpr int kName = 11;
constexpr int kCheck = 12;
constexpr int kRadio = 13;
constexpr int kList = 14;
constexpr int kCombo = 15;
constexpr int kPaintNow = 0x0400 + 1;

const RES_DIALOG_ITEM kItems[] = {
    {kResStatic, kText, "The program was changed! Do you like to UPDATE? A long text wraps onto a second line.", 0,
     10, 10, 280, 40, 0, 0},
    {kResEdit, kName, "KOVACS JANOS", 0, 10, 55, 180, 22, 40, 0},
    {kResCheckBox, kCheck, "Print the diary", 0, 10, 85, 150, 18, 0, 0},
    {kResRadioButton, kRadio, "Set A", 0, 170, 85, 100, 18, 0, 1},
    {kResListBox, kList, nullptr, 0, 10, 110, 130, 70, 0, 0},
    {kResComboBox, kCombo, nullptr, 0, 150, 110, 140, 22, 0, 0},
    {kResButton, IDOK, "OK", 0, 110, 190, 80, 26, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 210, 190, 80, 26, 0, 0},
};
const RES_DIALOG kDialogs[] = {{500, "USER", 300, 225, kItems, 8}};
const RES_TABLE kTable = {kDialogs, 1, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};

std::string g_png;
HBRUSH g_yellow = nullptr;

INT_PTR Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            for (const char* s : {"SVES", "VES", "ST_ELEV"}) {
                SendDlgItemMessage(dialog, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
                SendDlgItemMessage(dialog, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
            }
            SendDlgItemMessage(dialog, kList, LB_SETCURSEL, 1, 0);
            SendDlgItemMessage(dialog, kCombo, CB_SETCURSEL, 2, 0);
            CheckDlgButton(dialog, kCheck, BST_CHECKED);
            PostMessage(dialog, kPaintNow, 0, 0);
            return 1;
        case WM_CTLCOLORSTATIC:
            if (GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == kText) {
                SetTextColor(reinterpret_cast<HDC>(wParam), RGB(128, 0, 0));
                return reinterpret_cast<INT_PTR>(g_yellow);
            }
            return 0;
        case kPaintNow:
            PaintDialog(dialog, nullptr);
            SaveWindowPng(dialog, g_png);
            EndDialog(dialog, IDOK);
            return 1;
        default:
            (void)wParam;
            return 0;
    }
}

TEST(DialogPaint, ADialogWithItsItemsIsDrawnAndSaved) {
    ResetThreadUi();
    ForgetWindowSurfaces();
    SetProgramResources(&kTable);
    const std::filesystem::path folder = std::filesystem::path(HOLDRIX_BINARY_DIR) / "test-output";
    std::filesystem::create_directories(folder);
    g_png = (folder / "dialog.png").string();
    std::filesystem::remove(g_png);
    g_yellow = CreateSolidBrush(RGB(255, 255, 160));
    ASSERT_EQ(DialogBoxParam(GetModuleHandle(nullptr), 500, nullptr, Proc, 0), IDOK);
    ASSERT_TRUE(std::filesystem::exists(g_png));

    // Read the picture back through a memory DC.
    HSURFACE image = nullptr;
    {
        // The dialog is gone; its picture is in the file. Load it with cairo through a bitmap.
        cairo_surface_t* png = cairo_image_surface_create_from_png(g_png.c_str());
        ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
        const int w = cairo_image_surface_get_width(png);
        const int h = cairo_image_surface_get_height(png);
        EXPECT_EQ(w, 300);
        EXPECT_EQ(h, 225);
        image = CreateImageSurface(w, h, 0);
        const unsigned char* data = cairo_image_surface_get_data(png);
        const int stride = cairo_image_surface_get_stride(png);
        HDC dc = CreateSurfaceDC(image, 0, 0, RECT{0, 0, w, h});
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::uint32_t p = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
                SetPixel(dc, x, y, RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
            }
        }
        ReleaseSurfaceDC(dc);
        cairo_surface_destroy(png);
    }
    EXPECT_EQ(SurfacePixel(image, 5, 5), RGB(212, 208, 200));       // the dialog face
    EXPECT_EQ(SurfacePixel(image, 288, 12), RGB(255, 255, 160));    // the static's own brush
    EXPECT_EQ(SurfacePixel(image, 185, 60), RGB(255, 255, 255));    // inside the edit
    EXPECT_EQ(SurfacePixel(image, 11, 55), RGB(128, 128, 128));     // the edit's sunken edge
    EXPECT_EQ(SurfacePixel(image, 135, 130), RGB(10, 36, 106));     // the selected list row
    EXPECT_EQ(SurfacePixel(image, 110, 200), RGB(255, 255, 255));   // the OK button's raised edge
    EXPECT_EQ(SurfacePixel(image, 189, 215), RGB(64, 64, 64));
    // The static's text is wrapped onto a second line, in the red the procedure set.
    auto reddish = [&](int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = 10; x < 290; ++x) {
                const COLORREF c = SurfacePixel(image, x, y);
                n += GetRValue(c) > GetGValue(c) + 60 && GetBValue(c) < 100 ? 1 : 0;
            }
        }
        return n;
    };
    EXPECT_GT(reddish(10, 22), 20);
    EXPECT_GT(reddish(23, 36), 20);
    EXPECT_EQ(reddish(40, 50), 0);
    DestroyImageSurface(image);
    DeleteObject(g_yellow);
    SetProgramResources(nullptr);
    ResetThreadUi();
}

}  // namespace
