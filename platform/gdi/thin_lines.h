// The printer's pending thin solid lines written to the PDF page in whole device units.
//   WritePendingThinLines
#pragma once

#include <cairo.h>

#include <vector>

#include "platform/gdi/gdi_types.h"

namespace plat::gdi {

// Strokes the lines one device unit wide of `points` (device units; a point with `move` set
// starts a new subpath) in `color` on `cr`, whose matrix maps device units to the page, under
// its clip; empties the list. The lines are recorded as a form in device units and painted
// half a unit across, where one-unit lines are centred: the page then holds the points as
// short whole numbers, not as fractions of a point, which is less to format and compress
// for a page of traces, and the same ink.
struct THIN_POINT {
    int x, y;
    bool move;
};
void WritePendingThinLines(cairo_t* cr, std::vector<THIN_POINT>& points, COLORREF color, RECT clip);

}  // namespace plat::gdi
