// The waveform check: watches L1 and L2 for stretches the beat detector cannot handle:
// flat or disconnected signal, and fast regular waves without separable beats.
//   LEAD_RHYTHM        the small single-lead beat detector used for RR regularity
//   WAVE_LEAD          half-wave statistics of one lead
//   SPIKE_RECORD       one of the eight most recent pacemaker spikes
//   WAVE_CHECK_STATE   all of it, with the flags and codes other stages read
//   InitWaveCheck, RecordSpike, NoteBeatForWaveCheck
//   (RunWaveCheck: detection_channel.h)
#pragma once

#include <cstdint>

#include "holdrix/analysis/beats/level_table.h"
#include "holdrix/analysis/beats/sample_rings.h"

struct LEAD_RHYTHM {
    std::uint16_t position;
    std::int32_t rrHistory[8];   // newest last
    std::int32_t rrMean, rrDeviation;
    std::uint16_t peakAvg, half, holdCount, threshold;
    std::uint32_t searching, holding;
    std::uint16_t peakPos, lastBeatPos, value, peakValue;
    std::uint16_t peaks[4];      // newest first
};

struct WAVE_LEAD {
    std::uint16_t shortMean[kRingSize];  // mean of 6 plain samples, 3 behind the newest
    std::uint16_t longMean[kRingSize];   // mean of 90 plain samples, 45 behind the newest
    std::uint32_t shortSum, longSum;
    std::uint32_t side;                  // 1: the short mean was above the long one
    std::uint16_t lastCrossing;
    std::int32_t durations[16];          // oldest first; -1 until real
    std::uint16_t excursion, area, calm; // the half-wave in progress
    std::uint16_t excursionHistory[16], areaHistory[16], calmHistory[16];  // oldest first
    std::uint16_t upperWidth, lowerWidth;
    std::uint16_t waveLength, irregularity, flatness;
    std::uint16_t flatnessHistory[16];   // oldest first
    std::uint16_t excursionMeanSum, excursionDeviationSum;
    std::uint32_t flatRun, flatRunTight;
};

struct SPIKE_RECORD {
    std::uint32_t valid[2];      // per lead
    std::uint16_t width[2];
    std::int32_t amplitude[2];
    std::uint32_t sample;
};

struct WAVE_CHECK_STATE {
    LEAD_RHYTHM rhythm[2];
    WAVE_LEAD lead[2];
    std::uint16_t wavePos;                // next plain position whose means are taken
    std::uint32_t meanSamples;            // samples taken so far (the long mean needs 90)
    std::uint16_t beatCount;              // samples since the last beat
    std::uint16_t beatHistory[7];         // oldest first
    std::uint16_t beatIntervalMean, beatIntervalSpread;
    std::uint32_t beatFlag;               // set by the mixer for every accepted beat
    std::uint32_t holdOff;                // counted down by the burst-end step
    std::uint32_t waveDetected;
    std::uint16_t waveCode, waveReason;
    std::uint16_t rhythmReason;           // 30, 31, 32 when a regular rhythm blocked the test
    std::uint32_t flatState;
    std::uint16_t flatCode;
    std::uint32_t flatReset;
    std::uint32_t flatLimit;
    std::uint32_t statsReady;
    SPIKE_RECORD spikes[8];               // oldest first
};

void InitWaveCheck(WAVE_CHECK_STATE* w, const LEVEL_TABLE& levels, std::uint16_t mainOutPos);
// Records one pacemaker spike (width and amplitude per lead) as the newest of the eight.
void RecordSpike(WAVE_CHECK_STATE* w, const SPIKE_RECORD& spike);
// The mixer's beat entry: a beat was accepted.
void NoteBeatForWaveCheck(WAVE_CHECK_STATE* w);
