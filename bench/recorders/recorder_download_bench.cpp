// hx-bench-recorders [MINUTES]: a 24-hour (1,440 minutes by default), 3-channel record
// loaded into a simulated CVR-4 and CVR-5 recorder, then downloaded through each link
// (frames decoded, recording written) from the unthrottled simulator. Prints the wall and
// CPU time of each download and the peak memory of the process. The goal: under 5 s on one
// core and under 64 MB.
// The recorder folders are made by a child process, so the peak memory is the download's.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "holdrix/base/settings.h"
#include "holdrix/recordings/cvr4_link.h"
#include "holdrix/recordings/cvr5_link.h"
#include "holdrix/recordings/dated_name.h"
#include "holdrix/recordings/recorder_download.h"
#include "platform/devices/device_sim.h"
#include "platform/kernel/clock.h"
#include "tools/recsim/sim_device.h"
#include "tools/recsim/sim_maker.h"
#include "tools/tool_options.h"

namespace {

// An ECG-like signal: a beat every 100 samples on a slow baseline wander (steps within 100).
std::int16_t Sample(long n, int channel) {
    // One beat fills phases 0 to 5 with 0, 30, 52, 60, 52, 30 (rounded), and the other 94 samples
    // stay flat; channel 1 has it upside down.
    const long phase = n % 100;
    const double beat = phase < 6 ? 60.0 * std::sin(static_cast<double>(phase) * M_PI / 6) * (channel == 1 ? -1 : 1) : 0;
    const double wander = 12 * std::sin(static_cast<double>(n) * 2 * M_PI / 2000.0 + channel);
    // The last term runs through 0, 1 and 2 as a small ripple. With the beat within 60 and the
    // wander within 12 of 255, the values stay between 183 and 329.
    return static_cast<std::int16_t>(255 + beat + wander + static_cast<double>((n * 7 + channel) % 3));
}

bool MakeFolders(const std::string& base, long minutes) {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        SIM_RECORD r;
        // 7,500 samples a minute are 125 a second.
        const long samples = minutes * 7500;
        for (int c = 0; c < 3; ++c) {
            r.channel[c].resize(static_cast<std::size_t>(samples));
            for (long i = 0; i < samples; ++i) r.channel[c][static_cast<std::size_t>(i)] = Sample(i, c);
        }
        std::string error;
        for (StreamKind kind : {StreamKind::Cvr4, StreamKind::Cvr5}) {
            SIM_MAKE_OPTIONS o;
            o.kind = kind;
            if (!MakeSimRecorder(base + (kind == StreamKind::Cvr5 ? "/cvr5" : "/cvr4"), o, {r}, &error)) {
                std::fprintf(stderr, "hx-bench-recorders: %s\n", error.c_str());
                _exit(1);
            }
        }
        // _exit ends the child without running the exit handlers or flushing the output buffers it
        // inherited from the parent.
        _exit(0);
    }
    int status = 0;
    // True only when the child ended by itself with status 0; the exit status has a meaning only
    // after WIFEXITED, so a child killed by a signal counts as a failure.
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

const ToolUsage kUsage = {"usage: hx-bench-recorders [MINUTES 1..1500]",
                          "Times the download of a day-long record through the simulated CVR-4 and CVR-5 links."};

static int BenchMain(int argc, char** argv) {
    const long minutes = argc > 1 ? std::atol(argv[1]) : 1440;
    // Text that is not a number reads as 0 and so ends at the usage message too.
    if (minutes < 1 || minutes > 1500) {
        return UsageError(kUsage);
    }
    const std::string base = (std::filesystem::temp_directory_path() / "hx-recorder-bench").string();
    // The folder has a fixed name, so what an interrupted run left behind is cleared first.
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base + "/data");
    if (!MakeFolders(base, minutes)) return 1;

    SETTINGS_TYPE settings((base + "/absent.ini").c_str());
    std::snprintf(settings.DataPath, sizeof settings.DataPath, "%s/data/", base.c_str());
    Settings = &settings;
    plat::InstallRecorderSimulator(SimSerialOps(), SimUsbOps());
    bool ok = true;
    double worst = 0;
    int n = 0;
    for (StreamKind kind : {StreamKind::Cvr4, StreamKind::Cvr5}) {
        const bool cvr5 = kind == StreamKind::Cvr5;
        plat::LocalTime t;
        t.year = 2026;
        t.month = 1;
        t.day = 1;
        // The CVR-4 download runs at 00:00 and the CVR-5 download at 00:01 of the same test day.
        t.minute = n++;
        plat::SetTestClock(t);  // the writer's closing wait does not sleep; names differ
        // Points the simulator at this round's recorder folder, so it comes before the directory
        // is read; the 1 lets the second round replace the first round's value.
        setenv(plat::kRecorderSimEnv, (base + (cvr5 ? "/cvr5" : "/cvr4")).c_str(), 1);
        std::uint8_t* entries = nullptr;
        if ((cvr5 ? ReadCvr5Directory(&entries) : ReadCvr4Directory(&entries)) != 1) {
            std::fprintf(stderr, "hx-bench-recorders: no record list: %s\n", LastRecorderLinkMessage().c_str());
            return 1;
        }
        // The directory call hands over an array that the caller frees. The owner lives to the end
        // of the round, past the download that still reads entries.
        std::unique_ptr<std::uint8_t[]> owned(entries);
        // The clocks start after the directory is read, so the figures cover the download alone.
        // The CPU clock adds up all threads of the process.
        const double wall0 = Seconds(CLOCK_MONOTONIC), cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
        const int result = cvr5 ? ReadCvr5Recorder(entries) : ReadCvr4Recorder(entries);
        const double wall = Seconds(CLOCK_MONOTONIC) - wall0, cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
        if (result != 1) {
            std::fprintf(stderr, "hx-bench-recorders: download failed: %s\n", LastRecorderLinkMessage().c_str());
            return 1;
        }
        const auto sectors = SimReadLog();
        long total = 0;
        // One log entry can cover several sectors, so the counts are added up instead of the
        // entries.
        for (const SIM_READ& r : sectors) total += r.count;
        std::printf("%s  %ld minutes, %ld sectors, recording %ju bytes: wall %.2f s, cpu %.2f s\n", cvr5 ? "CVR-5" : "CVR-4",
                    minutes, total, static_cast<std::uintmax_t>(std::filesystem::file_size(DownloadTargetPath)), wall, cpu);
        // Keeps the largest of all wall and CPU times, so one comparison covers both links: 1.2
        // and 0.9 s, then 2.0 and 1.8 s, leave 2.0.
        worst = wall > worst ? wall : worst;
        worst = cpu > worst ? cpu : worst;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes: 51200 becomes 50.0 MB. It is the peak since the process
    // started, over both downloads together.
    const double peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    std::printf("peak memory %.1f MB\n", peakMb);
    // Both limits must hold; a missed goal also shows in the exit code, 1 instead of 0.
    ok = worst < 5.0 && peakMb < 64.0;
    std::printf("goal (under 5 s, under 64 MB): %s\n", ok ? "met" : "missed");
    Settings = nullptr;
    std::filesystem::remove_all(base);
    return ok ? 0 : 1;
}

int main(int argc, char** argv) { return RunTool(argc, argv, kUsage, BenchMain); }
