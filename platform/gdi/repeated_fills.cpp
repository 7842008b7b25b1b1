// Lines of rectangles among the printer's pending fills, each shape recorded once as a form
// and placed at its lines; the other rectangles filled as one path.
//   FillForms / FreeFillForms / WritePendingFills (inside: FORM_SHAPE, LINES, GatherLines,
//   FillShape)
#include "platform/gdi/repeated_fills.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <utility>
#include <vector>

namespace plat::gdi {
namespace {

// A line of fewer rectangles is cheaper as part of the path than as a placed form.
constexpr std::size_t kShortestLine = 8;

// A form's width and height, then the left, top, right and bottom of each of its rectangles
// from the form's origin, in order.
using FORM_SHAPE = std::vector<int>;

// Shapes, each with the origins (left, top) it is placed at.
using PLACED_FORMS = std::map<FORM_SHAPE, std::vector<std::pair<int, int>>>;

// Rectangles by line: a column by its left and right edge with its pieces' tops and bottoms,
// or a row by its top and bottom with its pieces' lefts and rights.
using LINES = std::map<std::pair<int, int>, std::vector<std::pair<int, int>>>;

// Each line of at least kShortestLine pieces as a shape placed at its origin; the pieces of
// shorter lines go to `rest`. Rows when `rows`, else columns.
void GatherLines(LINES& lines, bool rows, PLACED_FORMS* placed, std::vector<RECT>* rest) {
    for (auto& [edges, pieces] : lines) {
        std::sort(pieces.begin(), pieces.end());
        pieces.erase(std::unique(pieces.begin(), pieces.end()), pieces.end());
        const int thickness = edges.second - edges.first;
        if (pieces.size() < kShortestLine) {
            for (const auto& [from, to] : pieces)
                rest->push_back(rows ? RECT{from, edges.first, to, edges.second}
                                     : RECT{edges.first, from, edges.second, to});
            continue;
        }
        const int start = pieces[0].first;
        int length = 0;  // pieces that overlap may end before the last one does
        for (const auto& piece : pieces) length = std::max(length, piece.second - start);
        FORM_SHAPE shape = rows ? FORM_SHAPE{length, thickness} : FORM_SHAPE{thickness, length};
        for (const auto& [from, to] : pieces) {
            if (rows) {
                shape.insert(shape.end(), {from - start, 0, to - start, thickness});
            } else {
                shape.insert(shape.end(), {0, from - start, thickness, to - start});
            }
        }
        (*placed)[shape].push_back(rows ? std::make_pair(start, edges.first) : std::make_pair(edges.first, start));
    }
}

// The shape recorded once, as the fills of one path in the source's colour.
cairo_surface_t* FillShape(const FORM_SHAPE& shape, cairo_pattern_t* source) {
    const cairo_rectangle_t extents{0, 0, static_cast<double>(shape[0]), static_cast<double>(shape[1])};
    cairo_surface_t* form = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    cairo_t* cr = cairo_create(form);
    cairo_set_source(cr, source);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    for (std::size_t k = 2; k + 3 < shape.size(); k += 4)
        cairo_rectangle(cr, shape[k], shape[k + 1], shape[k + 2] - shape[k], shape[k + 3] - shape[k + 1]);
    cairo_fill(cr);
    cairo_destroy(cr);
    return form;
}

}  // namespace

struct FillForms {
    std::map<std::pair<COLORREF, FORM_SHAPE>, cairo_surface_t*> forms;
};

void FreeFillForms(FillForms* forms) {
    if (forms == nullptr) return;
    for (auto& [key, form] : forms->forms) cairo_surface_destroy(form);
    delete forms;
}

void WritePendingFills(cairo_t* cr, std::vector<RECT>& rects, COLORREF color, FillForms** forms) {
    // Columns first (a strip grid's dots are set column by column); the rectangles left over
    // then by rows, where the lines of dots across a grid come again.
    LINES columns;
    for (const RECT& r : rects)
        if (r.right > r.left && r.bottom > r.top) columns[{r.left, r.right}].push_back({r.top, r.bottom});
    rects.clear();
    PLACED_FORMS placed;
    std::vector<RECT> left;
    GatherLines(columns, false, &placed, &left);
    LINES rows;
    for (const RECT& r : left) rows[{r.top, r.bottom}].push_back({r.left, r.right});
    PLACED_FORMS placedRows;
    std::vector<RECT> path;
    GatherLines(rows, true, &placedRows, &path);
    for (auto& [shape, places] : placedRows) {
        auto& at = placed[shape];
        at.insert(at.end(), places.begin(), places.end());
    }

    if (!placed.empty() && *forms == nullptr) *forms = new FillForms;
    cairo_pattern_t* source = cairo_pattern_reference(cairo_get_source(cr));
    for (const auto& [shape, places] : placed) {
        cairo_surface_t*& form = (*forms)->forms[{color, shape}];
        if (form == nullptr) form = FillShape(shape, source);
        for (const auto& [x, y] : places) {
            cairo_save(cr);
            // Painted, not filled through a rectangle: that would clip each placement to its
            // box, and a viewer snaps such a thin clip to whole pixels, losing dots.
            cairo_set_source_surface(cr, form, x, y);
            cairo_paint(cr);
            cairo_restore(cr);
        }
    }
    cairo_pattern_destroy(source);

    if (path.empty()) return;
    cairo_new_path(cr);
    for (const RECT& r : path) cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    // Overlapping rectangles fill once, whatever mode a polygon left the context in.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
}

}  // namespace plat::gdi
