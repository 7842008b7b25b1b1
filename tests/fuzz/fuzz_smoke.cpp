// fuzz_smoke TARGET FOLDER: runs one reader fuzz target's entry once over every file of
// FOLDER (its seeds), without libFuzzer, so that the normal build keeps the targets compiling
// and running. Each target's entry is compiled here under the name Fuzz_<target>. Exit 0 when
// every file was read; a broken promise or a sanitizer report ends the process as in fuzzing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/tool_options.h"

#define HX_FUZZ_ENTRIES(X)                                                                                   \
    X(fuzz_admission) X(fuzz_brevel_import) X(fuzz_code_lists) X(fuzz_db_rows) X(fuzz_ezusb_image)           \
    X(fuzz_hrt_reference) X(fuzz_ini_files) X(fuzz_oka_block) X(fuzz_plain_recording) X(fuzz_prg_file)      \
    X(fuzz_print_options) X(fuzz_rk450_import) X(fuzz_stream_frame) X(fuzz_table_desc)                      \
    X(fuzz_ventrix_import) X(fuzz_wfdb_reader) X(fuzz_check_list) X(fuzz_selection_files) X(fuzz_parms_file)    \
    X(fuzz_writeback_files) X(fuzz_archive_serial) X(fuzz_logo_bitmap) X(fuzz_win_ini) X(fuzz_recorder_directory)

#define HX_DECLARE(name) extern "C" int Fuzz_##name(const std::uint8_t* data, std::size_t size);
HX_FUZZ_ENTRIES(HX_DECLARE)

namespace {

struct ENTRY {
    const char* name;
    int (*run)(const std::uint8_t*, std::size_t);
};

#define HX_ENTRY(name) {#name, Fuzz_##name},
const ENTRY kEntries[] = {HX_FUZZ_ENTRIES(HX_ENTRY)};

}  // namespace

const ToolUsage kUsage = {"usage: fuzz_smoke TARGET FOLDER",
                          "Runs one reader fuzz target's entry once over every file of a folder, without libFuzzer."};

static int SmokeMain(int argc, char** argv) {
    if (argc != 3) return UsageError(kUsage);
    for (const ENTRY& e : kEntries) {
        if (std::strcmp(e.name, argv[1]) != 0) continue;
        int files = 0;
        for (const auto& f : std::filesystem::directory_iterator(argv[2])) {
            std::ifstream in(f.path(), std::ios::binary);
            const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            e.run(bytes.data(), bytes.size());
            ++files;
        }
        std::printf("%s: %d seeds read\n", e.name, files);
        return files > 0 ? 0 : 1;
    }
    std::fprintf(stderr, "fuzz_smoke: no target %s\n", argv[1]);
    return 2;
}

int main(int argc, char** argv) { return RunTool(argc, argv, kUsage, SmokeMain); }
