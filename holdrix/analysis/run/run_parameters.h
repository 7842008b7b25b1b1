// What a full analysis takes from the recording before it starts: the recording header and
// the parameter block at offset 161, with the analysis file header's copy of the record.
//   RUN_PARAMETERS, LoadRunParameters
//   SetRhythmRunValues   what the rhythm stages read of the run (rhythm_run.h)
#pragma once

#include <cstddef>
#include <cstdint>

#include "holdrix/analysis/beats/analysis_file.h"
#include "platform/ui/ui_types.h"

constexpr std::size_t kRecordingHeaderCopySize = 126;

struct RUN_PARAMETERS {
    std::uint8_t recordingHeader[kRecordingHeaderCopySize];  // the detector keeps a copy
    bool reopened;                   // header byte 0 is 'R'
    std::uint16_t detectorWord;      // block offset 24
    std::uint32_t flagsValid;        // block offset 62
    std::uint32_t qrsMixSwitch;      // block offset 66, 0 unless flagsValid is 291
    std::uint32_t intensiveFilter;   // block offset 70, 0 unless flagsValid is 291
    std::uint32_t notifyWindow;      // block offset 82: kept, never used to send progress
    std::uint32_t pacerSwitch;       // block offset 86
    std::uint8_t switches[6];        // block offsets 90..95: the match percentages of channels 1..3
                                     // (record bytes 86..88), then their artefact percentages (89..91)
    ANALYSIS_FILE_HEADER header;     // the new analysis file's header with the record at 246
};

// 1 when the parameters were taken. 0 without a message when the recording cannot be
// opened; 0 after "Invalid PARMS!" under "ERROR" (owner: the caller's window) when the
// block's validity word is 0 or the file is too short to hold the block.
int LoadRunParameters(plat::HWND owner, const char* recordPath, RUN_PARAMETERS* out);

struct BLOCK_INDEX;
// Fills RhythmRun from the block index of the recording, the parameters, the recording
// test's result and the known-sequence result.
void SetRhythmRunValues(const BLOCK_INDEX& index, const RUN_PARAMETERS& params, int recordingTest, int minutes,
                        int rhythmCode);
