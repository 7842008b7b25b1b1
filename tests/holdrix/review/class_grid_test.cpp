// The class grid (view 30) drawn on its pane: every class cell is closed on all four sides,
// the last column and the last row too, whether the pane's size divides evenly by the grid
// or not.
#include <gtest/gtest.h>

#include "chart_fixture.h"
#include "holdrix/review/class_grid.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/text.h"
#include "platform/gdi/window_paint.h"

namespace reviewtest {
namespace {

constexpr int kClassRecord = 484;

class ClassGridTest : public ChartTest {
protected:
    // A class table of one joint group of 20 records (the largest class, the upper grid's
    // first cell) and 19 single classes: the upper grid's first row is full. Every class is
    // normal, its two outlines flat.
    void WriteClasses() {
        std::uint8_t* table = AddSection(193, 1024 * kClassRecord);
        for (int i = 0; i < 39; ++i) {
            std::uint8_t* r = table + i * kClassRecord;
            PutU32(r, static_cast<std::uint32_t>(i < 20 ? 1000 - i : 100 - i));
            PutU16(r + 14, i < 20 ? 1 : 0xFFFF);
            PutU16(r + 68, 2);
            for (int k = 0; k < 100; ++k) PutU32(r + 84 + 4 * k, 256);
        }
    }
    // The runs of the frame colour along a row or a column of the pane.
    static int Runs(plat::HDC dc, int x, int y, int dx, int dy, int steps, plat::COLORREF colour) {
        int runs = 0;
        bool inside = false;
        for (int i = 0; i < steps; ++i, x += dx, y += dy) {
            const bool on = plat::GetPixel(dc, x, y) == colour;
            runs += on && !inside;
            inside = on;
        }
        return runs;
    }
};

TEST_F(ClassGridTest, EveryCellIsClosedOnItsFourSidesAtTheEdgesOfThePane) {
    WriteClasses();
    Open(8, 0, 60);
    // Even and uneven sizes; the grid's pane is 960 pixels wide at 1024 x 768.
    const struct {
        int w, h;
    } sizes[] = {{400, 300}, {410, 301}, {960, 375}, {1000, 397}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h));
        DRAW_WIN_TYPE* pane = PaneOf(30, size.w, size.h);
        plat::ShowWindow(pane->hwnd, plat::SW_SHOW);
        // A pick of the group's cell fills the lower grid's row with its 20 records.
        pane->upperPick = {size.w / 40, size.h / 6};
        pane->upperPickMessage = plat::WM_LBUTTONUP;
        const plat::COLORREF frame = SettingsColour(1);
        const int row = size.h / 3;
        plat::HDC dc = plat::GetDC(pane->hwnd);
        // On the pane's background, as the paint lays it first.
        const plat::RECT all{0, 0, size.w, size.h};
        plat::SetBkColor(dc, SettingsColour(9));
        plat::ExtTextOut(dc, 0, 0, plat::ETO_OPAQUE, &all, "", 0);
        DrawClassGrid(pane, pane->hwnd, dc);
        ASSERT_EQ(ClassListB.size(), 20u);
        // Across the middle of the upper and the lower row: a left and a right side per
        // cell (the picked cell wears the pick's colour).
        EXPECT_EQ(Runs(dc, 0, row / 2, 1, 0, size.w, frame), 2 * 19);
        EXPECT_EQ(Runs(dc, 0, 2 * row + row / 2, 1, 0, size.w, frame), 2 * 20);
        // Down the last column, through the blank that leads its counts: the top and bottom
        // sides of the upper row's cell and of the lower row's.
        EXPECT_EQ(Runs(dc, size.w - size.w / 20 + 4, 0, 0, 1, size.h, frame), 4);
        plat::ReleaseDC(pane->hwnd, dc);
    }
}

}  // namespace
}  // namespace reviewtest
