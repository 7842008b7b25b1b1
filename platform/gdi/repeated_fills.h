// The printer's pending solid fills written to the PDF page compactly.
//   WritePendingFills
#pragma once

#include <cairo.h>

#include <vector>

#include "platform/gdi/gdi_types.h"

namespace plat::gdi {

// Fills the rectangles (device units, as the context's matrix maps them) with the context's
// source under its clip, and empties the list. cairo writes each rectangle of a path as four
// lines, tens of bytes a grid dot; so a column of rectangles whose shape comes again in the
// list (the dots of a strip grid, column after column) is written once as a form of its own
// and placed at each of its columns. The same areas are filled, as the same kind of path.
void WritePendingFills(cairo_t* cr, std::vector<RECT>& rects);

}  // namespace plat::gdi
