// hx-wfdb2wavrec RECORD OUTFILE: writes the WFDB record RECORD (its .hea, format-212 .dat and
// .atr files) as the record-library record OUTFILE.
//   main
#include "tools/wfdb2wavrec/wfdb_to_wavrec.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: hx-wfdb2wavrec RECORD OUTFILE\n"
                             "  RECORD   a WFDB record without extension, e.g. ../shared/data/mitdb/100\n");
        return 2;
    }
    std::string summary, error;
    if (!wfdb2wavrec::ConvertWfdbToWavrec(argv[1], argv[2], &summary, &error)) {
        std::fprintf(stderr, "hx-wfdb2wavrec: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", summary.c_str());
    return 0;
}
