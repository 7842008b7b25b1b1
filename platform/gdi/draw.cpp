// Lines, shapes and pixels in logical units, mapped to the device and drawn there; on a
// metafile DC each call is recorded instead.
//   MoveToEx / LineTo / Polyline / Rectangle / Ellipse / Polygon / FillRect / FrameRect
//   SetPixel / SetPixelV / GetPixel
// Rectangle outlines are drawn as four runs that meet without overlapping, so that an XOR
// rectangle drawn twice leaves no corner behind.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gdi/draw.h"
#include "platform/gdi/gdi_internal.h"

namespace plat {
namespace {

using gdi::MetaOp;

// Flattens the points into x, y pairs, the form Record takes: (1,2), (3,4) becomes 1, 2, 3, 4. The
// point count is not stored separately; it is half the number of arguments. The values stay in
// logical units.
std::vector<std::int32_t> PointArgs(const POINT* points, int count) {
    std::vector<std::int32_t> args;
    args.reserve(static_cast<size_t>(count) * 2);
    for (int i = 0; i < count; ++i) {
        args.push_back(points[i].x);
        args.push_back(points[i].y);
    }
    return args;
}

// Draws a one-pixel outline of a device rectangle whose right and bottom are exclusive. Each side
// leaves out its end pixel, which the next side starts with. For 0,0,4,3 the corners are (0,0) and
// (3,2), and the sides draw 3, 2, 3 and 2 pixels: the 10 border pixels, once each. An empty
// rectangle draws nothing.
void Outline(HDC dc, const RECT& r, const GdiObject* pen) {
    const int l = r.left;
    const int t = r.top;
    const int rr = r.right - 1;
    const int bb = r.bottom - 1;
    if (rr < l || bb < t) return;
    gdi::DevLine(dc, l, t, rr, t, const_cast<GdiObject*>(pen), false);
    gdi::DevLine(dc, rr, t, rr, bb, const_cast<GdiObject*>(pen), false);
    gdi::DevLine(dc, rr, bb, l, bb, const_cast<GdiObject*>(pen), false);
    gdi::DevLine(dc, l, bb, l, t, const_cast<GdiObject*>(pen), false);
    // For a single pixel all four sides have zero length and leave out their end, so the pixel is
    // asked for explicitly with lastPixel set.
    if (rr == l && bb == t) gdi::DevLine(dc, l, t, l, t, const_cast<GdiObject*>(pen), true);
}

}  // namespace

// The position is kept in logical units and mapped only when a line is drawn, so a mapping changed
// in between applies to the start point too. It is updated on a metafile DC as well, so `previous`
// is right there too.
bool MoveToEx(HDC dc, int x, int y, POINT* previous) {
    if (dc == nullptr) return false;
    if (previous != nullptr) *previous = dc->s.current;
    if (gdi::IsMetaFile(dc)) gdi::Record(dc, MetaOp::kMoveTo, {x, y});
    dc->s.current = POINT{x, y};
    return true;
}

bool LineTo(HDC dc, int x, int y) {
    if (dc == nullptr) return false;
    if (gdi::IsMetaFile(dc)) {
        gdi::Record(dc, MetaOp::kLineTo, {x, y});
    } else {
        POINT a = gdi::ToDevice(dc, dc->s.current.x, dc->s.current.y);
        POINT b = gdi::ToDevice(dc, x, y);
        gdi::DevLine(dc, a.x, a.y, b.x, b.y, &dc->s.penData, false);
    }
    // Moved on both branches, so that the next LineTo continues from here whether this one was
    // drawn or recorded.
    dc->s.current = POINT{x, y};
    return true;
}

// Takes its start from points[0] and neither reads nor moves the DC's current position, unlike
// LineTo. Fewer than two points make no line and return false.
bool Polyline(HDC dc, const POINT* points, int count) {
    if (dc == nullptr || points == nullptr || count < 2) return false;
    if (gdi::IsMetaFile(dc)) {
        gdi::Record(dc, MetaOp::kPolyline, PointArgs(points, count));
        return true;
    }
    POINT a = gdi::ToDevice(dc, points[0].x, points[0].y);
    for (int i = 1; i < count; ++i) {
        POINT b = gdi::ToDevice(dc, points[i].x, points[i].y);
        gdi::DevLine(dc, a.x, a.y, b.x, b.y, &dc->s.penData, false);
        // The mapped end becomes the next start, so each point is mapped once. As a segment omits
        // its last pixel, the joint is drawn only by the segment that begins there.
        a = b;
    }
    return true;
}

bool Rectangle(HDC dc, int left, int top, int right, int bottom) {
    if (dc == nullptr) return false;
    if (gdi::IsMetaFile(dc)) {
        gdi::Record(dc, MetaOp::kRectangle, {left, top, right, bottom});
        return true;
    }
    RECT r = gdi::DeviceRect(dc, left, top, right, bottom);
    const GdiObject* pen = &dc->s.penData;
    const bool drawsPen = gdi::PenDraws(const_cast<GdiObject*>(pen));
    const int width = drawsPen ? gdi::PenDeviceWidth(dc, const_cast<GdiObject*>(pen)) : 0;
    if (gdi::BrushFills(&dc->s.brushData)) {
        // With a pen, the inside starts one pixel in, clear of a one-pixel outline; this matters
        // when the raster operation is XOR. For 0,0,4,3 it is 1,1,3,2. Without a pen, the last
        // column and row are still left out.
        RECT inside = drawsPen ? RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}
                               : RECT{r.left, r.top, r.right - 1, r.bottom - 1};
        if (inside.right > inside.left && inside.bottom > inside.top) {
            gdi::DevFillRect(dc, inside, dc->s.brushData.color, dc->s.rop2);
        }
    }
    if (!drawsPen) return true;
    if (width == 1) {
        Outline(dc, r, pen);
        return true;
    }
    cairo_t* cr = gdi::BeginCairo(dc);
    if (cr == nullptr) return true;
    // A cairo stroke is centred on its path, so the path is moved in by half the pen width to keep
    // the outline within the rectangle. With width 3 and edges 10 and 30 the path runs from 11.5
    // to 28.5 and the ink covers 10 to 30.
    const double half = width / 2.0;
    gdi::DevSetCairoColor(cr, pen->color);
    cairo_set_line_width(cr, width);
    cairo_rectangle(cr, r.left + half, r.top + half, std::max(0.0, r.right - r.left - 2 * half),
                    std::max(0.0, r.bottom - r.top - 2 * half));
    cairo_stroke(cr);
    return true;
}

bool Ellipse(HDC dc, int left, int top, int right, int bottom) {
    if (dc == nullptr) return false;
    if (gdi::IsMetaFile(dc)) {
        gdi::Record(dc, MetaOp::kEllipse, {left, top, right, bottom});
        return true;
    }
    RECT r = gdi::DeviceRect(dc, left, top, right, bottom);
    if (r.right - r.left < 1 || r.bottom - r.top < 1) return true;
    cairo_t* cr = gdi::BeginCairo(dc);
    if (cr == nullptr) return true;
    const double cx = (r.left + r.right) / 2.0;
    const double cy = (r.top + r.bottom) / 2.0;
    // Builds the ellipse as a scaled unit circle. The scale is undone before stroking, otherwise
    // the line width would be stretched with it. The 0.01 minimum keeps the scale from reaching
    // zero, which cairo treats as an error.
    auto path = [&](double rx, double ry) {
        cairo_new_path(cr);
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, std::max(rx, 0.01), std::max(ry, 0.01));
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
    };
    if (gdi::BrushFills(&dc->s.brushData)) {
        path((r.right - r.left) / 2.0, (r.bottom - r.top) / 2.0);
        gdi::DevSetCairoColor(cr, dc->s.brushData.color);
        cairo_fill(cr);
    }
    if (gdi::PenDraws(&dc->s.penData)) {
        const int width = gdi::PenDeviceWidth(dc, &dc->s.penData);
        // The radii shrink by half the pen width so the stroke ends at the box: 20 wide with a pen
        // of 2 gives radius 9, inked from 8 to 10.
        path((r.right - r.left - width) / 2.0, (r.bottom - r.top - width) / 2.0);
        gdi::DevSetCairoColor(cr, dc->s.penData.color);
        cairo_set_line_width(cr, width);
        cairo_stroke(cr);
    }
    return true;
}

bool Polygon(HDC dc, const POINT* points, int count) {
    if (dc == nullptr || points == nullptr || count < 2) return false;
    if (gdi::IsMetaFile(dc)) {
        gdi::Record(dc, MetaOp::kPolygon, PointArgs(points, count));
        return true;
    }
    std::vector<POINT> d(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) d[static_cast<size_t>(i)] = gdi::ToDevice(dc, points[i].x, points[i].y);
    if (gdi::BrushFills(&dc->s.brushData)) {
        cairo_t* cr = gdi::BeginCairo(dc);
        if (cr != nullptr) {
            cairo_new_path(cr);
            // Half a pixel is added to put the vertices at pixel centres, in line with the
            // outline's pixels.
            cairo_move_to(cr, d[0].x + 0.5, d[0].y + 0.5);
            for (int i = 1; i < count; ++i) cairo_line_to(cr, d[static_cast<size_t>(i)].x + 0.5, d[static_cast<size_t>(i)].y + 0.5);
            cairo_close_path(cr);
            cairo_set_fill_rule(cr, dc->s.polyFillMode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
            gdi::DevSetCairoColor(cr, dc->s.brushData.color);
            cairo_fill(cr);
        }
    }
    if (gdi::PenDraws(&dc->s.penData)) {
        for (int i = 0; i < count; ++i) {
            const POINT& a = d[static_cast<size_t>(i)];
            // The modulo joins the last point back to the first.
            const POINT& b = d[static_cast<size_t>((i + 1) % count)];
            gdi::DevLine(dc, a.x, a.y, b.x, b.y, &dc->s.penData, false);
        }
    }
    return true;
}

// Works with the given brush, not the selected one, and ignores the DC's line raster operation. A
// live brush that paints nothing still counts as success and returns 1.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (dc == nullptr || rect == nullptr || !gdi::IsLiveObject(brush) || brush->kind != gdi::ObjKind::kBrush) {
        return 0;
    }
    if (gdi::IsMetaFile(dc)) {
        gdi::RecordObject(dc, MetaOp::kFillRect, *brush, {rect->left, rect->top, rect->right, rect->bottom});
        return 1;
    }
    if (!gdi::BrushFills(brush)) return 1;
    gdi::DevFillRect(dc, gdi::DeviceRect(dc, rect->left, rect->top, rect->right, rect->bottom), brush->color);
    return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (dc == nullptr || rect == nullptr || !gdi::IsLiveObject(brush) || brush->kind != gdi::ObjKind::kBrush) {
        return 0;
    }
    if (gdi::IsMetaFile(dc)) {
        gdi::RecordObject(dc, MetaOp::kFrameRect, *brush, {rect->left, rect->top, rect->right, rect->bottom});
        return 1;
    }
    if (!gdi::BrushFills(brush)) return 1;
    RECT r = gdi::DeviceRect(dc, rect->left, rect->top, rect->right, rect->bottom);
    if (r.right <= r.left || r.bottom <= r.top) return 1;
    const COLORREF c = brush->color;
    // The border is one device pixel thick whatever the mapping. The side strips skip the top and
    // bottom rows, which already hold the corners.
    gdi::DevFillRect(dc, RECT{r.left, r.top, r.right, r.top + 1}, c);
    gdi::DevFillRect(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, c);
    gdi::DevFillRect(dc, RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, c);
    gdi::DevFillRect(dc, RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, c);
    return 1;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    if (dc == nullptr) return CLR_INVALID;
    // Clearing the top byte means a successful result can never equal CLR_INVALID, which SetPixelV
    // relies on.
    color &= 0xFFFFFFu;
    if (gdi::IsMetaFile(dc)) {
        gdi::Record(dc, MetaOp::kSetPixel, {x, y, static_cast<std::int32_t>(color)});
        return color;
    }
    POINT p = gdi::ToDevice(dc, x, y);
    RECT c = gdi::DeviceClip(dc);
    // This test must come before the direct write, which indexes the image row without a check of
    // its own.
    if (p.x < c.left || p.x >= c.right || p.y < c.top || p.y >= c.bottom) return CLR_INVALID;
    if (gdi::IsRaster(dc)) {
        // The hot path of the pixel painters: straight into the image.
        gdi::RasterBeginPixels(dc->raster);
        // The origin turns device coordinates into image coordinates, as the DC may cover only
        // part of a shared image.
        gdi::RasterRow(dc->raster, p.y + dc->originY)[p.x + dc->originX] = gdi::ToPixel(color);
        return color;
    }
    gdi::DevPixel(dc, p.x, p.y, color);
    return color;
}

bool SetPixelV(HDC dc, int x, int y, COLORREF color) { return SetPixel(dc, x, y, color) != CLR_INVALID; }

COLORREF GetPixel(HDC dc, int x, int y) {
    if (dc == nullptr || !gdi::IsRaster(dc)) return CLR_INVALID;
    POINT p = gdi::ToDevice(dc, x, y);
    RECT c = gdi::DeviceClip(dc);
    if (p.x < c.left || p.x >= c.right || p.y < c.top || p.y >= c.bottom) return CLR_INVALID;
    // Switches the image to direct access before reading, as cairo may have touched it last.
    gdi::RasterBeginPixels(dc->raster);
    return gdi::FromPixel(gdi::RasterRow(dc->raster, p.y + dc->originY)[p.x + dc->originX]);
}

}  // namespace plat
