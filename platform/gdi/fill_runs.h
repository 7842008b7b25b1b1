// The printer's pending solid fills written to the PDF page compactly.
//   WritePendingFills
#pragma once

#include <cairo.h>

#include <vector>

#include "platform/gdi/gdi_types.h"

namespace plat::gdi {

// Fills the rectangles (device units) with the context's source under its clip and empties
// the list. Rectangles of one size in a row or a column at one pitch (the dots of a grid)
// become the dashes of one line each: the same areas, one short operation a run, where
// cairo would write every rectangle of a shared path as four lines; every other rectangle is
// a line of its width. (Overlapping rectangles stay painted once: the colour is opaque.)
void WritePendingFills(cairo_t* cr, std::vector<RECT>& rects);

}  // namespace plat::gdi
