// Bitmap resources of a module: pictures registered by the module's resource code and
// loaded by id, a new bitmap for each load (the caller deletes it).
//   RegisterBitmapResource / LoadBitmap / HasBitmapResource
// The program's own pictures are registered with a null module; a load from the program
// module (GetModuleHandle(nullptr)) or from null finds them.
#pragma once

#include <cstdint>

#include "platform/gdi/gdi_types.h"
#include "platform/ui/ui_types.h"

namespace plat {

// `pixels`: width x height words 0x00RRGGBB, top row first. Registering an id again
// replaces the picture.
void RegisterBitmapResource(HINSTANCE module, int id, int width, int height, const std::uint32_t* pixels);
HBITMAP LoadBitmap(HINSTANCE module, int id);
bool HasBitmapResource(HINSTANCE module, int id);

}  // namespace plat
