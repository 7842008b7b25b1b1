// The sample rings of one detector channel: 1,024 entries of 16 bits per lead, indexed by
// position AND 1023, with one common write position.
//   kRingSize / kRingMask, RingDistance, RingDistance0
//   SAMPLE_RINGS   raw, plain and filtered rings of leads L1, L2, L3
#pragma once

#include <cstdint>

constexpr int kRingSize = 1024;
constexpr std::uint16_t kRingMask = 1023;
constexpr std::uint16_t kZeroLine = 255;  // raw samples run 0..511 around it

// Distance from b forward to a; equal positions give a full ring (1024).
inline int RingDistance(std::uint16_t a, std::uint16_t b) { return b < a ? a - b : a - b + kRingSize; }
// The same, but 0 when the positions are equal (nothing new).
inline int RingDistance0(std::uint16_t a, std::uint16_t b) { return a == b ? 0 : RingDistance(a, b); }

struct SAMPLE_RINGS {
    std::uint16_t raw[3][kRingSize];        // RawRing: samples as the driver treats them
    std::uint16_t plain[2][kRingSize];      // PlainRing: samples exactly as read (L1, L2)
    std::uint16_t flags[kRingSize];         // pacemaker and artefact marks of each position
    std::uint16_t qrs[3][kRingSize];        // QrsRing: detection filter output
    std::uint16_t alt[3][kRingSize];        // AltRing: alternate filter output
    std::uint16_t activity[3][kRingSize];   // ActivityRing
    std::uint16_t baseline[3][kRingSize];   // BaselineRing: centred 180-sample mean
    std::uint16_t plainQrs[2][kRingSize];   // PlainQrsRing (L1, L2)
    std::uint16_t writePos;                 // RingWritePos: the next position the driver writes
    bool thirdLead;                         // ThirdLead: L3 rings are written and read
};
