// Feeds arbitrary bytes to the readers of the two small files an earlier session leaves beside
// a recording: the write-back's set file "<X>.set" (read at the next open, which then keeps
// the new set or puts the earlier one back) and the re-analysis marks "<X>.pending". The
// recording's three files and their second names are made anew for every input.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "holdrix/base/dispatch_state.h"
#include "holdrix/base/memory_files.h"
#include "holdrix_fuzz_support.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string folder = hxfuzz::FuzzDataFolder();
    const std::string x = folder + "WB.X00";
    // The earlier set under the second names, the new one under the record's names; the
    // first input byte says which second names are there.
    const unsigned kept = size ? data[0] : 7;
    for (const char* name : {"WB.X00", "WB.Y00", "WB.Q00"}) {
        const std::string text = std::string("new ") + name;
        hxfuzz::WriteFuzzBytes(folder + name, text.data(), text.size());
    }
    for (int f = 0; f < 3; ++f) {
        if (!(kept & (1u << f))) continue;
        const std::string name = folder + "WB." + "XYQ"[f] + "00.old";
        hxfuzz::WriteFuzzBytes(name, "old", 3);
    }
    hxfuzz::WriteFuzzBytes(x + ".set", data, size);
    if (RestoreWorkingFileSet(x.c_str()).empty()) {
        // A set file that does not read as one changes nothing of the record.
        for (const char* name : {"WB.X00", "WB.Y00", "WB.Q00"})
            hxfuzz::FuzzRequire(fs::file_size(folder + name) == 4 + std::string(name).size(),
                                "an unreadable set file leaves the record's files");
        hxfuzz::FuzzRequire(!fs::exists(x + ".set"), "an unreadable set file goes");
    }

    ResetDispatchState();
    hxfuzz::WriteFuzzBytes(x + ".pending", data, size);
    TakePendingReanalysis(x.c_str());
    ResetDispatchState();
    for (const auto& e : fs::directory_iterator(folder)) fs::remove_all(e.path());
    plat::TakeShownMessageBoxes();
    return 0;
}
