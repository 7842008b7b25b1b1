// hx-wfdb2rec RECORD OUTDIR: converts a WFDB record (header, format-212 signal, reference
// annotations) into a recording through the recording writer and prints its path.
#include <cstdio>
#include <memory>
#include <string>

#include "holdrix/frame/settings.h"
#include "tools/wfdb2rec/wfdb_convert.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: hx-wfdb2rec RECORD OUTDIR  (RECORD without extension, e.g. mitdb/100)\n");
        return 2;
    }
    std::string outdir = argv[2];
    // The writer takes its folder from the settings record; no ini file is read or written.
    auto settings = std::make_unique<SETTINGS_TYPE>((outdir + "/.hx-wfdb2rec-no.ini").c_str());
    Settings = settings.get();
    WFDB_CONVERSION result;
    std::string error;
    bool ok = ConvertWfdbRecord(argv[1], outdir, &result, &error);
    Settings = nullptr;
    if (!ok) {
        std::fprintf(stderr, "hx-wfdb2rec: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", result.recordingPath.c_str());
    return 0;
}
