// The program-wide cache of toolbar button bitmaps: each bitmap id is loaded once.
//   CreateToolbarBitmapCache / FreeToolbarBitmapCache / EmptyToolbarBitmapCache
//   GetToolbarBitmap
//   ToolbarBitmapCacheCount / ToolbarBitmapLoads   what the cache holds and how many loads it
//                                                  made (tests)
// The cache owns the bitmaps: toolbars only borrow them, so one picture may serve the
// buttons of several toolbars.
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/ui/ui_types.h"

constexpr int kToolbarBitmapCacheSize = 500;
constexpr int kToolbarBitmapWarnCount = 498;

// Creating the cache also installs the program's button pictures and enables the hover labels.
void CreateToolbarBitmapCache();
void FreeToolbarBitmapCache();
// Frees the bitmaps no toolbar button uses any more (the view toolbar is being rebuilt).
void EmptyToolbarBitmapCache();
// The cached bitmap of the id (the id is in the low 16 bits); loads it on the first request.
// A failed load shows "LoadBitmap error" and caches a null bitmap.
plat::HBITMAP GetToolbarBitmap(plat::HINSTANCE module, int bitmapId);

int ToolbarBitmapCacheCount();
int ToolbarBitmapLoads();
