/*
 * Sets up a detection channel and its tables, paints synthetic beats into the rings, then measures
 * them from there, so a lead is drawn before it is measured.
 */
#include "beat_fixture.h"

#include <cmath>

BeatFixture::BeatFixture() {
    SetUpDetectionChannel(ch.get(), 350.0f, 2500000.0f, 512.0f, false, false);
    PrepareBeatTables(tables.get());
    InitBeatMatching(ch.get(), tables.get(), 100, 100);
}

void BeatFixture::Draw(int lead, int r, const std::vector<WAVE_SHAPE>& shape, double detectorPeak) {
    for (int k = -120; k <= 120; ++k) {
        double v = 255.0;
        for (const WAVE_SHAPE& w : shape) v += w.amplitude * std::exp(-0.5 * std::pow((k - w.centre) / w.width, 2));
        const int p = (r + k) & kRingMask;
        // The sum must not fall below 0, or the unsigned cast would wrap it.
        ch->rings.raw[lead][p] = static_cast<std::uint16_t>(std::lround(v));
        ch->rings.baseline[lead][p] = 255;
        // Sigma 2 whatever the shape: a peak of 40 gives 24 at k = 2.
        ch->rings.qrs[lead][p] = static_cast<std::uint16_t>(std::lround(detectorPeak * std::exp(-0.5 * k * k / 4.0)));
    }
}

BEAT_CONTEXT* BeatFixture::Measure(int lead, int r, std::uint32_t beatTime) {
    // Inputs a test preset here, such as detectorValue, feed the measurement.
    BEAT_CONTEXT* c = CurrentContext(ch.get(), lead);
    MeasureBeat(ch.get(), static_cast<std::uint16_t>(r), static_cast<std::uint16_t>(r), beatTime, c);
    return c;
}
