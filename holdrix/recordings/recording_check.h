// The check a recording passes before an analysis writes anything into it: the header's
// first block offset, the data end of the info block and the signal blocks are held against
// the file and against each other, and the place of the compact beat list is worked out
// from them. Nothing is shown and nothing is written; the caller shows the message.
//   RECORDING_CHECK      what the check found
//   CheckRecording       the check (it builds the block index on the way)
#pragma once

#include <cstdint>
#include <string>

#include "holdrix/recordings/block_index.h"

enum RecordingCheckStatus {
    kRecordingRefused = 0,  // nothing may be written into it; `message` says why
    kRecordingSound = 1,
    kRecordingCut = 2,      // its signal ends inside a minute: the whole minutes before can be analysed
};

struct RECORDING_CHECK {
    int status = kRecordingRefused;
    long fileSize = 0;
    std::uint32_t dataEnd = 0;  // the stored data end (info-block offset 1104), 0 when not recorded
    long wholeEnd = 0;          // behind the last whole minute
    int minutes = 0;            // whole minutes
    long listAt = 0;            // where the compact beat list goes (the signal end)
    std::string message;        // the refusal, or the report of a cut
};

// `index` (may be null) receives the block index, `header` (126 bytes, may be null) the
// recording's header and `pacemakerTotal` (may be null) the spike count, as BuildBlockIndex
// gives them. The block walk shows its own messages on damaged blocks.
RECORDING_CHECK CheckRecording(const char* path, BLOCK_INDEX* index = nullptr, std::uint8_t* header = nullptr,
                               std::uint32_t* pacemakerTotal = nullptr);
