// The decoder of one plain channel block: 9-bit codes (MSB first) in the data part, the
// 2-bit run steps in the mask part.
//   kPlainValuesPerBlock, PLAIN_BLOCK_BUFFER, DecodePlainChannel
#pragma once

#include <cstdint>

#include "holdrix/recordings/block_head.h"
#include "holdrix/recordings/record_writer.h"

constexpr int kPlainValuesPerBlock = kSamplesPerMinute;

// The head-and-state buffer of the block readers: the prepared head, the two parts as
// read (with room for the decoder's look-ahead), the overflow mark and the values.
struct PLAIN_BLOCK_BUFFER {
    BLOCK_HEAD head;
    std::uint8_t data[kPart1Size + 2];
    std::uint8_t mask[kPart2Size + 2];
    bool overflow;
    std::uint16_t values[kPlainValuesPerBlock];
};

// Decodes buffer->data / mask (lengths from buffer->head) into buffer->values. Returns the
// number of values, or -1 when the block is damaged: more values than a minute holds, or
// a run that needs more steps than the mask part has.
int DecodePlainChannel(PLAIN_BLOCK_BUFFER* buffer);
