// Columns of equal shape among the printer's pending fills, each shape recorded once and
// placed at its columns; the other rectangles filled as one path.
//   WritePendingFills (inside: COLUMN_SHAPE, ShapeHeight, FillShape)
#include "platform/gdi/repeated_fills.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <utility>
#include <vector>

namespace plat::gdi {
namespace {

// A column of fewer rectangles is cheaper as part of the path than as a placed form.
constexpr std::size_t kShortestColumn = 8;

// A column's width and its rectangles' tops and bottoms from its first top, in order.
using COLUMN_SHAPE = std::vector<int>;

// The lowest bottom of the shape's rectangles (pieces that overlap may end above it).
int ShapeHeight(const COLUMN_SHAPE& shape) {
    int height = 0;
    for (std::size_t k = 2; k < shape.size(); k += 2) height = std::max(height, shape[k]);
    return height;
}

// The shape recorded once, as the fills of one path in the source's colour.
cairo_surface_t* FillShape(const COLUMN_SHAPE& shape, cairo_pattern_t* source) {
    const cairo_rectangle_t extents{0, 0, static_cast<double>(shape[0]), static_cast<double>(ShapeHeight(shape))};
    cairo_surface_t* form = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    cairo_t* cr = cairo_create(form);
    cairo_set_source(cr, source);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    for (std::size_t k = 1; k + 1 < shape.size(); k += 2) cairo_rectangle(cr, 0, shape[k], shape[0], shape[k + 1] - shape[k]);
    cairo_fill(cr);
    cairo_destroy(cr);
    return form;
}

}  // namespace

void WritePendingFills(cairo_t* cr, std::vector<RECT>& rects) {
    // The rectangles by column (left and right edge), each column's pieces in order.
    std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> columns;
    for (const RECT& r : rects)
        if (r.right > r.left && r.bottom > r.top) columns[{r.left, r.right}].push_back({r.top, r.bottom});
    rects.clear();
    std::map<COLUMN_SHAPE, std::vector<std::pair<int, int>>> placed;  // shape: its columns' left and top
    std::vector<RECT> path;
    for (auto& [edges, pieces] : columns) {
        std::sort(pieces.begin(), pieces.end());
        pieces.erase(std::unique(pieces.begin(), pieces.end()), pieces.end());
        if (pieces.size() < kShortestColumn) {
            for (const auto& [top, bottom] : pieces) path.push_back(RECT{edges.first, top, edges.second, bottom});
            continue;
        }
        COLUMN_SHAPE shape{edges.second - edges.first};
        for (const auto& [top, bottom] : pieces) {
            shape.push_back(top - pieces[0].first);
            shape.push_back(bottom - pieces[0].first);
        }
        placed[shape].push_back({edges.first, pieces[0].first});
    }

    cairo_pattern_t* source = cairo_pattern_reference(cairo_get_source(cr));
    for (const auto& [shape, places] : placed) {
        if (places.size() < 2) {
            const auto& [left, top] = places[0];
            for (std::size_t k = 1; k + 1 < shape.size(); k += 2)
                path.push_back(RECT{left, top + shape[k], left + shape[0], top + shape[k + 1]});
            continue;
        }
        cairo_surface_t* form = FillShape(shape, source);
        const int height = ShapeHeight(shape);
        for (const auto& [left, top] : places) {
            cairo_save(cr);
            cairo_set_source_surface(cr, form, left, top);
            cairo_rectangle(cr, left, top, shape[0], height);
            cairo_fill(cr);
            cairo_restore(cr);
        }
        cairo_surface_destroy(form);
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
