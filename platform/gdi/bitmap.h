// Bitmaps, blits and device-independent bitmaps.
//   CreateCompatibleBitmap / CreateBitmapOfSize     white images of a size
//   GetBitmapSize
//   BitBlt / StretchBlt / PatBlt                   copies between DCs by raster operation
//   GetDIBits / SetDIBits / SetDIBitsToDevice / StretchDIBits / CreateDIBitmap
//                                                  8, 24 and 32 bits per pixel, rows
//                                                  bottom-up (positive height) or top-down
#pragma once

#include <cstdint>

#include "platform/gdi/gdi_types.h"

namespace plat {

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HBITMAP CreateBitmapOfSize(int width, int height, COLORREF fill);
bool GetBitmapSize(HBITMAP bitmap, SIZE* size);

bool BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, std::uint32_t rop);
bool StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, std::uint32_t rop);
bool PatBlt(HDC dc, int x, int y, int width, int height, std::uint32_t rop);

// Fills `bits` with rows [start, start + lines) of the bitmap (bits null: only completes the
// header's size fields). Returns the number of rows copied.
int GetDIBits(HDC dc, HBITMAP bitmap, unsigned start, unsigned lines, void* bits, BITMAPINFO* info,
              unsigned usage);
int SetDIBits(HDC dc, HBITMAP bitmap, unsigned start, unsigned lines, const void* bits, const BITMAPINFO* info,
              unsigned usage);
int SetDIBitsToDevice(HDC dc, int x, int y, unsigned width, unsigned height, int srcX, int srcY,
                      unsigned start, unsigned lines, const void* bits, const BITMAPINFO* info, unsigned usage);
int StretchDIBits(HDC dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, unsigned usage, std::uint32_t rop);
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, std::uint32_t init, const void* bits,
                       const BITMAPINFO* info, unsigned usage);

}  // namespace plat
