// Feeds arbitrary bytes to the Oka-I minute block decoder as one block of exactly that
// size (a copy of the input, so that any read past it is caught); the minute always gets
// its 7,500 samples.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "holdrix/recordings/ezusb_link.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> block(data, data + size);
    std::vector<std::int16_t> samples(kOkaSamples);
    DecodeOkaBlock(block.data(), block.size(), samples.data());
    return 0;
}
