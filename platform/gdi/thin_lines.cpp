// Thin solid lines of the printer recorded in device units and placed on the page as a form.
//   WritePendingThinLines
#include "platform/gdi/thin_lines.h"

#include <cstddef>

namespace plat::gdi {

namespace {

// A form costs the page a few hundred bytes of its own: fewer points go straight on the page.
constexpr std::size_t kFewestFormPoints = 64;

void ThinLinePath(cairo_t* cr, const std::vector<THIN_POINT>& points, double offset) {
    for (const THIN_POINT& p : points) {
        if (p.move)
            cairo_move_to(cr, p.x + offset, p.y + offset);
        else
            cairo_line_to(cr, p.x + offset, p.y + offset);
    }
}

void SetThinLineStyle(cairo_t* cr, COLORREF color) {
    cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0);
    cairo_set_line_width(cr, 1.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    // Lines that go on from each other meet as separate lines would, never in a long mitre.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
}

}  // namespace

void WritePendingThinLines(cairo_t* cr, std::vector<THIN_POINT>& points, COLORREF color, RECT clip) {
    if (points.empty()) return;
    if (points.size() < kFewestFormPoints) {
        SetThinLineStyle(cr, color);
        cairo_new_path(cr);
        ThinLinePath(cr, points, 0.5);
        points.clear();
        cairo_stroke(cr);
        return;
    }
    // One unit round the clip: a line along its edge keeps the half unit outside it.
    const cairo_rectangle_t extents{static_cast<double>(clip.left) - 1, static_cast<double>(clip.top) - 1,
                                    static_cast<double>(clip.right - clip.left) + 2,
                                    static_cast<double>(clip.bottom - clip.top) + 2};
    cairo_surface_t* form = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    cairo_t* lines = cairo_create(form);
    cairo_set_antialias(lines, CAIRO_ANTIALIAS_NONE);
    SetThinLineStyle(lines, color);
    ThinLinePath(lines, points, 0.0);
    points.clear();
    cairo_stroke(lines);
    cairo_destroy(lines);
    cairo_save(cr);
    cairo_set_source_surface(cr, form, 0.5, 0.5);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(form);
}

}  // namespace plat::gdi
