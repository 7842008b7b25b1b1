// hx-bench-analysis [MINUTES] [--from RECORDING]: the full analysis of a 24-hour (or
// MINUTES-long), 3-channel recording, timed as one run. The recording is synthetic (a
// regular rhythm with every seventh beat ventricular), or the minutes of RECORDING
// repeated with lead 1 + lead 2 as the third lead. Prints the wall time and CPU time of
// the run, the peak memory of the process, the beats written and the bytes the run moved
// through read and write calls, then the wall seconds of
// each stage from its report to the next one (RDET summed over its minutes) and the rhythm
// stages together (SFIB, TREND, EVENT and END).
// The goals: the whole analysis of 24 hours, 3 channels in at most 3 seconds on one core
// with at most 64 MB of memory, one minute (an argument of 1) in at most 50 ms; the rhythm
// stages (SFIB to END) under 0.8 s.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "holdrix/analysis/run/analysis_driver.h"
#include "holdrix/analysis/run/analysis_progress.h"
#include "holdrix/base/settings.h"
#include "tools/analyse/default_parameters.h"
#include "tools/synthrec/synthetic_recording.h"
#include "tools/tool_options.h"

namespace {

// The wall time of each stage, from its report to the next report.
struct STAGE_CLOCK {
    std::chrono::steady_clock::time_point last;
    int stage = -1;
    double seconds[11] = {};
};

int NoteStage(int stage, long, void* user) {
    auto* c = static_cast<STAGE_CLOCK*>(user);
    const auto now = std::chrono::steady_clock::now();
    if (c->stage >= 0 && c->stage <= 10) c->seconds[c->stage] += std::chrono::duration<double>(now - c->last).count();
    c->stage = stage;
    c->last = now;
    return 1;
}

// The bytes this process has moved through read and write calls (/proc/self/io: rchar,
// wchar); -1 where the kernel does not tell.
void IoBytes(long long* read, long long* written) {
    *read = *written = -1;
    std::FILE* f = std::fopen("/proc/self/io", "r");
    if (!f) return;
    char name[32];
    long long value = 0;
    while (std::fscanf(f, "%31s %lld", name, &value) == 2) {
        if (std::strcmp(name, "rchar:") == 0) *read = value;
        if (std::strcmp(name, "wchar:") == 0) *written = value;
    }
    std::fclose(f);
}

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

const ToolUsage kUsage = {"usage: hx-bench-analysis [MINUTES] [--from RECORDING]",
                          "Times the full analysis of a day-long (or MINUTES-long) 3-channel recording as one run."};

static int BenchMain(int argc, char** argv) {
    int minutes = 1440;
    std::string from;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--from") == 0 && i + 1 < argc) from = argv[++i];
        else minutes = std::atoi(argv[i]);
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "hx-bench-analysis";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    auto settings = std::make_unique<SETTINGS_TYPE>((folder / "no.ini").string().c_str());
    Settings = settings.get();
    std::string error;
    std::vector<SYNTHETIC_BEAT> beats;
    SYNTHETIC_OPTIONS o;
    o.minutes = minutes;
    o.leads = 3;
    o.ventricularEvery = 7;
    const bool made = from.empty() ? WriteSyntheticRecording(o, folder.string(), "bench", &beats, &error)
                                   : WriteRepeatedRecording(from, minutes, 3, folder.string(), "bench", &error);
    Settings = nullptr;
    const std::string recording = (folder / "bench.X00").string();
    if (!made || !WriteDefaultParameters(recording)) {
        std::fprintf(stderr, "hx-bench-analysis: %s\n", made ? "cannot write the parameters" : error.c_str());
        return 1;
    }
    // Working folder: the journal lands beside the recording.
    std::filesystem::current_path(folder);
    STAGE_CLOCK stages;
    SetAnalysisProgressHook(NoteStage, &stages);
    long long read0 = 0, written0 = 0;
    IoBytes(&read0, &written0);
    const double cpu0 = CpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    stages.last = t0;
    const int result = RunAnalysis(nullptr, recording.c_str());
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    SetAnalysisProgressHook(nullptr, nullptr);
    const double cpu = CpuSeconds() - cpu0;
    long long read1 = 0, written1 = 0;
    IoBytes(&read1, &written1);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const ANALYSIS_RUN_FACTS& f = LastAnalysisRun();
    std::printf("minutes=%d leads=3 result=%d wall=%.2fs cpu=%.2fs peak_rss=%.1fMB records=%u detections=%u "
                "read=%.1fMB written=%.1fMB\n",
                f.minutes, result, wall, cpu, static_cast<double>(usage.ru_maxrss) / 1024.0, f.records, f.detections,
                read0 < 0 || read1 < 0 ? -1.0 : static_cast<double>(read1 - read0) / 1e6,
                written0 < 0 || written1 < 0 ? -1.0 : static_cast<double>(written1 - written0) / 1e6);
    // Stage numbers as reported: 3 RDET, 4 NVCLASS, 5 RRBUFF, 7 SFIB, 6 TREND, 8 EVENT, 9 END (HRV).
    const double* t = stages.seconds;
    std::printf("stages start+alloc+fill=%.3fs rdet=%.3fs nvclass=%.3fs rrbuff=%.3fs sfib=%.3fs trend=%.3fs event=%.3fs "
                "end=%.3fs sfib_to_end=%.3fs\n",
                t[0] + t[1] + t[2], t[3], t[4], t[5], t[7], t[6], t[8], t[9], t[7] + t[6] + t[8] + t[9]);
    std::filesystem::current_path("/");
    std::filesystem::remove_all(folder);
    return result == 1 ? 0 : 1;
}

int main(int argc, char** argv) { return RunTool(argc, argv, kUsage, BenchMain); }
