// Feeds arbitrary bytes to the readers of the two ini files: "..\params\archive.ini" (the
// archive database's settings, passwords unscrambled) and "PARAMS\Corventa.ini" (the damage
// check that refuses it, then every key of the settings record). Both read the same input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "holdrix/base/settings.h"
#include "holdrix/patients/archive_settings.h"
#include "holdrix_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string folder = hxfuzz::FuzzBase() + "params/";
    const std::string archive = folder + "archive.ini";
    hxfuzz::WriteFuzzBytes(archive, data, size);
    const ARCHIVE_SETTINGS a = ReadArchiveSettings(archive);
    ArchiveSettingsKey(a);

    const std::string ini = folder + "fuzz.ini";
    hxfuzz::WriteFuzzBytes(ini, data, size);
    // The start-up reads only a file its check passes; the record's reader is fed every
    // input all the same.
    CheckIniFile(ini.c_str());
    // Read into a record of its own: the process's settings keep pointing at the scratch base.
    // The key table stays bound to the record built last, so that record lives until the next.
    SETTINGS_TYPE* kept = Settings;
    static std::unique_ptr<SETTINGS_TYPE> read;
    read = std::make_unique<SETTINGS_TYPE>(ini.c_str());
    for (const char* text : {read->DataPath, read->CorventaPath})
        hxfuzz::FuzzRequire(std::memchr(text, 0, kIniStringLength) != nullptr, "a path read is a terminated text");
    for (int p = 0; p < kProgPathCount; ++p)
        hxfuzz::FuzzRequire(std::memchr(read->ProgPath(static_cast<ProgPathId>(p)), 0, kIniStringLength) != nullptr,
                            "a program path is a terminated text");
    Settings = read.get();
    for (int id = 1; id <= 110; ++id) {
        GetIniInt(id);
        GetIniString(id);
        GetIniConst(id);
        SettingsColor(id);
        SettingsFont(id);
    }
    Settings = kept;
    plat::TakeShownMessageBoxes();
    return 0;
}
