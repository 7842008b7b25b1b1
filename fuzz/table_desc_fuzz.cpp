// Feeds arbitrary text to the readers of the archive's table descriptions and code lists.
// The first byte chooses: even, the rest is a description "<desc>\FUZZ.desc", read and then
// used the way the database code uses one (field lookups, the CREATE TABLE statement and a
// code row's INSERT statement built from it); odd, the rest is an "ih_lst\" code list loaded
// into the CODE table (through the synthetic server of synthetic_db.h).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "holdrix/patients/archive_settings.h"
#include "holdrix/patients/archive_tables.h"
#include "holdrix/patients/db_access.h"
#include "holdrix/patients/db_setup.h"
#include "holdrix/patients/table_desc.h"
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
    hxfuzz::ServeSyntheticResults({});
    if (data[0] % 2 == 0) {
        hxfuzz::WriteFuzzBytes(base + "desc/FUZZ.desc", data + 1, size - 1);
        static auto* desc = new TABLE_DESC_TYPE;
        const int count = ReadTableDesc("FUZZ", desc);
        hxfuzz::FuzzRequire(count >= 0 && count <= kMaxDescFields && count == desc->count,
                            "a description holds at most its 50 fields");
        static char names[kMaxDescFields][kDescNameSize];
        ListDescFields(desc, names, "PRIMARY");
        ListAllDescFields(desc, names);
        for (int i = 0; i < count; ++i) {
            char name[sizeof desc->fields[i].name + 1] = {};
            std::memcpy(name, desc->fields[i].name, sizeof desc->fields[i].name);
            int index = -1;
            FindDescField(desc, name, &index);
        }
        DBCreateTableSql("FUZZ", desc);
        CODE_REC_TYPE record{};
        std::strcpy(record.DB_TYPE, "SEX");
        std::strcpy(record.DB_CODE, "M");
        std::strcpy(record.DB_NAME, "male");
        InsertRec(nullptr, &record, desc);
    } else {
        const std::string path = base + "ih_lst/fuzz.txt";
        hxfuzz::WriteFuzzBytes(path, data + 1, size - 1);
        LoadCodeListFile(path.c_str(), "SEX");
    }
    plat::TakeShownMessageBoxes();
    return 0;
}
