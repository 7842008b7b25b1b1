// Speed of signal streams through libwavrec.so: writing and reading a 30-minute, 2-channel,
// 11-bit record at 360 samples a second (the size of an MIT-BIH record), and reads of one
// second at random positions, which decode up to a whole reset run each.
//   BM_WriteRecord, BM_ReadSequential, BM_ReadRandomSecond
#include "wavrec/include/wavrec.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Measures the stream calls of the library on a temporary record filled with seeded noise.
// WriteRecord is both the timed work of the write benchmark and the untimed preparation of the two
// read benchmarks. The sequential read opens and closes the record in each iteration, so that cost
// is in its figure, while the random read keeps one stream open and times only seek and read. Each
// benchmark deletes its record at the end.
constexpr uint32_t kFrames = 650000;
constexpr uint8_t kWriteCreate = WAVREC_WRITE | WAVREC_CREATE;

// The process id keeps runs that go on at the same time from sharing a file.
std::string BenchPath() { return "/tmp/wavrec_bench_" + std::to_string(getpid()) + ".wrc"; }

void WriteRecord(const std::string& path) {
    WavrecRecord* r = WAVREC_RecordOpen(path.c_str(), kWriteCreate);
    // The rate is passed as 16.16 fixed point, hence the shift of 360 by 16 bits.
    WavrecSignalStream* s = WAVREC_SignalStreamCreate(r, "default", 360u << 16, 11, 2, 0, 0, 0, kFrames, kWriteCreate);
    std::mt19937 random(1);
    std::vector<short> frames(2 * 4096);
    for (uint32_t done = 0; done < kFrames; done += 4096) {
        // 650000 is no multiple of 4096: after 158 full chunks (647168 frames) the last one holds
        // 2832.
        const int n = static_cast<int>(std::min<uint32_t>(4096, kFrames - done));
        // Values run from 1024 to 1223, inside the 11-bit range of 0 to 2047.
        for (int i = 0; i < 2 * n; ++i) frames[i] = static_cast<short>(1024 + random() % 200);
        WAVREC_SignalStreamWrite(s, frames.data(), n);
    }
    WAVREC_SignalStreamClose(s);
    WAVREC_RecordClose(r);
}

void BM_WriteRecord(benchmark::State& state) {
    const std::string path = BenchPath();
    for (auto _ : state) WriteRecord(path);
    state.SetItemsProcessed(state.iterations() * kFrames);
    std::remove(path.c_str());
}
BENCHMARK(BM_WriteRecord)->Unit(benchmark::kMillisecond);

void BM_ReadSequential(benchmark::State& state) {
    const std::string path = BenchPath();
    WriteRecord(path);
    std::vector<short> buffer(2 * 4096);
    for (auto _ : state) {
        WavrecRecord* r = WAVREC_RecordOpen(path.c_str(), WAVREC_READ);
        WavrecSignalStream* s = WAVREC_SignalStreamOpen(r, "default", WAVREC_READ);
        while (WAVREC_SignalStreamRead(s, buffer.data(), 4096) > 0) {
        }
        WAVREC_SignalStreamClose(s);
        WAVREC_RecordClose(r);
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadSequential)->Unit(benchmark::kMillisecond);

void BM_ReadRandomSecond(benchmark::State& state) {
    const std::string path = BenchPath();
    WriteRecord(path);
    WavrecRecord* r = WAVREC_RecordOpen(path.c_str(), WAVREC_READ);
    WavrecSignalStream* s = WAVREC_SignalStreamOpen(r, "default", WAVREC_READ);
    std::mt19937 random(2);
    std::vector<short> buffer(2 * 360);
    for (auto _ : state) {
        // The start is at most 649639, so a full second of 360 frames always fits before the end
        // of the record.
        WAVREC_SignalStreamSeek(s, static_cast<int>(random() % (kFrames - 360)), 1);
        benchmark::DoNotOptimize(WAVREC_SignalStreamRead(s, buffer.data(), 360));
    }
    WAVREC_SignalStreamClose(s);
    WAVREC_RecordClose(r);
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadRandomSecond)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
