// Feeds arbitrary bytes to the readers of the analysis parameter file "PARAMS\parms.dat": the
// copy of the file into a recording's parameter block before an analysis (with and without a
// pacemaker value waiting to be stored into the file first) and the block read back as the
// analysis reads it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "holdrix/analysis/rhythm/anal_parms.h"
#include "holdrix/base/file_layer.h"
#include "holdrix_fuzz_support.h"
#include "platform/kernel/paths.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hxfuzz::FuzzBase();
    const std::string parms = plat::NativePath(Settings->ProgPath(kPathParms));
    const std::string recording = hxfuzz::FuzzDataFolder() + "PARMS.X00";
    const std::string blank(kRecordParamsOffset + kRecordParamsBlockSize + 64, '\0');
    for (std::uint32_t pending : {kNoPendingPacemaker, 1u}) {
        hxfuzz::WriteFuzzBytes(parms, data, size);
        hxfuzz::WriteFuzzBytes(recording, blank.data(), blank.size());
        PendingPacemakerValue = pending;
        WriteAnalysisParamFile(recording.c_str(), 0);
        hxfuzz::FuzzRequire(PendingPacemakerValue == kNoPendingPacemaker || size < kAnalParmsSize,
                            "a pending value is taken by a whole parameter file");
        PendingPacemakerValue = kNoPendingPacemaker;
        FileHandle f = FileOpen(recording.c_str(), "rb");
        hxfuzz::FuzzRequire(f != 0, "the recording is still there");
        std::uint8_t block[kRecordParamsBlockSize];
        const bool read = FileSeek(f, kRecordParamsOffset, 0) == 0 && FileRead(block, sizeof block, 1, f) == 1;
        FileSeek(f, 0, 2);
        const long length = FileTell(f);
        FileClose(f);
        hxfuzz::FuzzRequire(read && length == static_cast<long>(blank.size()), "the recording keeps its length");
        const RECORD_PARAMS_BLOCK decoded = DecodeRecordParamsBlock(block);
        if (size < kAnalParmsSize)
            hxfuzz::FuzzRequire(decoded.holdsParams == 0, "a short parameter file puts nothing into the recording");
        else
            hxfuzz::FuzzRequire(decoded.holdsParams == 1, "a whole parameter file goes into the recording");
    }
    plat::TakeShownMessageBoxes();
    return 0;
}
