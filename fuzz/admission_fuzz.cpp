// Feeds arbitrary bytes to the readers of the admissions kept under the base folder. The
// first byte chooses: even, the rest is the admission file "adm\2603140830.S01" (older ones
// converted first), found through an index rebuilt from the folder, matched by its own
// identity, listed, and exported to the sibling monitor's folder, where the exported files
// are read back into its "adm\adm_x.idx"; odd, the rest is the index "adm\adm.idx" itself,
// read with the files its entries name.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "holdrix/patients/admission_dialog.h"
#include "holdrix/patients/admission_files.h"
#include "holdrix/patients/admission_roads.h"
#include "holdrix/patients/ventrix_export.h"
#include "holdrix/recordings/record_convert.h"
#include "holdrix/recordings/service_info.h"
#include "holdrix_fuzz_support.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& base = hxfuzz::FuzzBase();
    const std::string monitor = base + "vtx/";
    static const bool ready = [&] {
        fs::create_directories(monitor + "adm");
        SERVICE_INFO_TYPE info = DefaultServiceInfo();
        info.ventrixFlag = 1;
        std::snprintf(info.ventrixPath, sizeof info.ventrixPath, "%s", monitor.c_str());
        hxfuzz::WriteFuzzBytes(base + "ih_codes/srvinf.v01", &info, sizeof info);
        return true;
    }();
    (void)ready;
    if (size < 1) return 0;
    for (const std::string& folder : {base + "adm", base + "adm/adm-vtx4"})
        if (fs::exists(folder))
            for (const auto& e : fs::directory_iterator(folder))
                if (e.is_regular_file()) fs::remove(e.path());
    std::vector<ADMISS_SORT_TYPE> entries;
    if (data[0] % 2) {
        hxfuzz::WriteFuzzBytes(base + "adm/adm.idx", data + 1, size - 1);
        ReadAdmissionIndex(&entries);
        for (const ADMISS_SORT_TYPE& e : entries) AdmissionListLine(e.identity);
        plat::TakeShownMessageBoxes();
        return 0;
    }
    const std::string path = base + "adm/2603140830.S01";
    hxfuzz::WriteFuzzBytes(path, data + 1, size - 1);
    ConvertAdmissionFiles();
    if (ReadAdmissionIndex(&entries) == 1) {
        hxfuzz::FuzzRequire(entries.size() == 1, "the index rebuilt from the folder lists its one file");
        AdmissionListLine(entries[0].identity);
    }
    static auto* table = new IH_TAB;
    ADMISS_FILE_HEAD head;
    if (ReadAdmissionFile(path, &head, table) == 1) {
        std::string found;
        ADMISS_FILE_HEAD foundHead;
        static auto* foundTable = new IH_TAB;
        FindAdmissionForIdentity(table->identity, &found, &foundHead, foundTable);
        AdmissionExpired(head, 126, 72, kUnusedAdmissionDays);
        // The export copies the admission just stored and reads every exported file back.
        fs::create_directories(base + "adm/adm-vtx4");
        hxfuzz::WriteFuzzBytes(base + "adm/adm-vtx4/2603110830.S02", data + 1, size - 1);
        Admission.table = table;
        AdmissionFilePath = path;
        ExportAdmissionsToVentrix();
        Admission.table = nullptr;
        AdmissionFilePath.clear();
    }
    PurgeOldAdmissions();
    plat::TakeShownMessageBoxes();
    return 0;
}
