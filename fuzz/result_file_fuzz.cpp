// Feeds arbitrary bytes to the readers of an analysis result file ('Y') on its own: the
// header codec (decoding and encoding again gives the same 338 bytes), the beat list
// reader of the tools and the class table reload of the analysis. Bit 0 of the first input
// byte chooses the form of the rest: set, the sparse form (zero runs, so the tables can lie
// inside the file); clear, the file's bytes as they stand. The file must be left as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/result_fuzz_support.h"
#include "holdrix/analysis/beats/analysis_file.h"
#include "holdrix/analysis/beats/beat_list_reader.h"
#include "holdrix/analysis/beats/class_table_file.h"
#include "holdrix/base/memory_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ_SCRATCH& s = FuzzScratch();
    if (size < 1) return 0;
    static auto* kept = new std::string();
    InputFileBytes(data, size, kept);
    const std::string& bytes = *kept;
    const std::string path = s.folder + "FUZZ.Y00";
    WriteFuzzFile(path, bytes);

    if (bytes.size() >= kAnalysisHeaderSize) {
        const auto* in = reinterpret_cast<const std::uint8_t*>(bytes.data());
        std::uint8_t again[kAnalysisHeaderSize];
        EncodeAnalysisHeader(DecodeAnalysisHeader(in), again);
        if (std::memcmp(again, in, kAnalysisHeaderSize) != 0) std::abort();
    }

    ANALYSIS_FILE_HEADER header;
    static auto* beats = new std::vector<BEAT_LIST_ENTRY>();
    std::string error;
    if (!ReadBeatList(path, &header, beats, &error) && error.empty()) std::abort();

    static auto* classTable = new std::uint8_t[kClassTableBytes];
    if (FileHandle f = xFileOpen(path.c_str(), "rb")) {
        ReloadClassTable(f, classTable);
        xFileClose(f);
    }
    if (!FuzzFileIs(path, bytes)) std::abort();
    plat::TakeShownMessageBoxes();
    return 0;
}
