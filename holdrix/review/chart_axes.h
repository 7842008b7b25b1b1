// The pieces of the hour axes: plot corners, positions at screen or print precision, the
// 25 hour ticks, dotted grid rows and value labels.
//   CHART_BOX / ChartBox   plot corners from a rectangle and the panel margins
//   GridX / ValueY         positions (1/1024 pixel on screen, the print precision on paper)
//   DrawAxisLines          value axis and time axis in colour 1
//   DrawHourTicks          25 hour ticks labelled with the clock hour, "[hour]"
//   TickLabelTop / AxisCaptionTop   where a label under a tick, and the caption at an axis' end, stand
//   DrawDotRow             a row of dots at the positions of n steps per hour
//   DrawValueLabel         a tick on the value axis with its label left of it (no text: the tick)
//   KeepValueLabelsClearOf / ClearOfKeptBoxes   boxes (the pane's captions) that the value labels leave free
#pragma once

#include <vector>

#include "platform/gdi/gdi_types.h"

struct CHART_BOX {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    long precision = 1024;
};

CHART_BOX ChartBox(int left, int top, int right, int bottom, long precision);
// Position i of n steps across the plot.
int GridX(const CHART_BOX& box, long i, long n);
// Value v of the range low..high, low on the time axis.
int ValueY(const CHART_BOX& box, long v, long low, long high);
void DrawAxisLines(plat::HDC dc, const CHART_BOX& box);
// `paper`: the page's geometry (3 mm from the plot to the frame below, 1 mm ticks).
void DrawHourTicks(plat::HDC dc, const CHART_BOX& box, int startHour, bool paper);
// The top of a label whose tick ends at tickEnd. On paper the label rises 0.2 mm into the
// blank its font keeps over the digits: the 1 mm tick and a label standing under its end
// would need 3.1 mm, and the frame lies 3 mm below the plot; so the digits stand midway
// between the tick's end and the frame. On screen: the tick's end.
int TickLabelTop(int tickEnd, bool paper);
// The top of the caption ("[hour]", "[h]") at the end of the axis on the line axisY, where no
// tick stands: on paper right under the line, so that its brackets, which reach below the
// digits' line, stay clear of the frame below; on screen under the ticks' end, as the labels.
int AxisCaptionTop(int axisY, int tickEnd, bool paper);
// Dots at the positions of stepsPerHour steps in each of the 25 hours (stepsPerHour x 25 + 1).
void DrawDotRow(plat::HDC dc, const CHART_BOX& box, int y, int stepsPerHour, plat::COLORREF colour);
void DrawValueLabel(plat::HDC dc, const CHART_BOX& box, int y, const char* text);
// Until called again: a value label that would run into one of `boxes` is left out (its tick stays).
void KeepValueLabelsClearOf(std::vector<plat::RECT> boxes);
// Whether a label's box meets none of those boxes.
bool ClearOfKeptBoxes(const plat::RECT& label);
