// The per-lead working record of one beat, eight per lead in a ring; the beat being
// decided is always the one three behind the newest. The detector writes the three
// detector values and the source flag; beat measurement fills the rest.
//   BEAT_CONTEXT, kContextSlots
#pragma once

#include <cstdint>

constexpr int kContextSlots = 8;

struct BEAT_CONTEXT {
    std::uint8_t leadNumber;         // 1, 2 or 3
    std::uint32_t measured;          // set by the mixer once the beat is measured
    std::uint16_t qrsDuration;       // offset index - onset index (double-resolution window)
    std::int32_t windowMaximum;
    std::int32_t windowMinimum;
    std::uint16_t peakToPeak;
    std::uint16_t detectorValue[3];  // filter value at the peak, activity at the peak, minimum activity
    std::uint16_t sourceFlag;        // AltSourceMode when the beat was found
};
