// The end of the file-import fuzz targets: one road of the download worker run on what the
// target laid out, the recording a finished import leaves walked block by block, and the data
// folder emptied for the next input.
//   RunImportRoad   resets the download state for recorder type `type` and runs the road
#pragma once

#include <cstdint>
#include <filesystem>

#include "holdrix/recordings/block_index.h"
#include "holdrix/recordings/dated_name.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/download_worker.h"
#include "holdrix/recordings/record_file.h"
#include "holdrix_fuzz_support.h"

namespace hxfuzz {

inline void RunImportRoad(int type) {
    RecorderReadCancel = 0;
    ResetDownloadState(type);
    ReadDialogUp = 1;
    RunDownload();
    if (TransferStatus == kTransferDone) {
        FuzzRequire(std::filesystem::exists(DownloadTargetPath), "a finished import leaves its recording");
        static auto* index = new BLOCK_INDEX();
        std::uint8_t header[kOldRecordHeaderSize];
        std::uint32_t spikes = 0;
        BuildBlockIndex(index, header, DownloadTargetPath, &spikes);
    }
    for (const auto& e : std::filesystem::directory_iterator(FuzzDataFolder())) std::filesystem::remove_all(e.path());
}

}  // namespace hxfuzz
