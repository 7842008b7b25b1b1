// hx-wfdb2wavrec [--gain G] RECORD OUTFILE: writes the WFDB record RECORD (its .hea, format-212
// .dat and .atr files) as the record-library record OUTFILE, G as its "Gain" entry (default 1).
//   main
#include "tools/wfdb2wavrec/wfdb_to_wavrec.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/tool_options.h"

namespace {

const ToolUsage kUsage = {"usage: hx-wfdb2wavrec [--gain G] RECORD OUTFILE\n"
                          "  RECORD   a WFDB record without extension, e.g. ../shared/data/mitdb/100\n"
                          "  G        the record's \"Gain\" entry (default 1.000000)",
                          "Writes a WFDB record as a record of the record library (Wavrec)."};

int Usage() {
    return UsageError(kUsage);
}

}  // namespace

static int ToolMain(int argc, char** argv) {
    double gain = 1.0;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--gain") == 0) {
        char* end = nullptr;
        gain = std::strtod(argv[2], &end);
        // The record keeps the gain with six decimals: a smaller one would be stored as 0.
        if (end == argv[2] || *end || !(gain >= 0.000001) || gain > 1000) {
            std::fprintf(stderr,
                         "hx-wfdb2wavrec: --gain takes a number from 0.000001 to 1000 (the record keeps it with six "
                         "decimals), not \"%s\"; nothing was written\n",
                         argv[2]);
            return Usage();
        }
        first = 3;
    }
    if (argc - first != 2) return Usage();
    if (!OutputFileFolderThere("hx-wfdb2wavrec", argv[first + 1])) return 1;
    std::string summary, error;
    if (!wfdb2wavrec::ConvertWfdbToWavrec(argv[first], argv[first + 1], &summary, &error, gain)) {
        std::fprintf(stderr, "hx-wfdb2wavrec: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", summary.c_str());
    return 0;
}

int main(int argc, char** argv) { return RunTool(argc, argv, kUsage, ToolMain); }
