// Lines, shapes and pixels.
//   MoveToEx / LineTo / Polyline   lines with the selected pen; the last point is not drawn
//   Rectangle / Ellipse / Polygon  outline with the pen, inside with the brush; right and
//                                  bottom edges are exclusive
//   FillRect / FrameRect           with a given brush, no pen
//   SetPixel / SetPixelV / GetPixel
// One-pixel pens are drawn pixel by pixel (no antialiasing), honouring SetROP2, so that
// XOR lines drawn twice leave the image as it was. The line raster operation applies to
// lines, polylines, rectangles (outline and inside) and polygon outlines on images; ellipses,
// polygon insides and pens wider than a pixel are drawn as they are.
#pragma once

#include "platform/gdi/gdi_types.h"

namespace plat {

bool MoveToEx(HDC dc, int x, int y, POINT* previous);
bool LineTo(HDC dc, int x, int y);
bool Polyline(HDC dc, const POINT* points, int count);
bool Rectangle(HDC dc, int left, int top, int right, int bottom);
bool Ellipse(HDC dc, int left, int top, int right, int bottom);
bool Polygon(HDC dc, const POINT* points, int count);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);  // the colour set, CLR_INVALID outside
bool SetPixelV(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);  // CLR_INVALID outside the image or on a vector target

}  // namespace plat
