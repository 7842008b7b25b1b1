// The report page's drawing primitives: boxes given in millimetres are drawn in page units
// (0.01 mm, origin at the paper's top-left corner, y downwards), and one text is placed in
// a box by its alignment flags.
//   kPageUnitsPerMm / MmToPageUnits   millimetres to page units
//   ReportColor                       the settings colour n, counted from 0 (of the 80)
//   DrawFrameRect                     a box's outline with the selected pen
//   BoxTextAnchor                     where a box's text is written for the flags
//   DrawBoxText / DrawBoxStringId / DrawBoxTextF / DrawBoxTextFUnits / DrawBoxTextFOwned
// Flags are the text-alignment flags: (flags & 6) 6 centre, 2 right, else left; (flags & 24)
// 24 baseline, 8 bottom, else top. Every box text leaves the alignment at 0 (left, top).
#pragma once

#include <cstdarg>

#include "platform/gdi/gdi_types.h"

constexpr int kPageUnitsPerMm = 100;
constexpr int kBoxTextBuffer = 456;  // a formatted box text holds at most 455 characters

void MmToPageUnits(int* x1, int* y1, int* x2, int* y2);
plat::COLORREF ReportColor(int index);

void DrawFrameRect(plat::HDC dc, int x1, int y1, int x2, int y2);

// The anchor of a text in the box (x1, y1)-(x2, y2) for the flags, in the box's own units.
plat::POINT BoxTextAnchor(int x1, int y1, int x2, int y2, unsigned flags);

void DrawBoxText(plat::HDC dc, int x1, int y1, int x2, int y2, unsigned flags, const char* text);
// A string-table text by id; nothing when the entry is empty.
void DrawBoxStringId(plat::HDC dc, int x1, int y1, int x2, int y2, unsigned flags, int stringId);
// printf style; nothing (and no alignment change) when the format is null. A longer text is
// cut to the buffer's 455 characters.
void DrawBoxTextF(plat::HDC dc, int x1, int y1, int x2, int y2, unsigned flags, const char* format, ...)
    __attribute__((format(printf, 7, 8)));
// As DrawBoxTextF with the box in page units.
void DrawBoxTextFUnits(plat::HDC dc, int x1, int y1, int x2, int y2, unsigned flags, const char* format, ...)
    __attribute__((format(printf, 7, 8)));
// As DrawBoxTextF with a heap format (a string-table copy) that it frees.
void DrawBoxTextFOwned(plat::HDC dc, int x1, int y1, int x2, int y2, unsigned flags, char* format, ...);
