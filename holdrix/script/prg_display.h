// The display pane's layout and the computations its plots share with the tests and the
// mouse handler (painting is DrawDisplayPane, prg_panes.h).
//   PRG_DISPLAY_LAYOUT / PrgDisplayLayout   the frames of the five plots and the two empty rows
//   PrgDisplayPlotAt     the plot under a point of the pane (kPlot...), or -1
//   PrgScatterMaximum    M: the largest "sf_180x180" element with autorange, else the header's
//   PrgLegendHeight      the legend bar's height for the available height and M
//   PRG_REGRESSION / PrgScatterRegression   the value-weighted line over the scatter cells,
//                        written into the output as -1 and its reference curve as -2 (rows
//                        0 .. nY - 1 only); false when its denominator is 0
#pragma once

#include "holdrix/script/prg_program.h"
#include "platform/gdi/gdi_types.h"

enum PrgPlot { kPlotLegend = 0, kPlotScatter, kPlotBarA, kPlotBarB, kPlotTrend };

struct PRG_DISPLAY_LAYOUT {
    plat::RECT legend, scatter, bar[2], rows[3];
};

struct PRG_REGRESSION {
    bool fitted = false;
    double slope = 0, offset = 0, ym = 0;
};

PRG_DISPLAY_LAYOUT PrgDisplayLayout(const plat::RECT& pane);
int PrgDisplayPlotAt(const plat::RECT& pane, int x, int y);
long long PrgScatterMaximum();
int PrgLegendHeight(int available, long long maximum);
bool PrgScatterRegression(PRG_REGRESSION* fit);
