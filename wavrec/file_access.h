// Whole-or-nothing reads and writes on a zeliolib stream.
//   ReadExact, WriteExact     all bytes or false
//   SeekTo                    absolute position
//   StreamSize                the size of the file behind a stream (moves to its end)
#pragma once

#include "wavrec/zel_streams.h"

#include <cstddef>
#include <cstdint>

namespace wavrec {

bool ReadExact(ZelStream* stream, void* buffer, size_t size);
bool WriteExact(ZelStream* stream, const void* buffer, size_t size);
bool SeekTo(ZelStream* stream, uint64_t offset);
// false when the size can't be taken or does not fit the record format's 32-bit offsets.
bool StreamSize(ZelStream* stream, uint32_t& size);

}  // namespace wavrec
