// Text: faces, extents, metrics, alignment and background.
#include <gtest/gtest.h>

#include <cstring>

#include "canvas.h"

using namespace plat;
using gditest::Canvas;

namespace {

HFONT Arial(int height, int width = 0, int weight = FW_NORMAL) {
    return CreateFont(height, width, 0, 0, weight, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
}

TEST(GdiText, ArialIsDrawnInLiberationSansWithArialsCellMetrics) {
    EXPECT_STREQ(DrawingFace("Arial"), "Liberation Sans");
    EXPECT_STREQ(DrawingFace("Fixedsys"), "Liberation Mono");
    EXPECT_STREQ(DrawingFace("Courier New"), "Liberation Mono");
    Canvas canvas(10, 10);
    HFONT font = Arial(100);
    HGDIOBJ old = SelectObject(canvas.dc, font);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(canvas.dc, &tm));
    // A positive height is the cell: ascent 0.905 and descent 0.212 of the em.
    EXPECT_EQ(tm.tmHeight, 100);
    EXPECT_NEAR(tm.tmAscent, 81, 1);
    EXPECT_NEAR(tm.tmDescent, 19, 1);
    SelectObject(canvas.dc, old);
    DeleteObject(font);

    // A negative height is the em itself.
    HFONT em = Arial(-100);
    SelectObject(canvas.dc, em);
    GetTextMetrics(canvas.dc, &tm);
    EXPECT_NEAR(tm.tmHeight, 112, 1);
    SelectObject(canvas.dc, old);
    DeleteObject(em);
}

TEST(GdiText, ExtentsGrowWithTheTextAndFollowTheMapping) {
    Canvas canvas(10, 10);
    HFONT font = Arial(20);
    SelectObject(canvas.dc, font);
    SIZE one;
    SIZE two;
    SIZE empty;
    ASSERT_TRUE(GetTextExtentPoint32(canvas.dc, "Holter", 6, &one));
    ASSERT_TRUE(GetTextExtentPoint32(canvas.dc, "HolterHolter", 12, &two));
    ASSERT_TRUE(GetTextExtentPoint32(canvas.dc, "", 0, &empty));
    EXPECT_EQ(one.cy, 20);
    EXPECT_GT(one.cx, 40);
    EXPECT_LT(one.cx, 80);
    EXPECT_NEAR(two.cx, 2 * one.cx, 1);
    EXPECT_EQ(empty.cx, 0);
    EXPECT_EQ(empty.cy, 20);
    // Only the first `length` bytes count.
    SIZE part;
    GetTextExtentPoint32(canvas.dc, "HolterHolter", 6, &part);
    EXPECT_EQ(part.cx, one.cx);

    // A bold face is wider; a width stretches the face.
    HFONT bold = Arial(20, 0, FW_HEAVY);
    SelectObject(canvas.dc, bold);
    SIZE wide;
    GetTextExtentPoint32(canvas.dc, "Holter", 6, &wide);
    EXPECT_GT(wide.cx, one.cx);
    HFONT stretched = Arial(20, 20);
    SelectObject(canvas.dc, stretched);
    SIZE s;
    GetTextExtentPoint32(canvas.dc, "Holter", 6, &s);
    EXPECT_GT(s.cx, one.cx * 3 / 2);

    // In 0.01 mm on a 96 dpi device the extent stays in page units.
    HFONT page = Arial(500);
    SelectObject(canvas.dc, page);
    SIZE pixels;
    GetTextExtentPoint32(canvas.dc, "Holter", 6, &pixels);
    SetMapMode(canvas.dc, MM_ANISOTROPIC);
    SetWindowExtEx(canvas.dc, 2540, 2540, nullptr);
    SetViewportExtEx(canvas.dc, 96, 96, nullptr);
    SIZE units;
    GetTextExtentPoint32(canvas.dc, "Holter", 6, &units);
    EXPECT_NEAR(units.cy, 500, 15);
    EXPECT_NEAR(units.cx, pixels.cx, pixels.cx / 20 + 15);

    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
    DeleteObject(bold);
    DeleteObject(stretched);
    DeleteObject(page);
}

// Widths measured once are kept: the same text in another face, weight, slant or size is
// measured for itself, and every font gives its own width again however the measuring goes
// back and forth between them.
TEST(GdiText, EachFontKeepsItsOwnWidthOfTheSameText) {
    Canvas canvas(10, 10);
    struct Face {
        const char* name;
        int height, weight;
        bool italic;
    };
    const Face faces[] = {{"Arial", 20, FW_NORMAL, false}, {"Arial", 20, FW_BOLD, false}, {"Arial", 20, FW_NORMAL, true},
                          {"Courier New", 20, FW_NORMAL, false}, {"Arial", 40, FW_NORMAL, false}};
    const char* text = "illiterate WWW";
    auto width = [&](const Face& f) {
        HFONT font = CreateFont(f.height, 0, 0, 0, f.weight, f.italic, 0, 0, 0, 0, 0, 0, 0, f.name);
        HGDIOBJ old = SelectObject(canvas.dc, font);
        SIZE size{};
        GetTextExtentPoint32(canvas.dc, text, static_cast<int>(std::strlen(text)), &size);
        SelectObject(canvas.dc, old);
        DeleteObject(font);
        return size.cx;
    };
    int first[5];
    for (int k = 0; k < 5; ++k) first[k] = width(faces[k]);
    for (int k = 4; k >= 0; --k) EXPECT_EQ(width(faces[k]), first[k]) << k;
    EXPECT_GT(first[1], first[0]);  // bold
    EXPECT_GT(first[3], first[0]);  // monospaced: the narrow letters as wide as the W
    EXPECT_NEAR(first[4], 2 * first[0], 2);
}

TEST(GdiText, AlignmentFlagsPlaceTheTextAroundTheReferencePoint) {
    struct Case {
        unsigned align;
        const char* name;
    };
    const Case cases[] = {{TA_LEFT | TA_TOP, "left top"},         {TA_RIGHT | TA_TOP, "right top"},
                          {TA_CENTER | TA_TOP, "centre top"},     {TA_LEFT | TA_BASELINE, "left baseline"},
                          {TA_LEFT | TA_BOTTOM, "left bottom"},   {TA_CENTER | TA_BASELINE, "centre baseline"}};
    const int x = 100;
    const int y = 50;
    for (const Case& c : cases) {
        Canvas canvas(200, 100);
        HFONT font = Arial(30);
        SelectObject(canvas.dc, font);
        SIZE ext;
        GetTextExtentPoint32(canvas.dc, "HH", 2, &ext);
        TEXTMETRIC tm;
        GetTextMetrics(canvas.dc, &tm);
        SetBkMode(canvas.dc, TRANSPARENT);
        SetTextAlign(canvas.dc, c.align);
        TextOut(canvas.dc, x, y, "HH", 2);
        const RECT ink = canvas.inked();
        ASSERT_LT(ink.left, ink.right) << c.name;
        const unsigned h = c.align & TA_CENTER;
        const unsigned v = c.align & TA_BASELINE;
        // "H" has no descender and side bearings of a pixel or two.
        if (h == TA_LEFT) {
            EXPECT_NEAR(ink.left, x, 4) << c.name;
        } else if (h == TA_RIGHT) {
            EXPECT_NEAR(ink.right, x, 4) << c.name;
        } else {
            EXPECT_NEAR((ink.left + ink.right) / 2, x, 2) << c.name;
        }
        EXPECT_NEAR(ink.right - ink.left, ext.cx, 6) << c.name;
        if (v == TA_TOP) {
            // Capitals begin below the top of the cell by the internal leading.
            EXPECT_GE(ink.top, y) << c.name;
            EXPECT_NEAR(ink.bottom, y + tm.tmAscent, 1) << c.name;
        } else if (v == TA_BASELINE) {
            EXPECT_NEAR(ink.bottom, y, 1) << c.name;
        } else {
            EXPECT_NEAR(ink.bottom, y - tm.tmDescent, 1) << c.name;
        }
        SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
    }
}

TEST(GdiText, OpaqueTextFillsItsCellAndTransparentTextLeavesTheBackground) {
    Canvas opaque(120, 40);
    HFONT font = Arial(20);
    SelectObject(opaque.dc, font);
    SetBkColor(opaque.dc, RGB(0, 0, 255));
    SetTextColor(opaque.dc, RGB(255, 255, 0));
    TextOut(opaque.dc, 10, 10, "Iii", 3);
    SIZE ext;
    GetTextExtentPoint32(opaque.dc, "Iii", 3, &ext);
    EXPECT_EQ(opaque.at(10, 10), RGB(0, 0, 255));                       // top-left of the cell
    EXPECT_EQ(opaque.at(10 + ext.cx - 1, 10 + 19), RGB(0, 0, 255));     // bottom-right
    EXPECT_TRUE(opaque.white(10 + ext.cx + 1, 10));

    Canvas clear(120, 40);
    SelectObject(clear.dc, font);
    SetBkColor(clear.dc, RGB(0, 0, 255));
    SetBkMode(clear.dc, TRANSPARENT);
    TextOut(clear.dc, 10, 10, "Iii", 3);
    EXPECT_TRUE(clear.white(10, 10));

    // ExtTextOut with ETO_CLIPPED keeps the text inside its rectangle.
    Canvas clipped(120, 40);
    SelectObject(clipped.dc, font);
    SetBkMode(clipped.dc, TRANSPARENT);
    RECT r{10, 10, 20, 40};
    ExtTextOut(clipped.dc, 10, 10, ETO_CLIPPED, &r, "WWWWW", 5);
    EXPECT_LE(clipped.inked().right, 20);
    EXPECT_GT(clipped.inked().right, 10);

    SelectObject(opaque.dc, GetStockObject(SYSTEM_FONT));
    SelectObject(clear.dc, GetStockObject(SYSTEM_FONT));
    SelectObject(clipped.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST(GdiText, BytesThatAreNotUtf8AreReadAsCentralEuropeanText) {
    Canvas canvas(10, 10);
    HFONT font = Arial(20);
    SelectObject(canvas.dc, font);
    // "Megszakítja" with the i-acute as the single byte 0xED, and as UTF-8.
    const char latin[] = "Megszak\xEDtja";
    const char utf8[] = "Megszak\xC3\xADtja";
    SIZE a;
    SIZE b;
    GetTextExtentPoint32(canvas.dc, latin, static_cast<int>(std::strlen(latin)), &a);
    GetTextExtentPoint32(canvas.dc, utf8, static_cast<int>(std::strlen(utf8)), &b);
    EXPECT_EQ(a.cx, b.cx);
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

}  // namespace
