// The pool of pens, brushes and fonts, built from the settings when the main window is
// created and freed when it is destroyed.
//   GdiPool, the font, brush and pen pools and their lookups, PoolColorList, PoolFontList,
//   CreateGdiPool, FreeGdiPool
#include "holdrix/base/gdi_pool.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "holdrix/base/dialog_painting.h"
#include "platform/gdi/objects.h"

// Turns the settings into three pools of drawing objects and hands them out by id, colour or
// index. CreateGdiPool lists the colours once and builds pens and brushes from that same list, so
// one index means one colour in both; the fonts come from a list of their own. Each pool is a pair
// of parallel arrays in GdiPool with a count that bounds both the lookups and the deletion.
// Building a pool deletes the objects of the one before, so a handle must not be kept across a
// rebuild.
GDI_POOL_TAB GdiPool;

namespace {

// Wherever the pool is linked in, the program draws, and its dialogs take their colours and
// bars from the pool (a tool that draws nothing links neither).
const bool dialogPaintingInstalled = (InstallDialogPainting(), true);

// These fill entries 0 to 15. Lookups by colour stop at the first match, so a settings colour
// equal to one of them gets the standard entry.
const COLORREF kStandardColors[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
    0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// The fixed fonts of the pool: {height, width, weight, face, id}.
const POOL_FONT_DESC kFixedFonts[] = {
    {120, 40, 900, "Arial", 6},   {30, 0, 200, "Arial", 7},    {15, 0, 600, "Arial", 8},
    {13, 0, 400, "Arial", 9},     {25, 0, 900, "Arial", 10},   {20, 0, 200, "Fixedsys", 11},
    {400, 0, 900, "Arial", 21},   {400, 150, 900, "Arial", 22}, {150, 0, 200, "Arial", 23},
    {170, 0, 700, "Arial", 24},   {350, 0, 600, "Arial", 25},  {220, 0, 600, "Arial", 26},
    {220, 0, 400, "Arial", 27},
};

// Pool font ids 1-5 and 12-20 and the settings fonts they are made from.
const int kSettingsFontIds[][2] = {
    {1, 89}, {2, 90}, {3, 91}, {4, 92}, {5, 93},
    {12, 96}, {13, 97}, {14, 94}, {15, 95}, {16, 98}, {17, 99}, {18, 100}, {19, 101}, {20, 102},
};

// Gives null instead of throwing when memory runs out, so the callers test the result. The count
// must be positive: the cast would turn a negative one into a huge size.
template <typename T>
T* NewArray(int count) {
    return new (std::nothrow) T[static_cast<size_t>(count)]();
}

}  // namespace

// The old fonts go before the arguments are looked at, so a count of 0 or a null list empties the
// pool. CreateBrushPool and CreatePenPool keep the old pool in that case.
void CreateFontPool(int count, const POOL_FONT_DESC* fonts) {
    FreeFontPool();
    if (count <= 0 || fonts == nullptr) return;
    GdiPool.fonts = NewArray<plat::HFONT>(count);
    GdiPool.fontIds = NewArray<std::int32_t>(count);
    // One array may exist without the other; FreeFontPool deletes either, and with fontCount still
    // 0 it touches no handle.
    if (GdiPool.fonts == nullptr || GdiPool.fontIds == nullptr) {
        FreeFontPool();
        return;
    }
    for (int i = 0; i < count; ++i) {
        const POOL_FONT_DESC& d = fonts[i];
        plat::HFONT font = plat::CreateFont(d.height, d.width, 0, 0, d.weight, 0, 0, 0, 0, 0, 0, 0, 0, d.face);
        // Made fonts are packed without gaps: if only the third of 27 fails, the fourth takes slot
        // 2 and fontCount ends at 26.
        if (font == nullptr) continue;
        GdiPool.fonts[GdiPool.fontCount] = font;
        GdiPool.fontIds[GdiPool.fontCount] = d.id;
        GdiPool.fontCount++;
    }
}

void FreeFontPool() {
    for (int i = 0; i < GdiPool.fontCount; ++i) plat::DeleteObject(GdiPool.fonts[i]);
    delete[] GdiPool.fonts;
    delete[] GdiPool.fontIds;
    // Cleared pointers and a zero count let the function run again without harm and make
    // GetFontById answer null.
    GdiPool.fonts = nullptr;
    GdiPool.fontIds = nullptr;
    GdiPool.fontCount = 0;
}

plat::HFONT GetFontById(int id) {
    for (int i = 0; i < GdiPool.fontCount; ++i) {
        if (GdiPool.fontIds[i] == id) return GdiPool.fonts[i];
    }
    return nullptr;
}

void CreateBrushPool(int count, const COLORREF* colors) {
    if (count < 1 || count > kMaxBrushPool || colors == nullptr) return;
    FreeBrushPool();
    GdiPool.brushColors = NewArray<COLORREF>(count);
    GdiPool.brushes = NewArray<plat::HBRUSH>(count);
    if (GdiPool.brushColors == nullptr || GdiPool.brushes == nullptr) {
        FreeBrushPool();
        return;
    }
    for (int i = 0; i < count; ++i) {
        GdiPool.brushColors[i] = colors[i];
        // A brush that could not be made keeps its slot, unlike a font, so index i still belongs
        // to colors[i].
        GdiPool.brushes[i] = plat::CreateSolidBrush(colors[i]);
    }
    // Set after the slots are filled, so the early exit above frees the arrays without reading
    // handles from them.
    GdiPool.brushCount = count;
}

void FreeBrushPool() {
    for (int i = 0; i < GdiPool.brushCount; ++i) plat::DeleteObject(GdiPool.brushes[i]);
    delete[] GdiPool.brushColors;
    delete[] GdiPool.brushes;
    GdiPool.brushColors = nullptr;
    GdiPool.brushes = nullptr;
    GdiPool.brushCount = 0;
}

// 0 is the answer for an unknown brush and also the index of the first entry. GetBrushByIndex
// refuses 0, so an unknown brush turned into an index and back gives null.
int GetBrushIndex(plat::HBRUSH brush) {
    for (int i = 0; i < GdiPool.brushCount; ++i) {
        if (GdiPool.brushes[i] == brush) return i;
    }
    return 0;
}

plat::HBRUSH GetBrushByIndex(int index) {
    // With 110 brushes the valid indices are 1 to 109; on an empty pool the upper limit is -1 and
    // nothing passes.
    if (index < 1 || index > GdiPool.brushCount - 1) return nullptr;
    return GdiPool.brushes[index];
}

plat::HBRUSH GetBrushByColor(COLORREF color) {
    for (int i = 0; i < GdiPool.brushCount; ++i) {
        if (GdiPool.brushColors[i] == color) return GdiPool.brushes[i];
    }
    return nullptr;
}

void CreatePenPool(int count, const COLORREF* colors) {
    if (count < 1 || count > kMaxPenPool || colors == nullptr) return;
    FreePenPool();
    GdiPool.penColors = NewArray<COLORREF>(count);
    GdiPool.pens = NewArray<plat::HPEN>(count);
    if (GdiPool.penColors == nullptr || GdiPool.pens == nullptr) {
        FreePenPool();
        return;
    }
    for (int i = 0; i < count; ++i) {
        GdiPool.penColors[i] = colors[i];
        GdiPool.pens[i] = plat::CreatePen(plat::PS_SOLID, 1, colors[i]);
    }
    GdiPool.penCount = count;
}

void FreePenPool() {
    for (int i = 0; i < GdiPool.penCount; ++i) plat::DeleteObject(GdiPool.pens[i]);
    delete[] GdiPool.penColors;
    delete[] GdiPool.pens;
    GdiPool.penColors = nullptr;
    GdiPool.pens = nullptr;
    GdiPool.penCount = 0;
}

int GetPenIndex(plat::HPEN pen) {
    for (int i = 0; i < GdiPool.penCount; ++i) {
        if (GdiPool.pens[i] == pen) return i;
    }
    return 0;
}

plat::HPEN GetPenByIndex(int index) {
    if (index < 1 || index > GdiPool.penCount - 1) return nullptr;
    return GdiPool.pens[index];
}

plat::HPEN GetPenByColor(COLORREF color) {
    for (int i = 0; i < GdiPool.penCount; ++i) {
        if (GdiPool.penColors[i] == color) return GdiPool.pens[i];
    }
    return nullptr;
}

// The order fixes the pool indices: standard colours at 0 to 15, settings colours at 16 to 95,
// black padding at 96 to 109. Settings colour kFirstColorId + 4 thus lands at index 20.
void PoolColorList(COLORREF out[kPoolColorCount]) {
    int n = 0;
    for (COLORREF c : kStandardColors) out[n++] = c;
    for (int id = kFirstColorId; id < kFirstColorId + kColorCount; ++id) out[n++] = SettingsColor(id);
    while (n < kPoolColorCount) out[n++] = 0x000000;
}

// 14 settings fonts and 13 fixed ones make the 27 of kPoolFontCount. The loops do not check that
// bound, so a row added to either table needs the constant raised with it.
void PoolFontList(POOL_FONT_DESC out[kPoolFontCount]) {
    int n = 0;
    for (const auto& pair : kSettingsFontIds) {
        POOL_FONT_DESC d{};
        const FONT_SETTING* f = SettingsFont(pair[1]);
        d.id = pair[0];
        d.width = 0;
        if (f != nullptr) {
            d.height = f->height;
            d.weight = f->weight;
            std::snprintf(d.face, sizeof d.face, "%s", f->face);
        } else {
            // d starts zeroed and its last byte is not written here, so the face stays terminated.
            std::strncpy(d.face, "Arial", sizeof d.face - 1);
        }
        out[n++] = d;
    }
    for (const POOL_FONT_DESC& d : kFixedFonts) out[n++] = d;
    // In the order of the ids, as the font list stands.
    for (int i = 1; i < n; ++i) {
        // Insertion sort: id 6 enters at position 14, behind ids 12 to 20, and moves down nine
        // places to position 5.
        for (int j = i; j > 0 && out[j - 1].id > out[j].id; --j) std::swap(out[j - 1], out[j]);
    }
}

// Takes the settings as they are now. After a colour changes there, a lookup with the new value
// can miss until this runs again.
void CreateGdiPool() {
    COLORREF colors[kPoolColorCount];
    PoolColorList(colors);
    CreatePenPool(kPoolColorCount, colors);
    CreateBrushPool(kPoolColorCount, colors);
    POOL_FONT_DESC fonts[kPoolFontCount];
    PoolFontList(fonts);
    CreateFontPool(kPoolFontCount, fonts);
}

void FreeGdiPool() {
    FreePenPool();
    FreeBrushPool();
    FreeFontPool();
}
