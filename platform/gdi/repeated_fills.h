// The printer's pending solid fills written to the PDF page compactly.
//   WritePendingFills
#pragma once

#include <cairo.h>

#include <vector>

#include "platform/gdi/gdi_types.h"

namespace plat::gdi {

// The forms a printer DC has written, by colour and shape: a form comes again on later pages
// and in later flushes as a placement of the one already written.
struct FillForms;
void FreeFillForms(FillForms* forms);

// Fills the rectangles (device units, as the context's matrix maps them) with the context's
// source, of colour `color`, under its clip, and empties the list. cairo writes each
// rectangle of a path as four lines, tens of bytes a grid dot; so a column of rectangles (the
// dots of a strip grid, column after column), and then a row of those left (the dots across
// a grid, or a dotted line), is written once as a form of its own, kept in `forms` (made
// when null), and placed at each such line. The same areas are filled, as the same kind of
// path.
void WritePendingFills(cairo_t* cr, std::vector<RECT>& rects, COLORREF color, FillForms** forms);

}  // namespace plat::gdi
