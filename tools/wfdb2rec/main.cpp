// hx-wfdb2rec [--start HH:MM] RECORD OUTDIR: converts a WFDB record (header, format-212
// signal, reference annotations) into a recording through the recording writer and prints
// its path. The recording starts now, or at HH:MM of today.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "holdrix/base/settings.h"
#include "tools/start_option.h"
#include "tools/wfdb2rec/wfdb_convert.h"
#include "tools/tool_exit.h"
#include "tools/tool_options.h"

const ToolUsage kUsage = {"usage: hx-wfdb2rec [--start HH:MM] RECORD OUTDIR  (RECORD without extension, e.g. mitdb/100)",
                          "Converts a WFDB record into a recording and prints its path."};

static int ToolMain(int argc, char** argv) {
    int hour = -1, minute = -1;
    std::vector<std::string> rest;
    bool bad = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--start") == 0 && i + 1 < argc) bad |= !ParseStartOption(argv[++i], &hour, &minute);
        else rest.push_back(argv[i]);
    }
    if (bad || rest.size() != 2) {
        return UsageError(kUsage);
    }
    const std::string outdir = rest[1];
    if (!OutputFolderThere("hx-wfdb2rec", outdir)) return 1;
    // The writer takes its folder from the settings record; no ini file is read or written.
    auto settings = std::make_unique<SETTINGS_TYPE>((outdir + "/.hx-wfdb2rec-no.ini").c_str());
    Settings = settings.get();
    WFDB_CONVERSION result;
    std::string error;
    bool ok = ConvertWfdbRecord(rest[0], outdir, &result, &error, hour, minute);
    Settings = nullptr;
    if (!ok) {
        std::fprintf(stderr, "hx-wfdb2rec: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", result.recordingPath.c_str());
    return 0;
}

int main(int argc, char** argv) { return ToolExitCode(RunTool(argc, argv, kUsage, ToolMain)); }
