// The recorder side of the stream frames: what a CVR-4 or CVR-5 recorder writes into its
// sectors, for the simulator and the tests.
//   FRAME_CONTENT        the fields of one frame to send
//   EncodeStreamFrame    one frame's raw (bit-stuffed) bytes, without the flags
//   kMaxFrameBytes       the largest frame the encoder makes (fits the decoder's buffer)
#pragma once

#include <cstdint>

#include "holdrix/recordings/stream_frame.h"

constexpr int kMaxFrameBytes = kFrameBufferSize;

struct FRAME_CONTENT {
    std::uint32_t frameNumber;
    bool present[3];                      // false: sent as absent (tags 7-9)
    std::int16_t channel[3][kFrameSamples];
    bool haveMarks;
    std::uint8_t marks[kFrameSamples];    // non-zero: the sample carries a spike
    bool event;
    bool haveValue;
    std::uint8_t value;
};

// Writes the frame's raw bytes into out (kMaxFrameBytes) and returns their number, or -1
// when a sample does not fit the channel code (start outside 0..511, a step beyond
// -128..127) or the frame would not fit. CVR-5 frames carry the CRC-16; CVR-4 frames
// carry the CRC-8 in the first check byte and 0 in the second.
int EncodeStreamFrame(StreamKind kind, const FRAME_CONTENT& frame, std::uint8_t* out);
