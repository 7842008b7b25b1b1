// hx-annhrv RECORD: the time-domain variability of a public ECG record's reference beat
// annotations (RECORD.atr, RECORD.hea for the sampling frequency), N to N:
//   "ref nn=N mean=MS sdnn=MS rmssd=MS nn50=N pnn50=PERCENT" (one decimal place)
// to set beside hx-ydump --hrv's "whole" line of the same record analysed.
#include <cstdio>
#include <string>

#include "tools/annhrv/reference_hrv.h"
#include "tools/tool_options.h"

const ToolUsage kUsage = {"usage: hx-annhrv RECORD  (RECORD without extension, e.g. mitdb/100)",
                          "Prints the heart-rate variability of a WFDB record's reference beats."};

static int ToolMain(int argc, char** argv) {
    if (argc != 2) {
        return UsageError(kUsage);
    }
    const std::string record = argv[1];
    WFDB_RECORD header;
    std::vector<WFDB_ANNOTATION> annotations;
    std::string error;
    if (!ReadWfdbHeader(record, &header, &error) ||
        !ReadMitAnnotations(record + ".atr", &annotations, &error, header.frequency)) {
        std::fprintf(stderr, "hx-annhrv: %s\n", error.c_str());
        return 1;
    }
    const REFERENCE_HRV r = ReferenceHrv(annotations, header.frequency);
    std::printf("ref nn=%d mean=%.1f sdnn=%.1f rmssd=%.1f nn50=%d pnn50=%.1f\n", r.nn, r.mean, r.sdnn, r.rmssd, r.nn50,
                r.pnn50);
    return 0;
}

int main(int argc, char** argv) { return RunTool(argc, argv, kUsage, ToolMain); }
