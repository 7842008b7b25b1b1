// Feeds arbitrary bytes to the Oka-I download road (road 66) as the memory image of the
// recorder behind the EZ-USB device paths, served by the project's EZ-USB recorder simulator
// (tools/recsim): the record header and state byte, the three streams' block tables and check
// bytes, and the minute blocks they point at. What the road writes is read back through
// the block readers, then the data folder is emptied for the next input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "holdrix/recordings/block_index.h"
#include "holdrix/recordings/dated_name.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/download_worker.h"
#include "holdrix/recordings/record_file.h"
#include "holdrix/recordings/recorder_download.h"
#include "holdrix_fuzz_support.h"
#include "platform/devices/device_ops.h"
#include "platform/devices/device_sim.h"
#include "tools/recsim/ezusb_sim.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& base = hxfuzz::FuzzBase();
    const std::string sim = base + "ezusb";
    static const bool ready = [&] {
        fs::create_directories(sim);
        const std::string ini = "kind oka\nstatus 8915\n";
        hxfuzz::WriteFuzzBytes(sim + "/recorder.ini", ini.data(), ini.size());
        setenv(plat::kRecorderSimEnv, sim.c_str(), 1);
        plat::InstallEzusbSimulator(SimEzusbOps());
        return true;
    }();
    (void)ready;
    hxfuzz::WriteFuzzBytes(sim + "/memory.bin", data, size);
    RecorderReadCancel = 0;
    ResetDownloadState(66);
    ReadDialogUp = 1;
    RunDownload();
    const std::string folder = hxfuzz::FuzzDataFolder();
    if (TransferStatus == kTransferDone) {
        hxfuzz::FuzzRequire(fs::exists(DownloadTargetPath), "a finished download leaves its recording");
        static auto* index = new BLOCK_INDEX();
        std::uint8_t header[kOldRecordHeaderSize];
        std::uint32_t spikes = 0;
        hxfuzz::FuzzRequire(BuildBlockIndex(index, header, DownloadTargetPath, &spikes) > 0,
                            "a finished download holds a whole minute");
    }
    for (const auto& e : fs::directory_iterator(folder)) fs::remove_all(e.path());
    plat::TakeShownMessageBoxes();
    return 0;
}
