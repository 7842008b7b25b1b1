// The filter banks: the raw rings of each lead become the detection, alternate, activity
// and baseline rings (main bank) and the plain detection ring (plain bank).
//   FilterSet, kFilterCoefficients   the four symmetric 20-tap coefficient sets
//   FILTER_TABLES                    their products as tables, row k entry v = (v - 255) x ck
//   FILTER_CHAIN / FILTER_LEAD / FILTER_BANK   per-bank running state
//   BuildFilterTables, InitFilterBankState, RunMainBank2 / RunMainBank3, RunPlainBankFilters
//
// The banks form each product (v - 255) x ck as it comes, which is the table entry to the
// bit, and add them in the tables' order: k from 0 to 9, the newer sample of a pair first.
#pragma once

#include <cstdint>

#include "holdrix/analysis/beats/sample_rings.h"

enum FilterSet : int { kDetectStandard = 0, kDetectIntensive, kSecondDetect, kAltFilter, kFilterSetCount };

extern const float kFilterCoefficients[kFilterSetCount][10];

struct FILTER_TABLES {
    float row[kFilterSetCount][10][512];
};
void BuildFilterTables(FILTER_TABLES* tables);

// The delay line of a bank: the 19 samples (v - 255) before the next one, oldest first, of
// every chain side by side, a chain a lane (main bank: L1 detection, L1 alternate, L2
// detection, L2 alternate, then L3's two; plain bank: L1 and L2 detection; unused lanes 0).
constexpr int kDelayLanes = 8;

// One FIR chain with its rectifier and the short and long windows.
struct FILTER_CHAIN {
    std::int16_t out[64];         // FIR outputs with the +255 offset
    std::uint16_t rect[128];      // rectified values
    std::uint16_t rectSum, longSum, shortSum;
};

struct FILTER_LEAD {
    FILTER_CHAIN detect;
    FILTER_CHAIN alt;
    std::uint16_t activity[128];  // samples ahead of the difference slot, differences behind it
    std::uint32_t activitySum;
    std::uint32_t baselineSum;
};

struct FILTER_BANK {
    alignas(16) float delay[19][kDelayLanes];
    FILTER_LEAD lead[3];
    FilterSet detectSet;          // the active detection set
    std::uint16_t readPos;        // next RawRing / PlainRing position to take
    std::uint16_t outWrite, rectAdd, rectSub;                      // mod 64
    std::uint16_t rectWrite, longAdd, longSub, shortAdd, shortSub; // mod 128
    std::uint16_t outPos;                                          // mod 1024
    std::uint16_t actWrite, actPrev, actDiff, actAdd, actSub;      // mod 128
    std::uint16_t actOut, baseAdd, baseSub, baseOut;               // mod 1024
};

void InitFilterBankState(FILTER_BANK* bank, FilterSet detectSet);

// One burst of the main bank over the new RawRing samples of L1, L2 (and L3).
void RunMainBank2(FILTER_BANK* bank, SAMPLE_RINGS* rings);
void RunMainBank3(FILTER_BANK* bank, SAMPLE_RINGS* rings);
// The detection chain once more over PlainRing L1 and L2, up to writePos.
void RunPlainBankFilters(FILTER_BANK* bank, SAMPLE_RINGS* rings, std::uint16_t writePos);
