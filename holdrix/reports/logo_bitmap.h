// The logo bitmap of the service dialog's panel ("BMP\cv06.bmp" under the base folder).
//   GetLogoBitmapInfo    the description (header and colour table) the loader filled
//   LoadLogoBitmap       reads the file: its head, its description and its pixels, each size
//                        checked against the file; false when it does not open or does not fit
//   CreateBitmapFromDib  a screen bitmap filled from the pixels with that description
//   BlitSkipRows / BlitBitmap   copies a bitmap to a DC, 2 pixels narrower, from row s
//   DrawLogoPanel        the panel: the logo at (6, 5), "SN / %d" in font 10 at (45, 178)
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/gdi_types.h"
#include "platform/ui/ui_types.h"

constexpr std::size_t kLogoMaxPixelBytes = 1920000;

plat::BITMAPINFO& GetLogoBitmapInfo();
bool LoadLogoBitmap(const char* path, std::vector<std::uint8_t>* pixels);
plat::HBITMAP CreateBitmapFromDib(int width, int height, const void* pixels);
extern int BlitSkipRows;
void BlitBitmap(plat::HDC dc, plat::HBITMAP bitmap, int x, int y, int width, int height);
// serial: the installation's serial number.
int DrawLogoPanel(plat::HWND window, plat::HDC dc, std::uint32_t serial);
