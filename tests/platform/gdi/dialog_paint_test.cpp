// A dialog and its items drawn into the dialog's image: <build>/test-output/dialog.png, and
// its marked letters underlined: dialog-marks.png.
#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/gdi/dialog_paint.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/window_paint.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"

using namespace plat;

namespace {

// The ids tie the rows of kItems to Proc, which reaches the text, the check box, the list and the
// combo box by id alone.
constexpr int kText = 10;
constexpr int kName = 11;
constexpr int kCheck = 12;
constexpr int kRadio = 13;
constexpr int kList = 14;
constexpr int kCombo = 15;
// A private message just above WM_USER (0x0400), so it cannot collide with a system message.
constexpr int kPaintNow = 0x0400 + 1;

// Places and sizes are in the pixels of the saved picture, and the test's probes depend on them:
// the OK button at 110, 190 with size 80 by 26 ends at pixel 189, 215. Moving an item means moving
// its probes.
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
// Marked letters: each item beside a twin whose text is written out as it should show.
const RES_DIALOG_ITEM kMarkItems[] = {
    {kResButton, 20, "&Load", 0, 10, 10, 80, 26, 0, 0},
    {kResButton, 21, "Load", 0, 110, 10, 80, 26, 0, 0},
    {kResStatic, 22, "P- && T-wave", 0, 10, 50, 90, 16, 0, 0},
    {kResStatic, 23, "P- & T-wave", 0, 110, 50, 90, 16, 0, 0},
    {kResCheckBox, 24, "&Name:", 0, 10, 80, 90, 18, 0, 0},
    {kResCheckBox, 25, "Name:", 0, 110, 80, 90, 18, 0, 0},
    {kResGroupBox, 26, "Fi&lter", 0, 10, 110, 90, 40, 0, 0},
    {kResGroupBox, 27, "Filter", 0, 110, 110, 90, 40, 0, 0},
};
// The last number must equal the length of the item array. The sizes 300 by 225 and 210 by 160 are
// also what the tests expect of the saved pictures.
const RES_DIALOG kDialogs[] = {{500, "USER", 300, 225, kItems, 8}, {501, "MARKS", 210, 160, kMarkItems, 8}};
const RES_TABLE kTable = {kDialogs, 2, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};

// Where the dialog procedures save the picture. A test sets it before opening its dialog, since
// the procedures get the path in no other way.
std::string g_png;
// Handed out by Proc on each WM_CTLCOLORSTATIC for the text item, so it has to live until the
// dialog has been painted and closed.
HBRUSH g_yellow = nullptr;

// Runs the dialog without a user: initialising fills the items and posts kPaintNow, whose handler
// paints, saves and closes. The value given to EndDialog comes back to the test from
// DialogBoxParam.
INT_PTR Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            for (const char* s : {"SVES", "VES", "ST_ELEV"}) {
                SendDlgItemMessage(dialog, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
                SendDlgItemMessage(dialog, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
            }
            // Indexes count from 0 in the order added: 1 is "VES" in the list, 2 is "ST_ELEV" in
            // the combo box.
            SendDlgItemMessage(dialog, kList, LB_SETCURSEL, 1, 0);
            SendDlgItemMessage(dialog, kCombo, CB_SETCURSEL, 2, 0);
            CheckDlgButton(dialog, kCheck, BST_CHECKED);
            // Posted rather than sent, so painting waits for the message loop and starts only
            // after this handler has returned.
            PostMessage(dialog, kPaintNow, 0, 0);
            return 1;
        case WM_CTLCOLORSTATIC:
            // wParam carries the DC and lParam the item's window. Only the text item gets a red
            // text colour and the yellow brush; for other items the 0 below leaves the default
            // colours.
            if (GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == kText) {
                SetTextColor(reinterpret_cast<HDC>(wParam), RGB(128, 0, 0));
                return reinterpret_cast<INT_PTR>(g_yellow);
            }
            return 0;
        case kPaintNow:
            PaintDialog(dialog, nullptr);
            // Saving has to come before EndDialog, because the test reads only the file once the
            // dialog is gone.
            SaveWindowPng(dialog, g_png);
            EndDialog(dialog, IDOK);
            return 1;
        default:
            (void)wParam;
            return 0;
    }
}

// The dialog's picture as saved, pixel by pixel (0x00RRGGBB), row after row.
std::vector<std::uint32_t> ReadPng(const std::string& file, int* width, int* height) {
    // Cairo returns a surface object even when reading fails, so the status is tested, not the
    // pointer, and the surface is destroyed on both paths. After a failure the size is 0 by 0 and
    // the vector is empty.
    cairo_surface_t* png = cairo_image_surface_create_from_png(file.c_str());
    std::vector<std::uint32_t> out;
    *width = *height = 0;
    if (cairo_surface_status(png) == CAIRO_STATUS_SUCCESS) {
        *width = cairo_image_surface_get_width(png);
        *height = cairo_image_surface_get_height(png);
        const unsigned char* data = cairo_image_surface_get_data(png);
        const int stride = cairo_image_surface_get_stride(png);
        // Rows are stride bytes apart, which may be more than width * 4. The mask drops the top
        // byte, so that only the colour is compared.
        for (int y = 0; y < *height; ++y)
            for (int x = 0; x < *width; ++x)
                out.push_back(*reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF);
    }
    cairo_surface_destroy(png);
    return out;
}

TEST(DialogPaint, ADialogWithItsItemsIsDrawnAndSaved) {
    ResetThreadUi();
    ForgetWindowSurfaces();
    SetProgramResources(&kTable);
    const std::filesystem::path folder = std::filesystem::path(HOLDRIX_BINARY_DIR) / "test-output";
    std::filesystem::create_directories(folder);
    g_png = (folder / "dialog.png").string();
    // A picture left by an earlier run would satisfy the exists check below even if nothing was
    // saved now.
    std::filesystem::remove(g_png);
    g_yellow = CreateSolidBrush(RGB(255, 255, 160));
    ASSERT_EQ(DialogBoxParam(GetModuleHandle(nullptr), 500, nullptr, Proc, 0), IDOK);
    ASSERT_TRUE(std::filesystem::exists(g_png));

    // The dialog is gone; its picture is in the file.
    int w = 0, h = 0;
    const std::vector<std::uint32_t> px = ReadPng(g_png, &w, &h);
    // These stop the test on a wrong or unreadable picture, before the lambda below indexes px
    // without a bounds check.
    ASSERT_EQ(w, 300);
    ASSERT_EQ(h, 225);
    auto pixel = [&](int x, int y) {
        // Rows lie one after another: pixel (5, 5) is entry 5 * 300 + 5 = 1505. The channels are
        // then put back through RGB, because a COLORREF keeps red in its low byte and the picture
        // keeps blue there.
        const std::uint32_t p = px[static_cast<std::size_t>(y * w + x)];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    };
    EXPECT_EQ(pixel(5, 5), RGB(212, 208, 200));       // the dialog face
    EXPECT_EQ(pixel(288, 12), RGB(255, 255, 160));    // the static's own brush
    EXPECT_EQ(pixel(185, 60), RGB(255, 255, 255));    // inside the edit
    EXPECT_EQ(pixel(11, 55), RGB(128, 128, 128));     // the edit's sunken edge
    EXPECT_EQ(pixel(135, 130), RGB(10, 36, 106));     // the selected list row
    EXPECT_EQ(pixel(110, 200), RGB(255, 255, 255));   // the OK button's raised edge
    EXPECT_EQ(pixel(189, 215), RGB(64, 64, 64));
    // The static's text is wrapped onto a second line, in the red the procedure set.
    auto reddish = [&](int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = 10; x < 290; ++x) {
                const COLORREF c = pixel(x, y);
                // The text colour (128, 0, 0) passes both conditions; the yellow ground (255, 255,
                // 160) fails both, so only text pixels are counted.
                n += GetRValue(c) > GetGValue(c) + 60 && GetBValue(c) < 100 ? 1 : 0;
            }
        }
        return n;
    };
    // The static covers rows 10 to 49: one line of text in each of the first two bands, and no
    // third line from row 40 on.
    EXPECT_GT(reddish(10, 22), 20);
    EXPECT_GT(reddish(23, 36), 20);
    EXPECT_EQ(reddish(40, 50), 0);
    DeleteObject(g_yellow);
    SetProgramResources(nullptr);
    ResetThreadUi();
}

// Same course as Proc, but with nothing to fill in: one style change, then paint, save and close.
INT_PTR MarksProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: {
            // The twin static shows its text as it stands.
            HWND plain = GetDlgItem(dialog, 23);
            // Without SS_NOPREFIX the single '&' of "P- & T-wave" would itself be read as a mark,
            // and the twin could not serve as the model for "&&". The OR keeps the style bits
            // already set.
            SetWindowLongPtr(plain, GWL_STYLE, GetWindowLongPtr(plain, GWL_STYLE) | SS_NOPREFIX);
            PostMessage(dialog, kPaintNow, 0, 0);
            return 1;
        }
        case kPaintNow:
            PaintDialog(dialog, nullptr);
            SaveWindowPng(dialog, g_png);
            EndDialog(dialog, IDOK);
            return 1;
        default:
            return 0;
    }
}

TEST(DialogPaint, MarkedLettersAreUnderlinedAndTheMarksNotShown) {
    ResetThreadUi();
    ForgetWindowSurfaces();
    SetProgramResources(&kTable);
    const std::filesystem::path folder = std::filesystem::path(HOLDRIX_BINARY_DIR) / "test-output";
    std::filesystem::create_directories(folder);
    g_png = (folder / "dialog-marks.png").string();
    std::filesystem::remove(g_png);
    ASSERT_EQ(DialogBoxParam(GetModuleHandle(nullptr), 501, nullptr, MarksProc, 0), IDOK);
    int w = 0, h = 0;
    const std::vector<std::uint32_t> px = ReadPng(g_png, &w, &h);
    ASSERT_EQ(w, 210);
    ASSERT_EQ(h, 160);
    // Each item against its twin 100 pixels to the right: the rows that differ, and how many
    // pixels of them.
    struct Case {
        const char* what;
        int top, bottom;
        bool underlined;
    };
    // The rows are those of the items in kMarkItems, for example 10 + 26 = 36 for the button. The
    // group box is compared only down to row 126, the part around its caption.
    const Case cases[] = {{"button &Load", 10, 36, true},
                          {"static P- && T-wave", 50, 66, false},
                          {"check box &Name:", 80, 98, true},
                          {"group box Fi&lter", 110, 126, true}};
    for (const Case& c : cases) {
        std::vector<int> rows;
        int differing = 0;
        for (int y = c.top; y < c.bottom; ++y) {
            int n = 0;
            // Columns 10 to 99 are set against 110 to 199 in the same row; each unequal pair adds
            // 1.
            for (int x = 10; x < 100; ++x) n += px[y * w + x] != px[y * w + x + 100];
            if (n) rows.push_back(y);
            differing += n;
        }
        if (!c.underlined) {
            // "&&" shows one '&', as its twin does.
            EXPECT_EQ(differing, 0) << c.what;
            continue;
        }
        // The underline: one row under the text, a letter wide; nothing else differs.
        ASSERT_EQ(rows.size(), 1u) << c.what;
        EXPECT_GE(differing, 2) << c.what;
        EXPECT_LE(differing, 12) << c.what;
    }
    SetProgramResources(nullptr);
    ResetThreadUi();
}

}  // namespace
