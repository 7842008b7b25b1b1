// Screen modes: which of the document's 30 panes show what in each mode, and where they lie.
//   SetViewMode       leaves the old mode (saving or freeing its state), then gives every
//                     pane its view type for the new one; mode 36 (print preview) only leaves
//   LayoutPanes       places the current mode's panes in a client rectangle (review_services.h)
//   HideAllPanes      every pane and toolbar hidden (before the print preview)
//   ModeLeftMargin    the left plot margin of a mode
//   ModeViewTypes     the view type of each pane in a mode (what SetViewMode assigns)
#pragma once

#include "holdrix/recordings/record_doc.h"

int ModeLeftMargin(int mode);
// views[30] receives the view types; the selected pane is returned (0 or 2).
int ModeViewTypes(int mode, bool thirdChannel, int views[kDocPaneCount]);
