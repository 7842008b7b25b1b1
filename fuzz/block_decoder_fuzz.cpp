// Feeds arbitrary bytes to the compressed-form decoder as a chain of sub-blocks, the way
// the block reader steps through a minute: each sub-block by its own length byte, never
// past the data it was given.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "holdrix/recordings/block_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::vector<std::uint16_t> rings[8];
    static std::vector<std::uint8_t> pace, value;
    if (pace.empty()) {
        for (auto& r : rings) r.assign(8192, 0);
        pace.assign(8192, 0);
        value.assign(8192, 0);
    }
    BlockDecoderState st{};
    for (int c = 0; c < 3; ++c) st.ecg[c] = rings[c].data();
    st.levelA = rings[3].data();
    st.levelB = rings[4].data();
    for (int c = 0; c < 3; ++c) st.lowRate[c] = rings[5 + c].data();
    st.pace = pace.data();
    st.value = value.data();
    st.ringMask = 8191;
    st.nibble = 255;
    BlockDecoderInit(&st);
    std::size_t at = 0;
    int n = 0;
    while (at < size) {
        std::size_t length = data[at];
        if (length == 0 || at + length > size) break;
        // A copy of exactly the sub-block's bytes, so that any read past it is caught.
        std::vector<std::uint8_t> sub(data + at, data + at + length);
        st.source = sub.data();
        st.position = static_cast<std::uint16_t>(n * kSubBlockSamples);
        if (n % 2)
            DecodeBlock(&st);
        else
            DecodePaceFlags(&st);
        at += length;
        ++n;
    }
    return 0;
}
