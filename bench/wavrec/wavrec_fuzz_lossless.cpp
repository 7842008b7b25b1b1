// libFuzzer target: the lossless coder.
//   LLVMFuzzerTestOneInput
// Input: resolution (8 + byte % 9), channels (1 + byte % 4), then bytes taken both as a
// payload to decode (it must fail or give samples in range) and as samples to encode (which
// must decode to the same samples, clamped to the range).
#include "wavrec/signal_coder.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

// Checks the coder in two ways with one pair of encoder and decoder built from the same settings.
// First the raw bytes are decoded as if they were a block, where refusal is fine but an
// out-of-range sample aborts. Then the same bytes become samples that must survive encoding and
// decoding, and the error the encoder reports for each channel must match the one measured here.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t bits = static_cast<uint8_t>(8 + data[0] % 9);
    const uint8_t channels = static_cast<uint8_t>(1 + data[1] % 4);
    data += 2;
    size -= 2;
    const wavrec::CoderSettings settings{channels, bits, 250u << 16, false};
    WavrecCoder* decoder = wavrec::NewLosslessCoder(settings);
    WavrecCoder* encoder = wavrec::NewLosslessCoder({channels, bits, 250u << 16, true});
    std::vector<int16_t> decoded(size_t{channels} * 4096);
    const uint32_t top = bits == 16 ? 0xFFFF : (1u << bits) - 1;
    // Tries 1, 4, 13, 40, 121, 364, 1093 and 3280 frames on the same payload.
    for (uint32_t frames = 1; frames <= 4096; frames = frames * 3 + 1) {
        if (decoder->decode(decoder, data, size, decoded.data(), frames, 4096)) {
            for (uint8_t c = 0; c < channels; ++c) {
                for (uint32_t i = 0; i < frames; ++i) {
                    // The unsigned cast turns a negative sample into a large value, so one
                    // comparison covers both ends of the range.
                    if (static_cast<uint16_t>(decoded[size_t{c} * 4096 + i]) > top) std::abort();
                }
            }
        }
    }
    const uint32_t frames = static_cast<uint32_t>(std::min<size_t>(size / 2 / channels, 4096));
    if (frames > 0) {
        std::vector<int16_t> samples(size_t{channels} * 4096);
        for (size_t i = 0; i < size_t{channels} * frames; ++i) {
            // The bytes hold one channel after another, low byte first, and are spread to a stride
            // of 4096: with 16 frames, sample 20 lands at 4096 + 4.
            samples[i / frames * 4096 + i % frames] = static_cast<int16_t>(data[2 * i] | (data[2 * i + 1] << 8));
        }
        std::vector<uint8_t> out(wavrec::BlockBufferSize(channels, bits));
        uint32_t errors[4];
        size_t written = 0;
        if (!encoder->encode(encoder, samples.data(), out.data(), out.size(), frames, 4096, 0, errors, written) ||
            !decoder->decode(decoder, out.data(), written, decoded.data(), frames, 4096)) {
            std::abort();
        }
        for (uint8_t c = 0; c < channels; ++c) {
            uint32_t worst = 0;
            for (uint32_t i = 0; i < frames; ++i) {
                const int32_t in = samples[size_t{c} * 4096 + i];
                const int32_t back = decoded[size_t{c} * 4096 + i];
                if (bits == 16) {
                    if (in != back) std::abort();
                    // Nothing is clamped at 16 bits, so worst stays 0 and the reported error must
                    // be 0 too.
                    continue;
                }
                // At 8 bits, 300 comes back as 255 and counts as an error of 45.
                if (back != std::clamp<int32_t>(in, 0, static_cast<int32_t>(top))) std::abort();
                worst = std::max<uint32_t>(worst, static_cast<uint32_t>(std::abs(in - back)));
            }
            if (worst != errors[c]) std::abort();
        }
    }
    decoder->destroy(decoder);
    encoder->destroy(encoder);
    return 0;
}
