// hx-analyse [--keep-params] RECORDING: runs the full analysis of a recording ('X' file)
// without the user interface and writes its result file ('Y') and QRS-mix file ('Q')
// beside it. Before the run the recording's parameter block gets the default analysis
// parameters, as the program writes them before every analysis; --keep-params analyses
// with the block as it stands. Stage reports go to stderr (--verbose: every minute); the
// journal lines go to journal.txt in the current folder.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "holdrix/analysis/beats/analysis_driver.h"
#include "holdrix/analysis/beats/analysis_file.h"
#include "holdrix/analysis/beats/analysis_progress.h"
#include "platform/kernel/file.h"
#include "tools/analyse/default_parameters.h"

namespace {

int Report(int stage, long value, void* user) {
    const bool verbose = *static_cast<bool*>(user);
    if (verbose || stage != 3) std::fprintf(stderr, "stage %d %ld\n", stage, value);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    bool keep = false, verbose = false;
    std::string recording;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keep-params") == 0) keep = true;
        else if (std::strcmp(argv[i], "--verbose") == 0) verbose = true;
        else if (recording.empty()) recording = argv[i];
        else recording.clear(), argc = 0;
    }
    if (recording.empty()) {
        std::fprintf(stderr, "usage: hx-analyse [--keep-params] [--verbose] RECORDING\n");
        return 2;
    }
    // Without a settings record the journal is journal.txt in the current folder.
    if (!plat::KFileExists("journal.txt"))
        if (plat::KFile* j = plat::KFileOpen("journal.txt", plat::Access::Write, plat::Creation::CreateAlways))
            plat::KFileClose(j);
    if (!keep && !WriteDefaultParameters(recording)) {
        std::fprintf(stderr, "hx-analyse: cannot write the parameter block of %s\n", recording.c_str());
        return 1;
    }
    SetAnalysisProgressHook(Report, &verbose);
    auto started = std::chrono::steady_clock::now();
    int result = RunAnalysis(nullptr, recording.c_str());
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    SetAnalysisProgressHook(nullptr, nullptr);
    if (result != 1) {
        std::fprintf(stderr, "hx-analyse: the analysis of %s did not finish\n", recording.c_str());
        return 1;
    }
    const ANALYSIS_RUN_FACTS& f = LastAnalysisRun();
    std::printf("%s minutes=%d detections=%u records=%u fillers=%u mix=%u spikes=%u missing=%u seconds=%.2f\n",
                MakeResultFileName(recording, 'Y').c_str(), f.minutes, f.detections, f.records, f.fillers, f.mixItems,
                f.spikes, f.missingMinutes, seconds);
    return 0;
}
