// The default analysis parameter record as parms.dat holds it, for hx-fuzz-seeds (kept apart
// from the seed maker, whose recording headers name the record's size too).
#include <cstdint>
#include <string>

#include "holdrix/analysis/rhythm/anal_parms.h"

std::string DefaultParmsRecord() {
    std::uint8_t bytes[kAnalParmsSize];
    EncodeAnalParms(DefaultAnalParms(), bytes);
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}
