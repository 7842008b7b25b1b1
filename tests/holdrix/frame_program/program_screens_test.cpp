// The program's screens through a whole run: Open Data on MIT-BIH record 100 with snapshots
// of the copy dialog as the recording's working copy is read (its owner-drawn bar), of the
// analysis dialog and the main window while the analysis runs, and after it.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "png_image.h"
#include "program_run.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

struct Png : testsupport::PngImage {
    using PngImage::PngImage;
    // Pixels of the rows [top, bottom) for which `test` holds.
    template <typename Test>
    int Count(int top, int bottom, Test test) const {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < width(); ++x) n += test(at(x, y)) ? 1 : 0;
        return n;
    }
    int Distinct(int top, int bottom) const {
        std::uint32_t first = at(0, top);
        return Count(top, bottom, [&](std::uint32_t p) { return p != first; });
    }
};

// The bar of the status line: a strongly blue pixel.
bool BarPixel(std::uint32_t p) { return (p & 0xFF) > 150 && ((p >> 16) & 0xFF) < 60 && ((p >> 8) & 0xFF) < 60; }

TEST(HoldrixScreens, OpenDataShowsTheAnalysisAndAnIntactMainWindow) {
    const std::string shared = testsupport::SharedDataDir();
    if (!fs::exists(fs::path(shared) / "mitdb" / "100.hea")) GTEST_SKIP() << "no MIT-BIH data in " << shared;
    testsupport::ScratchDir dir;
    const fs::path release = testsupport::InstallRuntimeTree(dir.path());
    const std::string convert = "'" + std::string(HOLDRIX_BINARY_DIR) + "/bin/hx-wfdb2rec' '" + shared +
                                "/mitdb/100' '" + (dir.path() / "data").string() + "' > '" +
                                (dir.path() / "convert.out").string() + "' 2>&1";
    ASSERT_EQ(std::system(convert.c_str()), 0) << testsupport::ReadWholeFile(dir.path() / "convert.out");
    // The record browser lists a recording that names its patient.
    const std::string tag = "'" + std::string(HOLDRIX_BINARY_DIR) + "/bin/hx-records' tag '" +
                            (dir.path() / "data" / "100.X00").string() + "' 100";
    ASSERT_EQ(std::system(tag.c_str()), 0);
    testsupport::WriteWholeFile(release / "screens.script",
                                "timeout 300000\n"
                                "command 4091\n"
                                "dialog 744\n"
                                "click 1\n"
                                "closing 357 copy.png\n"
                                "dialog 101\n"
                                "until 1004 Percent: 2\n"
                                "snapshot analysis.png\n"
                                "snapshot main during.png\n"
                                "ended 101\n"
                                "wait 200\n"
                                "snapshot after.png\n"
                                "command 4093\n");
    ASSERT_EQ(testsupport::RunProgram(release, "--script screens.script"), 0)
        << testsupport::ReadWholeFile(release / "program.out");
    const fs::path output = fs::path(HOLDRIX_BINARY_DIR) / "test-output";
    fs::create_directories(output);
    for (const char* name : {"copy.png", "analysis.png", "during.png", "after.png"}) {
        ASSERT_TRUE(fs::exists(release / name)) << name;
        fs::copy_file(release / name, output / (std::string("program_") + name), fs::copy_options::overwrite_existing);
    }
    // The copy dialog as the read ended: its owner-drawn bar (item 1230, 200 x 12 pixels at
    // 10, 26) filled whole in one colour that is nowhere else in the dialog.
    Png copy(release / "copy.png");
    ASSERT_TRUE(copy.ok());
    ASSERT_EQ(copy.width(), 220);
    const std::uint32_t bar = copy.at(110, 32);
    EXPECT_NE(bar, copy.at(2, 2)) << "the bar differs from the dialog's face";
    int inside = 0;
    for (int y = 26; y < 38; ++y)
        for (int x = 10; x < 210; ++x) inside += copy.at(x, y) == bar ? 1 : 0;
    EXPECT_EQ(inside, 200 * 12);
    EXPECT_EQ(copy.Count(0, copy.height(), [&](std::uint32_t p) { return p == bar; }), 200 * 12);
    Png dialog(release / "analysis.png");
    Png during(release / "during.png");
    Png after(release / "after.png");
    ASSERT_TRUE(dialog.ok() && during.ok() && after.ok());
    // The analysis dialog shows its texts.
    EXPECT_GT(dialog.Count(0, 70, [](std::uint32_t p) { return (p & 0xFFFFFF) < 0x404040; }), 50);
    for (const Png* main : {&during, &after}) {
        ASSERT_EQ(main->width(), 1280);
        const int h = main->height();
        // The toolbar strip at the top and the status line at the bottom are drawn.
        EXPECT_GT(main->Distinct(0, 24), 1000);
        EXPECT_GT(main->Distinct(h - 20, h), 1000);
        // Between them the review panes with their button columns: the buttons' dark
        // letters ("PRT", "X2", the event kinds) are drawn over the panes' faces.
        EXPECT_GT(main->Count(30, h - 30, [](std::uint32_t p) { return p < 0x404040; }), 200);
    }
    // While the analysis runs the status line's bar is part filled, and empty after it.
    const int h = during.height();
    const int duringBar = during.Count(h - 20, h, BarPixel);
    EXPECT_GT(duringBar, 0);
    EXPECT_LT(duringBar, 20 * 110);
    EXPECT_EQ(after.Count(h - 20, h, BarPixel), 0);
}

}  // namespace
