// Feeds arbitrary bytes to the reader of the slope/LF reference map "hrt.__d" in the data
// folder, as the reference screen reads it: the map and the slope/LF chart drawn from it
// (its largest count, the colour of every block, the balancing row of every column) into a
// recorded drawing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "holdrix/review/hrt_charts.h"
#include "holdrix_fuzz_support.h"
#include "platform/gdi/metafile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hxfuzz::WriteFuzzBytes(hxfuzz::FuzzDataFolder() + "hrt.__d", data, size);
    ResetHrtdMessage();
    plat::HDC dc = plat::CreateMetaFile(nullptr);
    DrawHrtdMap(nullptr, dc);
    DrawSlopeLfChart(nullptr, dc);
    plat::DeleteMetaFile(plat::CloseMetaFile(dc));
    plat::TakeShownMessageBoxes();
    return 0;
}
