// Decoder of the compressed ('Z') signal form: one sub-block of 25 samples at a time.
//   BlockDecoderState   the caller's rings, ring mask, position and the results kept per sub-block
//   BlockDecoderInit    binds the rings and resets the working values of one decoding run
//   BlockDecoderSetSource / ReadBits / ReadBits8   the MSB-first bit reader over one sub-block
//   DecodeBlock         ECG channels, pacemaker flags, value, levels and low-rate streams
//   DecodePaceFlags     the cheap entry: head items and pacemaker flags only
//
// Sub-block layout: byte 0 its length, u16 stamp at 3, byte 5 (low nibble 0: a 4-bit nibble
// value is coded), u16 flags at 8 (little-endian), bit stream from byte 10.
#pragma once

#include <cstdint>

constexpr int kSubBlockSamples = 25;
constexpr int kSubBlockHeadBytes = 10;
constexpr std::uint8_t kPaceMark = '@';

// Flags word of a sub-block.
enum SubBlockFlag : std::uint16_t {
    kZEcg1 = 0x8000,
    kZEcg2 = 0x4000,
    kZEcg3 = 0x2000,
    kZPace = 0x0800,
    kZWide = 0x0400,
    kZEvent = 0x0200,
    kZValue = 0x0100,
    kZLow1 = 0x0010,
    kZLow2 = 0x0008,
    kZLow3 = 0x0004,
    kZLevelA = 0x0002,
    kZLevelB = 0x0001,
};

// The working values of one decoding run, kept with the decoder state so that the review
// side and the analysis worker can decode at the same time.
struct BlockDecoderWork {
    const std::uint8_t* bytes = nullptr;
    int length = 0;          // bytes of the current sub-block (its byte 0)
    int bitPos = 0;          // next bit, counted from byte 0
    bool overrun = false;    // the stream asked for bits beyond the sub-block
    struct Level {
        std::uint16_t current = 2047;
        int counter = 0;
        std::uint16_t history[4] = {0, 0, 0, 0};
        int index = 0;
    } levelA, levelB;
    struct LowRate {
        int lastMode = 11;
        std::uint16_t firstValue = 2047;
    } low[3];
    std::uint8_t value8 = 255;
    // The delta widths are not reset by BlockDecoderInit: a channel coded with mode 0 keeps
    // the widths of the channel decoded before it, across sub-blocks too.
    int s = 0, t = 0;
};

struct BlockDecoderState {
    std::uint16_t* ecg[3];     // ECG channels 1-3
    std::uint8_t* pace;        // '@' for a sample with a pacemaker spike, else 0
    void* spare[2];            // not used by the decoder
    std::uint8_t* value;       // the sub-block's 8-bit value per sample
    std::uint16_t* levelA;
    std::uint16_t* levelB;
    std::uint16_t* lowRate[3]; // streams of flags 0x10, 0x08, 0x04
    std::uint16_t ringMask;    // ring length less 1 (8,191 or 65,535)
    std::uint8_t nibble;       // last nonzero nibble value (initially 255)
    const std::uint8_t* source;
    std::uint16_t flags;       // of the last sub-block
    std::uint16_t position;    // ring position of the sub-block's first sample (set by the caller)
    std::uint16_t wide;        // 12-bit value of the last sub-block, 0 when absent
    std::uint8_t eventMark;    // 1 after a sub-block with flag 0x200 (cleared by the caller)
    std::uint16_t stamp;       // stamp word of the last sub-block
    BlockDecoderWork work;
};

// A ring pointer left null is not written.
void BlockDecoderInit(BlockDecoderState* state);
void BlockDecoderSetSource(BlockDecoderWork* work, const std::uint8_t* subBlock);
// The next n bits (0..16), most significant first. The reader never reads past the
// sub-block's length: missing bits read as 0 and mark the sub-block as overrun.
std::uint16_t ReadBits(BlockDecoderWork* work, int n);
std::uint8_t ReadBits8(BlockDecoderWork* work, int n);
// Decodes state->source at state->position; false when the sub-block was malformed
// (shorter than its head or than its own bit stream): the rings then hold what the
// bits present gave, the missing ones read as 0.
bool DecodeBlock(BlockDecoderState* state);
// Returns the number of flagged samples, or -1 for a malformed sub-block.
int DecodePaceFlags(BlockDecoderState* state);
