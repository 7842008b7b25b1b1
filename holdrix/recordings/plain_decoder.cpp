// Plain channel decoding.
//   DecodePlainChannel
#include "holdrix/recordings/plain_decoder.h"

#include <cstring>

// Data is a stream of 9-bit codes, highest bit first. A code with its top bit set carries one
// signed 8-bit difference; otherwise it describes a run whose 2-bit steps come from the mask part.
// Returns the number of values, or -1 for a block that doesn't fit.
int DecodePlainChannel(PLAIN_BLOCK_BUFFER* b) {
    const int dataLength = b->head.dataLength;
    const int maskLength = b->head.maskLength;
    if (dataLength > kPart1Size || maskLength > kPart2Size) return -1;
    // Two zero bytes behind each part let every code be taken from a 16-bit window.
    b->data[dataLength] = b->data[dataLength + 1] = 0;
    b->mask[maskLength] = b->mask[maskLength + 1] = 0;
    // Bits left over after the last full code are ignored: 10 bytes hold 8 codes and 8 spare bits.
    const long codes = static_cast<long>(dataLength) * 8 / 9;
    const long maskBits = static_cast<long>(maskLength) * 8;
    long bit = 0;
    long maskBit = 0;
    int count = 0;
    int value = b->head.startValue;
    b->overflow = false;
    for (long c = 0; c < codes; ++c, bit += 9) {
        const std::uint8_t* p = b->data + (bit >> 3);
        unsigned window = (static_cast<unsigned>(p[0]) << 8) | p[1];
        // For the second code, bit is 9: the window starts at byte 1 and is shifted down by 6.
        unsigned code = (window >> (7 - (bit & 7))) & 0x1FF;
        if (code & 0x100) {
            if (count >= kPlainValuesPerBlock) return -1;
            value += static_cast<std::int8_t>(code & 0xFF);
            if (value < 0 || value > 511) b->overflow = true;
            b->values[count++] = b->overflow ? 255 : static_cast<std::uint16_t>(value);
            continue;
        }
        int run = static_cast<int>((code >> 4) & 0x0F) + 1;
        // Code 0x03E means a run of 4 with base 14 - 16 = -2, so steps 0 to 3 change the value by
        // -2 to +1.
        int base = static_cast<int>(code & 0x0F);
        if (base & 0x08) base -= 16;
        if (count + run > kPlainValuesPerBlock || maskBit + 2 * run > maskBits) return -1;
        for (int i = 0; i < run; ++i, maskBit += 2) {
            const std::uint8_t* m = b->mask + (maskBit >> 3);
            unsigned mw = (static_cast<unsigned>(m[0]) << 8) | m[1];
            int step = static_cast<int>((mw >> (14 - (maskBit & 7))) & 3);
            value += step + base;
            // The flag stays set for the rest of the block: every later value is stored as 255,
            // even if the running value returns to 0..511.
            if (value < 0 || value > 511) b->overflow = true;
            b->values[count++] = b->overflow ? 255 : static_cast<std::uint16_t>(value);
        }
    }
    return count;
}
