// Lines, rectangles, pixels, raster operations, clipping and selections on memory DCs.
#include <gtest/gtest.h>

#include <algorithm>

#include "canvas.h"

using namespace plat;
using gditest::Canvas;

namespace {

const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kRed = RGB(255, 0, 0);

// Each pixel of the canvas is compared, so a stray pixel fails as surely as a missing one.
TEST(GdiLines, OnePixelLinesLandExactlyWhereAskedWithoutTheirEndPoint) {
    struct Case {
        int x0, y0, x1, y1;
        std::vector<POINT> expected;
    };
    // The end point is absent from each list. In the shallow case y is x / 3 rounded to the
    // nearest row: x = 2 gives 0.67, so row 1, and x = 5 gives 1.67, so row 2.
    const Case cases[] = {
        {2, 5, 7, 5, {{2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}}},           // horizontal
        {4, 9, 4, 6, {{4, 9}, {4, 8}, {4, 7}}},                           // vertical, upwards
        {1, 1, 5, 5, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},                   // 45 degrees
        {0, 0, 6, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}}},      // shallow: nearest rows
    };
    for (const Case& c : cases) {
        // A new canvas for each case, so no ink carries over from the line before.
        Canvas canvas(16, 12);
        HPEN pen = CreatePen(PS_SOLID, 1, kRed);
        HGDIOBJ old = SelectObject(canvas.dc, pen);
        MoveToEx(canvas.dc, c.x0, c.y0, nullptr);
        LineTo(canvas.dc, c.x1, c.y1);
        // The old pen goes back first, so that the DC no longer holds the pen being deleted.
        SelectObject(canvas.dc, old);
        DeleteObject(pen);
        int inked = 0;
        for (int y = 0; y < canvas.h; ++y) {
            for (int x = 0; x < canvas.w; ++x) {
                const bool want = std::any_of(c.expected.begin(), c.expected.end(),
                                              [&](const POINT& p) { return p.x == x && p.y == y; });
                EXPECT_EQ(canvas.at(x, y), want ? kRed : RGB(255, 255, 255))
                    << "line " << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1 << " at " << x << "," << y;
                inked += canvas.white(x, y) ? 0 : 1;
            }
        }
        // Also catches a mistake in the table: a point listed twice or lying outside the canvas
        // would make the list longer than the ink.
        EXPECT_EQ(inked, static_cast<int>(c.expected.size()));
    }
}

TEST(GdiLines, PolylineJoinsPointsAndLineToMovesTheCurrentPosition) {
    Canvas canvas(10, 10);
    POINT pts[] = {{1, 1}, {5, 1}, {5, 4}};
    // No pen is selected here, so the DC's initial black pen draws.
    Polyline(canvas.dc, pts, 3);
    EXPECT_EQ(canvas.at(1, 1), kBlack);
    EXPECT_EQ(canvas.at(5, 1), kBlack);  // the corner belongs to the second segment
    EXPECT_EQ(canvas.at(5, 3), kBlack);
    EXPECT_TRUE(canvas.white(5, 4));     // the last point is not drawn

    POINT previous;
    MoveToEx(canvas.dc, 0, 8, nullptr);
    LineTo(canvas.dc, 3, 8);
    // MoveToEx reports the position it replaces. That is (3, 8), the end of the LineTo, even
    // though the pixel there was not drawn.
    MoveToEx(canvas.dc, 0, 0, &previous);
    EXPECT_EQ(previous.x, 3);
    EXPECT_EQ(previous.y, 8);
}

TEST(GdiLines, XorLineDrawnTwiceLeavesTheImageAsItWas) {
    Canvas canvas(20, 20);
    // The band fills rows 5 to 9, so column 3 crosses white at row 2 and blue at row 6; both
    // probes follow the same line.
    RECT band{0, 5, 20, 10};
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(canvas.dc, &band, blue);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(canvas.dc, pen);
    // SetROP2 returns the mode it replaces, which also shows that a new DC starts with R2_COPYPEN.
    EXPECT_EQ(SetROP2(canvas.dc, R2_XORPEN), R2_COPYPEN);
    MoveToEx(canvas.dc, 3, 0, nullptr);
    LineTo(canvas.dc, 3, 20);
    EXPECT_EQ(canvas.at(3, 2), RGB(0, 0, 0));      // white XOR white
    EXPECT_EQ(canvas.at(3, 6), RGB(255, 255, 0));  // white XOR blue
    // The same pen over its own result: black XOR white is white again, and yellow XOR white is
    // blue again.
    MoveToEx(canvas.dc, 3, 0, nullptr);
    LineTo(canvas.dc, 3, 20);
    EXPECT_EQ(canvas.at(3, 2), RGB(255, 255, 255));
    EXPECT_EQ(canvas.at(3, 6), RGB(0, 0, 255));
    // SetPixel is not a line: the raster operation does not apply to it.
    SetPixel(canvas.dc, 8, 8, kRed);
    // Row 8 lies in the blue band, so under XOR red would have come out as RGB(255, 0, 255).
    EXPECT_EQ(canvas.at(8, 8), kRed);
    SelectObject(canvas.dc, old);
    DeleteObject(pen);
    DeleteObject(blue);
}

TEST(GdiShapes, RectangleOutlinesWithThePenAndFillsWithTheBrushRightAndBottomExclusive) {
    Canvas canvas(12, 12);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
    SelectObject(canvas.dc, pen);
    SelectObject(canvas.dc, brush);
    // Covers columns 2 to 7 and rows 3 to 8. The pen takes the outermost ring, which leaves
    // columns 3 to 6 and rows 4 to 7 to the brush.
    Rectangle(canvas.dc, 2, 3, 8, 9);
    EXPECT_EQ(canvas.inked().left, 2);
    EXPECT_EQ(canvas.inked().top, 3);
    EXPECT_EQ(canvas.inked().right, 8);
    EXPECT_EQ(canvas.inked().bottom, 9);
    for (int x = 2; x < 8; ++x) {
        EXPECT_EQ(canvas.at(x, 3), kRed);
        EXPECT_EQ(canvas.at(x, 8), kRed);
    }
    for (int y = 3; y < 9; ++y) {
        EXPECT_EQ(canvas.at(2, y), kRed);
        EXPECT_EQ(canvas.at(7, y), kRed);
    }
    EXPECT_EQ(canvas.at(3, 4), RGB(0, 255, 0));
    EXPECT_EQ(canvas.at(6, 7), RGB(0, 255, 0));

    // Drawn twice in XOR, nothing is left, corners included.
    Canvas xorCanvas(12, 12);
    SelectObject(xorCanvas.dc, pen);
    // With the null brush the inside is left alone, and only the outline takes part in the XOR.
    SelectObject(xorCanvas.dc, GetStockObject(NULL_BRUSH));
    SetROP2(xorCanvas.dc, R2_XORPEN);
    Rectangle(xorCanvas.dc, 2, 3, 8, 9);
    Rectangle(xorCanvas.dc, 2, 3, 8, 9);
    // An image without ink is expected to give a box whose left lies beyond its right.
    EXPECT_GT(xorCanvas.inked().left, xorCanvas.inked().right);
    // The pen is selected in both DCs and the brush in the first only; stock objects replace them
    // before they are deleted.
    SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
    SelectObject(canvas.dc, GetStockObject(WHITE_BRUSH));
    SelectObject(xorCanvas.dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST(GdiShapes, FillRectFrameRectEllipseAndPolygonStayInsideTheirBox) {
    Canvas canvas(40, 40);
    HBRUSH red = CreateSolidBrush(kRed);
    // Covers columns 5 to 14 and rows 6 to 9, as right and bottom are exclusive. Each further
    // shape gets its own canvas, so that the ink measured is its own.
    RECT r{5, 6, 15, 10};
    FillRect(canvas.dc, &r, red);
    EXPECT_EQ(canvas.inked().left, 5);
    EXPECT_EQ(canvas.inked().right, 15);
    EXPECT_EQ(canvas.inked().bottom, 10);

    Canvas frame(20, 20);
    FrameRect(frame.dc, &r, red);
    EXPECT_EQ(frame.at(5, 6), kRed);
    // The last pixel inside the box: the frame runs within r, not around it.
    EXPECT_EQ(frame.at(14, 9), kRed);
    EXPECT_TRUE(frame.white(8, 8));

    Canvas ellipse(40, 40);
    SelectObject(ellipse.dc, red);
    // The box ends before column 30 and row 24, so its middle is near (20, 17), the pixel probed
    // for the fill.
    Ellipse(ellipse.dc, 10, 10, 30, 24);
    const RECT e = ellipse.inked();
    EXPECT_GE(e.left, 10);
    EXPECT_GE(e.top, 10);
    EXPECT_LE(e.right, 30);
    EXPECT_LE(e.bottom, 24);
    EXPECT_EQ(ellipse.at(20, 17), kRed);  // filled
    EXPECT_TRUE(ellipse.white(10, 10));   // corner of the box stays clear

    Canvas polygon(40, 40);
    SelectObject(polygon.dc, red);
    POINT tri[] = {{5, 30}, {20, 5}, {35, 30}};
    Polygon(polygon.dc, tri, 3);
    // At row 20 the sides are 0.6 * 15 = 9 columns from the middle, so the triangle spans about 11
    // to 29 there and (20, 20) is well inside.
    EXPECT_EQ(polygon.at(20, 20), kRed);
    EXPECT_TRUE(polygon.white(6, 6));
    EXPECT_EQ(polygon.at(20, 5), kBlack);  // the outline passes through the vertices
    // Only these two DCs had the brush selected; FillRect and FrameRect take it as an argument and
    // leave the selection alone.
    SelectObject(ellipse.dc, GetStockObject(WHITE_BRUSH));
    SelectObject(polygon.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
}

TEST(GdiPixels, SetAndGetPixelAndTheEdgesOfTheImage) {
    Canvas canvas(8, 8);
    // SetPixel returns the colour it set, or CLR_INVALID outside the image. In an 8 by 8 image 7
    // is the last valid coordinate and 8 the first refused.
    EXPECT_EQ(SetPixel(canvas.dc, 7, 7, kRed), kRed);
    EXPECT_EQ(GetPixel(canvas.dc, 7, 7), kRed);
    EXPECT_EQ(SetPixel(canvas.dc, 8, 0, kRed), CLR_INVALID);
    EXPECT_EQ(SetPixel(canvas.dc, -1, 0, kRed), CLR_INVALID);
    EXPECT_EQ(GetPixel(canvas.dc, 0, 8), CLR_INVALID);
    // A line running off the image is cut, not wrapped.
    MoveToEx(canvas.dc, -5, 2, nullptr);
    LineTo(canvas.dc, 20, 2);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(canvas.at(x, 2), kBlack);
    // Ink carried over the right edge would turn up at the start of the next row.
    EXPECT_TRUE(canvas.white(0, 3));
}

// The clipping has to be computed: walking two thousand million steps to find the few visible
// pixels would take far too long.
TEST(GdiLines, ALineFromFarOutsideIsCutToTheImage) {
    Canvas canvas(50, 20);
    MoveToEx(canvas.dc, -1000000000, 7, nullptr);
    LineTo(canvas.dc, 1000000000, 7);
    MoveToEx(canvas.dc, 25, -2000000000, nullptr);
    // The distance here is 4000000000, more than a 32-bit int holds, while the 2000000000 of the
    // horizontal line still fits. Arithmetic on such lines needs a wider type.
    LineTo(canvas.dc, 25, 2000000000);
    for (int x = 0; x < 50; ++x) EXPECT_EQ(canvas.at(x, 7), kBlack);
    for (int y = 0; y < 20; ++y) EXPECT_EQ(canvas.at(25, y), kBlack);
    // The neighbouring row and column stay white, so cutting the lines has neither shifted nor
    // thickened them.
    EXPECT_TRUE(canvas.white(0, 6));
    EXPECT_TRUE(canvas.white(24, 0));
    // Entirely outside: nothing.
    MoveToEx(canvas.dc, -1000000000, -5, nullptr);
    LineTo(canvas.dc, 1000000000, -5);
    EXPECT_TRUE(canvas.white(10, 0));
}

TEST(GdiObjects, ImagesBeyondTheLayersLimitAreRefused) {
    EXPECT_EQ(CreateBitmapOfSize(32768, 32768, 0), nullptr);
    EXPECT_EQ(CreateBitmapOfSize(-1, 10, 0), nullptr);
    // Only 400000 pixels in all, yet refused: the length of a side is limited, not just the area.
    EXPECT_EQ(CreateImageSurface(40000, 10, 0), nullptr);
    // A size of 0 by 0 is valid, unlike a negative one. It gives a real handle that reports its
    // size and has to be deleted.
    HBITMAP empty = CreateBitmapOfSize(0, 0, 0);
    ASSERT_NE(empty, nullptr);
    SIZE size;
    EXPECT_TRUE(GetBitmapSize(empty, &size));
    EXPECT_EQ(size.cx, 0);
    DeleteObject(empty);
}

TEST(GdiClip, IntersectClipRectKeepsDrawingInsideAndSelectClipRgnNullLiftsIt) {
    Canvas canvas(20, 20);
    // SIMPLEREGION says that the resulting clip is a single rectangle.
    EXPECT_EQ(IntersectClipRect(canvas.dc, 5, 5, 10, 10), SIMPLEREGION);
    RECT all{0, 0, 20, 20};
    HBRUSH red = CreateSolidBrush(kRed);
    // The fill asks for all 20 by 20 pixels; only rows and columns 5 to 9 may change.
    FillRect(canvas.dc, &all, red);
    RECT inked = canvas.inked();
    EXPECT_EQ(inked.left, 5);
    EXPECT_EQ(inked.top, 5);
    EXPECT_EQ(inked.right, 10);
    EXPECT_EQ(inked.bottom, 10);
    RECT box;
    GetClipBox(canvas.dc, &box);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.right, 10);
    // A null region removes the clip altogether, so the same fill now reaches (0, 0).
    SelectClipRgn(canvas.dc, nullptr);
    FillRect(canvas.dc, &all, red);
    EXPECT_EQ(canvas.at(0, 0), kRed);
    DeleteObject(red);
}

TEST(GdiSelections, APainterSelectingItsOwnPenAndBrushRestoresThePreviousOnes) {
    Canvas canvas(10, 10);
    HPEN framePen = CreatePen(PS_SOLID, 1, kRed);
    HBRUSH frameBrush = CreateSolidBrush(RGB(0, 0, 255));
    SelectObject(canvas.dc, framePen);
    SelectObject(canvas.dc, frameBrush);

    // The painter selects its own objects and puts back what it replaced.
    HPEN own = CreatePen(PS_DOT, 1, RGB(0, 128, 0));
    HBRUSH ownBrush = CreateSolidBrush(RGB(1, 2, 3));
    // SelectObject returns the previous object of the same kind, so the pen and the brush are
    // saved and put back independently of each other.
    HGDIOBJ oldPen = SelectObject(canvas.dc, own);
    HGDIOBJ oldBrush = SelectObject(canvas.dc, ownBrush);
    EXPECT_EQ(oldPen, framePen);
    EXPECT_EQ(oldBrush, frameBrush);
    Rectangle(canvas.dc, 0, 0, 5, 5);
    // Putting the old pen back returns the painter's own, which proves that it was the one
    // selected in between.
    EXPECT_EQ(SelectObject(canvas.dc, oldPen), own);
    EXPECT_EQ(SelectObject(canvas.dc, oldBrush), ownBrush);
    EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_PEN), framePen);
    EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_BRUSH), frameBrush);

    // SaveDC and RestoreDC bring back selections, colours and mapping together.
    const int depth = SaveDC(canvas.dc);
    SelectObject(canvas.dc, own);
    SetTextColor(canvas.dc, kRed);
    SetMapMode(canvas.dc, MM_ANISOTROPIC);
    EXPECT_TRUE(RestoreDC(canvas.dc, depth));
    EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_PEN), framePen);
    EXPECT_EQ(GetTextColor(canvas.dc), RGB(0, 0, 0));
    EXPECT_EQ(GetMapMode(canvas.dc), MM_TEXT);
    EXPECT_FALSE(RestoreDC(canvas.dc, -1));  // nothing left to restore

    // Stock objects take the place of the frame's pen and brush, so none of the four is still
    // selected when it is deleted.
    SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
    SelectObject(canvas.dc, GetStockObject(WHITE_BRUSH));
    EXPECT_TRUE(DeleteObject(own));
    EXPECT_TRUE(DeleteObject(ownBrush));
    EXPECT_TRUE(DeleteObject(framePen));
    EXPECT_TRUE(DeleteObject(frameBrush));
}

TEST(GdiObjects, DeleteRefusesStockStaleAndSelectedBitmapsAndDrawingSurvivesADeletedPen) {
    EXPECT_FALSE(DeleteObject(GetStockObject(BLACK_PEN)));
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    EXPECT_EQ(GetObjectColor(pen), kRed);
    Canvas canvas(10, 10);
    SelectObject(canvas.dc, pen);
    // A painter that deletes its pen while it is still selected: the DC draws on with
    // the pen as it was instead of reading freed memory.
    EXPECT_TRUE(DeleteObject(pen));
    // The handle is stale after the first call, and a second delete reports failure.
    EXPECT_FALSE(DeleteObject(pen));
    MoveToEx(canvas.dc, 0, 0, nullptr);
    LineTo(canvas.dc, 5, 0);
    EXPECT_EQ(canvas.at(2, 0), kRed);
    // Bitmaps follow another rule than pens: while a DC draws into one, deleting it is refused.
    EXPECT_FALSE(DeleteObject(canvas.bitmap));  // still selected
    // The address of the canvas stands for any value that was never handed out as a handle: it
    // gives a null result.
    EXPECT_EQ(SelectObject(canvas.dc, reinterpret_cast<HGDIOBJ>(&canvas)), nullptr);  // unknown handle
}

TEST(GdiMapping, AnisotropicPageUnitsMapToPixelsAndBack) {
    Canvas canvas(100, 100);
    SetMapMode(canvas.dc, MM_ANISOTROPIC);
    SetWindowExtEx(canvas.dc, 2540, 2540, nullptr);
    SetViewportExtEx(canvas.dc, 96, 96, nullptr);
    SetWindowOrgEx(canvas.dc, 1000, 0, nullptr);
    // Device x is (x - 1000) * 96 / 2540 and device y is y * 96 / 2540. So 3540 gives 2540 * 96 /
    // 2540 = 96, and 1270 gives 48.
    POINT p[2] = {{1000, 2540}, {3540, 1270}};
    LPtoDP(canvas.dc, p, 2);
    EXPECT_EQ(p[0].x, 0);
    EXPECT_EQ(p[0].y, 96);
    EXPECT_EQ(p[1].x, 96);
    EXPECT_EQ(p[1].y, 48);
    DPtoLP(canvas.dc, p, 2);
    EXPECT_EQ(p[1].x, 3540);
    EXPECT_EQ(p[1].y, 1270);
    // A zero extent would divide by zero: refused, the mapping stays.
    EXPECT_FALSE(SetWindowExtEx(canvas.dc, 0, 10, nullptr));
    MoveToEx(canvas.dc, 1000, 1270, nullptr);
    // Landing on device row 48 shows that the refused extent left the earlier mapping in force.
    LineTo(canvas.dc, 3540, 1270);
    EXPECT_EQ(canvas.at(10, 48), kBlack);
    EXPECT_TRUE(canvas.white(10, 47));

    // Isotropic keeps one scale: the wider viewport extent shrinks.
    Canvas iso(10, 10);
    SetMapMode(iso.dc, MM_ISOTROPIC);
    SetWindowExtEx(iso.dc, 100, 100, nullptr);
    // The scales asked for are 50 / 100 = 0.5 and 20 / 100 = 0.2. The smaller serves both axes, so
    // 100 units become 20 pixels each way.
    SetViewportExtEx(iso.dc, 50, 20, nullptr);
    POINT q{100, 100};
    LPtoDP(iso.dc, &q, 1);
    EXPECT_EQ(q.x, 20);
    EXPECT_EQ(q.y, 20);
}

// A surface nothing drew on yet keeps its colour through a resize, in the new colour where
// it grew when that differs, and takes drawing afterwards as any other.
TEST(GdiSurface, AnUntouchedSurfaceKeepsItsColourThroughResizes) {
    const COLORREF white = RGB(255, 255, 255), grey = RGB(128, 128, 128);
    HSURFACE surface = CreateImageSurface(40, 30, white);
    EXPECT_TRUE(ResizeImageSurface(surface, 80, 60, white));
    EXPECT_EQ(SurfacePixel(surface, 79, 59), white);
    // Grows from 80 by 60 to 100 by 70. Pixel (79, 59) is the last of the old area and stays
    // white, while column 80 is the first new one and turns grey.
    EXPECT_TRUE(ResizeImageSurface(surface, 100, 70, grey));
    EXPECT_EQ(SurfacePixel(surface, 79, 59), white);
    EXPECT_EQ(SurfacePixel(surface, 80, 59), grey);
    EXPECT_EQ(SurfacePixel(surface, 99, 69), grey);
    HSURFACE blank = CreateImageSurface(20, 20, kRed);
    // Shrinking before the first drawing: the later probes show red up to (9, 9) and nothing valid
    // at (10, 10).
    EXPECT_TRUE(ResizeImageSurface(blank, 10, 10, kRed));
    HDC dc = CreateSurfaceDC(blank, 0, 0, RECT{0, 0, 10, 10});
    SetPixel(dc, 3, 3, grey);
    EXPECT_EQ(SurfacePixel(blank, 3, 3), grey);
    EXPECT_EQ(SurfacePixel(blank, 9, 9), kRed);
    EXPECT_EQ(SurfacePixel(blank, 10, 10), CLR_INVALID);
    ReleaseSurfaceDC(dc);
    DestroyImageSurface(blank);
    DestroyImageSurface(surface);
}

TEST(GdiSurface, ADcOnAnAreaDrawsOnlyThereWithItsOwnOrigin) {
    HSURFACE surface = CreateImageSurface(50, 40, RGB(255, 255, 255));
    // The two numbers set the origin and the rectangle limits the drawing, here to columns 10 to
    // 29 and rows 20 to 29 of the surface.
    HDC child = CreateSurfaceDC(surface, 10, 20, RECT{10, 20, 30, 30});
    RECT all{0, 0, 100, 100};
    HBRUSH red = CreateSolidBrush(kRed);
    FillRect(child, &all, red);
    EXPECT_EQ(SurfacePixel(surface, 10, 20), kRed);
    EXPECT_EQ(SurfacePixel(surface, 29, 29), kRed);
    EXPECT_EQ(SurfacePixel(surface, 30, 29), RGB(255, 255, 255));
    EXPECT_EQ(SurfacePixel(surface, 9, 20), RGB(255, 255, 255));
    // Position (0, 0) of this DC is (10, 20) of the surface.
    SetPixel(child, 0, 0, RGB(0, 0, 255));
    EXPECT_EQ(SurfacePixel(surface, 10, 20), RGB(0, 0, 255));
    // Growing keeps what was drawn.
    EXPECT_TRUE(ResizeImageSurface(surface, 60, 60, RGB(0, 0, 0)));
    EXPECT_EQ(SurfacePixel(surface, 10, 20), RGB(0, 0, 255));
    EXPECT_EQ(SurfacePixel(surface, 55, 55), RGB(0, 0, 0));
    // The DC was made before the resize and must still reach the surface's present pixels: the
    // blue pixel at its origin turns red again.
    FillRect(child, &all, red);
    EXPECT_EQ(SurfacePixel(surface, 10, 20), kRed);
    // The DC is released before the surface it draws on is destroyed.
    ReleaseSurfaceDC(child);
    DestroyImageSurface(surface);
    DeleteObject(red);
}

}  // namespace
