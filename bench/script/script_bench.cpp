// hx-bench-script [MINUTES] [--from RECORDING]: script programs over a 24-hour (or
// MINUTES-long), 3-channel analysed recording. The recording is synthetic (every seventh beat
// ventricular) or the minutes of RECORDING repeated; it is analysed first, then opened with
// its working files as the program opens a record. Timed, each as the best of five: the
// binding of a program to the recording's beat list, and the runs of the V-count and the
// RR-histogram programs of tests/tools/script. Prints the times, the counts the programs
// found and the peak memory of the process.
// The goals: binding under 200 ms, each run under 100 ms.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "holdrix/analysis/run/analysis_driver.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/base/settings.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/script/prg_editor.h"
#include "holdrix/script/prg_environment.h"
#include "holdrix/script/prg_interpreter.h"
#include "tools/analyse/default_parameters.h"
#include "tools/script/prg_listing.h"
#include "tools/synthrec/synthetic_recording.h"
#include "tools/tool_options.h"

namespace fs = std::filesystem;

namespace {

double BestMilliseconds(const std::function<void()>& work) {
    double best = 1e30;
    for (int i = 0; i < 5; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

bool WriteProgram(const std::string& listing, const fs::path& out) {
    std::ifstream in(std::string(HOLDRIX_SOURCE_DIR) + "/tests/tools/script/" + listing);
    std::stringstream text;
    text << in.rdbuf();
    PRG_PROGRAM p;
    std::string error;
    if (!in || !BuildPrgFromListing(text.str(), &p, &error)) {
        std::fprintf(stderr, "hx-bench-script: %s: %s\n", listing.c_str(), error.c_str());
        return false;
    }
    return WritePrgFile(out.string(), p, "*.prg file can't create!");
}

std::int32_t IntVar(const char* name) {
    for (const auto& e : Prg.intVars)
        if (e.inUse && std::strcmp(e.name, name) == 0) return static_cast<std::int32_t*>(e.data)[0];
    return -1;
}

}  // namespace

const ToolUsage kUsage = {"usage: hx-bench-script [MINUTES] [--from RECORDING]",
                          "Times script programs over a day-long (or MINUTES-long) 3-channel analysed recording."};

static int BenchMain(int argc, char** argv) {
    int minutes = 1440;
    std::string from;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--from") == 0 && i + 1 < argc) from = argv[++i];
        else minutes = std::atoi(argv[i]);
    }
    const fs::path folder = fs::temp_directory_path() / "hx-bench-script";
    fs::remove_all(folder);
    fs::create_directories(folder / "cs");
    fs::create_directories(folder / "PARAMS");  // the journal lies beside the ini file's place
    const std::string ini = (folder / "Corventa.ini").string();
    std::ofstream(ini) << "[Main]\r\nLanguage=1\r\nCorventaPath=" << folder.string() << "/\r\n";
    auto settings = std::make_unique<SETTINGS_TYPE>(ini.c_str());
    Settings = settings.get();

    // The analysed recording.
    std::string error;
    std::vector<SYNTHETIC_BEAT> beats;
    SYNTHETIC_OPTIONS o;
    o.minutes = minutes;
    o.leads = 3;
    o.ventricularEvery = 7;
    const bool made = from.empty() ? WriteSyntheticRecording(o, folder.string(), "bench", &beats, &error)
                                   : WriteRepeatedRecording(from, minutes, 3, folder.string(), "bench", &error);
    const std::string recording = (folder / "bench.X00").string();
    if (!made || !WriteDefaultParameters(recording)) {
        std::fprintf(stderr, "hx-bench-script: %s\n", made ? "cannot write the parameters" : error.c_str());
        return 1;
    }
    fs::current_path(folder);
    const auto a0 = std::chrono::steady_clock::now();
    if (RunAnalysis(nullptr, recording.c_str()) != 1) {
        std::fprintf(stderr, "hx-bench-script: the analysis did not finish\n");
        return 1;
    }
    const double analysis = std::chrono::duration<double>(std::chrono::steady_clock::now() - a0).count();

    // Opened as the program opens a record: working files, then the document.
    AllocMemoryFiles();
    LoadMemoryFiles(recording.c_str());
    RecordDoc = new RECORD_DOC_TYPE{};
    ConstructRecordDoc(RecordDoc, SCREEN_METRICS{1024, 768, 256, 192});
    if (!LoadRecordDoc(RecordDoc, recording.c_str()) || !WriteProgram("vcount.lst", folder / "cs" / "vcount.prg") ||
        !WriteProgram("rrhist.lst", folder / "cs" / "rrhist.prg")) {
        std::fprintf(stderr, "hx-bench-script: the recording or the programs can't be opened\n");
        return 1;
    }
    InitPrgEditor();
    std::strcpy(PrgName, "vcount");
    if (!LoadPrgProgram()) return 1;
    const double bind = BestMilliseconds([] { BindPrgEnvironment(RecordDoc); });
    const double open = BestMilliseconds([] { LoadPrgProgram(); });
    const double vcount = BestMilliseconds([] { RunPrgProgram(); });
    const int qrsNum = static_cast<std::int32_t*>(PrgSysVars[kSysQrsNum].data)[0];
    const int v = IntVar("v");
    std::strcpy(PrgName, "rrhist");
    if (!LoadPrgProgram()) return 1;
    const double rrhist = BestMilliseconds([] { RunPrgProgram(); });
    long long binned = 0;
    for (std::uint32_t i = 0; i < PrgOutputs[kOutBarA].count; ++i)
        binned += static_cast<std::int32_t*>(PrgOutputs[kOutBarA].data)[i];
    ClosePrgProgram();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("minutes=%d leads=3 analysis=%.2fs qrs_num=%d\n", minutes, analysis, qrsNum);
    std::printf("binding=%.1fms open=%.1fms vcount_run=%.1fms v=%d rrhist_run=%.1fms binned=%lld peak_rss=%.1fMB\n",
                bind, open, vcount, v, rrhist, binned, static_cast<double>(usage.ru_maxrss) / 1024.0);
    DestroyRecordDoc(RecordDoc);
    delete RecordDoc;
    RecordDoc = nullptr;
    FreeMemoryFiles();
    Settings = nullptr;
    fs::current_path("/");
    fs::remove_all(folder);
    return 0;
}

int main(int argc, char** argv) { return RunTool(argc, argv, kUsage, BenchMain); }
