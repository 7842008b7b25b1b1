// Feeds arbitrary bytes to the sibling monitor's stream import as the first (and only) file
// of a stream in slot 1: the scan of the stream folders, the week table of the patient it
// lists, the hand-over of each present day and the import road (road 45) that copies the
// file's blocks into a recording. A finished import leaves a recording whose minutes the
// block index reads; the data folder is emptied for the next input.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "holdrix/recordings/block_index.h"
#include "holdrix/recordings/dated_name.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/download_worker.h"
#include "holdrix/recordings/record_file.h"
#include "holdrix/recordings/recorder_download.h"
#include "holdrix/recordings/ventrix_select.h"
#include "holdrix/recordings/ventrix_stream.h"
#include "holdrix_fuzz_support.h"
#include "import_road_fuzz.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string monitor = hxfuzz::FuzzBase() + "vtx/";
    static const bool ready = [&] {
        fs::create_directories(monitor + "stream/rec_1");
        fs::create_directories(monitor + "adm");
        return true;
    }();
    (void)ready;
    const std::string stream = monitor + "stream/rec_1/03140830.00001";
    hxfuzz::WriteFuzzBytes(stream, data, size);
    if (ScanVentrixStreams(monitor) == 1 && !VentrixSlots[0].patients.empty() && LoadOneWeekTable(0, 0) == 1) {
        VentrixChosenSlot = 0;
        for (std::uint32_t day = 0; day < kWeekDays; ++day) {
            OneWeek->shownDay = day;
            if (HandOverVentrixDay() != 1) continue;
            hxfuzz::RunImportRoad(45);
            break;
        }
    }
    FreeVentrixSelection();
    plat::TakeShownMessageBoxes();
    return 0;
}
