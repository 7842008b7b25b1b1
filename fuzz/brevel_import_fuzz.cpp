// Feeds arbitrary bytes to the Brevel file import (road 44) as the recorder file
// "12081432.F4m": its header, then its plain blocks, each copied with its head transformed;
// the copy then takes its name, is converted from the older layout and gets its first
// opening. A finished import leaves a recording whose minutes the block index reads; the
// data folder is emptied for the next input. The seeds are of the older layout, whose blocks
// begin right behind the header, so that they stay small.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "holdrix/recordings/block_index.h"
#include "holdrix/recordings/dated_name.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/download_worker.h"
#include "holdrix/recordings/file_imports.h"
#include "holdrix/recordings/record_file.h"
#include "holdrix/recordings/recorder_download.h"
#include "holdrix_fuzz_support.h"
#include "import_road_fuzz.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string card = hxfuzz::FuzzBase() + "card/";
    fs::create_directories(card);
    const std::string source = card + "12081432.F4m";
    hxfuzz::WriteFuzzBytes(source, data, size);
    std::snprintf(BrevelSourcePath, sizeof BrevelSourcePath, "%s", source.c_str());
    hxfuzz::RunImportRoad(44);
    plat::TakeShownMessageBoxes();
    return 0;
}
