// Test support for beat measurement and matching: a channel whose rings hold synthetic
// QRS shapes, built from Gaussian waves around each beat.
#pragma once

#include <memory>
#include <vector>

#include "holdrix/analysis/beats/detection_channel.h"

struct WAVE_SHAPE {
    double centre;     // samples after R
    double width;      // Gaussian sigma in samples
    double amplitude;  // sample units
};

struct BeatFixture {
    std::unique_ptr<DETECTION_CHANNEL> ch = std::make_unique<DETECTION_CHANNEL>();
    std::unique_ptr<BEAT_TABLES> tables = std::make_unique<BEAT_TABLES>();
    BeatFixture();
    // Writes the shape on `lead` around ring position r (the raw ring, a detection bump
    // in QrsRing and a flat baseline at 255).
    void Draw(int lead, int r, const std::vector<WAVE_SHAPE>& shape, double detectorPeak = 40.0);
    // Measures lead `lead` of a beat at ring position r into the newest context.
    BEAT_CONTEXT* Measure(int lead, int r, std::uint32_t beatTime = 10000);
};
