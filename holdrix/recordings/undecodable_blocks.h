// Channel blocks whose signal does not decode (the minutes a damaged recorder file keeps as
// they stand, which its import said). Their minutes are read as without signal; a reader that
// meets them over and over (the analysis reads each once, the review at every paint) tells
// them once, not one box a block.
//   UNDECODABLE_TALLY          while one is open on a thread, ReportUndecodableBlock notes the
//                              block in it and shows nothing
//   ReportUndecodableBlock     the plain readers' report of such a block: noted in the open
//                              tally, else said as a damaged block (a box)
//   TellUndecodableMinutes     the analysis's word on them: one box ("WARNING") and one
//                              journal line naming the minutes, as the import did
//   TellUndecodableShown       the review's: one box and one journal line for a recording in
//                              a session (none after the analysis said it)
#pragma once

#include <vector>

#include "holdrix/recordings/block_index.h"

struct UNDECODABLE_TALLY {
    std::vector<long> positions;  // the blocks' head offsets, in the order met
    UNDECODABLE_TALLY();
    ~UNDECODABLE_TALLY();
    UNDECODABLE_TALLY(const UNDECODABLE_TALLY&) = delete;
    UNDECODABLE_TALLY& operator=(const UNDECODABLE_TALLY&) = delete;

private:
    UNDECODABLE_TALLY* outer_;
};

void ReportUndecodableBlock(long position);
// The minutes (rows of `index`) holding a block of the tally; said when there is any.
void TellUndecodableMinutes(const char* recording, const BLOCK_INDEX& index, const UNDECODABLE_TALLY& tally);
// `minute` from 0: the first minute the review met without signal.
void TellUndecodableShown(const char* recording, long minute);
