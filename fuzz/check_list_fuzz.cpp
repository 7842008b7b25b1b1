// Feeds arbitrary bytes to the admission check list's reader as "ih_codes\chklst.v01" the
// way the admission form loads it; a list that loads is written back and read again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "holdrix/recordings/check_list.h"
#include "holdrix_fuzz_support.h"
#include "platform/kernel/paths.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hxfuzz::FuzzBase();
    const std::string path = plat::NativePath(CheckListPath());
    hxfuzz::WriteFuzzBytes(path, data, size);
    if (LoadCheckList() == 1) {
        hxfuzz::FuzzRequire(AdmissCheckList != nullptr, "a loaded check list is there");
        const IH_ADMISS_CHECK_LIST loaded = *AdmissCheckList;
        hxfuzz::FuzzRequire(SaveCheckList() == 1, "a loaded check list is written back");
        IH_ADMISS_CHECK_LIST again;
        hxfuzz::FuzzRequire(ReadCheckList(&again) == 1 && std::memcmp(&again, &loaded, sizeof again) == 0,
                            "the list written back reads as it was loaded");
    } else {
        hxfuzz::FuzzRequire(AdmissCheckList == nullptr, "a list that did not load is not kept");
    }
    FreeCheckList();
    plat::TakeShownMessageBoxes();
    return 0;
}
