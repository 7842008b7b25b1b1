// The pool of drawing objects every painter takes its pens, brushes and fonts from.
//   GDI_POOL_TAB       three pools: fonts by id, solid brushes by colour, one-pixel pens by colour
//   GdiPool            the program's one pool
//   POOL_FONT_DESC     what a pooled font is made from
//   CreateFontPool / FreeFontPool / GetFontById
//   CreateBrushPool / FreeBrushPool / GetBrushIndex / GetBrushByIndex / GetBrushByColor
//   CreatePenPool / FreePenPool / GetPenIndex / GetPenByIndex / GetPenByColor
//   CreateGdiPool / FreeGdiPool   the whole pool from the settings (main window create/destroy)
//   kPoolColorCount / kPoolFontCount / PoolColorList / PoolFontList
// Lookups are linear from the first entry; painters never delete what the pool gives.
#pragma once

#include <cstdint>

#include "holdrix/base/settings.h"
#include "platform/gdi/gdi_types.h"

struct POOL_FONT_DESC {
    std::int32_t height;
    std::int32_t width;
    std::int32_t weight;
    char face[40];
    std::int32_t id;
};

struct GDI_POOL_TAB {
    int fontCount = 0;
    plat::HFONT* fonts = nullptr;
    std::int32_t* fontIds = nullptr;
    int brushCount = 0;
    COLORREF* brushColors = nullptr;
    plat::HBRUSH* brushes = nullptr;
    int penCount = 0;
    COLORREF* penColors = nullptr;
    plat::HPEN* pens = nullptr;
};

extern GDI_POOL_TAB GdiPool;

constexpr int kPoolColorCount = 110;  // 16 standard, 80 settings, 14 black
constexpr int kPoolFontCount = 27;
constexpr int kMaxBrushPool = 255;
constexpr int kMaxPenPool = 256;

// Fonts that cannot be made are left out: the count counts made fonts only.
void CreateFontPool(int count, const POOL_FONT_DESC* fonts);
void FreeFontPool();
plat::HFONT GetFontById(int id);  // first match, else null

// A count outside 1-255 creates nothing.
void CreateBrushPool(int count, const COLORREF* colors);
void FreeBrushPool();
int GetBrushIndex(plat::HBRUSH brush);       // 0 when not pooled
plat::HBRUSH GetBrushByIndex(int index);     // 1 to count - 1, else null
plat::HBRUSH GetBrushByColor(COLORREF color);

// A count outside 1-256 creates nothing.
void CreatePenPool(int count, const COLORREF* colors);
void FreePenPool();
int GetPenIndex(plat::HPEN pen);
plat::HPEN GetPenByIndex(int index);
plat::HPEN GetPenByColor(COLORREF color);

// The 110 colours and 27 fonts of the pool as the settings give them now.
void PoolColorList(COLORREF out[kPoolColorCount]);
void PoolFontList(POOL_FONT_DESC out[kPoolFontCount]);

void CreateGdiPool();
void FreeGdiPool();
