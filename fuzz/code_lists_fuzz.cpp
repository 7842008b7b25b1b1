// Feeds arbitrary bytes to the code-list reader as "ih_codes\codes.v01" the way the program
// loads it (the shipped check list beside it), then walks every loaded list through what the
// choosers and the admission form's first page show of it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "holdrix/patients/drug_lists.h"
#include "holdrix/recordings/code_lists.h"
#include "holdrix_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& base = hxfuzz::FuzzBase();
    static const bool copied = [&] {
        std::filesystem::copy_file(HOLDRIX_RUNTIME_DIR "/ih_codes/chklst.v01", base + "ih_codes/chklst.v01",
                                   std::filesystem::copy_options::overwrite_existing);
        return true;
    }();
    (void)copied;
    hxfuzz::WriteFuzzBytes(base + "ih_codes/codes.v01", data, size);
    if (LoadCodeLists() == 1) {
        for (int k = 0; k < kCodeListCount; ++k) {
            const std::vector<CODE_LIST_ENTRY>& list = GetCodeList(k);
            const int lines = ListedLineCount(list);
            for (int line = 0; line <= lines; ++line) {
                const int entry = ListedEntryIndex(list, line);
                hxfuzz::FuzzRequire(line < lines ? entry >= 0 && entry < static_cast<int>(list.size()) : entry == -1,
                                    "a chooser line names an entry of its list");
                if (entry >= 0) {
                    CodeListLine(list[static_cast<std::size_t>(entry)]);
                    FindCodeEntry(list, list[static_cast<std::size_t>(entry)].code);
                }
            }
            if (IsDrugOrDiagnosisList(k)) {
                for (SELECT_MODE mode : {kTotalToSystem, kSystemToFirstPage}) {
                    for (int i : SourceEntries(list, mode)) ChosenLine(list[static_cast<std::size_t>(i)]);
                    ChosenEntries(list, mode);
                }
                FirstPageLines(list, k);
                FirstPageFullMessages(list, k);
            }
        }
    }
    FreeCodeLists();
    plat::TakeShownMessageBoxes();
    return 0;
}
