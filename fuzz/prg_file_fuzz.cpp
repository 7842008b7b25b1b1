// Feeds arbitrary bytes to the script program reader as a ".prg" file in the "cs" folder,
// version 1 files converted in place first, as the program opens one. The input is the file
// without its reserved block: its first 646 bytes are the header and the rest follows the
// block, which the target fills with zeros (the reader carries the block unread). A program
// read whole has one decoded cell per grid place and a zeroed data block per variable in use.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "holdrix/script/prg_file.h"
#include "holdrix/script/prg_program.h"
#include "holdrix_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = hxfuzz::FuzzBase() + "cs/fuzz.prg";
    std::vector<std::uint8_t> file(data, data + std::min(size, kPrgHeaderSize));
    if (size > kPrgHeaderSize) {
        file.resize(kPrgVarTablesAt, 0);
        file.insert(file.end(), data + kPrgHeaderSize, data + size);
    }
    hxfuzz::WriteFuzzBytes(path, file.data(), file.size());
    static auto* program = new PRG_PROGRAM;
    if (ReadPrgFile(path, *program, true) == 1) {
        const PRG_HEADER_TYPE& h = program->header;
        hxfuzz::FuzzRequire(program->grid.size() == static_cast<std::size_t>(h.columns) * static_cast<std::size_t>(h.rows),
                            "one cell per grid place");
        for (const auto* table : {&program->intVars, &program->doubleVars})
            for (const CS_VAR_ENTRY_TYPE& e : *table)
                if (e.inUse) hxfuzz::FuzzRequire(e.data != nullptr || e.count == 0, "a variable in use has its block");
    }
    FreePrgProgram(*program);
    plat::TakeShownMessageBoxes();
    return 0;
}
