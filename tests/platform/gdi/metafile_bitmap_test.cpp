// Metafiles (recorded calls, replay), bitmaps, blits, DIBs and PNG files.
#include <gtest/gtest.h>

#include <cairo.h>

#include <vector>

#include "canvas.h"
#include "scratch_dir.h"

using namespace plat;
using gditest::Canvas;

namespace {

// A little page: every kind of call a report painter makes.
void PaintPage(HDC dc) {
    // The same calls go to a bitmap's DC and to a metafile's DC, so the replay test can compare
    // the two results.
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    HPEN thick = CreatePen(PS_SOLID, 3, RGB(0, 128, 0));
    HBRUSH brush = CreateSolidBrush(RGB(255, 200, 0));
    HFONT font = CreateFont(18, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldFont = SelectObject(dc, font);
    Rectangle(dc, 5, 5, 60, 40);
    Ellipse(dc, 70, 5, 110, 45);
    POINT tri[] = {{120, 40}, {140, 5}, {160, 40}};
    Polygon(dc, tri, 3);
    // The pen this replaces is the painter's own. Only oldPen has to be kept, and it goes back at
    // the end.
    SelectObject(dc, thick);
    MoveToEx(dc, 5, 60, nullptr);
    LineTo(dc, 150, 90);
    SelectObject(dc, pen);
    POINT zig[] = {{5, 100}, {20, 110}, {35, 100}, {50, 110}};
    Polyline(dc, zig, 4);
    SetTextColor(dc, RGB(128, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    // With these flags x = 100 is the middle of the text and y = 80 its baseline. The alignment is
    // set back to 0 below, but the text colour and background mode are left changed.
    SetTextAlign(dc, TA_CENTER | TA_BASELINE);
    TextOut(dc, 100, 80, "Page 1 of 5", 11);
    SetTextAlign(dc, 0);
    for (int i = 0; i < 20; ++i) SetPixel(dc, 170 + i, 100, RGB(255, 0, 255));
    RECT r{170, 5, 190, 20};
    FrameRect(dc, &r, brush);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldFont);
    // The painter frees its objects at once; the recording keeps its own copies.
    DeleteObject(pen);
    DeleteObject(thick);
    DeleteObject(brush);
    DeleteObject(font);
}

TEST(GdiMetaFile, TheRecordingListsTheCallsInOrder) {
    // A null name asks for a recording in memory.
    HDC meta = CreateMetaFile(nullptr);
    ASSERT_NE(meta, nullptr);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(meta, pen);
    MoveToEx(meta, 1, 2, nullptr);
    LineTo(meta, 30, 2);
    SetTextAlign(meta, TA_RIGHT | TA_BASELINE);
    TextOut(meta, 50, 60, "HR:72", 5);
    SelectObject(meta, old);
    HMETAFILE mf = CloseMetaFile(meta);
    ASSERT_NE(mf, nullptr);
    // Colours are listed as COLORREF values with red in the low byte, so pure red reads 0x0000ff.
    // The alignment 26 is TA_RIGHT (2) plus TA_BASELINE (24). The last entry comes from putting
    // back the pen the recording DC started with.
    const std::vector<std::string> expected = {
        "SelectObject pen style=0 width=1 color=0x0000ff",
        "MoveToEx 1 2",
        "LineTo 30 2",
        "SetTextAlign 26",
        "TextOut 50 60 \"HR:72\"",
        "SelectObject pen style=0 width=0 color=0x000000",
    };
    EXPECT_EQ(MetaFileListing(mf), expected);
    EXPECT_EQ(CreateMetaFile("page.wmf"), nullptr);  // only in memory
    DeleteMetaFile(mf);
    DeleteObject(pen);
}

TEST(GdiMetaFile, ReplayedPageEqualsDirectDrawingAndLeavesTheTargetAsItWas) {
    Canvas direct(200, 120);
    PaintPage(direct.dc);

    HDC meta = CreateMetaFile(nullptr);
    PaintPage(meta);
    HMETAFILE mf = CloseMetaFile(meta);

    Canvas replayed(200, 120);
    // A pen and a text colour that PaintPage does not use, so either one changed by the replay
    // would be noticed afterwards.
    HPEN targetPen = CreatePen(PS_SOLID, 1, RGB(9, 9, 9));
    SelectObject(replayed.dc, targetPen);
    SetTextColor(replayed.dc, RGB(1, 2, 3));
    ASSERT_TRUE(PlayMetaFile(replayed.dc, mf));
    EXPECT_EQ(GetCurrentObject(replayed.dc, OBJ_PEN), targetPen);
    EXPECT_EQ(GetTextColor(replayed.dc), RGB(1, 2, 3));
    // The pens, brush and font of the recording were already deleted when it was replayed, so this
    // also shows that it does not depend on them.
    EXPECT_EQ(replayed.differences(direct), 0);

    // PNG files of both are byte for byte the same picture.
    testsupport::ScratchDir dir;
    ASSERT_TRUE(SaveBitmapPng(direct.bitmap, (dir.path() / "direct.png").string()));
    ASSERT_TRUE(SaveBitmapPng(replayed.bitmap, (dir.path() / "replayed.png").string()));
    EXPECT_EQ(testsupport::ReadWholeFile(dir.path() / "direct.png"),
              testsupport::ReadWholeFile(dir.path() / "replayed.png"));

    SelectObject(replayed.dc, GetStockObject(BLACK_PEN));
    DeleteObject(targetPen);
    DeleteMetaFile(mf);
}

TEST(GdiMetaFile, APageInHundredthsOfAMillimetreReplaysAtTheTargetsScale) {
    HDC meta = CreateMetaFile(nullptr);
    // The recording keeps the plain numbers; the scale comes from the DC it is played on.
    MoveToEx(meta, 0, 2540, nullptr);  // 25.4 mm down
    LineTo(meta, 5080, 2540);
    HMETAFILE mf = CloseMetaFile(meta);
    Canvas preview(100, 100);
    SetMapMode(preview.dc, MM_ANISOTROPIC);
    SetWindowExtEx(preview.dc, 2540, 2540, nullptr);
    SetViewportExtEx(preview.dc, 40, 40, nullptr);  // 40 pixels per inch
    PlayMetaFile(preview.dc, mf);
    // Back to pixel units before measuring. The line lands on row 2540 * 40 / 2540 = 40 and is one
    // pixel high, and its end at 5080 * 40 / 2540 = 80 is not drawn, so the ink ends there.
    SetMapMode(preview.dc, MM_TEXT);
    const RECT ink = preview.inked();
    EXPECT_EQ(ink.top, 40);
    EXPECT_EQ(ink.bottom, 41);
    EXPECT_EQ(ink.left, 0);
    EXPECT_EQ(ink.right, 80);
    DeleteMetaFile(mf);
}

TEST(GdiBitmaps, BlitsCopyStretchAndInvert) {
    Canvas src(10, 10);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT quarter{0, 0, 5, 5};
    FillRect(src.dc, &quarter, red);

    Canvas dst(40, 40);
    // The red quarter covers 0 to 4 in the source and so 20 to 24 here; (25, 25) is the first
    // white pixel past its corner.
    ASSERT_TRUE(BitBlt(dst.dc, 20, 20, 10, 10, src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.at(20, 20), RGB(255, 0, 0));
    EXPECT_EQ(dst.at(24, 24), RGB(255, 0, 0));
    EXPECT_TRUE(dst.white(25, 25));
    // Twice the size: source pixels 0 to 4 become 0 to 9. The edge stays sharp, with pure red at 9
    // and pure white at 10.
    ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 20, 20, src.dc, 0, 0, 10, 10, SRCCOPY));
    EXPECT_EQ(dst.at(9, 9), RGB(255, 0, 0));
    EXPECT_TRUE(dst.white(10, 10));
    // Each channel is inverted: red becomes (0, 255, 255) and white becomes black.
    ASSERT_TRUE(PatBlt(dst.dc, 0, 0, 40, 40, DSTINVERT));
    EXPECT_EQ(dst.at(9, 9), RGB(0, 255, 255));
    EXPECT_EQ(dst.at(39, 0), RGB(0, 0, 0));

    // A DC copies onto itself (scrolling) without smearing.
    Canvas strip(10, 1);
    SetPixel(strip.dc, 0, 0, RGB(255, 0, 0));
    // Source columns 0 to 8 and target columns 1 to 9 overlap. Copied in place from left to right,
    // the red pixel would be read again at each step and fill the strip.
    BitBlt(strip.dc, 1, 0, 9, 1, strip.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(strip.at(1, 0), RGB(255, 0, 0));
    EXPECT_TRUE(strip.white(2, 0));
    DeleteObject(red);
}

TEST(GdiBitmaps, TwentyFourBitDibsRoundTripBottomUp) {
    Canvas src(5, 3);
    SetPixel(src.dc, 0, 0, RGB(255, 0, 0));  // top-left
    SetPixel(src.dc, 4, 2, RGB(0, 0, 255));  // bottom-right
    BITMAPINFO info{};
    info.bmiHeader.biBitCount = 24;
    // Without a buffer the call only fills in the header, for the bit depth set beforehand. The
    // size it reports is then used to allocate the buffer.
    ASSERT_EQ(GetDIBits(src.dc, src.bitmap, 0, 3, nullptr, &info, DIB_RGB_COLORS), 3);
    EXPECT_EQ(info.bmiHeader.biWidth, 5);
    EXPECT_EQ(info.bmiHeader.biSizeImage, 3u * 16u);  // 15 bytes padded to 16
    std::vector<unsigned char> bits(info.bmiHeader.biSizeImage);
    ASSERT_EQ(GetDIBits(src.dc, src.bitmap, 0, 3, bits.data(), &info, DIB_RGB_COLORS), 3);
    // The first row in the buffer is the bottom row of the picture, blue green red.
    EXPECT_EQ(bits[4 * 3 + 0], 255);
    EXPECT_EQ(bits[4 * 3 + 2], 0);
    EXPECT_EQ(bits[2 * 16 + 2], 255);

    Canvas dst(20, 20);
    ASSERT_EQ(SetDIBitsToDevice(dst.dc, 10, 10, 5, 3, 0, 0, 0, 3, bits.data(), &info, DIB_RGB_COLORS), 3);
    // The bottom-up rows are turned over again on drawing, so the red pixel is back at the top
    // left and the blue one at the bottom right.
    EXPECT_EQ(dst.at(10, 10), RGB(255, 0, 0));
    EXPECT_EQ(dst.at(14, 12), RGB(0, 0, 255));
    EXPECT_TRUE(dst.white(11, 10));

    // CBM_INIT fills the new bitmap from the bits; the size comes from the header.
    HBITMAP made = CreateDIBitmap(dst.dc, &info.bmiHeader, CBM_INIT, bits.data(), &info, DIB_RGB_COLORS);
    SIZE size;
    ASSERT_TRUE(GetBitmapSize(made, &size));
    EXPECT_EQ(size.cx, 5);
    EXPECT_EQ(size.cy, 3);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, made);
    EXPECT_EQ(GetPixel(mem, 4, 2), RGB(0, 0, 255));
    // The bitmap has to leave the DC before it is deleted, as a selected bitmap is not deleted.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(made);

    // A header the layer cannot read is refused, not guessed at.
    BITMAPINFO bad = info;
    bad.bmiHeader.biBitCount = 16;
    // The result is the number of rows drawn, so 0 means refusal. Only the bit depth differs from
    // the header that worked above.
    EXPECT_EQ(StretchDIBits(dst.dc, 0, 0, 5, 3, 0, 0, 5, 3, bits.data(), &bad, DIB_RGB_COLORS, SRCCOPY), 0);
}

TEST(GdiPng, ASavedSurfaceReadsBackPixelForPixel) {
    testsupport::ScratchDir dir;
    HSURFACE surface = CreateImageSurface(30, 20, RGB(255, 255, 255));
    HDC dc = CreateSurfaceDC(surface, 0, 0, RECT{0, 0, 30, 20});
    SetPixel(dc, 3, 4, RGB(12, 34, 56));
    MoveToEx(dc, 0, 10, nullptr);
    LineTo(dc, 30, 10);
    const std::string path = (dir.path() / "window.png").string();
    ASSERT_TRUE(SaveSurfacePng(surface, path));
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), 30);
    EXPECT_EQ(cairo_image_surface_get_height(png), 20);
    const unsigned char* data = cairo_image_surface_get_data(png);
    const int stride = cairo_image_surface_get_stride(png);
    auto pixel = [&](int x, int y) {
        // The mask removes the top byte, which holds no colour.
        return *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4) & 0xFFFFFFu;
    };
    // The channels 12, 34 and 56 are 0C, 22 and 38 in hexadecimal, with red highest.
    EXPECT_EQ(pixel(3, 4), 0x0C2238u);
    // The line was drawn to x = 30, which is exclusive, so column 29 is its last pixel and also
    // the last of the image.
    EXPECT_EQ(pixel(29, 10), 0x000000u);
    EXPECT_EQ(pixel(0, 0), 0xFFFFFFu);
    cairo_surface_destroy(png);
    // The folder does not exist and is not created; the failed write comes back as false.
    EXPECT_FALSE(SaveSurfacePng(surface, (dir.path() / "missing" / "x.png").string()));
    ReleaseSurfaceDC(dc);
    DestroyImageSurface(surface);
}

}  // namespace
