// The drawing layer in one include: objects, device contexts, lines and shapes, text,
// bitmaps, metafiles, the printer and image surfaces.
#pragma once

#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/gdi_types.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/printer.h"
#include "platform/gdi/surface.h"
#include "platform/gdi/text.h"
