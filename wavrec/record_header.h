// The three header strings at the start of every record.
//   WriteHeaderStrings        writes them with their NULs
//   HeaderCheck, CheckHeader  reads them back: a record, not a record, or a too new format
#pragma once

#include "wavrec/zel_streams.h"

#include <cstdint>

namespace wavrec {

bool WriteHeaderStrings(ZelStream* file);

enum class HeaderCheck { kOk, kNotRecord, kTooNew };

// Reads from the start of the file. On kOk data_start is the offset behind the third string.
HeaderCheck CheckHeader(ZelStream* file, uint32_t& data_start);

}  // namespace wavrec
