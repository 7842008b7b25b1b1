// The one road a pane is painted by: the toolbar set for (mode, view type), then the painter
// of the view type.
//   PaintDrawPanel        toolbar setters, then the painter (under the painter lock)
//   PANE_PAINTER / FindViewPainter   the painter of a view type (null: nothing is painted)
//   PaneToolbarSetters    the setters that (mode, view type) selects, in order
//   PickedBeatPosition    the beat the class grid (view 74) picked, -1 none
//   PaintPane / FindPaneToolbar / PaintPaneToolbar / PaneToolbarMouse  (review_services.h)
#pragma once

#include <vector>

#include "holdrix/review/draw_pane.h"
#include "holdrix/review/pane_toolbar_states.h"

using PAINTER_FUNCTION = int (*)(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);

struct PANE_PAINTER {
    const char* name;
    PAINTER_FUNCTION paint;
};

// The painter of a view type 1..112, or null for the views that paint nothing.
const PANE_PAINTER* FindViewPainter(int viewType);
std::vector<PANE_PRESET> PaneToolbarSetters(int mode, int viewType);
void PaintDrawPanel(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);

extern int PickedBeatPosition;

TOOLBAR_TYPE* FindPaneToolbar(plat::HWND toolbarWindow);
