// Noise detection, lead by lead: a per-sample deviation of a short from a long moving mean
// with a decaying peak hold, histories of it every 50 samples, and two state machines per
// lead every 50 samples (baseline noise from the histories, beat noise from the last four
// beats); and two per-beat noise scores.
//   kNoiseClean .. kNoiseNoisy     the stored state values
//   BEAT_NOISE_RECORD, NOISE_LEAD, NOISE_STATE
//   InitNoiseState                 the reset part of AnalysisChannelInit
//   BaselineNoise, BeatNoise       one step of each state machine
//   PushBeatNoiseRecord            the mixer's per-beat shift of the four records
//   BEAT_NOISE_SUMMARY             what the two scores need of a beat
//   (NoiseMeasure2/3, NoiseStep2/3, BeatNoiseScore, BeatShapeNoiseScore: detection_channel.h)
#pragma once

#include <cstdint>

#include "holdrix/analysis/beats/level_table.h"
#include "holdrix/analysis/beats/sample_rings.h"

enum NoiseStateValue : std::uint8_t { kNoiseClean = 0, kNoiseLowBeats = 1, kNoiseDoubtful = 2, kNoiseNoisy = 3 };

struct BEAT_NOISE_RECORD {
    std::uint8_t fresh;
    std::uint16_t measure;         // QRS measure (peak-to-peak)
    std::uint16_t filterValue;     // QrsRing value at the peak
    std::uint16_t peakActivity;    // ActivityRing value at the peak
    std::uint16_t minActivity;     // minimum ActivityRing value over the beat
    std::uint32_t sourceFlag;
};

struct NOISE_LEAD {
    std::uint32_t shortSum, longSum;
    std::uint16_t deviationHold, longMean, deviation;
    std::uint16_t noiseRing[kRingSize];
    std::uint16_t meanHistory[8];       // oldest first
    std::uint16_t deviationHistory[8];  // oldest first
    std::uint16_t slowHistory[8];       // oldest first
    std::uint8_t baselineNoiseState, beatNoiseState;
    BEAT_NOISE_RECORD beatRecords[4];   // oldest first
};

struct NOISE_STATE {
    NOISE_LEAD lead[3];
    std::uint16_t stagePos;
    std::uint16_t decayCounter;
    std::uint16_t historyPos, statePos;
    std::uint16_t slowCounter;
};

void InitNoiseState(NOISE_STATE* n, const LEVEL_TABLE& levels);

std::uint8_t BaselineNoise(const NOISE_LEAD& lead, const LEVEL_TABLE& levels);
// Evaluates only when the newest record is fresh (and clears it); else the state stays.
std::uint8_t BeatNoise(NOISE_LEAD* lead, const LEVEL_TABLE& levels);

// Shifts the lead's four records (oldest out) and writes the newest, fresh.
void PushBeatNoiseRecord(NOISE_LEAD* lead, const BEAT_NOISE_RECORD& record);

struct BEAT_NOISE_SUMMARY {
    int lead;                    // 1..3
    std::uint16_t peakPos;       // ring position of the peak
    std::uint16_t rr;            // newest RR interval
    std::uint16_t measure;       // QRS measure
    std::uint16_t secondWidth;   // second width measure
    std::uint16_t qrsAtPeak;     // QrsRing value at the peak
    std::uint16_t minActivity;
    std::uint32_t sourceFlag;    // set for beats found in AltSourceMode
};
