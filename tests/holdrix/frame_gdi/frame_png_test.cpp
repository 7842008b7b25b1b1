// A main window with its toolbar and status line painted headless and saved as a PNG:
// <build>/test-output/frame_window.png.
#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>

#include "frame_window_fixture.h"
#include "holdrix/base/toolbar_bitmap_cache.h"
#include "holdrix/resources/toolbar_pictures.h"

using namespace frametest;

namespace {

// Builds a complete frame on the fixture's main window, lets it paint and saves the result as a
// PNG. The buttons are laid out from left to right, the status items get their contents, and Pump
// then delivers the waiting paint messages before anything is read back. The saved file is checked
// for loading and for its size, while the colours are read from the window's own surface.
TEST_F(FrameWindowTest, TheMainWindowWithToolbarAndStatusLineIsSavedAsPng) {
    CreateToolbarBitmapCache();
    TOOLBAR_TYPE* toolbar = CreateToolbar(nullptr, main_);
    plat::POINT next{4, 0};
    const struct {
        ToolbarPicture picture;
        int id;
        int state;
        plat::LPARAM value;
    } buttons[] = {
        {kPictureOpenRecord, 4091, kButtonUp, 1},  {kPictureReadRecorder, 4092, kButtonUp, 0},
        {kPicturePrint, 4096, kButtonDisabled, 0}, {kPicturePreview, 4097, kButtonUp, 2},
        {kPictureTrends, 4101, kButtonDown, 0},    {kPictureEcgStrip, 4099, kButtonUp, 0},
        {kPictureEventTable, 4098, kButtonUp, 0},  {kPictureHrvBars, 4102, kButtonUp, 0},
        {kPicturePrevious, 2398, kButtonUp, 0},    {kPictureNext, 2399, kButtonUp, 0},
        {kPictureAnalysis, 4087, kButtonUp, 0},    {kPictureHelp, 4052, kButtonUp, 0},
        {kPictureExit, 4093, kButtonUp, 0},
    };
    int x = 6;
    for (const auto& b : buttons) {
        ASSERT_EQ(AddToolbarButton(toolbar, nullptr, b.id, b.value, kPushButton, b.state,
                                   ToolbarBitmapId(b.picture, 0), ToolbarBitmapId(b.picture, 1),
                                   ToolbarBitmapId(b.picture, 2), x, 3, &next),
                  1);
        // The call hands back the position in next, and a gap of 3 is added: a next.x of 30 puts
        // the following button at 33.
        x = next.x + 3;
    }
    // After the loop x already includes the last gap, so the caption starts 13 to the right of the
    // final next.x.
    toolbar->captions = new TOOLBAR_CAPTION[2]{{x + 10, 8, 1, "Holdrix"}, {0, 0, 0, ""}};
    SetToolbarRect(toolbar, 0, 0, 800, toolbar->height);
    ShowToolbar(toolbar, true);
    ASSERT_EQ(CreateFrameChildren(main_), 1);
    SetStatusItem(1, "Read Recorder");
    SetStatusItem(2, 64);
    SetStatusItem(3, " KOVACS JANOS       12-11-2026");
    SetStatusItem(4, "RDET");
    SetStatusItem(5, 0);
    SetStatusItem(6, " 10:15:42 AM");
    Pump();

    const std::filesystem::path folder = std::filesystem::path(HOLDRIX_BINARY_DIR) / "test-output";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "frame_window.png").string();
    ASSERT_TRUE(plat::SaveWindowPng(main_, path));
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    // The size must be that of the window the fixture creates, 800 by 240.
    EXPECT_EQ(cairo_image_surface_get_width(png), 800);
    EXPECT_EQ(cairo_image_surface_get_height(png), 240);
    cairo_surface_destroy(png);
    // The window's class colour between the toolbar and the status line, the toolbar colour
    // beside the buttons, and the status line background below.
    EXPECT_EQ(Pixel(400, 120), 0xC0C0C0u);
    EXPECT_EQ(Pixel(790, 10), SettingsColor(75));
    EXPECT_EQ(Pixel(5, 240 - 10), SettingsColor(72));

    // The toolbar goes before the cache because its buttons were given bitmap ids taken from that
    // cache.
    DestroyToolbar(toolbar);
    FreeToolbarBitmapCache();
}

}  // namespace
