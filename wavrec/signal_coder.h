// The sample coder of a signal stream: a table of five operations built per coding method.
//   WavrecCoder               destroy, reset, take the projected record size, encode, decode
//   CoderSettings             channels, resolution, rate, direction
//   NewCoder                  the coder of a method (NULL for a method without one)
//   NewLosslessCoder          method 0, both directions
//   NewLossyDecoder           method 1, decoding only
//   LosslessChannelBytes      bytes of one channel of a method-0 block
//   BlockBufferSize           the coder buffers of a stream: large enough for a full block
//                             of every channel at its resolution
//
// Buffers handed to encode and decode are channel-major with a stride: channel c's k-th frame
// at c x stride + k.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wavrec {

struct CoderSettings {
    uint8_t channels = 0;
    uint8_t resolution = 0;
    uint32_t rate_x65536 = 0;
    bool encode = false;
};

}  // namespace wavrec

struct WavrecCoder {
    void (*destroy)(WavrecCoder* coder);
    void (*reset)(WavrecCoder* coder);
    void (*take_projected_size)(WavrecCoder* coder, uint32_t projected_size);
    // Codes frames of every channel into out (capacity bytes) within the byte budget; size is
    // the byte count written and max_error[c] each channel's largest coding error. false when
    // the block does not fit out or the coder can't encode.
    bool (*encode)(WavrecCoder* coder, const int16_t* pending, uint8_t* out, size_t capacity, uint32_t frames,
                   uint32_t stride, uint32_t budget, uint32_t* max_error, size_t& size);
    // Decodes a payload into frames of every channel. false when the payload is not a valid
    // block of that many frames; the decoded buffer then holds no trustworthy samples.
    bool (*decode)(WavrecCoder* coder, const uint8_t* payload, size_t size, int16_t* decoded, uint32_t frames,
                   uint32_t stride);
    wavrec::CoderSettings settings;
    void* state;
};

namespace wavrec {

WavrecCoder* NewCoder(uint32_t method, const CoderSettings& settings);
WavrecCoder* NewLosslessCoder(const CoderSettings& settings);
WavrecCoder* NewLossyDecoder(const CoderSettings& settings);

size_t LosslessChannelBytes(uint8_t resolution, uint32_t frames);
size_t BlockBufferSize(uint8_t channels, uint8_t resolution);

}  // namespace wavrec
