// What the chart, table and strip painters share: settings colours by number, the pooled
// pens, brushes and fonts, lines, dots, labels and the text cell.
//   SettingsColour     settings colour k (0..79)
//   ChartPrinting      a report page draws (window handle 0)
//   UsePen / UseBrush / UseFont / UseTextColour   select from the GDI pool (painters create nothing)
//   Line / Dot         one-pixel lines and single pixels
//   Label              text at a point with an alignment, background kept or transparent
//   DrawTextCell       the cell writer of the tables
//   ClientSize         the client rectangle of a pane window (the caller's when there is none)
//   DrawInsetFrame     a rectangle inside the client area: (x0, y0)-(w - right, h - bottom)
//   DrawChartFrame     the chart frame (2, 1)-(w - 2, h - 1) in settings colour 0
//   BeginWrappedPane   the framed wrapper panes' geometry and frame (QT and script panes)
//   StartHour / StartMinute   the recording's start, of either storage form
//   RecordingMinutes   the recording's minutes, from its first minute in the 1,500-minute row
#pragma once

#include <cstdint>

#include "holdrix/recordings/record_doc.h"
#include "platform/gdi/gdi_types.h"
#include "platform/ui/ui_types.h"

constexpr int kTrendMinutes = 1500;

plat::COLORREF SettingsColour(int k);
bool ChartPrinting(plat::HWND window);
void UsePen(plat::HDC dc, plat::COLORREF colour);
void UseBrush(plat::HDC dc, plat::COLORREF colour);
void UseFont(plat::HDC dc, int fontId);
void Line(plat::HDC dc, int x1, int y1, int x2, int y2);
void Dot(plat::HDC dc, int x, int y, plat::COLORREF colour);
void Label(plat::HDC dc, int x, int y, unsigned align, const char* text);
// printf rules into 200 bytes; a null format draws nothing. Alignment flags choose the
// anchor: centre (x1 + x2) / 2, right x2, else x1; baseline (y1 + y2) / 2, bottom y2, else y1.
void DrawTextCell(plat::HDC dc, int x1, int y1, int x2, int y2, unsigned align, const char* format, ...)
    __attribute__((format(printf, 7, 8)));
plat::RECT ClientSize(plat::HWND window);
void DrawInsetFrame(plat::HWND window, plat::HDC dc, int x0, int y0, int right, int bottom, plat::COLORREF colour);
void DrawChartFrame(plat::HWND window, plat::HDC dc);
int StartHour(const RECORD_DOC_TYPE* doc);
int StartMinute(const RECORD_DOC_TYPE* doc);
int StartSecond(const RECORD_DOC_TYPE* doc);
// First minute and the count of minutes that fit the 1,500-minute row.
void RecordingMinutes(const RECORD_DOC_TYPE* doc, int* first, int* count);
// A report page is being counted or drawn (the routines that take no window ask this).
bool DocumentPrinting();
// A rectangle two pixels inside the pane in settings colour 0.
void DrawPaneBorder(plat::HWND window, plat::HDC dc);
// A rectangle [left, right) x [top, bottom) of pixels in any colour (the pool holds pens
// and brushes of the settings colours only).
void FillPixels(plat::HDC dc, int left, int top, int right, int bottom, plat::COLORREF colour);
// A vertical colour bar on a log10 scale of counts, as the QT legend and the slope/LF map's
// scale draw it: `scale` pixels per decade up from `bottom`; the bar is `width` pixels wide at
// x, its rows running through the 256 ramp colours over `decades`; then a tick and a "%d"
// label right of it at each of the counts 200000 .. 1 (1-2-5 steps) that fit the height.
void DrawLogColourBar(plat::HDC dc, int x, int bottom, int width, double scale, double decades,
                      const plat::COLORREF ramp[256], int labelTop);
// The framed wrapper panes (QT and script): the chart geometry with the screen mode's left
// margin, font 2, colour 1 the settings colour 52, and a frame in settings colour 10 from
// (1, 1) to (w - rightInset, h - 1); returns the client rectangle.
plat::RECT BeginWrappedPane(plat::HWND window, plat::HDC dc, int rightInset);
