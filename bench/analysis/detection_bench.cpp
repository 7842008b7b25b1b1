// Speed of the detection stages: 24 hours of a 3-lead signal at 125 samples a second,
// moved in bursts of 15 samples through the plain bank with the waveform check, the main
// bank, the noise stage and both detectors.
//   BM_DetectionStages24Hours
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "holdrix/analysis/beats/detection_channel.h"

namespace {

constexpr long kSamplesPerLead = 24L * 60 * 60 * 125;

// One minute of a beating signal (about 72 beats, some irregular, with baseline wander and
// noise), repeated; each lead has its own shape.
std::vector<std::vector<std::uint16_t>> OneMinute() {
    std::vector<std::vector<std::uint16_t>> m(3, std::vector<std::uint16_t>(7500));
    unsigned noise = 12345;
    double t = 30;
    std::vector<int> beats;
    while (t < 7500) {
        beats.push_back(static_cast<int>(t));
        t += 95 + (beats.size() % 7 == 0 ? 40 : 0) + (beats.size() % 11 == 0 ? -30 : 0);
    }
    for (int l = 0; l < 3; ++l) {
        const double gain[3] = {1.0, 0.6, -0.4};
        for (int i = 0; i < 7500; ++i) {
            noise = noise * 1103515245u + 12345u;
            double v = 255 + 10 * std::sin(2 * M_PI * i / 1900.0) + ((noise >> 16) % 7) - 3;
            m[l][i] = static_cast<std::uint16_t>(v);
        }
        for (int p : beats)
            for (int k = -6; k <= 9; ++k) {
                int i = (p + k) % 7500;
                double qrs = k <= 5 ? 75.0 * (1.0 - std::abs(k) / 6.0) : -18.0;
                m[l][i] = static_cast<std::uint16_t>(std::clamp(m[l][i] + gain[l] * qrs, 0.0, 511.0));
            }
    }
    return m;
}

struct BeatCount {
    long beats = 0;
};

void CountBeat(DETECTION_CHANNEL* ch, const DETECTION&, void* user) {
    ++static_cast<BeatCount*>(user)->beats;
    NoteBeatForWaveCheck(&ch->wave);
    ch->contextSlot = (ch->contextSlot + 1) % kContextSlots;
}

void BM_DetectionStages24Hours(benchmark::State& state) {
    const auto minute = OneMinute();
    auto ch = std::make_unique<DETECTION_CHANNEL>();
    long beats = 0;
    for (auto _ : state) {
        SetUpDetectionChannel(ch.get(), 350.0f, 2500000.0f, 512.0f, true, false);
        BeatCount count;
        ch->handoff = CountBeat;
        ch->handoffUser = &count;
        std::uint16_t leads[3];
        for (long i = 0; i < kSamplesPerLead; i += 15) {
            for (long k = i; k < i + 15; ++k) {
                const long at = k % 7500;
                leads[0] = minute[0][at];
                leads[1] = minute[1][at];
                leads[2] = minute[2][at];
                AppendSample(ch.get(), leads);
            }
            RunDetectionStages(ch.get());
        }
        beats = count.beats;
        benchmark::DoNotOptimize(ch->detector.progress);
    }
    state.counters["beats"] = static_cast<double>(beats);
    state.counters["samples_per_s"] =
        benchmark::Counter(static_cast<double>(kSamplesPerLead) * 3 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DetectionStages24Hours)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
