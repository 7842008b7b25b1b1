// libFuzzer target: the adaptive lossy decoder on arbitrary blocks.
//   LLVMFuzzerTestOneInput
// Input: resolution (8 + byte % 9), channels (1 + byte % 4), frames (u16 % 4096 + 1), then
// payloads of two blocks split at a byte, decoded in turn with the state carried over. A
// decoded block must hold samples 0 .. 2^bits - 1 only.
#include "wavrec/signal_coder.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const uint8_t bits = static_cast<uint8_t>(8 + data[0] % 9);
    const uint8_t channels = static_cast<uint8_t>(1 + data[1] % 4);
    const uint32_t frames = (data[2] | (data[3] << 8)) % 4096 + 1;
    const size_t split = data[4];
    data += 5;
    size -= 5;
    WavrecCoder* decoder = wavrec::NewLossyDecoder({channels, bits, 250u << 16, false});
    std::vector<int16_t> decoded(size_t{channels} * 4096);
    const size_t first = split < size ? split : size;
    const uint8_t* blocks[2] = {data, data + first};
    const size_t sizes[2] = {first, size - first};
    for (int b = 0; b < 2; ++b) {
        if (decoder->decode(decoder, blocks[b], sizes[b], decoded.data(), frames, 4096)) {
            for (uint8_t c = 0; c < channels; ++c) {
                for (uint32_t i = 0; i < frames; ++i) {
                    if (static_cast<uint16_t>(decoded[size_t{c} * 4096 + i]) >= (1u << bits)) std::abort();
                }
            }
        }
    }
    decoder->destroy(decoder);
    return 0;
}
