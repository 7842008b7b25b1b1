// Writing the default analysis parameters into a recording.
//   WriteDefaultParameters
#include "tools/analyse/default_parameters.h"

#include <cstdint>

#include "holdrix/analysis/rhythm/anal_parms.h"
#include "platform/kernel/file.h"

bool WriteDefaultParameters(const std::string& path) {
    RECORD_PARAMS_BLOCK block{};
    block.holdsParams = 1;
    block.parms = DefaultAnalParms();
    std::uint8_t bytes[kRecordParamsBlockSize];
    EncodeRecordParamsBlock(block, bytes);
    plat::KFile* f = plat::KFileOpen(path, plat::Access::ReadWrite, plat::Creation::OpenExisting);
    if (!f) return false;
    bool ok = plat::KFileSize(f) >= kRecordParamsOffset + static_cast<std::int64_t>(sizeof bytes) &&
              plat::KFileSeek(f, kRecordParamsOffset, plat::SeekFrom::Begin) == kRecordParamsOffset &&
              plat::KFileWrite(f, bytes, sizeof bytes) == static_cast<std::int64_t>(sizeof bytes);
    return plat::KFileClose(f) == 0 && ok;
}
