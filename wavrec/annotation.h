// The annotation object and its stored form.
//   WavrecAnnotation          sample, type, subtype, channel, num and its own copy of the aux bytes
//   NewAnnotation             allocates one (NULL without memory)
//   StoredAnnotationSize, EncodeAnnotation, DecodeAnnotation, SkipAnnotation
//
// Stored form (little-endian, variable length):
//   1      presence flags: bit 0 subtype, bit 1 channel, bit 2 num, bit 3 aux (set when nonzero)
//   4      u32 sample number
//   1      type
//   0/1    subtype, channel, num, each only when its bit is set, in that order
//   0/2+n  u16 aux length n and the n aux bytes, only when bit 3
#pragma once

#include "wavrec/include/wavrec.h"

#include <cstddef>
#include <cstdint>

struct WavrecAnnotation {
    uint32_t sample;
    uint8_t type;
    uint8_t subtype;
    uint8_t channel;  // 0 all channels
    uint8_t num;
    uint16_t aux_length;
    uint8_t* aux;  // NULL when aux_length is 0
};

namespace wavrec {

inline constexpr uint8_t kHasSubtype = 1;
inline constexpr uint8_t kHasChannel = 2;
inline constexpr uint8_t kHasNum = 4;
inline constexpr uint8_t kHasAux = 8;
inline constexpr size_t kStoredAnnotationMinSize = 1 + 4 + 1;
static_assert(kStoredAnnotationMinSize == 6);

WavrecAnnotation* NewAnnotation(uint32_t sample, uint8_t type, uint8_t channel, uint8_t subtype, uint8_t num,
                                uint16_t aux_length, const void* aux);
size_t StoredAnnotationSize(const WavrecAnnotation& annotation);
// Writes StoredAnnotationSize bytes.
void EncodeAnnotation(const WavrecAnnotation& annotation, uint8_t* out);
// Parses one stored annotation from at most available bytes into a new object (whose aux is
// its own copy); used is its stored size. NULL when it does not fit or there is no memory.
WavrecAnnotation* DecodeAnnotation(const uint8_t* in, size_t available, size_t& used);
// The stored size of the annotation at in, or 0 when it does not fit in available bytes.
size_t SkipAnnotation(const uint8_t* in, size_t available);

}  // namespace wavrec
