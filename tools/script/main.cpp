// hx-script: builds, dumps and runs script programs without the user interface.
//   hx-script build LISTING OUT.prg      a new program from a listing (prg_listing.h)
//   hx-script dump PROGRAM.prg           the listing of a program
//   hx-script run PROGRAM.prg RECORDING  the program over an analysed recording (script_run.h);
//                                        the runtime tree is HOLDRIX_RUNTIME, else the install's template
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "holdrix/script/prg_program.h"
#include "tools/input_file.h"
#include "tools/script/prg_listing.h"
#include "tools/script/script_run.h"
#include "tools/runtime_template.h"
#include "tools/tool_exit.h"
#include "tools/tool_options.h"

namespace {

const ToolUsage kUsage = {"usage: hx-script build LISTING OUT.prg\n"
                          "       hx-script dump PROGRAM.prg\n"
                          "       hx-script run PROGRAM.prg RECORDING",
                          "Builds, dumps and runs script programs without the user interface."};

int Usage() {
    return UsageError(kUsage);
}

int Build(const char* listingPath, const char* out) {
    if (!OutputFileFolderThere("hx-script", out)) return 1;
    // A folder or a file that can't be read is no listing: no program is written.
    std::string text, refusal;
    if (!ReadInputFile(listingPath, &text, &refusal)) {
        std::fprintf(stderr, "hx-script: %s: no listing; no program was written\n", refusal.c_str());
        return 1;
    }
    PRG_PROGRAM program;
    std::string error;
    if (!BuildPrgFromListing(text, &program, &error)) {
        std::fprintf(stderr, "hx-script: %s: %s\n", listingPath, error.c_str());
        return 1;
    }
    return WritePrgFile(std::filesystem::absolute(out).string(), program, "*.prg file can't create!") ? 0 : 1;
}

int Dump(const char* path) {
    PRG_PROGRAM program;
    const int read = ReadPrgFile(std::filesystem::absolute(path).string(), program, false);
    if (read) std::fputs(PrgListing(program, std::filesystem::path(path).stem().string()).c_str(), stdout);
    FreePrgProgram(program);
    // The program's own message does not name the file.
    std::error_code error;
    if (!read) std::fprintf(stderr, "hx-script: %s %s\n", path,
                            std::filesystem::exists(path, error) ? "is not dumped" : "does not exist");
    return read ? 0 : 1;
}

}  // namespace

static int ToolMain(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    if (command == "build" && argc == 4) return Build(argv[2], argv[3]);
    if (command == "dump" && argc == 3) return Dump(argv[2]);
    if (command == "run" && argc == 4) {
        std::string runtime;
        if (!FindRuntimeTemplate("hx-script", &runtime)) return 1;
        std::string report;
        const int code = RunPrgOnRecording(argv[2], argv[3], runtime, &report);
        std::fputs(report.c_str(), stdout);
        return code;
    }
    return Usage();
}

int main(int argc, char** argv) { return ToolExitCode(RunTool(argc, argv, kUsage, ToolMain)); }
