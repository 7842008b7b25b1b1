// The QRS detector: an adaptive-threshold peak detector on the detection rings, 187
// samples behind the ring writer, with a four-interval RR average, a stall reset and an
// amplitude-driven floor; an alternate peak detector with a slope-extremum tracker that
// decides whether the main detector reads the detection or the alternate rings.
//   DETECTION, EXTREMUM_RECORD, ALT_PEAK_RECORD, DETECTOR_STATE
//   InitDetector, InitAltDetector, TrackAltPeaks, CheckAltSource, PickSpikePolarity,
//   DetectBurst (in detection_channel.h, which holds the channel it works on)
#pragma once

#include <cstdint>

// One accepted beat as the detector hands it on.
struct DETECTION {
    std::uint16_t rr[4];        // last four RR intervals, newest first
    std::uint16_t peakPos;      // ring position of the peak
    std::uint32_t peakSample;   // running sample number of the peak
};

struct EXTREMUM_RECORD {
    std::uint32_t extremumSample;
    std::uint16_t direction;     // 1 rising, 2 falling
    std::uint32_t extremumValue;
    std::uint32_t slopeSample;
    std::uint16_t slopeDirection;
    std::int32_t slopeValue;
};

struct ALT_PEAK_RECORD {
    std::uint32_t valid;
    std::uint16_t peakValue;
    std::uint16_t ringPos;
    std::uint16_t ratio;
    std::uint32_t sample;
};

struct DETECTOR_STATE {
    // main detector
    std::uint16_t pos;
    std::uint8_t started;
    std::uint8_t skip;
    std::uint16_t rrAvg;
    std::uint16_t peakAvg, half, floor;
    std::uint16_t blank;
    std::uint16_t thr;
    std::uint8_t searching, blanking;
    std::uint16_t peakPos, lastBeatPos;
    std::uint16_t value, peakVal;
    std::uint16_t rr[4];         // newest first
    std::uint16_t peaks[4];      // newest first
    std::uint16_t amp[16];
    std::uint16_t ampIdx, ampSum;
    std::uint32_t peakSample, sample;
    // alternate detector
    std::uint32_t altMode;       // AltSourceMode
    std::uint16_t altPos;
    std::uint16_t altPeakAvg, altHalf, altFloor, altThr;
    std::uint8_t altSearching;
    std::uint16_t altPeakPos, altValue, altPeakVal;
    std::uint16_t altPeaks[4];
    std::uint32_t altPeakSample, altSample;
    std::uint16_t altMainAtPeak;
    ALT_PEAK_RECORD pending;
    ALT_PEAK_RECORD altHistory[8];  // AltPeakHistory, newest first
    std::uint32_t altIntervalSum, altIntervalCount;
    // slope-extremum tracker
    std::uint16_t trackPos;
    std::uint32_t trackSample;
    EXTREMUM_RECORD extremum[2];          // current record of L1, L2
    EXTREMUM_RECORD extremumHistory[2][8];  // newest first
    std::uint16_t polarity;
    std::uint32_t spikeFound;
    std::uint32_t prevSpikeSample, lastSpikeSample;
    // the detected-up-to sample number (SetDetectorProgress)
    std::uint32_t progress;
};

struct LEVEL_TABLE;
void InitDetector(DETECTOR_STATE* d, const LEVEL_TABLE& levels);
void InitAltDetector(DETECTOR_STATE* d, const LEVEL_TABLE& levels);
