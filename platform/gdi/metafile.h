// Metafiles: a DC that records the drawing calls made on it, replayed onto any DC.
//   CreateMetaFile / CloseMetaFile / PlayMetaFile / DeleteMetaFile
//   MetaFileListing     the recorded calls, one readable line each (tests, diagnostics)
// The recording keeps copies of the objects selected and of the pixels blitted, so a page
// stays whole when its painter frees what it used. Playing draws in the target's mapping;
// the target's selections and colours are as they were afterwards.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/gdi_types.h"

namespace plat {

// The file name must be null: metafiles live in memory only.
HDC CreateMetaFile(const char* fileName);
HMETAFILE CloseMetaFile(HDC dc);
bool PlayMetaFile(HDC dc, HMETAFILE metafile);
bool DeleteMetaFile(HMETAFILE metafile);

std::vector<std::string> MetaFileListing(HMETAFILE metafile);
// The calls recorded so far on an open metafile DC.
std::vector<std::string> MetaFileListing(HDC dc);

}  // namespace plat
