// The recording codecs use the program's little-endian field access.
#pragma once

#include "platform/kernel/byte_order.h"
