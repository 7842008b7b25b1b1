// The print preview: the fitted view, a click's zoom about its point and back, the zoom
// commands, page stepping, and the preview window's image (sheet, shadow, background).
#include <gtest/gtest.h>

#include <filesystem>

#include "holdrix/base/frame_state.h"
#include "holdrix/reports/print_page.h"
#include "holdrix/reports/print_preview.h"
#include "holdrix/base/page_primitives.h"
#include "holdrix/reports/report_services.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/window_paint.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "report_fixture.h"

namespace {

// The host window passes each message to the default procedure, so the tests drive the preview by
// calling its functions directly, mouse message codes included.
plat::LRESULT PreviewHostProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    return plat::DefWindowProc(hwnd, message, wParam, lParam);
}

// The preview keeps its window, view, page and page count in globals, so each test starts from a
// fresh view on page 0 and clears them afterwards. The 600 x 500 popup is the client area from
// which the expected origins below are worked out.
class PrintPreviewTest : public reporttest::ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        plat::ResetThreadUi();
        plat::ForgetWindowSurfaces();
        plat::WNDCLASS cls;
        // A window class can be registered only once under a name, and an earlier test may have
        // left this one registered.
        if (!plat::GetClassInfo("TestPreviewHost", &cls)) {
            cls.lpfnWndProc = PreviewHostProc;
            cls.lpszClassName = "TestPreviewHost";
            plat::RegisterClass(cls);
        }
        PreviewWindow = plat::CreateWindow("TestPreviewHost", "", plat::WS_POPUP | plat::WS_VISIBLE, 0, 0, 600, 500,
                                           nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(PreviewWindow, nullptr);
        PreviewView = PREVIEW_VIEW{};
        PreviewPage = 0;
        PrintOptions.currentSet = 2;  // 'C': four pages
    }
    void TearDown() override {
        // The window goes first, while the thread's UI state and the base fixture it was created
        // under still exist.
        plat::DestroyWindow(PreviewWindow);
        PreviewWindow = nullptr;
        PreviewView = PREVIEW_VIEW{};
        PreviewPage = 0;
        PreviewPageCount = 0;
        plat::ResetThreadUi();
        plat::ForgetWindowSurfaces();
        ReportFixture::TearDown();
    }
};

TEST_F(PrintPreviewTest, FirstPreviewFitsAndAClickZoomsAboutItsPointThenFitsAgain) {
    PRINT_PAGE_TYPE page;
    CreatePrintPage(&page, 1);  // the very first use fits the view
    EXPECT_EQ(PreviewView.zoomState, kZoomFitted);
    EXPECT_EQ(page.zoom, 40);
    EXPECT_EQ(PreviewView.clickZoom, 240);
    // Client 600 x 500: x (140 - 300) x 2540 / 40, y (215 - 250) x 2540 / 40, truncated.
    EXPECT_EQ(page.originX, -10160);
    // The exact value is -35 x 63.5 = -2222.5. Integer division cuts towards zero, so -2223 would
    // be wrong here.
    EXPECT_EQ(page.originY, -2222);
    EXPECT_EQ(page.pageCount, 1);

    // This call counts the pages of the report without leaving the current page. The count of 4
    // makes 0 to 3 the valid page indexes.
    EXPECT_EQ(UpdatePrintPreview(0, 1), 1);
    EXPECT_EQ(PreviewPageCount, 4);
    EXPECT_EQ(PreviewPage, 0);

    EXPECT_EQ(PreviewClick(PreviewWindow, 400, 300, plat::WM_LBUTTONUP), 0);  // only a press acts
    EXPECT_EQ(PreviewClick(PreviewWindow, 400, 300, plat::WM_LBUTTONDOWN), 1);
    EXPECT_EQ(PreviewView.zoomState, kZoomZoomed);
    EXPECT_EQ(PreviewView.currentZoom, 240);
    // ((240 x 280 / 40) / 2 - 300) x 2540 / 240 + (400 - 300) x 2540 / 40
    EXPECT_EQ(PreviewView.originX, 5715 + 6350);
    // ((240 x 430 / 40) / 2 - 250) x 2540 / 240 + (300 - 250) x 2540 / 40
    EXPECT_EQ(PreviewView.originY, 11006 + 3175);
    // The click back ignores its point: at (10, 10) the view returns to the same origins as the
    // first fit.
    EXPECT_EQ(PreviewClick(PreviewWindow, 10, 10, plat::WM_LBUTTONDOWN), 1);
    EXPECT_EQ(PreviewView.zoomState, kZoomFitted);
    EXPECT_EQ(PreviewView.currentZoom, 40);
    EXPECT_EQ(PreviewView.originX, -10160);
    EXPECT_EQ(PreviewView.originY, -2222);
}

TEST_F(PrintPreviewTest, ZoomCommandsChooseTheClickZoomAndFit) {
    PreviewView.clickZoom = 240;
    // Command 4039 moves the click zoom one step on from 240, and after 600 it wraps round to 40.
    const int expected[] = {400, 600, 40, 100};
    for (int zoom : expected) {
        // The view is put back to zoomed in each round, to show that the command itself fits it.
        // The new zoom is only stored for the next click, so currentZoom stays 40.
        PreviewView.zoomState = kZoomZoomed;
        PreviewView.currentZoom = 240;
        PreviewZoom(4039);
        EXPECT_EQ(PreviewView.clickZoom, zoom);
        EXPECT_EQ(PreviewView.zoomState, kZoomFitted);
        EXPECT_EQ(PreviewView.currentZoom, 40);
        EXPECT_EQ(PreviewView.originX, -10160);
    }
    const int direct[] = {40, 100, 240, 400, 600};
    for (int i = 0; i < 5; ++i) {
        PreviewZoom(4030 + i);
        EXPECT_EQ(PreviewView.clickZoom, direct[i]);
    }
    PreviewView.clickZoom = 333;  // any other value steps to 40
    PreviewZoom(4039);
    EXPECT_EQ(PreviewView.clickZoom, 40);
    PreviewZoom(4036);  // other ids of the range leave it
    EXPECT_EQ(PreviewView.clickZoom, 40);
}

TEST_F(PrintPreviewTest, PagesStepOnlyWithinTheReportWhileShown) {
    UpdatePrintPreview(0, 1);
    // The page count is known by now, so only previewState, still 0, holds this step back.
    PreviewGotoPage(2);
    EXPECT_EQ(PreviewPage, 0);  // the preview is not shown
    doc_.previewState = 1;
    PreviewPrevPage();
    EXPECT_EQ(PreviewPage, 0);
    PreviewGotoPage(3);
    EXPECT_EQ(PreviewPage, 3);
    PreviewNextPage();
    EXPECT_EQ(PreviewPage, 3);
    // Index 4 equals the page count and is refused; the page stays at 3 instead of being clamped
    // or wrapped.
    PreviewGotoPage(4);
    EXPECT_EQ(PreviewPage, 3);
    PreviewPrevPage();
    EXPECT_EQ(PreviewPage, 2);
    HidePrintPreview();
    EXPECT_EQ(doc_.previewState, 0);
    EXPECT_FALSE(plat::IsWindowVisible(PreviewWindow));
}

TEST_F(PrintPreviewTest, WindowShowsTheSheetOnItsShadow) {
    // The order matters: the count makes page 1 a valid target, and the shown state lets
    // PreviewGotoPage act. Index 1 is the second page, hence the name of the image.
    UpdatePrintPreview(0, 1);
    doc_.previewState = 1;
    PreviewGotoPage(1);
    ASSERT_EQ(UpdatePrintPreview(1, 0), 1);
    EXPECT_EQ(doc_.previewState, 1);
    const std::filesystem::path out = std::filesystem::path(HOLDRIX_BINARY_DIR) / "test-output";
    std::filesystem::create_directories(out);
    const std::string png = (out / "print_preview_page_2.png").string();
    ASSERT_TRUE(plat::SaveWindowPng(PreviewWindow, png));
    plat::HDC dc = plat::GetDC(PreviewWindow);
    // Page units to pixels: (unit - origin) x 38 / 2540 (96 dpi at 40 %).
    auto px = [](int units, int origin) { return (units - origin) * 38 / 2540; };
    // Takes millimetres on the page, 100 units each. For x = 100 mm, (10000 + 10160) x 38 / 2540
    // gives pixel 301, near the middle of the 600 wide client.
    auto at = [&](int xMm, int yMm) {
        return plat::GetPixel(dc, px(xMm * 100, PreviewView.originX), px(yMm * 100, PreviewView.originY));
    };
    EXPECT_EQ(at(100, 150), ReportColor(78));  // the sheet
    EXPECT_EQ(at(212, 200), ReportColor(79));  // its shadow on the right
    EXPECT_EQ(at(100, 298), ReportColor(79));  // and below
    EXPECT_EQ(at(230, 200), ReportColor(60));  // the window's background
    // The header box's top edge is inked along its length (the page is drawn on the sheet).
    int inked = 0;
    // Sixteen columns, 30 to 180 mm, are each probed on three rows around pixel row 43, which
    // allows for a pixel of rounding. A line one pixel thick already gives 16 hits.
    for (int xMm = 30; xMm < 190; xMm += 10)
        for (int dy = -1; dy <= 1; ++dy)
            inked += plat::GetPixel(dc, px(xMm * 100, PreviewView.originX), px(700, PreviewView.originY) + dy) !=
                     ReportColor(78);
    EXPECT_GE(inked, 16);
    plat::ReleaseDC(PreviewWindow, dc);
}

}  // namespace
