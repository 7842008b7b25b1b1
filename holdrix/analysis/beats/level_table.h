// Amplitude levels of one analysis: the 22 fixed levels in sample units.
//   LevelIndex / kLevelValues   the levels, in the order they are computed
//   LEVEL_TABLE                 the converted values
//   ComputeLevelTable           trunc(L x A x C / B) in single precision
#pragma once

#include <cstdint>

enum LevelIndex : int {
    L20, L30, L40, L50, L80, L100, L120, L140, L150, L200, L220,
    L280, L300, L340, L400, L500, L550, L700, L800, L1000, L1400, L2400,
    kLevelCount
};

constexpr int kLevelValues[kLevelCount] = {20,  30,  40,  50,  80,  100, 120, 140, 150, 200, 220,
                                           280, 300, 340, 400, 500, 550, 700, 800, 1000, 1400, 2400};

struct LEVEL_TABLE {
    std::uint16_t level[kLevelCount];
    std::uint16_t operator[](LevelIndex i) const { return level[i]; }
};

// A, B and C are the recording's amplitude scale words (B already taken x 1000).
LEVEL_TABLE ComputeLevelTable(float a, float b, float c);
