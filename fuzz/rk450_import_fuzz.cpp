// Feeds arbitrary bytes to the RK450 card import (road 99) as the card's record file
// "Stenvik.res": the record opened through the record library (a record cut short offered
// for repair), its "Info", "Events" and "Pacer" streams, and the signal resampled to 125
// samples a second chunk by chunk into a new recording. A finished import leaves a recording
// whose minutes the block index reads; the data folder is emptied for the next input.
// Inputs of even size get their trailer's CRC made to match (wavrec_walk.h).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "holdrix/recordings/block_index.h"
#include "holdrix/recordings/dated_name.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/download_worker.h"
#include "holdrix/recordings/record_file.h"
#include "holdrix/recordings/recorder_download.h"
#include "holdrix/recordings/service_info.h"
#include "holdrix_fuzz_support.h"
#include "import_road_fuzz.h"
#include "wavrec_walk.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& base = hxfuzz::FuzzBase();
    const std::string card = base + "card_rk450/";
    static const bool ready = [&] {
        fs::create_directories(card);
        SERVICE_INFO_TYPE info = DefaultServiceInfo();
        info.cardFlag = 1;
        std::snprintf(info.cardPath, sizeof info.cardPath, "%s", card.c_str());
        hxfuzz::WriteFuzzBytes(base + "ih_codes/srvinf.v01", &info, sizeof info);
        return true;
    }();
    (void)ready;
    std::vector<std::uint8_t> file(data, data + size);
    wavfuzz::MatchTrailerCrc(file);
    hxfuzz::WriteFuzzBytes(card + "Stenvik.res", file.data(), file.size());
    hxfuzz::RunImportRoad(99);
    plat::TakeShownMessageBoxes();
    return 0;
}
