// The shipped logo bitmap and the service panel that shows it, bitmap files that do not fit
// refused, and the title screen, which says nothing of a missing printer.
#include <gtest/gtest.h>

#include <filesystem>

#include "holdrix/base/page_primitives.h"
#include "holdrix/reports/logo_bitmap.h"
#include "holdrix/reports/print_preview.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/window_paint.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "report_fixture.h"

namespace {

namespace fs = std::filesystem;

// Logo() names through the fixture's root the same file the tests pass to the loader as
// "..\BMP\cv06.bmp". The tests delete and overwrite that file, so this works only while both
// spellings lead to one place.
class LogoAndTitleTest : public reporttest::ReportFixture {
protected:
    fs::path Logo() const { return Root() / "BMP" / "cv06.bmp"; }
};

TEST_F(LogoAndTitleTest, ShippedLogoLoadsAndThePanelShowsIt) {
    std::vector<std::uint8_t> pixels;
    // GetLogoBitmapInfo takes no bitmap and answers for what was loaded, so the load has to
    // succeed before the size is read. Three bytes a pixel make rows of 660 bytes, already a
    // multiple of 4, so no padding enters the expected 108,900 bytes.
    ASSERT_TRUE(LoadLogoBitmap("..\\BMP\\cv06.bmp", &pixels));
    EXPECT_EQ(GetLogoBitmapInfo().bmiHeader.biWidth, 220);
    EXPECT_EQ(GetLogoBitmapInfo().bmiHeader.biHeight, 165);
    EXPECT_EQ(pixels.size(), 220u * 3 * 165);

    plat::HBITMAP target = plat::CreateBitmapOfSize(300, 220, plat::RGB(255, 255, 255));
    plat::HDC dc = plat::CreateCompatibleDC(nullptr);
    plat::HGDIOBJ old = plat::SelectObject(dc, target);
    EXPECT_EQ(DrawLogoPanel(nullptr, dc, 6015), 1);
    // The pupil of the drawing (its centre at 100, 92 of the picture) lies at (6, 5) on.
    EXPECT_EQ(plat::GetPixel(dc, 106, 97), plat::RGB(0x10, 0x50, 0xC8));
    // Left of and above the picture's corner at (6, 5), so the panel must leave the white ground
    // alone here.
    EXPECT_EQ(plat::GetPixel(dc, 3, 3), plat::RGB(255, 255, 255));
    // "SN / 6015" below it.
    bool inked = false;
    // The picture ends at y = 5 + 165 = 170, so a pixel that is not white in this strip comes from
    // the caption. Only the presence of ink is checked, not the letters.
    for (int y = 178; y < 200 && !inked; ++y)
        for (int x = 45; x < 120 && !inked; ++x) inked = plat::GetPixel(dc, x, y) != plat::RGB(255, 255, 255);
    EXPECT_TRUE(inked);
    const fs::path out = fs::path(HOLDRIX_BINARY_DIR) / "test-output";
    fs::create_directories(out);
    EXPECT_TRUE(plat::SaveBitmapPng(target, (out / "logo_panel.png").string()));
    // The bitmap is saved first, then taken out of the DC, because GDI does not delete a bitmap
    // that is still selected.
    plat::SelectObject(dc, old);
    plat::DeleteDC(dc);
    plat::DeleteObject(target);

    fs::remove(Logo());
    EXPECT_EQ(DrawLogoPanel(nullptr, nullptr, 1), 0);  // no file: nothing drawn
}

TEST_F(LogoAndTitleTest, BitmapThatDoesNotFitItsFileIsRefused) {
    const std::string good = testsupport::ReadWholeFile(Logo());
    // Copy of the good file with one header field overwritten, low byte first as BMP stores it:
    // 100000 over 4 bytes becomes A0 86 01 00. The offsets used below are 10 for the start of the
    // pixels, 18 width, 22 height, 28 bits a pixel and 30 compression.
    auto with = [&](std::size_t at, std::uint32_t value, int bytes) {
        std::string b = good;
        for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<char>(value >> (8 * i));
        return b;
    };
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"pixels cut short", good.substr(0, good.size() - 1)},
        {"only the heads", good.substr(0, 54)},
        {"shorter than its heads", good.substr(0, 30)},
        {"wrong magic", with(0, 'X', 1)},
        {"absurd width", with(18, 100000, 4)},
        {"width 0", with(18, 0, 4)},
        {"more pixels than the limit", with(22, 3000, 4)},
        {"8 bits a pixel", with(28, 8, 2)},
        {"compressed", with(30, 1, 4)},
        {"pixels before the heads' end", with(10, 20, 4)},
        {"pixels past the end", with(10, 60, 4)},
    };
    // Each case replaces the logo on disk and starts from an empty pixel vector, so no case
    // depends on the one before it.
    for (const auto& c : cases) {
        testsupport::WriteWholeFile(Logo(), c.bytes);
        std::vector<std::uint8_t> pixels;
        EXPECT_FALSE(LoadLogoBitmap("..\\BMP\\cv06.bmp", &pixels)) << c.what;
    }
}

// Leaves every message to the default handling, so the title screen is drawn just by the test's
// own calls to PaintIdleScreen.
plat::LRESULT TitleProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    return plat::DefWindowProc(hwnd, message, wParam, lParam);
}

// A station without a printer is told so when it prints, not by the title screen.
TEST_F(LogoAndTitleTest, TitleScreenSaysNothingOfAMissingPrinterAndPaints) {
    plat::ResetThreadUi();
    plat::ForgetWindowSurfaces();
    // Screen size, window surfaces and thread UI state outlive a test. The size is kept here and
    // put back at the end, and the other two are reset at both ends.
    int screenWidth = 0, screenHeight = 0;
    plat::GetScreenSize(&screenWidth, &screenHeight);
    plat::SetScreenSize(1024, 768);
    plat::WNDCLASS cls;
    cls.lpfnWndProc = TitleProc;
    cls.lpszClassName = "TestTitleClass";
    // Registered only when the class name is not known yet, so running the test again in one
    // process does not register it twice.
    if (!plat::GetClassInfo(cls.lpszClassName, &cls)) plat::RegisterClass(cls);
    plat::HWND window = plat::CreateWindow("TestTitleClass", "", plat::WS_POPUP | plat::WS_VISIBLE, 0, 0, 1024, 768,
                                           nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // A [windows] section without entries names no default printer, which is the state under test.
    testsupport::WriteWholeFile(Root() / "params" / "win.ini", "[windows]\n");
    // Drops the boxes shown so far, so the check after the two paints counts theirs alone.
    plat::TakeShownMessageBoxes();
    plat::HDC dc = plat::GetDC(window);
    PaintIdleScreen(window, dc);
    PaintIdleScreen(window, dc);
    EXPECT_TRUE(plat::TakeShownMessageBoxes().empty());
    // The banner of a 1,024-pixel screen at (120, 220), 771 x 300, and the logo pattern.
    EXPECT_EQ(plat::GetPixel(dc, 125, 225), ReportColor(55));
    // The banner's last column, 120 + 770 = 890, halfway down its 300 pixels.
    EXPECT_EQ(plat::GetPixel(dc, 120 + 770, 220 + 150), ReportColor(59));
    // A point of the logo given in thousandths of the 300-pixel height: 183 right and 168 down, so
    // (303, 388).
    EXPECT_EQ(plat::GetPixel(dc, 120 + 610 * 300 / 1000, 220 + 560 * 300 / 1000), ReportColor(57));
    // Rows of u = (768 - 90) / 11 = 61 pixels from y = 63: the last one from 673.
    bool pattern = false;
    // Row 11 starts at 63 + 10 x 61 = 673, and y = 707 runs through its middle. The whole width is
    // searched, so the check does not depend on where along the row the pattern has its ink.
    for (int x = 0; x < 1024 && !pattern; ++x) pattern = plat::GetPixel(dc, x, 707) == ReportColor(61);  // the last of the 11 rows
    EXPECT_TRUE(pattern);
    const fs::path out = fs::path(HOLDRIX_BINARY_DIR) / "test-output";
    fs::create_directories(out);
    EXPECT_TRUE(plat::SaveWindowPng(window, (out / "title_screen.png").string()));
    plat::ReleaseDC(window, dc);
    plat::DestroyWindow(window);
    plat::SetScreenSize(screenWidth, screenHeight);
    plat::ResetThreadUi();
    plat::ForgetWindowSurfaces();
}

}  // namespace
