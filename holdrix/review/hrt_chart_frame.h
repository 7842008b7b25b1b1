// What the turbulence charts share: the screen frame or the paper band, the plot area, the
// hour axis over the 1,500 minutes and the captions.
//   HRT_CHART / BeginHrtChart / EndHrtChart   a chart on screen (the pane) or on paper (a band)
//   HrtMinuteX                x of a minute index (from the full hour at or before the start)
//   DrawHrtHourAxis           25 hour ticks labelled with the hour of day, "[h]"
//   HrtText                   a text at a point in a settings colour
//   HrtRecordMinutes          the minute indices the record's rows cover
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/ui/ui_types.h"

struct HRT_CHART {
    bool paper = false;
    int width = 0, height = 0;              // the pane's client size (screen)
    int left = 0, top = 0, right = 0, bottom = 0;  // the plot area (pixels, or page units)
    int band = 0, advance = 0;              // paper: band height and advance (mm)
    int bandTop = 0;                        // paper: the band's top (mm)
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// Screen: the frame (2, 1)-(w - 2, h - 1) in settings colour 10, margins 55, 19, 20, 13,
// text height 14, tick 3, the panel colours given. Paper (window 0): the band of `band` mm at
// the page's position with its outer and plot frames, margins 0, panel colours 75 and 76,
// the first pane's view type 90, the page's axis font.
HRT_CHART BeginHrtChart(plat::HWND window, plat::HDC dc, int band, int advance, int colour1, int colour2);
// Paper: moves the page's position on by the chart's advance.
void EndHrtChart(const HRT_CHART& chart);
int HrtMinuteX(const HRT_CHART& chart, long minuteIndex);
// The hour axis on the line y (the plot's bottom unless given).
void DrawHrtHourAxis(plat::HDC dc, const HRT_CHART& chart, int y);
void HrtText(plat::HDC dc, int x, int y, int colour, const char* text);
// The first minute index (the start minute) and the count of minutes of the record's rows.
void HrtRecordMinutes(int* first, int* count);
