// The pool of pens, brushes and fonts.
#include "holdrix/base/gdi_pool.h"

#include <gtest/gtest.h>

#include "platform/gdi/gdi.h"
#include "settings_fixture.h"

namespace {

class GdiPoolTest : public ::testing::Test {
protected:
    void SetUp() override { CreateGdiPool(); }
    void TearDown() override { FreeGdiPool(); }
    frametest::ScopedSettings settings_;
};

TEST_F(GdiPoolTest, BuiltFromTheSettingsWith110ColoursAnd27Fonts) {
    EXPECT_EQ(GdiPool.penCount, 110);
    EXPECT_EQ(GdiPool.brushCount, 110);
    EXPECT_EQ(GdiPool.fontCount, 27);
    // The 16 standard colours, then the settings colours 9-88, then 14 of black.
    EXPECT_EQ(GdiPool.penColors[9], 0xFF0000u);
    EXPECT_EQ(GdiPool.penColors[16], SettingsColor(9));
    EXPECT_EQ(GdiPool.penColors[16 + 79], SettingsColor(88));
    EXPECT_EQ(GdiPool.penColors[109], 0x000000u);
    for (int i = 0; i < 110; ++i) {
        EXPECT_EQ(plat::GetPenWidth(GdiPool.pens[i]), 1);
        EXPECT_EQ(plat::GetObjectColor(GdiPool.brushes[i]), GdiPool.brushColors[i]);
    }
    // Font 1 is the settings font DispText; 22 the wide heavy Arial; 11 the fixed face.
    plat::LOGFONT lf;
    ASSERT_TRUE(plat::GetFontDescription(GetFontById(1), &lf));
    EXPECT_EQ(lf.lfHeight, SettingsFont(89)->height);
    EXPECT_EQ(lf.lfWidth, 0);
    ASSERT_TRUE(plat::GetFontDescription(GetFontById(22), &lf));
    EXPECT_EQ(lf.lfHeight, 400);
    EXPECT_EQ(lf.lfWidth, 150);
    EXPECT_EQ(lf.lfWeight, 900);
    ASSERT_TRUE(plat::GetFontDescription(GetFontById(14), &lf));
    EXPECT_EQ(lf.lfHeight, SettingsFont(94)->height);  // PrnText
    ASSERT_TRUE(plat::GetFontDescription(GetFontById(11), &lf));
    EXPECT_STREQ(plat::DrawingFace(lf.lfFaceName), "Liberation Mono");
}

TEST_F(GdiPoolTest, LookupEdgeCases) {
    // Black is the first standard colour: its pen is entry 0, which no index lookup gives.
    EXPECT_EQ(GetPenByColor(0x000000), GdiPool.pens[0]);
    EXPECT_EQ(GetPenIndex(GdiPool.pens[0]), 0);
    EXPECT_EQ(GetPenByIndex(0), nullptr);
    EXPECT_EQ(GetPenByIndex(1), GdiPool.pens[1]);
    EXPECT_EQ(GetPenByIndex(109), GdiPool.pens[109]);
    EXPECT_EQ(GetPenByIndex(110), nullptr);
    EXPECT_EQ(GetBrushByIndex(0), nullptr);
    EXPECT_EQ(GetBrushByIndex(-1), nullptr);
    // A settings colour equal to a standard one (white, id 24) is served by the standard entry.
    ASSERT_EQ(SettingsColor(24), 0xFFFFFFu);
    EXPECT_EQ(GetBrushByColor(0xFFFFFF), GdiPool.brushes[15]);
    EXPECT_EQ(GetBrushIndex(GetBrushByColor(SettingsColor(24))), 15);
    EXPECT_EQ(GetFontById(28), nullptr);
    EXPECT_EQ(GetFontById(0), nullptr);
    EXPECT_EQ(GetPenByColor(0x123457), nullptr);
    // An object that is not pooled has index 0.
    plat::HPEN own = plat::CreatePen(plat::PS_SOLID, 1, 0x0000FF);
    EXPECT_EQ(GetPenIndex(own), 0);
    plat::DeleteObject(own);
}

TEST_F(GdiPoolTest, APainterRestoresThePenItReplacedByItsPoolIndex) {
    plat::HBITMAP bitmap = plat::CreateBitmapOfSize(4, 4, 0xFFFFFF);
    plat::HDC dc = plat::CreateCompatibleDC(nullptr);
    plat::HGDIOBJ oldBitmap = plat::SelectObject(dc, bitmap);
    plat::HPEN framePen = GetPenByColor(SettingsColor(72));
    plat::SelectObject(dc, framePen);
    const int saved = GetPenIndex(plat::SelectObject(dc, GetPenByColor(SettingsColor(31))));
    EXPECT_GT(saved, 0);
    plat::SelectObject(dc, GetPenByIndex(saved));
    EXPECT_EQ(plat::GetCurrentObject(dc, plat::OBJ_PEN), framePen);
    plat::SelectObject(dc, plat::GetStockObject(plat::BLACK_PEN));
    plat::SelectObject(dc, oldBitmap);
    plat::DeleteDC(dc);
    plat::DeleteObject(bitmap);
}

TEST_F(GdiPoolTest, CountsOutsideTheirRangeCreateNothing) {
    COLORREF colors[256] = {};
    for (int i = 0; i < 256; ++i) colors[i] = static_cast<COLORREF>(i);
    FreeGdiPool();
    CreateBrushPool(256, colors);
    EXPECT_EQ(GdiPool.brushCount, 0);
    EXPECT_EQ(GetBrushByColor(0), nullptr);
    CreateBrushPool(0, colors);
    EXPECT_EQ(GdiPool.brushCount, 0);
    CreateBrushPool(255, colors);
    EXPECT_EQ(GdiPool.brushCount, 255);
    CreatePenPool(256, colors);
    EXPECT_EQ(GdiPool.penCount, 256);
    EXPECT_EQ(GetPenByColor(255), GdiPool.pens[255]);
    CreatePenPool(257, colors);
    EXPECT_EQ(GdiPool.penCount, 256);  // the earlier pool stays
}

TEST_F(GdiPoolTest, FreeingEmptiesEveryPoolAndFreesItsObjects) {
    const int withPool = plat::GdiObjectCount();
    FreeGdiPool();
    EXPECT_EQ(GdiPool.penCount, 0);
    EXPECT_EQ(GdiPool.brushCount, 0);
    EXPECT_EQ(GdiPool.fontCount, 0);
    EXPECT_EQ(GetPenByColor(0x000000), nullptr);
    EXPECT_EQ(GetFontById(3), nullptr);
    EXPECT_EQ(plat::GdiObjectCount(), withPool - 110 - 110 - 27);
    FreeGdiPool();  // a second free is harmless
    // Creating again after a create frees the first set instead of leaking it.
    CreateGdiPool();
    CreateGdiPool();
    EXPECT_EQ(plat::GdiObjectCount(), withPool);
}

}  // namespace
