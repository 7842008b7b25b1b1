// Feeds arbitrary rows to the code that reads the archive database back, through the
// synthetic server of synthetic_db.h (the input after its first byte is its list of result
// sets). The first byte chooses the reader: the examination list (HIDDEN rows into records,
// and their list lines), a recording rebuilt from its XFILE chunks (the chunk walk and the
// file it writes, kept only when every chunk fitted) or a single number.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "holdrix/patients/archive_queries.h"
#include "holdrix/patients/archive_readback.h"
#include "holdrix/patients/archive_settings.h"
#include "holdrix/patients/db_access.h"
#include "holdrix/patients/db_setup.h"
#include "holdrix_fuzz_support.h"
#include "synthetic_db.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& base = hxfuzz::FuzzBase();
    static const bool ready = [&] {
        fs::copy(HOLDRIX_RUNTIME_DIR "/desc", base + "desc", fs::copy_options::overwrite_existing);
        ArchiveTakeSettings(ARCHIVE_SETTINGS{}, base + "RELEASE");
        return true;
    }();
    (void)ready;
    if (size < 1) return 0;
    hxfuzz::ServeSyntheticResults(hxfuzz::ParseSyntheticResults(data + 1, size - 1));
    if (data[0] % 3 == 0) {
        ARCH_FILTER_TYPE filter{};
        filter.byTime = 1;
        if (GetArchRecord(&filter) == 0)
            for (int i = 0; i < filter.found; ++i) ArchiveListLine(filter.records[i]);
        FreeArchFilter(&filter);
    } else if (data[0] % 3 == 1) {
        const std::string folder = hxfuzz::FuzzDataFolder();
        char name[64];
        std::atomic<std::int16_t> percent{0};
        std::atomic<int> cancel{0};
        if (GetArchXFile(DB_KEY_HEAD{}, folder.c_str(), name, sizeof name, &percent, &cancel) == 0)
            hxfuzz::FuzzRequire(name[0] != 0 && fs::exists(folder + name), "a rebuilt recording is in the data folder");
        for (const auto& e : fs::directory_iterator(folder)) fs::remove_all(e.path());
    } else {
        int value = 0;
        DBSelectInt(nullptr, "SELECT MAX(DB_P_CODE) FROM HIDDEN", &value);
    }
    hxfuzz::ServeSyntheticResults({});
    plat::TakeShownMessageBoxes();
    return 0;
}
