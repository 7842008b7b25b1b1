// Speed of beat measurement and matching: per beat, both leads measured, valley depth and
// flutter state, the beat check and decision of the beat three behind, its shape codes and
// template entries, as the QRS mixer runs them. The rings hold eight beats 128 samples
// apart, every fifth a wide ventricular-like complex.
//   BM_MeasureAndMatchBeat   (ns per beat = time per iteration)
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "holdrix/analysis/beats/detection_channel.h"

namespace {

void FillRings(DETECTION_CHANNEL* ch) {
    for (int l = 0; l < 2; ++l)
        for (int p = 0; p < kRingSize; ++p) {
            double v = 255.0, det = 0.0;
            for (int j = 0; j < 8; ++j) {
                const int r = 64 + 128 * j;
                int k = p - r;
                if (k > 512) k -= kRingSize;
                if (k < -512) k += kRingSize;
                const bool wide = j % 5 == 4;
                const double gain = l == 0 ? 1.0 : 0.6;
                if (wide) v += gain * -90.0 * std::exp(-0.5 * k * k / 9.0);
                else v += gain * (100.0 * std::exp(-0.5 * k * k / 2.25) - 40.0 * std::exp(-0.5 * (k - 4) * (k - 4) / 2.25));
                v += gain * 25.0 * std::exp(-0.5 * (k - 30) * (k - 30) / 25.0);  // T wave
                det += 40.0 * std::exp(-0.5 * k * k / (wide ? 9.0 : 4.0));
            }
            ch->rings.raw[l][p] = static_cast<std::uint16_t>(std::lround(v));
            ch->rings.baseline[l][p] = 255;
            ch->rings.qrs[l][p] = static_cast<std::uint16_t>(std::lround(det));
        }
}

void BM_MeasureAndMatchBeat(benchmark::State& state) {
    auto ch = std::make_unique<DETECTION_CHANNEL>();
    auto tables = std::make_unique<BEAT_TABLES>();
    SetUpDetectionChannel(ch.get(), 350.0f, 2500000.0f, 512.0f, false, false);
    PrepareBeatTables(tables.get());
    InitBeatMatching(ch.get(), tables.get(), 100, 100);
    FillRings(ch.get());
    std::uint32_t time = 1000;
    long beat = 0;
    for (auto _ : state) {
        const int slot = static_cast<int>(beat % kContextSlots);
        ch->contextSlot = slot;
        const auto r = static_cast<std::uint16_t>(64 + 128 * (beat % 8));
        for (int l = 0; l < 2; ++l) {
            BEAT_CONTEXT* c = CurrentContext(ch.get(), l);
            MeasureBeat(ch.get(), r, r, time, c);
            c->measured = 1;
            c->beatTime = c->referenceTime = time;
            c->detectorValue[0] = 30;
        }
        MeasureValleyDepth(ch.get(), slot);
        UpdateFlutterState(ch.get(), slot);
        const int k = (slot + kContextSlots - 3) % kContextSlots;
        const std::uint16_t result = CheckBeat(ch.get(), k);
        if (result != kLabelNone && result != kLabelArtefact)
            for (int l = 0; l < 2; ++l) {
                BEAT_CONTEXT* c = &ch->contexts[l][k];
                if (c->labelWord == kLabelNone) continue;
                ShapeTreeClassify(c, ch->levels);
                AddBeatToTemplate(tables->templates[l].data(), *c);
            }
        benchmark::DoNotOptimize(result);
        time += beat % 5 == 4 ? 70 : 100;
        ++beat;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["codes_lead1"] = tables->nodeCounter[0];
}
BENCHMARK(BM_MeasureAndMatchBeat);

}  // namespace

BENCHMARK_MAIN();
