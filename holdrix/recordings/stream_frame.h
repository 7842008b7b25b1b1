// The recorder stream frame decoders of the CVR-4 and CVR-5 recorders. Their memory holds
// a byte stream of '~'-delimited, bit-stuffed frames of 25 samples each; the decoders take
// the stream one byte at a time and hand back a frame whenever a good one completes.
//   STREAM_FRAME            a decoded frame (25 samples of three channels, marks, event, value)
//   STREAM_DECODER          one decoder's state, kept across calls and sectors
//   DecodeStreamFrame       the CVR-4 decoder (8-bit frame number, check field not compared)
//   DecodeStreamFrame5      the CVR-5 decoder (17-bit frame number, CRC-16 checked)
//   ResetStreamDecoders     both decoders back to "outside a frame" (a new download)
//   DecodeChannelBlock      one channel block from the current bit position
//   StreamCrc16 / StreamCrc8   the check values over a frame's raw bytes
//
// Frame bits, most significant first, a stuffed bit dropped after five 1 bits:
//   frame number (8 bits CVR-4; 1 + 8 + 8 bits CVR-5), then fields of a 4-bit tag:
//   0 end (16-bit check value follows), 1-3 channel block, 4 marks (25 bits), 5 status
//   value (8 bits), 6 event, 7-9 channel absent (fill pattern), 10-15 rejected.
// Channel block: 9-bit start sample; then per sample flag 1 + 8-bit signed delta, or flag 0
// + 4-bit count (0 = 16) + 4-bit signed base + count 2-bit steps (previous + base + step).
#pragma once

#include <cstdint>

constexpr int kFrameSamples = 25;
constexpr int kFrameBufferSize = 256;
constexpr std::uint8_t kStreamFlag = 0x7E;
constexpr std::uint8_t kMarkSpike = 0x40;
constexpr std::uint8_t kEventFlag = 0x40;

enum StreamFrameTag {
    kTagEnd = 0,
    kTagChannel1 = 1,
    kTagMarks = 4,
    kTagValue = 5,
    kTagEvent = 6,
    kTagAbsent1 = 7,
    kTagLastKnown = 9,
};

struct STREAM_FRAME {
    std::int16_t channel[3][kFrameSamples];
    std::uint8_t marks[kFrameSamples];   // kMarkSpike where the sample carries a spike
    std::uint8_t event;                  // kEventFlag when the frame carries the event
    std::uint8_t value;                  // status value (CVR-5: floor(sent x 1.1), 8 bits)
    std::uint32_t frameNumber;
    // CVR-4: the check field holds the CRC-8 of the frame in its first byte and 0 in its second,
    // as the frame layout offers (the decoder does not compare it); CVR-5: always (a frame whose
    // CRC-16 fails is rejected).
    bool checkHolds;
};

enum class StreamKind { Cvr4, Cvr5 };

struct STREAM_DECODER {
    StreamKind kind;
    bool inFrame;
    bool overflow;                       // more than 256 bytes since the opening flag
    int fill;
    std::uint8_t buffer[kFrameBufferSize];
    // bit reader over buffer[0..fill)
    int bitPosition;                     // raw bit position, stuffed bits included
    int ones;                            // consecutive 1 bits read (de-stuffing)
    bool pastEnd;                        // a read ran past the frame's bits
    // fields being decoded, and the frame last handed out
    STREAM_FRAME work;
    STREAM_FRAME frame;
};

const STREAM_FRAME* DecodeStreamFrame(std::uint8_t byte);
const STREAM_FRAME* DecodeStreamFrame5(std::uint8_t byte);
void ResetStreamDecoders();

// The decoder body both entry points share; usable on a decoder of one's own (tests,
// the simulator's checks).
void InitStreamDecoder(STREAM_DECODER* decoder, StreamKind kind);
const STREAM_FRAME* FeedStreamDecoder(STREAM_DECODER* decoder, std::uint8_t byte);

// Reads one channel block at the decoder's bit position into destination; false when the
// block runs past the frame's bits.
bool DecodeChannelBlock(STREAM_DECODER* decoder, std::int16_t* destination);

// CRC-16 (polynomial 0x1021, initial 0, MSB first) and CRC-8 (polynomial 0x31 reflected,
// initial 0) over a '~' followed by the first bitCount bits of raw (the rest of the last
// byte counted as 0).
std::uint16_t StreamCrc16(const std::uint8_t* raw, int bitCount);
std::uint8_t StreamCrc8(const std::uint8_t* raw, int bitCount);
