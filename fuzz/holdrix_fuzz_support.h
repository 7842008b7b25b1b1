// What the program's file-reader targets share: one scratch base folder per fuzzing process
// (a settings record whose base folder and data folder lie in it, a fixed test clock, no
// message box shown), writing an input into a file there, and a check that fails loudly.
//   MakeFuzzFolder                               a scratch folder, removed at exit
//   FuzzBase / FuzzDataFolder                    the folders (made at the first call)
//   WriteFuzzBytes                               a file of exactly these bytes
//   FuzzRequire                                  abort with a line when a promise is broken
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "holdrix/base/settings.h"
#include "platform/kernel/clock.h"
#include "platform/ui/system_message_box.h"

namespace hxfuzz {

inline void FuzzRequire(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz: broken promise: %s\n", what);
    std::abort();
}

inline void WriteFuzzBytes(const std::string& path, const void* data, std::size_t size) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    FuzzRequire(f.good(), "the scratch file can be written");
}

// A scratch folder of this process, removed when it exits.
inline std::string MakeFuzzFolder() {
    static std::vector<std::string> made;
    char pattern[] = "/tmp/hx-fuzz-XXXXXX";
    FuzzRequire(mkdtemp(pattern) != nullptr, "a scratch folder can be made");
    if (made.empty())
        std::atexit([] {
            std::error_code ec;
            for (const std::string& folder : made) std::filesystem::remove_all(folder, ec);
        });
    made.push_back(pattern);
    return std::string(pattern) + "/";
}

// Makes the folders and the settings once: "<base>/" holds the runtime folders the readers
// look in (params/, adm/, cs/, ih_codes/ ...), "<base>/data/" is the data folder.
inline const std::string& FuzzBase() {
    static std::string base;
    if (!base.empty()) return base;
    base = MakeFuzzFolder();
    for (const char* sub : {"data", "params", "adm", "cs", "ih_codes", "ih_lst", "desc", "RELEASE"})
        std::filesystem::create_directories(base + sub);
    const std::string ini = base + "params/Corventa.ini";
    const std::string text = "[Main]\nDataPath=" + base + "data/\nCorventaPath=" + base + "\n";
    WriteFuzzBytes(ini, text.data(), text.size());
    // Owned for the whole process: the readers reach it through the global.
    static auto* settings = new SETTINGS_TYPE(ini.c_str());
    Settings = settings;
    plat::SetMessageBoxEcho(false);
    plat::LocalTime t;
    t.year = 2026;
    t.month = 3;
    t.day = 14;
    t.hour = 8;
    t.minute = 30;
    plat::SetTestClock(t);
    return base;
}

inline std::string FuzzDataFolder() { return FuzzBase() + "data/"; }

}  // namespace hxfuzz
