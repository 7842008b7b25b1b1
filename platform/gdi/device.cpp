// Device space: images, the mapping from logical to device units, the clip, and the
// primitives every public drawing call ends in.
//   NewRaster / RasterSurface / FreeRaster / RasterRow / RasterBeginPixels / RasterBeginCairo
//   ToDevice / DeviceRect / ScaleX / ScaleY / LengthToDevice / LengthToLogical
//   DeviceClip / IsRaster / IsVector / BeginCairo
//   ApplyRop2 / DevPixel / DevLine / DevFillRect / DevSetCairoColor / PenDeviceWidth
// One-pixel lines are stepped pixel by pixel into the image (integer Bresenham), so a line
// lands exactly on the pixels asked for and raster operations such as XOR apply; everything
// else goes through cairo with antialiasing off.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/repeated_fills.h"
#include "platform/gdi/thin_lines.h"
#include "platform/gdi/gdi_internal.h"

namespace plat::gdi {

// Turns device-space pixels, fills and lines into direct writes on a cairo image or into cairo
// calls. An image changes hands between the two: RasterBeginPixels and RasterBeginCairo flip
// pixelMode and tell cairo, so one of them has to run before the surface is touched that way. On
// the printer, fills and lines are held back in the pending fields of the dc and written by
// FlushPendingFill, which BeginCairo calls before it hands out the context. Coordinates here are
// device units; originX and originY are added on the way into an image, and DeviceClip answers in
// the same units.
Raster* NewRaster(int width, int height, COLORREF fill) {
    auto* r = new Raster;
    r->width = std::max(width, 0);
    r->height = std::max(height, 0);
    r->pixelMode = true;
    r->fill = ToPixel(fill);
    return r;
}

// The image is made on first use, so a raster that is never drawn costs no pixel memory. It is at
// least 1x1 even when width or height is 0, so bounds must come from the raster's own fields, not
// from the surface. The raster keeps ownership of the returned surface.
cairo_surface_t* RasterSurface(Raster* r) {
    if (r->surface != nullptr) return r->surface;
    r->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(r->width, 1), std::max(r->height, 1));
    // Cairo wants a flush before its pixels are written directly. The matching mark_dirty comes
    // from RasterBeginCairo, because a new raster starts in pixel mode.
    cairo_surface_flush(r->surface);
    unsigned char* data = cairo_image_surface_get_data(r->surface);
    const int stride = cairo_image_surface_get_stride(r->surface);
    for (int y = 0; y < std::max(r->height, 1); ++y) {
        // The stride counts bytes, so the row is found on the byte pointer and cast afterwards;
        // the wide type keeps y * stride from overflowing int.
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        std::fill(row, row + std::max(r->width, 1), r->fill);
    }
    return r->surface;
}

// Accepts null, and a raster whose surface was never created.
void FreeRaster(Raster* raster) {
    if (raster == nullptr) return;
    if (raster->surface != nullptr) cairo_surface_destroy(raster->surface);
    delete raster;
}

// Does no range check on y: callers clip first. It also leaves pixelMode alone, so
// RasterBeginPixels must have run before the row is read or written.
std::uint32_t* RasterRow(Raster* raster, int y) {
    cairo_surface_t* surface = RasterSurface(raster);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    return reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
}

// Leaving cairo mode needs a flush, so that drawing cairo still holds reaches memory before it is
// read or overwritten. The surface exists by then, since RasterBeginCairo went through
// RasterSurface. Repeated calls cost one test.
void RasterBeginPixels(Raster* raster) {
    if (!raster->pixelMode) {
        cairo_surface_flush(raster->surface);
        raster->pixelMode = true;
    }
}

// Tells cairo that the pixels changed behind its back; without it cairo could go on using a cached
// copy.
void RasterBeginCairo(Raster* raster) {
    if (raster->pixelMode) {
        cairo_surface_mark_dirty(RasterSurface(raster));
        raster->pixelMode = false;
    }
}

// --- mapping -----------------------------------------------------------------------------

static bool Scaled(HDC dc) { return dc->s.mapMode != MM_TEXT; }

// With MM_TEXT the two origins are just shifted. Otherwise the distance from the window origin is
// multiplied before it is divided, in double, and rounded half away from zero: with extents 96
// over 2540 and both origins 0, x = 1000 gives 37.8 and so 38. The viewport origin is added after
// rounding.
POINT ToDevice(HDC dc, int x, int y) {
    const DcState& s = dc->s;
    POINT p;
    if (!Scaled(dc)) {
        p.x = x - s.windowOrg.x + s.viewportOrg.x;
        p.y = y - s.windowOrg.y + s.viewportOrg.y;
        return p;
    }
    p.x = static_cast<std::int32_t>(std::lround(static_cast<double>(x - s.windowOrg.x) * s.viewportExt.x /
                                                s.windowExt.x)) + s.viewportOrg.x;
    p.y = static_cast<std::int32_t>(std::lround(static_cast<double>(y - s.windowOrg.y) * s.viewportExt.y /
                                                s.windowExt.y)) + s.viewportOrg.y;
    return p;
}

// Extents of opposite sign flip an axis, so the mapped corners are sorted again. With a y scale of
// -1 and zero origins, 10..20 maps to -10..-20 and comes back as top -20, bottom -10.
RECT DeviceRect(HDC dc, int left, int top, int right, int bottom) {
    POINT a = ToDevice(dc, left, top);
    POINT b = ToDevice(dc, right, bottom);
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Keeps the sign: a negative result means the axis is mirrored. Callers that want a size take
// fabs.
double ScaleX(HDC dc) {
    return Scaled(dc) ? static_cast<double>(dc->s.viewportExt.x) / dc->s.windowExt.x : 1.0;
}
double ScaleY(HDC dc) {
    return Scaled(dc) ? static_cast<double>(dc->s.viewportExt.y) / dc->s.windowExt.y : 1.0;
}

// Drops the sign of both length and scale and ignores the origins: -5 at a scale of 0.5 gives 2.5,
// rounded to 3.
int LengthToDevice(HDC dc, int logical, bool horizontal) {
    const double scale = std::fabs(horizontal ? ScaleX(dc) : ScaleY(dc));
    return static_cast<int>(std::lround(std::fabs(static_cast<double>(logical)) * scale));
}

// The sign of the device length survives here, unlike in LengthToDevice. A zero viewport extent
// makes the scale 0, and the answer is then 0 instead of a division by it.
int LengthToLogical(HDC dc, int device, bool horizontal) {
    const double scale = std::fabs(horizontal ? ScaleX(dc) : ScaleY(dc));
    if (scale == 0) return 0;
    return static_cast<int>(std::lround(device / scale));
}

// --- clip and targets --------------------------------------------------------------------

bool IsRaster(HDC dc) {
    // A memory dc with no raster selected fails this test, and as it is no printer either,
    // BeginCairo then finds no target and returns null.
    return (dc->kind == DcKind::kMemory || dc->kind == DcKind::kSurface) && dc->raster != nullptr;
}

bool IsVector(HDC dc) { return dc->kind == DcKind::kPrinter; }

static RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // Disjoint rectangles collapse to zero size instead of turning inside out: 0..10 against
    // 20..30 gives left 20 and right 10, which becomes 20..20.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

// For an image, the dc's area is first held inside the image, then moved to device units. With
// area 100..300, an image 250 wide and originX 100, the result is 0..150. That bound is what lets
// PutPixel and DevFillRect index rows without a further check.
RECT DeviceClip(HDC dc) {
    RECT r;
    if (IsRaster(dc)) {
        RECT img{0, 0, dc->raster->width, dc->raster->height};
        RECT a = Intersect(dc->area, img);
        r = RECT{a.left - dc->originX, a.top - dc->originY, a.right - dc->originX, a.bottom - dc->originY};
    } else {
        r = RECT{0, 0, dc->caps.widthPx, dc->caps.heightPx};
    }
    if (dc->s.hasClip) r = Intersect(r, dc->s.clip);
    return r;
}

// Writes out whatever the printer path has held back: 1 is a list of fills, 3 a list of thin
// lines, and 2 a path of wide or dashed lines already standing in the cairo context. With 0 there
// is nothing to do.
void FlushPendingFill(HDC dc) {
    const int pending = dc->pending;
    if (pending == 0) return;
    // Reset ahead of the early return, so the branch without a context also leaves nothing
    // pending.
    dc->pending = 0;
    if (dc->cr == nullptr) {
        dc->pendingRects.clear();
        dc->pendingThin.clear();
        return;
    }
    if (pending == 1) {
        WritePendingFills(dc->cr, dc->pendingRects, dc->pendingColor, &dc->fillForms);
    } else if (pending == 3) {
        WritePendingThinLines(dc->cr, dc->pendingThin, dc->pendingColor, dc->pendingClip);
    } else {
        // Width, caps and dashes were set when the first line of this path was added, so one
        // stroke draws them all. The dash is cleared afterwards because BeginCairo does not reset
        // it.
        cairo_stroke(dc->cr);
        cairo_set_dash(dc->cr, nullptr, 0, 0);
    }
}

namespace {

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A solid fill on the printer: added to the pending fills when they have its colour and
// clip, else it starts them.
void VectorFill(HDC dc, const RECT& r, COLORREF color) {
    const RECT clip = DeviceClip(dc);
    if (dc->pending == 1 && dc->cr != nullptr && dc->pendingColor == color && SameRect(dc->pendingClip, clip)) {
        dc->pendingRects.push_back(r);
        return;
    }
    // BeginCairo flushes the old batch, so the pending fields may be set only after it; set
    // earlier, the old batch would be written with the new colour or rectangles. Outside a job it
    // returns null and the fill is dropped.
    cairo_t* cr = BeginCairo(dc);
    if (cr == nullptr) return;
    DevSetCairoColor(cr, color);
    dc->pendingRects.assign(1, r);
    dc->pending = 1;
    dc->pendingColor = color;
    dc->pendingClip = clip;
}

}  // namespace

// Makes the context ready for one drawing call, reusing it while the target stays the same. The dc
// owns the returned context, so callers must not destroy it. Null means there is nothing to draw
// on. Colour, line width and dash are left for the caller to set.
cairo_t* BeginCairo(HDC dc) {
    // This has to come before the clip and matrix are reset: held-back drawing belongs to the
    // state that was in force when it was added.
    FlushPendingFill(dc);
    cairo_surface_t* target = nullptr;
    if (IsRaster(dc)) {
        RasterBeginCairo(dc->raster);
        target = RasterSurface(dc->raster);
    } else if (IsVector(dc)) {
        target = dc->crSurface;  // the job's PDF page, null outside a job
    }
    if (target == nullptr) return nullptr;
    if (dc->cr == nullptr || cairo_get_target(dc->cr) != target) {
        if (dc->cr != nullptr) cairo_destroy(dc->cr);
        dc->cr = cairo_create(target);
    }
    cairo_t* cr = dc->cr;
    // cairo_clip narrows the current clip, and translate and scale add to the current matrix, so
    // without both resets each call would build on the one before.
    cairo_reset_clip(cr);
    cairo_identity_matrix(cr);
    if (IsRaster(dc)) {
        // After this, callers pass plain device coordinates, the same numbers that DeviceClip
        // uses.
        cairo_translate(cr, dc->originX, dc->originY);
    } else {
        cairo_scale(cr, dc->vectorScale, dc->vectorScale);
    }
    RECT c = DeviceClip(dc);
    cairo_new_path(cr);
    cairo_rectangle(cr, c.left, c.top, c.right - c.left, c.bottom - c.top);
    cairo_clip(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    return cr;
}

void DevSetCairoColor(cairo_t* cr, COLORREF c) {
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// --- raster operations --------------------------------------------------------------------

// On 0x00RRGGBB words; P the pen, D the destination.
static std::uint32_t Rop2Pixel(int rop, std::uint32_t p, std::uint32_t d) {
    std::uint32_t r;
    switch (rop) {
        case R2_BLACK: r = 0; break;
        case 2: r = ~(p | d); break;
        case 3: r = ~p & d; break;
        case 4: r = ~p; break;
        case 5: r = p & ~d; break;
        case R2_NOT: r = ~d; break;
        case R2_XORPEN: r = p ^ d; break;
        case 8: r = ~(p & d); break;
        case 9: r = p & d; break;
        case R2_NOTXORPEN: r = ~(p ^ d); break;
        case R2_NOP: r = d; break;
        case 12: r = ~p | d; break;
        case 14: r = p | ~d; break;
        case 15: r = p | d; break;
        case R2_WHITE: r = 0xFFFFFF; break;
        // R2_COPYPEN has no case of its own and lands here, as does an unknown code: the pen
        // replaces the destination.
        default: r = p; break;
    }
    // The complements set the unused top byte as well; ~0x00FFFFFF is 0xFF000000 and must come out
    // as 0.
    return r & 0xFFFFFFu;
}

// Converts to pixel words and back, so it shares the table above. XOR of RGB(255, 255, 255) with
// RGB(10, 20, 30) gives RGB(245, 235, 225).
COLORREF ApplyRop2(int rop, COLORREF pen, COLORREF dst) {
    return FromPixel(Rop2Pixel(rop, ToPixel(pen), ToPixel(dst)));
}

// Expects the clip from DeviceClip and a raster already in pixel mode. Right and bottom are
// outside. The destination's top byte is masked off before it enters an operation, since that byte
// of an RGB24 word carries no colour.
static inline void PutPixel(HDC dc, const RECT& clip, int x, int y, std::uint32_t p) {
    if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) return;
    std::uint32_t* px = RasterRow(dc->raster, y + dc->originY) + (x + dc->originX);
    *px = dc->s.rop2 == R2_COPYPEN ? p : Rop2Pixel(dc->s.rop2, p, *px & 0xFFFFFFu);
}

void DevPixel(HDC dc, int x, int y, COLORREF color) {
    if (IsRaster(dc)) {
        // A set pixel takes the colour as it is: the line raster operation does not apply.
        const RECT clip = DeviceClip(dc);
        if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) return;
        RasterBeginPixels(dc->raster);
        RasterRow(dc->raster, y + dc->originY)[x + dc->originX] = ToPixel(color);
        return;
    }
    if (IsVector(dc)) {
        // On the printer a pixel is a 1x1 fill, so a run of them in one colour joins a single
        // pending batch.
        VectorFill(dc, RECT{x, y, x + 1, y + 1}, color);
        return;
    }
    cairo_t* cr = BeginCairo(dc);
    if (cr == nullptr) return;
    DevSetCairoColor(cr, color);
    cairo_rectangle(cr, x, y, 1, 1);
    cairo_fill(cr);
}

// The rectangle is a copy, so sorting its corners does not reach the caller. Right and bottom are
// exclusive, and rop takes effect on image pixels.
void DevFillRect(HDC dc, RECT r, COLORREF color, int rop) {
    if (r.right < r.left) std::swap(r.left, r.right);
    if (r.bottom < r.top) std::swap(r.top, r.bottom);
    if (IsRaster(dc)) {
        RECT c = Intersect(r, DeviceClip(dc));
        if (c.right <= c.left || c.bottom <= c.top) return;
        RasterBeginPixels(dc->raster);
        const std::uint32_t p = ToPixel(color);
        for (int y = c.top; y < c.bottom; ++y) {
            // Shifted by originX once, so the loops below can index with device x. The clip keeps
            // x + originX inside the row.
            std::uint32_t* row = RasterRow(dc->raster, y + dc->originY) + dc->originX;
            if (rop == R2_COPYPEN) {
                std::fill(row + c.left, row + c.right, p);
            } else {
                for (int x = c.left; x < c.right; ++x) row[x] = Rop2Pixel(rop, p, row[x] & 0xFFFFFFu);
            }
        }
        return;
    }
    if (IsVector(dc)) {
        VectorFill(dc, r, color);
        return;
    }
    cairo_t* cr = BeginCairo(dc);
    if (cr == nullptr) return;
    DevSetCairoColor(cr, color);
    cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_fill(cr);
}

bool PenDraws(HGDIOBJ pen) { return pen != nullptr && pen->style != PS_NULL; }
bool BrushFills(HGDIOBJ brush) { return brush != nullptr && brush->style != BS_NULL; }

// A null pen or a width of 0 or 1 stays one pixel at every scale. Wider pens scale with the x axis
// but do not vanish: width 4 at a scale of 0.1 rounds to 0 and is lifted to 1.
int PenDeviceWidth(HDC dc, HGDIOBJ pen) {
    if (pen == nullptr || pen->width <= 1) return 1;
    return std::max(1, LengthToDevice(dc, pen->width, true));
}

// On and off runs of the styled one-pixel pens, in pixels.
static const int* DashPattern(int style, int* count) {
    // Each array starts with an on run and has an even length, so an even index means ink even
    // after wrapping round. DevLine's seg % 2 test depends on that, and CairoLine's buffer holds
    // the longest, six entries.
    static const int dash[] = {18, 6};
    static const int dot[] = {3, 3};
    static const int dashDot[] = {9, 6, 3, 6};
    static const int dashDotDot[] = {9, 3, 3, 3, 3, 3};
    switch (style) {
        case PS_DASH: *count = 2; return dash;
        case PS_DOT: *count = 2; return dot;
        case PS_DASHDOT: *count = 4; return dashDot;
        case PS_DASHDOTDOT: *count = 6; return dashDotDot;
        default: *count = 0; return nullptr;
    }
}

static void CairoLine(HDC dc, int x0, int y0, int x1, int y1, HGDIOBJ pen, int width) {
    // An odd width is centred on the middle of a pixel: width 1 at x = 10 covers 10..11 with the
    // half added, while width 2 covers 9..11 without it.
    const double off = (width % 2 == 1) ? 0.5 : 0.0;
    const bool vector = IsVector(dc);
    const RECT clip = DeviceClip(dc);
    int dashes = 0;
    if (vector && width == 1 && DashPattern(pen->style, &dashes) == nullptr) {
        // A thin solid line that goes on from where the last one ended continues its subpath:
        // a trace of many short lines costs the page one coordinate pair a point, not two. The
        // points are kept in device units and written at the flush (WritePendingThinLines).
        if (dc->pending != 3 || dc->cr == nullptr || dc->pendingColor != pen->color || !SameRect(dc->pendingClip, clip)) {
            if (BeginCairo(dc) == nullptr) return;
            dc->pendingThin.clear();
            dc->pending = 3;
            dc->pendingColor = pen->color;
            dc->pendingClip = clip;
        } else if (dc->pendingEnd.x == x0 && dc->pendingEnd.y == y0) {
            dc->pendingThin.push_back(THIN_POINT{x1, y1, false});
            dc->pendingEnd = POINT{x1, y1};
            return;
        }
        // Reached by the first line of a batch and by a line that starts elsewhere. (0,0)-(5,5)
        // followed by (5,5)-(9,5) stores three points; a line from another place adds two, the
        // first flagged as a new start.
        dc->pendingThin.push_back(THIN_POINT{x0, y0, true});
        dc->pendingThin.push_back(THIN_POINT{x1, y1, false});
        dc->pendingEnd = POINT{x1, y1};
        return;
    }
    // The whole path gets a single stroke, so a line may join only when colour, width, style and
    // clip all match.
    if (vector && dc->pending == 2 && dc->cr != nullptr && dc->pendingColor == pen->color &&
        dc->pendingWidth == width && dc->pendingStyle == pen->style && SameRect(dc->pendingClip, clip)) {
        // A wide or dashed line: a subpath of its own, so each starts its dashes afresh.
        cairo_move_to(dc->cr, x0 + off, y0 + off);
        cairo_line_to(dc->cr, x1 + off, y1 + off);
        return;
    }
    cairo_t* cr = BeginCairo(dc);
    if (cr == nullptr) return;
    DevSetCairoColor(cr, pen->color);
    cairo_set_line_width(cr, width);
    int count = 0;
    const int* pattern = DashPattern(pen->style, &count);
    if (pattern != nullptr) {
        double dashes[6];
        // Runs grow with the pen: 9, 6, 3, 6 at width 3 become 27, 18, 9, 18.
        for (int i = 0; i < count; ++i) dashes[i] = pattern[i] * width;
        cairo_set_dash(cr, dashes, count, 0);
    }
    const bool thin = width == 1;
    cairo_set_line_cap(cr, thin ? CAIRO_LINE_CAP_BUTT : CAIRO_LINE_CAP_ROUND);
    // Thin lines that continue a subpath meet as separate lines would, never in a long mitre.
    cairo_set_line_join(cr, thin ? CAIRO_LINE_JOIN_BEVEL : CAIRO_LINE_JOIN_MITER);
    cairo_move_to(cr, x0 + off, y0 + off);
    cairo_line_to(cr, x1 + off, y1 + off);
    // On the printer the path stays unstroked in the context, waiting for more lines;
    // FlushPendingFill strokes it.
    if (vector) {
        dc->pending = 2;
        dc->pendingColor = pen->color;
        dc->pendingWidth = width;
        dc->pendingStyle = pen->style;
        dc->pendingClip = clip;
        return;
    }
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
}

// Liang-Barsky: the part of the segment inside the rectangle, rounded to pixels.
static bool CutToRect(const RECT& r, int* x0, int* y0, int* x1, int* y1) {
    const double ax = *x0;
    const double ay = *y0;
    const double dx = static_cast<double>(*x1) - ax;
    const double dy = static_cast<double>(*y1) - ay;
    double t0 = 0.0;
    double t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    // Signed distances to the left, right, top and bottom edges, the far ones less 1 because they
    // are exclusive. For x from -100000 to 100000 and a rectangle 0..100, the left edge gives t0 =
    // 100000/200000 and the right edge t1 = 100099/200000, which map back to x = 0 and x = 99.
    const double q[4] = {ax - r.left, (r.right - 1) - ax, ay - r.top, (r.bottom - 1) - ay};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge: either wholly outside it, or not limited by it.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        // Negative p means the segment enters across this edge, so the start moves up; positive
        // means it leaves, so the end moves down. Once they cross, nothing is inside and the
        // endpoints stay unchanged.
        if (p[i] < 0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        if (t0 > t1) return false;
    }
    *x0 = static_cast<int>(std::lround(ax + t0 * dx));
    *y0 = static_cast<int>(std::lround(ay + t0 * dy));
    *x1 = static_cast<int>(std::lround(ax + t1 * dx));
    *y1 = static_cast<int>(std::lround(ay + t1 * dy));
    return true;
}

void DevLine(HDC dc, int x0, int y0, int x1, int y1, HGDIOBJ pen, bool lastPixel) {
    if (!PenDraws(pen)) return;
    const int width = PenDeviceWidth(dc, pen);
    if (!IsRaster(dc) || width > 1) {
        CairoLine(dc, x0, y0, x1, y1, pen, width);
        return;
    }
    RasterBeginPixels(dc->raster);
    const RECT clip = DeviceClip(dc);
    // Drops lines whose bounding box misses the clip. A slanted line can pass this and still miss;
    // PutPixel then discards its pixels one by one.
    if (std::max(x0, x1) < clip.left || std::min(x0, x1) >= clip.right || std::max(y0, y1) < clip.top ||
        std::min(y0, y1) >= clip.bottom) {
        return;
    }
    // A line far longer than any image (a point mapped from far away) is first cut to the
    // clip, so that stepping it costs what it shows; ordinary lines are stepped whole and
    // stay exact.
    constexpr long long kLongLine = 1 << 16;
    // Differences are taken in long long because two distant int coordinates can differ by more
    // than an int holds.
    if (std::llabs(static_cast<long long>(x1) - x0) > kLongLine || std::llabs(static_cast<long long>(y1) - y0) > kLongLine) {
        if (!CutToRect(clip, &x0, &y0, &x1, &y1)) return;
        lastPixel = true;
    }
    const std::uint32_t on = ToPixel(pen->color);
    const std::uint32_t off = ToPixel(dc->s.bkColor);
    const bool opaqueGaps = dc->s.bkMode == OPAQUE;
    int count = 0;
    const int* pattern = DashPattern(pen->style, &count);
    int seg = 0;
    int left = pattern != nullptr ? pattern[0] : 0;

    const int dx = std::abs(x1 - x0);
    // dy is kept negative so that one error term serves every slope. For (0,0)-(3,1), err starts
    // at 3 - 1 = 2 and the pixels are (0,0), (1,0), (2,1), (3,1).
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    int x = x0;
    int y = y0;
    for (;;) {
        // A line of zero length is at its end at once: it sets one pixel with lastPixel and none
        // without.
        const bool last = x == x1 && y == y1;
        if (last && !lastPixel) break;
        if (pattern == nullptr) {
            PutPixel(dc, clip, x, y, on);
        } else {
            if (seg % 2 == 0) {
                PutPixel(dc, clip, x, y, on);
            } else if (opaqueGaps) {
                PutPixel(dc, clip, x, y, off);
            }
            // The pattern moves on for clipped pixels too, so the dashes do not shift when a
            // different part of the line is exposed.
            if (--left == 0) {
                seg = (seg + 1) % count;
                left = pattern[seg];
            }
        }
        if (last) break;
        // Both tests use the error from before this step. When both hold, the step is diagonal.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

}  // namespace plat::gdi
