// Feeds arbitrary bytes to the readers of the three selection files ("ih_codes\atc_pa1.cod",
// "icdc_pa1.cod", "icdo_pa1.cod") over the shipped code-list file, as the station's list
// choosers apply them; the code-list file they write must read back whole.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "holdrix/recordings/code_lists.h"
#include "holdrix/patients/drug_lists.h"
#include "holdrix_fuzz_support.h"
#include "platform/kernel/paths.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& base = hxfuzz::FuzzBase();
    static const std::string codes = [] {
        std::ifstream in(HOLDRIX_RUNTIME_DIR "/ih_codes/codes.v01", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    hxfuzz::WriteFuzzBytes(base + "ih_codes/codes.v01", codes.data(), codes.size());
    for (int k : {kListAtc, kListCardiacDisease, kListOtherDisease}) {
        hxfuzz::WriteFuzzBytes(plat::NativePath(SelectionFilePath(k)), data, size);
        hxfuzz::FuzzRequire(ApplySelectionFile(k) == 1, "a selection file is applied to the code lists");
        CODE_LISTS lists;
        hxfuzz::FuzzRequire(ReadCodeListFile(&lists) == 1, "the code-list file written reads back");
        for (const CODE_LIST_ENTRY& e : lists.list[k])
            hxfuzz::FuzzRequire(e.listed || !e.firstPage, "an entry on the first page is listed");
        hxfuzz::FuzzRequire(WriteSelectionFile(k) == 1, "the selection is written back");
    }
    plat::TakeShownMessageBoxes();
    return 0;
}
