// The review panes' mouse: calipers and cursor marks on strips, marked ranges for the
// relabel buttons, trend cursors, and the clicks on trends, tables, bars and time bars
// that jump to the ECG there by posting a view command to the main window.
//   HandlePanelMouse (review_services.h)   every button message of a pane window
//   HitTestRegion                          the click mark under a point (rr_strip.h's table)
//   StripSampleAt / CaliperMilliseconds    a strip's x as a sample, d pixels as milliseconds
//   MinuteAtX                              a trend's x as a minute of the 25-hour axis
//   StripLineExtent / CursorLineExtent     the rows a strip line and a trend cursor cover
#pragma once

#include "holdrix/recordings/record_doc.h"
#include "holdrix/review/draw_pane.h"
#include "platform/ui/ui_types.h"

struct LINE_EXTENT {
    int top = 0, bottom = 0;  // rows top .. bottom - 1
};

int HitTestRegion(plat::POINT point);
// -1 when the strip has no scale (the document's metrics would divide by zero).
long StripSampleAt(const RECORD_DOC_TYPE* doc, const DRAW_WIN_TYPE* pane, int x);
long CaliperMilliseconds(const RECORD_DOC_TYPE* doc, const DRAW_WIN_TYPE* pane, int pixels);
// false when the plot has no width (width - left - 20 is 0 or less).
bool MinuteAtX(int x, int left, int width, int* minute);
LINE_EXTENT StripLineExtent(int height);
LINE_EXTENT CursorLineExtent(int height);
