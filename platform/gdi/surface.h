// Image surfaces: what windows paint into when there is no screen.
//   CreateImageSurface / ResizeImageSurface / DestroyImageSurface
//   CreateSurfaceDC       a DC drawing on an area of the surface, device (0,0) at an origin
//   ReleaseSurfaceDC
//   SurfacePixel / SurfaceSize
//   SaveSurfacePng / SaveBitmapPng   written whole: a temporary file renamed over the name
#pragma once

#include <string>

#include "platform/gdi/gdi_types.h"

namespace plat {

struct ImageSurface;
using HSURFACE = ImageSurface*;

HSURFACE CreateImageSurface(int width, int height, COLORREF fill);
// Keeps the pixels that still fit; new parts get the fill colour.
bool ResizeImageSurface(HSURFACE surface, int width, int height, COLORREF fill);
void DestroyImageSurface(HSURFACE surface);
SIZE SurfaceSize(HSURFACE surface);
COLORREF SurfacePixel(HSURFACE surface, int x, int y);

// `area` is in surface coordinates (clipped to it); device (0,0) is at (originX, originY).
HDC CreateSurfaceDC(HSURFACE surface, int originX, int originY, const RECT& area);
bool ReleaseSurfaceDC(HDC dc);

bool SaveSurfacePng(HSURFACE surface, const std::string& path);
bool SaveBitmapPng(HBITMAP bitmap, const std::string& path);

}  // namespace plat
