// One image surface's pixels onto another.
//   CopySurface   `source` whole onto `target` with its top-left corner at (x, y), clipped
//                 to `target` (a window's snapshot with the pop-ups that stand over it)
#pragma once

#include "platform/gdi/surface.h"

namespace plat {

bool CopySurface(HSURFACE target, HSURFACE source, int x, int y);

}  // namespace plat
