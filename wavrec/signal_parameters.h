// The parameter block of a signal stream and the close block's payload.
//   SignalParameters          the stream's settings
//   EncodeSignalParameters, DecodeSignalParameters   the 22-byte parameter block
//   EncodeSignalClose, DecodeSignalClose             the 6-byte close block payload
//
// Parameter block (right behind the stream descriptor):
//   0  u32 sample rate x 65,536 (16.16 fixed point)
//   4  u8  resolution (bits per sample)
//   5  u8  number of channels
//   6  u32 coding method (0 lossless, 1 adaptive lossy)
//  10  u32 maximum error
//  14  u32 maximum bytes
//  18  u32 maximum samples
// Close block (tag 0xFFF1): u32 length in frames, u16 number of annotation streams.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wavrec {

inline constexpr uint32_t kSignalParametersSize = 4 + 1 + 1 + 4 + 4 + 4 + 4;
inline constexpr uint32_t kSignalCloseSize = 4 + 2;
static_assert(kSignalParametersSize == 22 && kSignalCloseSize == 6);

inline constexpr uint32_t kMethodLossless = 0;
inline constexpr uint32_t kMethodLossy = 1;

struct SignalParameters {
    uint32_t rate_x65536 = 0;
    uint8_t resolution = 0;
    uint8_t channels = 0;
    uint32_t method = kMethodLossless;
    uint32_t max_error = 0;
    uint32_t max_bytes = 0;
    uint32_t max_samples = 0;
};

void EncodeSignalParameters(const SignalParameters& parameters, uint8_t out[kSignalParametersSize]);
// false when the payload is not 22 bytes long.
bool DecodeSignalParameters(const uint8_t* in, size_t size, SignalParameters& parameters);

void EncodeSignalClose(uint32_t length, uint16_t annotation_streams, uint8_t out[kSignalCloseSize]);
// false when the payload is not 6 bytes long.
bool DecodeSignalClose(const uint8_t* in, size_t size, uint32_t& length, uint16_t& annotation_streams);

}  // namespace wavrec
