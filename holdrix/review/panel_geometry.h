// The geometry every painter shares (screen panes and report pages alike), the screen
// mode's left plot margin.
//   PANEL_GEOM_TAB / PanelGeom    margins, colours, text height, tick, row height, line mode
//   ScreenLeftMargin              the current screen mode's left margin (50 before any mode)
//   SetChartGeometry              what every chart pane sets before its axes
// Painters set and read it under the painter lock (painter_lock.h).
#pragma once

#include "platform/gdi/gdi_types.h"

struct PANEL_GEOM_TAB {
    int leftMargin = 0;
    int bottomMargin = 0;
    int rightMargin = 0;
    int topMargin = 0;
    plat::COLORREF colour1 = 0, colour2 = 0, colour3 = 0, colour4 = 0;
    int textHeight = 0;
    int tickLength = 0;
    int rowHeight = 0;
    int lineMode = 0;   // bit 0: per-beat curves as a polyline
    int pointStep = 0;
    // The RR strip's extension (its painter sets it): rows, RR divisor (pixels = RR / divisor),
    // zoom with its width and height fractions (1/1024), the minute tick's length, foot and
    // label offset; the count of beats the strip drew.
    int stripRows = 0;
    int rrDivisor = 0;
    int zoom = 0;
    int zoomWidth = 1024, zoomHeight = 1024;
    int stripTick = 0;
    int tickFoot = 0;
    int labelOffset = 0;
    int beatsDrawn = 0;
};

extern PANEL_GEOM_TAB PanelGeom;
extern int ScreenLeftMargin;

// Left margin as given, bottom 19, right 20, top 13, text height 14, tick 3, colour 1 the
// settings colour 4.
void SetChartGeometry(int leftMargin);
