// Writing and reading a 24-hour, 3-channel recording (1,440 minutes at 125 samples/s per
// channel). The goal: reading all samples of 24 hours in under one second on one core.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "holdrix/base/settings.h"
#include "holdrix/recordings/block_index.h"
#include "holdrix/recordings/dated_name.h"
#include "holdrix/recordings/record_writer.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/file.h"

namespace {

// Times the recording code both ways on a synthetic day of signal. WriteDay feeds generated
// samples through the compressor one instant at a time, and the read benchmark builds the block
// index and decodes the resulting file minute by minute. Both share the scratch folder and the
// recording's path through globals: the folder must be set up before a day is written, and the
// read reuses the file when the write benchmark ran first.
constexpr int kMinutes = 1440;

std::string g_folder;
std::string g_recording;

// An ECG-like signal: a beat shape every 100 samples on a slow baseline wander.
std::uint16_t Sample(long n, int channel) {
    // The beat covers phases 0 to 5 and peaks at phase 3 with 60, downwards on channel 1. Around
    // 255 the wander adds at most 12 either way and the last term 0 to 2, so values stay within
    // 183 to 329 and the unsigned cast never meets a negative.
    long phase = n % 100;
    double beat = phase < 6 ? 60.0 * std::sin(phase * M_PI / 6) * (channel == 1 ? -1 : 1) : 0;
    double wander = 12 * std::sin(n * 2 * M_PI / 2000.0 + channel);
    return static_cast<std::uint16_t>(255 + beat + wander + ((n * 7 + channel) % 3));
}

void SetUpFolder() {
    if (!g_folder.empty()) return;
    // A fresh folder each run: the writer never overwrites a recording of an earlier run.
    g_folder = (std::filesystem::temp_directory_path() / "hx-recording-bench").string();
    std::filesystem::remove_all(g_folder);
    std::filesystem::create_directories(g_folder);
    // Static because Settings still points at it after this function returns.
    static SETTINGS_TYPE settings((g_folder + "/absent.ini").c_str());
    std::snprintf(settings.DataPath, sizeof settings.DataPath, "%s/", g_folder.c_str());
    Settings = &settings;
    plat::LocalTime t;
    t.year = 2026;
    t.month = 1;
    t.day = 1;
    plat::SetTestClock(t);  // the close's wait does not sleep
}

void WriteDay() {
    COMPRESS_PARAMS p{};
    p.streamFlags[0] = p.streamFlags[1] = p.streamFlags[2] = 1;
    p.recordingParams[0] = 350;
    p.recordingParams[1] = 512;
    p.recordingParams[2] = 2500;
    p.formatMark = kFormatMarkDownload;
    if (!g_recording.empty()) std::filesystem::remove(g_recording);
    if (CompressOpen(&p) != 1) std::abort();
    g_recording = DownloadTargetPath;
    const long n = static_cast<long>(kMinutes) * kSamplesPerMinute;
    for (long i = 0; i < n; ++i) CompressWrite(Sample(i, 0), Sample(i, 1), Sample(i, 2), 0, 0, 0, 0, 0);
    CompressClose();
}

void BM_Write24Hours3Channels(benchmark::State& state) {
    SetUpFolder();
    for (auto _ : state) WriteDay();
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(g_recording)) / 1e6;
    state.counters["samples/s"] = benchmark::Counter(3.0 * kMinutes * kSamplesPerMinute,
                                                     benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Read24Hours3Channels(benchmark::State& state) {
    SetUpFolder();
    // When a filter leaves out the write benchmark there is no recording yet, so one is made here,
    // outside the timed loop.
    if (g_recording.empty()) WriteDay();
    auto index = std::make_unique<BLOCK_INDEX>();
    auto buffer = std::make_unique<PLAIN_BLOCK_BUFFER>();
    std::vector<std::uint16_t> minute(kSamplesPerMinute);
    std::uint8_t header[126];
    std::uint32_t spikes = 0;
    long checksum = 0;
    for (auto _ : state) {
        int rows = BuildBlockIndex(index.get(), header, g_recording.c_str(), &spikes);
        // SkipWithError does not leave the loop body, so this pass still reads the rows it got and
        // closes the file.
        if (rows != kMinutes) state.SkipWithError("the recording did not read back whole");
        FileHandle h = FileOpen(g_recording.c_str(), "rb");
        for (int r = 0; r < rows; ++r)
            for (int c = 1; c <= 3; ++c) {
                ReadSignalBlock(index.get(), buffer.get(), r, c, h, 9, 12, minute.data(), minute.size());
                // One sample of each block feeds the checksum, which DoNotOptimize keeps alive
                // after the loop.
                checksum += minute[r % kSamplesPerMinute];
            }
        FileClose(h);
    }
    benchmark::DoNotOptimize(checksum);
    state.counters["samples/s"] = benchmark::Counter(3.0 * kMinutes * kSamplesPerMinute,
                                                     benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

// Each iteration writes a whole day, so the count is fixed at two instead of being left to the
// library.
BENCHMARK(BM_Write24Hours3Channels)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Read24Hours3Channels)->Unit(benchmark::kMillisecond)->MinTime(3);

BENCHMARK_MAIN();
