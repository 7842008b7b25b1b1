// Device contexts: creation and release, selections, saved states, colours and modes, the
// mapping, the clip and the device capabilities.
//   NewDc / FreeDc / DisplayCaps / SetSelection / IntersectDeviceClip
//   CreateCompatibleDC / DeleteDC / SelectObject / GetCurrentObject / SaveDC / RestoreDC
//   Set/Get TextColor, BkColor, BkMode, TextAlign, ROP2, PolyFillMode, MapMode
//   SetWindowOrgEx / SetWindowExtEx / SetViewportOrgEx / SetViewportExtEx / LPtoDP / DPtoLP
//   IntersectClipRect / SelectClipRgn / GetClipBox / GetDeviceCaps
//   SetDisplayMetrics / GetDisplayMetrics
// On a metafile DC every change is recorded; the metafile DC keeps its own colours and
// selections (so the getters answer) but not the mapping, which only the target applies.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/repeated_fills.h"

namespace plat {
namespace {

std::mutex& DisplayMutex() {
    static std::mutex m;
    return m;
}
// Starts with the defaults of DisplayMetrics until SetDisplayMetrics replaces them. Hold
// DisplayMutex while using the reference.
DisplayMetrics& Display() {
    static DisplayMetrics d;
    return d;
}

bool Valid(HDC dc) { return dc != nullptr; }

// Gives the setters below their return value: the field takes the new value and the old one is
// handed back.
template <typename T>
T Swap(T& field, T value) {
    T old = field;
    field = value;
    return old;
}

}  // namespace

namespace gdi {

DeviceCaps DisplayCaps() {
    DisplayMetrics d = GetDisplayMetrics();
    DeviceCaps c;
    c.technology = DT_RASDISPLAY;
    c.widthPx = d.widthPx;
    c.heightPx = d.heightPx;
    c.widthMm = d.widthMm;
    c.heightMm = d.heightMm;
    // The resolution is fixed and does not follow the metrics. It agrees with the default ones:
    // 508 mm is 20 inches, and 1920 pixels over 20 inches is 96 per inch. Other metrics still
    // report 96.
    c.dpiX = 96;
    c.dpiY = 96;
    return c;
}

// Keeps both the handle, which SelectObject and GetCurrentObject return, and a copy of the
// object's data as it is now. A later change to the object does not reach the copy until it is
// selected again. Bitmaps and regions change nothing here.
void SetSelection(DcState& s, HGDIOBJ obj) {
    switch (obj->kind) {
        case ObjKind::kPen: s.pen = obj; s.penData = *obj; break;
        case ObjKind::kBrush: s.brush = obj; s.brushData = *obj; break;
        case ObjKind::kFont: s.font = obj; s.fontData = *obj; break;
        default: return;
    }
}

HDC NewDc(DcKind kind, const DeviceCaps& caps) {
    auto* dc = new DeviceContext;
    dc->kind = kind;
    dc->caps = caps;
    // Stock objects fill the three slots, so the first SelectObject of a pen, brush or font has a
    // previous object to return.
    SetSelection(dc->s, StockObject(BLACK_PEN));
    SetSelection(dc->s, StockObject(WHITE_BRUSH));
    SetSelection(dc->s, StockObject(SYSTEM_FONT));
    return dc;
}

// Works in device units. Without a clip, r becomes the clip as it is.
RECT IntersectDeviceClip(HDC dc, RECT r) {
    if (dc->s.hasClip) {
        const RECT& c = dc->s.clip;
        r = RECT{std::max(r.left, c.left), std::max(r.top, c.top), std::min(r.right, c.right),
                 std::min(r.bottom, c.bottom)};
        // Rectangles that do not meet give an empty clip, not an inverted one: clip 0..10 with r
        // 20..30 gives left 20 and right 10, and right is raised to 20. hasClip stays true, so an
        // empty clip remains different from no clip.
        if (r.right < r.left) r.right = r.left;
        if (r.bottom < r.top) r.bottom = r.top;
    }
    dc->s.hasClip = true;
    dc->s.clip = r;
    return r;
}

void FreeDc(HDC dc) {
    // Comes first, while the cairo context and the bitmap the DC draws on still exist.
    FlushPendingFill(dc);
    if (dc->cr != nullptr) cairo_destroy(dc->cr);
    // Must precede the deletion below, because the selected bitmap may be the default one. A
    // caller's bitmap is only released here, so it can be selected into another DC; the default
    // bitmap belongs to the DC and goes with it.
    if (dc->bitmap != nullptr) dc->bitmap->selectedInto--;
    if (dc->defaultBitmap != nullptr) DeleteObject(dc->defaultBitmap);
    delete dc->records;
    if (dc->job != nullptr) ReleasePrintJob(dc->job);
    FreeFillForms(dc->fillForms);
    delete dc;
}

}  // namespace gdi

HDC CreateCompatibleDC(HDC reference) {
    HDC dc = gdi::NewDc(gdi::DcKind::kMemory, reference != nullptr ? reference->caps : gdi::DisplayCaps());
    // A memory DC draws on pixels, so capabilities taken from a metafile reference are replaced by
    // the display's.
    if (dc->caps.technology == DT_METAFILE) dc->caps = gdi::DisplayCaps();
    dc->defaultBitmap = CreateBitmapOfSize(1, 1, RGB(255, 255, 255));
    // bitmap, raster and area describe the same target and must change together, as they do in
    // SelectObject. The use count marks the bitmap as taken.
    dc->bitmap = dc->defaultBitmap;
    dc->bitmap->selectedInto++;
    dc->raster = dc->bitmap->raster;
    dc->area = RECT{0, 0, 1, 1};
    return dc;
}

bool DeleteDC(HDC dc) {
    if (!Valid(dc)) return false;
    gdi::FreeDc(dc);
    return true;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj) {
    if (!Valid(dc) || !gdi::IsLiveObject(obj)) return nullptr;
    switch (obj->kind) {
        case gdi::ObjKind::kPen:
        case gdi::ObjKind::kBrush:
        case gdi::ObjKind::kFont: {
            // The old handle has to be read before SetSelection overwrites the slot.
            HGDIOBJ previous = obj->kind == gdi::ObjKind::kPen     ? dc->s.pen
                               : obj->kind == gdi::ObjKind::kBrush ? dc->s.brush
                                                                   : dc->s.font;
            gdi::SetSelection(dc->s, obj);
            // A metafile DC updates its own selection as well as recording, and the record is
            // given the object itself rather than its handle.
            if (gdi::IsMetaFile(dc)) gdi::RecordObject(dc, gdi::MetaOp::kSelectObject, *obj);
            return previous;
        }
        case gdi::ObjKind::kBitmap: {
            if (dc->kind != gdi::DcKind::kMemory) return nullptr;
            // Has to come before the count test: a bitmap already selected here has a count above
            // zero and would be refused as busy.
            if (obj == dc->bitmap) return obj;
            if (obj->selectedInto > 0) return nullptr;  // one memory DC at a time
            HGDIOBJ previous = dc->bitmap;
            // The count moves from the old bitmap to the new one, which frees the old one for
            // another memory DC.
            previous->selectedInto--;
            obj->selectedInto++;
            dc->bitmap = obj;
            dc->raster = obj->raster;
            dc->area = RECT{0, 0, obj->raster->width, obj->raster->height};
            return previous;
        }
        case gdi::ObjKind::kRegion:
            // The state keeps a clip rectangle and no region handle, so there is no previous
            // region to return. Null comes back even when the clip was set.
            SelectClipRgn(dc, obj);
            return nullptr;
    }
    return nullptr;
}

HGDIOBJ GetCurrentObject(HDC dc, int kind) {
    if (!Valid(dc)) return nullptr;
    switch (kind) {
        case OBJ_PEN: return dc->s.pen;
        case OBJ_BRUSH: return dc->s.brush;
        case OBJ_FONT: return dc->s.font;
        case OBJ_BITMAP: return dc->bitmap;
        default: return nullptr;
    }
}

// Pushes a copy of the whole DcState: selections, colours, modes, mapping and clip. The selected
// bitmap, raster and area lie outside it and are not saved. Depths count from 1, which leaves 0
// free to mean failure.
int SaveDC(HDC dc) {
    if (!Valid(dc)) return 0;
    if (gdi::IsMetaFile(dc)) gdi::Record(dc, gdi::MetaOp::kSaveDC, {});
    dc->saved.push_back(dc->s);
    return static_cast<int>(dc->saved.size());
}

bool RestoreDC(HDC dc, int saved) {
    if (!Valid(dc)) return false;
    const int depth = static_cast<int>(dc->saved.size());
    // Negative values count back from the top: at depth 3, -1 gives 3 and -3 gives 1. Zero, or
    // anything outside 1 to depth, is refused before it is recorded.
    const int target = saved < 0 ? depth + saved + 1 : saved;
    if (target < 1 || target > depth) return false;
    // Recorded as passed, so a relative value stays relative in the metafile.
    if (gdi::IsMetaFile(dc)) gdi::Record(dc, gdi::MetaOp::kRestoreDC, {saved});
    dc->s = dc->saved[static_cast<size_t>(target - 1)];
    // Drops the restored state and those saved after it: restoring 1 at depth 3 empties the stack.
    dc->saved.resize(static_cast<size_t>(target - 1));
    return true;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
    if (!Valid(dc)) return CLR_INVALID;
    if (gdi::IsMetaFile(dc)) gdi::Record(dc, gdi::MetaOp::kSetTextColor, {static_cast<std::int32_t>(color)});
    // The state keeps only the low 24 bits, while the metafile record above holds the colour as
    // passed.
    return Swap(dc->s.textColor, color & 0xFFFFFFu);
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
    if (!Valid(dc)) return CLR_INVALID;
    if (gdi::IsMetaFile(dc)) gdi::Record(dc, gdi::MetaOp::kSetBkColor, {static_cast<std::int32_t>(color)});
    return Swap(dc->s.bkColor, color & 0xFFFFFFu);
}

int SetBkMode(HDC dc, int mode) {
    // Checked before recording, so an unknown mode reaches neither the metafile nor the state.
    if (!Valid(dc) || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    if (gdi::IsMetaFile(dc)) gdi::Record(dc, gdi::MetaOp::kSetBkMode, {mode});
    return Swap(dc->s.bkMode, mode);
}

// Flags are stored unchecked. A return of 0 can also be a real previous alignment, since TA_LEFT
// is 0.
unsigned SetTextAlign(HDC dc, unsigned align) {
    if (!Valid(dc)) return 0;
    if (gdi::IsMetaFile(dc)) gdi::Record(dc, gdi::MetaOp::kSetTextAlign, {static_cast<std::int32_t>(align)});
    return Swap(dc->s.textAlign, align);
}

int SetROP2(HDC dc, int rop) {
    // The binary raster operations are numbered 1 to 16, so 0 is free to signal failure.
    if (!Valid(dc) || rop < 1 || rop > 16) return 0;
    if (gdi::IsMetaFile(dc)) gdi::Record(dc, gdi::MetaOp::kSetROP2, {rop});
    return Swap(dc->s.rop2, rop);
}

int SetPolyFillMode(HDC dc, int mode) {
    if (!Valid(dc) || (mode != ALTERNATE && mode != WINDING)) return 0;
    if (gdi::IsMetaFile(dc)) gdi::Record(dc, gdi::MetaOp::kSetPolyFillMode, {mode});
    return Swap(dc->s.polyFillMode, mode);
}

COLORREF GetTextColor(HDC dc) { return Valid(dc) ? dc->s.textColor : CLR_INVALID; }
COLORREF GetBkColor(HDC dc) { return Valid(dc) ? dc->s.bkColor : CLR_INVALID; }
int GetBkMode(HDC dc) { return Valid(dc) ? dc->s.bkMode : 0; }
unsigned GetTextAlign(HDC dc) { return Valid(dc) ? dc->s.textAlign : 0; }
int GetROP2(HDC dc) { return Valid(dc) ? dc->s.rop2 : 0; }

int SetMapMode(HDC dc, int mode) {
    if (!Valid(dc)) return 0;
    if (mode != MM_TEXT && mode != MM_LOMETRIC && mode != MM_HIMETRIC && mode != MM_ISOTROPIC &&
        mode != MM_ANISOTROPIC) {
        return 0;
    }
    if (gdi::IsMetaFile(dc)) {
        gdi::Record(dc, gdi::MetaOp::kSetMapMode, {mode});
        // The metafile DC's own mapping is left alone, so there is no tracked previous mode to
        // give; MM_TEXT is the fixed answer.
        return MM_TEXT;
    }
    gdi::DcState& s = dc->s;
    const int previous = s.mapMode;
    s.mapMode = mode;
    // MM_TEXT makes one logical unit one pixel. The isotropic and anisotropic modes keep the
    // current extents as a starting point, and no mode touches the origins.
    if (mode == MM_TEXT) {
        s.windowExt = POINT{1, 1};
        s.viewportExt = POINT{1, 1};
    } else if (mode == MM_LOMETRIC || mode == MM_HIMETRIC) {
        // Units per millimetre: tenths for MM_LOMETRIC, hundredths for MM_HIMETRIC. On the default
        // display 508 mm gives 5080 units across 1920 pixels, so 254 units (one inch) cover 96
        // pixels. The negative viewport height makes y grow upwards, and the lower bound of 1
        // keeps the extents from being zero.
        const int per = mode == MM_LOMETRIC ? 10 : 100;
        s.windowExt = POINT{std::max(1, dc->caps.widthMm) * per, std::max(1, dc->caps.heightMm) * per};
        s.viewportExt = POINT{std::max(1, dc->caps.widthPx), -std::max(1, dc->caps.heightPx)};
    }
    return previous;
}

int GetMapMode(HDC dc) { return Valid(dc) ? dc->s.mapMode : 0; }

// Isotropic mapping keeps one scale for both axes: the viewport extent of the axis with
// the larger scale shrinks.
static void AdjustIsotropic(gdi::DcState& s) {
    if (s.mapMode != MM_ISOTROPIC) return;
    // With window 100 x 100 and viewport 200 x 100 the scales are 2 and 1, so the viewport width
    // becomes 100 * 1 = 100. Magnitudes are compared and the sign is put back, so a flipped axis
    // stays flipped; at least 1 is kept because DPtoLP divides by this extent.
    const double sx = std::fabs(static_cast<double>(s.viewportExt.x) / s.windowExt.x);
    const double sy = std::fabs(static_cast<double>(s.viewportExt.y) / s.windowExt.y);
    if (sx > sy) {
        const int v = static_cast<int>(std::lround(std::fabs(s.windowExt.x) * sy));
        s.viewportExt.x = s.viewportExt.x < 0 ? -std::max(v, 1) : std::max(v, 1);
    } else if (sy > sx) {
        const int v = static_cast<int>(std::lround(std::fabs(s.windowExt.y) * sx));
        s.viewportExt.y = s.viewportExt.y < 0 ? -std::max(v, 1) : std::max(v, 1);
    }
}

// In the other modes the extents are set by SetMapMode alone.
static bool ExtentsChangeable(HDC dc) {
    return dc->s.mapMode == MM_ISOTROPIC || dc->s.mapMode == MM_ANISOTROPIC;
}

bool SetWindowOrgEx(HDC dc, int x, int y, POINT* previous) {
    if (!Valid(dc)) return false;
    // On a metafile DC this is the DC's own origin, which recording does not change.
    if (previous != nullptr) *previous = dc->s.windowOrg;
    if (gdi::IsMetaFile(dc)) {
        gdi::Record(dc, gdi::MetaOp::kSetWindowOrg, {x, y});
        return true;
    }
    dc->s.windowOrg = POINT{x, y};
    return true;
}

bool SetViewportOrgEx(HDC dc, int x, int y, POINT* previous) {
    if (!Valid(dc)) return false;
    if (previous != nullptr) *previous = dc->s.viewportOrg;
    if (gdi::IsMetaFile(dc)) {
        gdi::Record(dc, gdi::MetaOp::kSetViewportOrg, {x, y});
        return true;
    }
    dc->s.viewportOrg = POINT{x, y};
    return true;
}

// A zero extent would divide by zero in every mapping: it is refused.
bool SetWindowExtEx(HDC dc, int x, int y, SIZE* previous) {
    if (!Valid(dc)) return false;
    if (previous != nullptr) *previous = SIZE{dc->s.windowExt.x, dc->s.windowExt.y};
    // Tested after previous is filled in, so a refused call still reports the current extent.
    if (x == 0 || y == 0) return false;
    if (gdi::IsMetaFile(dc)) {
        gdi::Record(dc, gdi::MetaOp::kSetWindowExt, {x, y});
        return true;
    }
    // A mode with fixed extents ignores the request yet reports success.
    if (!ExtentsChangeable(dc)) return true;
    dc->s.windowExt = POINT{x, y};
    // This can shrink the viewport extent too, so in isotropic mode set the window extent first.
    // From extents of 1, window 200 x 100 and then viewport 200 x 100 keeps both; the reverse
    // order ends with a viewport of 100 x 50.
    AdjustIsotropic(dc->s);
    return true;
}

bool SetViewportExtEx(HDC dc, int x, int y, SIZE* previous) {
    if (!Valid(dc)) return false;
    if (previous != nullptr) *previous = SIZE{dc->s.viewportExt.x, dc->s.viewportExt.y};
    if (x == 0 || y == 0) return false;
    if (gdi::IsMetaFile(dc)) {
        gdi::Record(dc, gdi::MetaOp::kSetViewportExt, {x, y});
        return true;
    }
    if (!ExtentsChangeable(dc)) return true;
    dc->s.viewportExt = POINT{x, y};
    AdjustIsotropic(dc->s);
    return true;
}

bool LPtoDP(HDC dc, POINT* points, int count) {
    if (!Valid(dc) || points == nullptr) return false;
    // Converts in place; a count of zero or less changes nothing and still succeeds.
    for (int i = 0; i < count; ++i) points[i] = gdi::ToDevice(dc, points[i].x, points[i].y);
    return true;
}

bool DPtoLP(HDC dc, POINT* points, int count) {
    if (!Valid(dc) || points == nullptr) return false;
    const gdi::DcState& s = dc->s;
    for (int i = 0; i < count; ++i) {
        // Undoes the mapping: take off the viewport origin, scale by window over viewport, round,
        // add the window origin. Working in double keeps the product from overflowing an int. In
        // MM_LOMETRIC on the default display with zero origins, device (96, 96) becomes (254,
        // -254).
        const double x = static_cast<double>(points[i].x - s.viewportOrg.x) * s.windowExt.x / s.viewportExt.x;
        const double y = static_cast<double>(points[i].y - s.viewportOrg.y) * s.windowExt.y / s.viewportExt.y;
        points[i].x = static_cast<std::int32_t>(std::lround(x)) + s.windowOrg.x;
        points[i].y = static_cast<std::int32_t>(std::lround(y)) + s.windowOrg.y;
    }
    return true;
}

// Sorts two corners into a rectangle, needed because a negative extent swaps top and bottom.
static RECT Normalized(POINT a, POINT b) {
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    if (!Valid(dc)) return ERROR_REGION;
    if (gdi::IsMetaFile(dc)) {
        gdi::Record(dc, gdi::MetaOp::kIntersectClipRect, {left, top, right, bottom});
        // The metafile DC's own clip is not narrowed, so whether the result would be empty is not
        // worked out here.
        return SIMPLEREGION;
    }
    // The clip is stored in device units, so later changes to the mapping do not move it.
    const RECT r = gdi::IntersectDeviceClip(dc, gdi::DeviceRect(dc, left, top, right, bottom));
    return (r.right > r.left && r.bottom > r.top) ? SIMPLEREGION : NULLREGION;
}

int SelectClipRgn(HDC dc, HRGN region) {
    if (!Valid(dc)) return ERROR_REGION;
    // Region handles are checked before their contents are read; null is valid and means no clip.
    if (region != nullptr && (!gdi::IsLiveObject(region) || region->kind != gdi::ObjKind::kRegion)) {
        return ERROR_REGION;
    }
    if (gdi::IsMetaFile(dc)) {
        if (region == nullptr) {
            // The recorded number tells the two cases apart: 0 removes the clip, 1 goes with a
            // region.
            gdi::Record(dc, gdi::MetaOp::kSelectClipRgn, {0});
        } else {
            gdi::RecordObject(dc, gdi::MetaOp::kSelectClipRgn, *region, {1});
        }
        return SIMPLEREGION;
    }
    if (region == nullptr) {
        // Clearing the flag is enough, as IntersectDeviceClip reads the old rectangle only while
        // the flag is set.
        dc->s.hasClip = false;
        return SIMPLEREGION;
    }
    dc->s.hasClip = true;
    // Replaces the clip instead of narrowing it. The rectangle is copied, so the region is not
    // needed afterwards.
    dc->s.clip = Normalized(POINT{region->rect.left, region->rect.top}, POINT{region->rect.right, region->rect.bottom});
    return SIMPLEREGION;
}

int GetClipBox(HDC dc, RECT* box) {
    if (!Valid(dc) || box == nullptr) return ERROR_REGION;
    RECT d = gdi::DeviceClip(dc);
    POINT p[2] = {{d.left, d.top}, {d.right, d.bottom}};
    DPtoLP(dc, p, 2);
    *box = Normalized(p[0], p[1]);
    // Emptiness is judged in device units, because rounding to logical units can collapse a small
    // box that still holds pixels.
    return (d.right > d.left && d.bottom > d.top) ? SIMPLEREGION : NULLREGION;
}

int GetDeviceCaps(HDC dc, int index) {
    // A null DC answers for the display as it is now; a real DC answers from the capabilities it
    // was given at creation.
    const gdi::DeviceCaps c = Valid(dc) ? dc->caps : gdi::DisplayCaps();
    switch (index) {
        case TECHNOLOGY: return c.technology;
        case HORZSIZE: return c.widthMm;
        case VERTSIZE: return c.heightMm;
        case HORZRES: return c.widthPx;
        case VERTRES: return c.heightPx;
        case BITSPIXEL: return 24;
        case PLANES: return 1;
        case LOGPIXELSX: return c.dpiX;
        case LOGPIXELSY: return c.dpiY;
        // On a printer the physical page equals the printable area, which is why the offsets below
        // are 0; other targets report 0.
        case PHYSICALWIDTH: return c.technology == DT_RASPRINTER ? c.widthPx : 0;
        case PHYSICALHEIGHT: return c.technology == DT_RASPRINTER ? c.heightPx : 0;
        case PHYSICALOFFSETX:
        case PHYSICALOFFSETY: return 0;
        default: return 0;
    }
}

// DCs that already exist keep their copied capabilities; the new metrics show in later calls to
// DisplayCaps.
void SetDisplayMetrics(const DisplayMetrics& metrics) {
    std::lock_guard<std::mutex> lock(DisplayMutex());
    Display() = metrics;
}

DisplayMetrics GetDisplayMetrics() {
    std::lock_guard<std::mutex> lock(DisplayMutex());
    // Returns a copy made under the lock, so the caller never sees a half-written set of metrics.
    return Display();
}

}  // namespace plat
