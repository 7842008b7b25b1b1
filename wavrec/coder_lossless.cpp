// Coding method 0, the lossless coder.
//   LosslessChannelBytes, NewLosslessCoder, NewCoder, BlockBufferSize
//
// Per channel, in channel order, n frames at resolution b:
//   8 bits         n bytes: the low byte of each sample
//   9..12 bits     n low bytes, then the high bits packed k samples a byte (9: k = 8 of 1 bit,
//                  10: k = 4 of 2 bits, 11 and 12: k = 2 of 4 bits), a group's first sample in
//                  the lowest bits
//   13..16 bits    each sample as a little-endian 16-bit word
//   other          nothing
// Samples are 0 .. 2^b - 1; at 16 bits every 16-bit value (a negative sample comes back as it
// went in). A sample outside the range is stored clamped, and the difference is the coding
// error the coder reports, so a caller sees that the stream does not hold it as given.
#include "wavrec/signal_coder.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace wavrec {
namespace {

// Samples packed into one byte of high bits, and the bits each (0 for no packing).
int PackedPerByte(uint8_t b) {
    if (b == 9) return 8;
    if (b == 10) return 4;
    if (b == 11 || b == 12) return 2;
    return 0;
}

void LosslessDestroy(WavrecCoder* coder) { delete coder; }
void LosslessReset(WavrecCoder*) {}
void LosslessTakeProjectedSize(WavrecCoder*, uint32_t) {}

bool LosslessEncode(WavrecCoder* coder, const int16_t* pending, uint8_t* out, size_t capacity, uint32_t n,
                    uint32_t stride, uint32_t, uint32_t* max_error, size_t& size) {
    const uint8_t b = coder->settings.resolution;
    const size_t per_channel = LosslessChannelBytes(b, n);
    if (per_channel * coder->settings.channels > capacity || n > stride) return false;
    const int32_t top = b >= 16 ? 0xFFFF : (1 << b) - 1;
    const int k = PackedPerByte(b);
    uint8_t* p = out;
    for (unsigned c = 0; c < coder->settings.channels; ++c) {
        const int16_t* in = pending + size_t{c} * stride;
        uint32_t worst = 0;
        auto stored = [&](uint32_t i) -> uint32_t {
            if (b >= 16) return static_cast<uint16_t>(in[i]);
            const int32_t v = std::clamp<int32_t>(in[i], 0, top);
            worst = std::max<uint32_t>(worst, static_cast<uint32_t>(std::abs(v - in[i])));
            return static_cast<uint32_t>(v);
        };
        if (b == 8) {
            for (uint32_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(stored(i));
        } else if (k != 0) {
            const int bits = 8 / k;
            uint8_t* high = p + n;
            std::memset(high, 0, (n + k - 1) / k);
            for (uint32_t i = 0; i < n; ++i) {
                const uint32_t v = stored(i);
                p[i] = static_cast<uint8_t>(v);
                high[i / k] = static_cast<uint8_t>(high[i / k] | ((v >> 8) << (bits * (i % k))));
            }
        } else if (b >= 13 && b <= 16) {
            for (uint32_t i = 0; i < n; ++i) {
                const uint32_t v = stored(i);
                p[2 * i] = static_cast<uint8_t>(v);
                p[2 * i + 1] = static_cast<uint8_t>(v >> 8);
            }
        }
        if (max_error != nullptr) max_error[c] = worst;
        p += per_channel;
    }
    size = static_cast<size_t>(p - out);
    return true;
}

bool LosslessDecode(WavrecCoder* coder, const uint8_t* payload, size_t size, int16_t* decoded, uint32_t n,
                    uint32_t stride) {
    const uint8_t b = coder->settings.resolution;
    const size_t per_channel = LosslessChannelBytes(b, n);
    if (n > stride || per_channel * coder->settings.channels != size) return false;
    const int k = PackedPerByte(b);
    const uint32_t mask = b >= 16 ? 0xFF : (1u << (b > 8 ? b - 8 : 0)) - 1;
    const uint8_t* p = payload;
    for (unsigned c = 0; c < coder->settings.channels; ++c) {
        int16_t* out = decoded + size_t{c} * stride;
        if (b == 8) {
            for (uint32_t i = 0; i < n; ++i) out[i] = p[i];
        } else if (k != 0) {
            const int bits = 8 / k;
            const uint8_t* high = p + n;
            for (uint32_t i = 0; i < n; ++i) {
                const uint32_t h = (high[i / k] >> (bits * (i % k))) & mask;
                out[i] = static_cast<int16_t>(p[i] + h * 256);
            }
        } else if (b >= 13 && b <= 16) {
            for (uint32_t i = 0; i < n; ++i) {
                out[i] = static_cast<int16_t>(static_cast<uint16_t>(p[2 * i] + (p[2 * i + 1] & mask) * 256));
            }
        } else {
            std::fill(out, out + n, int16_t{0});
        }
        p += per_channel;
    }
    return true;
}

}  // namespace

size_t LosslessChannelBytes(uint8_t b, uint32_t n) {
    if (b == 8) return n;
    const int k = PackedPerByte(b);
    if (k != 0) return size_t{n} + (size_t{n} + k - 1) / k;
    if (b >= 13 && b <= 16) return size_t{2} * n;
    return 0;
}

size_t BlockBufferSize(uint8_t channels, uint8_t) {
    // At least the 65,535 bytes of the stored format's own buffers, and room for the largest
    // block either coder can make of a full block of every channel: a lossless channel takes
    // at most 2 bytes a frame; a lossy channel at most 5 (a Huffman code of a 4,097-count
    // histogram is shorter than 24 bits, an escape adds 17), behind a beat list of at most
    // 4,096 beats of 6 bytes.
    const size_t lossy = size_t{channels} * (5 * size_t{4096} + 8) + 6 * size_t{4096} + 8;
    return std::max<size_t>(lossy, 65535);
}

WavrecCoder* NewLosslessCoder(const CoderSettings& settings) {
    auto* coder = new (std::nothrow) WavrecCoder;
    if (coder == nullptr) return nullptr;
    coder->destroy = LosslessDestroy;
    coder->reset = LosslessReset;
    coder->take_projected_size = LosslessTakeProjectedSize;
    coder->encode = LosslessEncode;
    coder->decode = LosslessDecode;
    coder->settings = settings;
    coder->state = nullptr;
    return coder;
}

WavrecCoder* NewCoder(uint32_t method, const CoderSettings& settings) {
    if (method == 0) return NewLosslessCoder(settings);
    if (method == 1 && !settings.encode) return NewLossyDecoder(settings);
    return nullptr;
}

}  // namespace wavrec
