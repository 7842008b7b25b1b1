// Runs of equal rectangles at one pitch found among the printer's pending fills and written
// as dashed lines; each other rectangle a line of its width.
//   WritePendingFills (inside: RUN, FindRuns)
#include "platform/gdi/fill_runs.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <tuple>
#include <vector>
#include <tuple>

namespace plat::gdi {
namespace {

// Two dots at a pitch are already one dashed line.
constexpr int kShortestRun = 2;

// `count` rectangles whose extent across the run is across0..across1 and along it `size`,
// the first at `first`, each next `pitch` further.
struct RUN {
    bool vertical;
    int across0, across1, size, pitch, first, count;
};

// The runs of the rectangles not used yet, in columns (vertical) or rows; their rectangles
// are marked used.
void FindRuns(const std::vector<RECT>& rects, std::vector<char>& used, bool vertical, std::vector<RUN>& runs) {
    // Across-start, across-end, size along, position along, index.
    std::vector<std::tuple<int, int, int, int, std::size_t>> keys;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (used[i]) continue;
        const RECT& r = rects[i];
        keys.emplace_back(vertical ? r.left : r.top, vertical ? r.right : r.bottom,
                          vertical ? r.bottom - r.top : r.right - r.left, vertical ? r.top : r.left, i);
    }
    std::sort(keys.begin(), keys.end());
    auto sameLine = [&](std::size_t a, std::size_t b) {
        return std::get<0>(keys[a]) == std::get<0>(keys[b]) && std::get<1>(keys[a]) == std::get<1>(keys[b]) &&
               std::get<2>(keys[a]) == std::get<2>(keys[b]);
    };
    std::size_t i = 0;
    while (i + 1 < keys.size()) {
        const int size = std::get<2>(keys[i]);
        const int pitch = std::get<3>(keys[i + 1]) - std::get<3>(keys[i]);
        // Only rectangles with gaps between them: touching or repeated ones are no dashes.
        if (!sameLine(i, i + 1) || pitch <= size) {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j + 1 < keys.size() && sameLine(j, j + 1) && std::get<3>(keys[j + 1]) - std::get<3>(keys[j]) == pitch) ++j;
        const int count = static_cast<int>(j - i + 1);
        if (count < kShortestRun) {
            ++i;
            continue;
        }
        runs.push_back({vertical, std::get<0>(keys[i]), std::get<1>(keys[i]), size, pitch, std::get<3>(keys[i]), count});
        for (std::size_t k = i; k <= j; ++k) used[std::get<4>(keys[k])] = 1;
        i = j + 1;
    }
}

}  // namespace

void WritePendingFills(cairo_t* cr, std::vector<RECT>& rects) {
    std::erase_if(rects, [](const RECT& r) { return r.right <= r.left || r.bottom <= r.top; });
    std::vector<char> used(rects.size(), 0);
    std::vector<RUN> runs;
    FindRuns(rects, used, true, runs);
    FindRuns(rects, used, false, runs);

    // The runs of one line width, dash and direction are one stroke: a PDF starts the dash
    // pattern again at each piece of a path.
    std::map<std::tuple<bool, int, int, int>, std::vector<const RUN*>> strokes;
    for (const RUN& run : runs) strokes[{run.vertical, run.across1 - run.across0, run.size, run.pitch}].push_back(&run);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    for (const auto& [key, group] : strokes) {
        const auto& [vertical, width, size, pitch] = key;
        cairo_new_path(cr);
        cairo_set_line_width(cr, width);
        const double dashes[2] = {static_cast<double>(size), static_cast<double>(pitch - size)};
        cairo_set_dash(cr, dashes, 2, 0);
        for (const RUN* run : group) {
            const double middle = (run->across0 + run->across1) / 2.0;
            const double end = run->first + static_cast<double>(run->count - 1) * run->pitch + run->size;
            if (vertical) {
                cairo_move_to(cr, middle, run->first);
                cairo_line_to(cr, middle, end);
            } else {
                cairo_move_to(cr, run->first, middle);
                cairo_line_to(cr, end, middle);
            }
        }
        cairo_stroke(cr);
    }
    cairo_set_dash(cr, nullptr, 0, 0);

    // Each other rectangle is a fill of its own: a path that is one rectangle is written
    // as one ("re"). In rows, so that the page's text repeats and packs small.
    std::vector<RECT> rest;
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (!used[i]) rest.push_back(rects[i]);
    std::sort(rest.begin(), rest.end(), [](const RECT& a, const RECT& b) {
        return std::tie(a.top, a.left, a.bottom, a.right) < std::tie(b.top, b.left, b.bottom, b.right);
    });
    for (const RECT& r : rest) {
        cairo_new_path(cr);
        cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
        cairo_fill(cr);
    }
    rects.clear();
}

}  // namespace plat::gdi
