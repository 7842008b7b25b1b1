// Loading a run's parameters from the recording: LoadRunParameters.
#include <cstring>

#include "holdrix/analysis/rhythm/anal_parms.h"
#include "holdrix/analysis/rhythm/rhythm_run.h"
#include "holdrix/analysis/run/run_parameters.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/base/message_box.h"
#include "holdrix/recordings/block_index.h"
#include "platform/kernel/byte_order.h"

// Takes a run's settings from the recording file and hands the rhythm stages their share of them.
// LoadRunParameters comes first; its output, together with the block index, is what
// SetRhythmRunValues turns into the global RhythmRun before those stages run. The output structure
// is written after both reads and the validity test have succeeded, so a failed load leaves it as
// the caller had it.
int LoadRunParameters(plat::HWND owner, const char* recordPath, RUN_PARAMETERS* out) {
    // Through the working files: the block was just written into the loaded record's copy.
    FileHandle file = xFileOpen(recordPath, "rb");
    if (!file) return 0;
    std::uint8_t header[kRecordingHeaderCopySize];
    std::uint8_t block[kRecordParamsBlockSize];
    bool whole = xFileRead(header, sizeof header, 1, file) == 1;
    // The header copy ends at byte 126 and the block starts at 161, so the bytes between are
    // skipped by the seek.
    if (whole) whole = xFileSeek(file, kRecordParamsOffset, 0) == 0 && xFileRead(block, sizeof block, 1, file) == 1;
    xFileClose(file);
    if (!whole || GetU32(block) == 0) {
        ShowMessageBox(owner, "Invalid PARMS!", "ERROR", 0);
        return 0;
    }
    std::memcpy(out->recordingHeader, header, sizeof header);
    out->reopened = header[0] == 'R';
    out->detectorWord = GetU16(block + 24);
    out->flagsValid = GetU32(block + 62);
    const bool valid = out->flagsValid == kParmsValidMagic;
    out->qrsMixSwitch = valid ? GetU32(block + 66) : 0;
    out->intensiveFilter = valid ? GetU32(block + 70) : 0;
    out->notifyWindow = GetU32(block + 82);
    out->pacerSwitch = GetU32(block + 86);
    std::memcpy(out->switches, block + 90, sizeof out->switches);
    // The fresh header must come first, as it would overwrite the record copied into it next.
    out->header = NewAnalysisHeader();
    std::memcpy(out->header.parms, block + kRecordParamsRecordAt, kAnalParmsSize);
    return 1;
}

void SetRhythmRunValues(const BLOCK_INDEX& index, const RUN_PARAMETERS& params, int recordingTest, int minutes,
                        int rhythmCode) {
    // Resets every field, so values not set below do not carry over from an earlier run.
    RhythmRun = RHYTHM_RUN_VALUES{};
    RhythmRun.thirdLead = index.channelFlags[kFlagCh3] != 0;
    RhythmRun.pacerData[0] = index.channelFlags[kFlagPacer] != 0;
    RhythmRun.pacerAnalysis[0] = params.pacerSwitch != 0;
    RhythmRun.rrBufferFlag[0] = static_cast<std::uint8_t>(recordingTest != 0);
    RhythmRun.minutes = minutes;
    RhythmRun.rhythmCode = rhythmCode;
    RhythmRun.qrsMixSwitch = params.qrsMixSwitch != 0;
}
