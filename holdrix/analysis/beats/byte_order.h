// The analysis codecs use the program's little-endian field access under their own name.
#pragma once

#include "platform/kernel/byte_order.h"

namespace beats_bytes {
using ::GetU16;
using ::GetU32;
using ::PutU16;
using ::PutU32;
}  // namespace beats_bytes
