// Image surfaces: what windows paint into when there is no screen.
//   CreateImageSurface / ResizeImageSurface / DestroyImageSurface
//   CreateSurfaceDC       a DC drawing on an area of the surface, device (0,0) at an origin
//   ReleaseSurfaceDC
//   SurfacePixel / SurfaceSize
//   SurfaceBits           the pixels, for a display to present
//   SaveSurfacePng / SaveBitmapPng   written whole: a temporary file renamed over the name
#pragma once

#include <cstdint>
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
// The pixels as 32-bit words 0x00RRGGBB, `stride` bytes a row (null for no surface); valid
// until the surface is drawn on, resized or destroyed.
const std::uint32_t* SurfaceBits(HSURFACE surface, int* stride);

// `area` is in surface coordinates (clipped to it); device (0,0) is at (originX, originY).
HDC CreateSurfaceDC(HSURFACE surface, int originX, int originY, const RECT& area);
bool ReleaseSurfaceDC(HDC dc);

bool SaveSurfacePng(HSURFACE surface, const std::string& path);
bool SaveBitmapPng(HBITMAP bitmap, const std::string& path);

}  // namespace plat
