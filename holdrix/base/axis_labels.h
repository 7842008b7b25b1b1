// Tick labels that do not run together: on a narrow chart only every second, third, ...
// tick carries its label.
//   AxisLabelStep      every how many ticks a label fits, in the DC's font
//   AxisRowStep        the same for labels stacked on a value axis
//   LabelWidth         a text's width in the DC's font
#pragma once

#include "platform/gdi/gdi_types.h"

// The smallest step of 1, 2, 3, 4, 6, 12 and 24 at which labels as wide as `widest` (in
// the DC's current font), centred on ticks `spacing` pixels apart, keep a gap of a few pixels
// between them; 24 when even that does not fit. `spacing` is in the DC's units.
int AxisLabelStep(plat::HDC dc, double spacing, const char* widest);

// Labels one above the other `spacing` apart: the step at which a line of text fits.
int AxisRowStep(plat::HDC dc, double spacing);
int LabelWidth(plat::HDC dc, const char* text);
