// The operator's beat edits on a strip pane, written into the result file's beat blocks
// at once (result_edit.h) and raising the re-analysis mark.
//   InsertBeatAtCursor    a beat at the current pane's cursor (rangeStart)
//   RelabelBeatsInRange   the beats between the current pane's two markers
//   BeatMarkOfLabel       the QRS-mix mark class and class code a label takes
//   kLabelN ... kLabelA   the label bits of the relabel commands
// The current pane is the document's focusedPane; the dispatcher sets it.
#pragma once

#include <cstdint>

#include "holdrix/recordings/record_doc.h"

constexpr int kLabelN = 0x2, kLabelS = 0x4, kLabelV = 0x8, kLabelB = 0x10, kLabelF = 0x20, kLabelP = 0x40,
              kLabelA = 0x1000;

struct BEAT_MARK {
    std::int16_t markClass;   // 241..247, 254
    std::uint16_t code;       // the class code
};
// oldLabel decides S (20 when it had 0x10, else 6).
BEAT_MARK BeatMarkOfLabel(int label, std::uint16_t oldLabel);

// 1 (also when nothing was inserted: the cursor lies past the last beat or exactly on a
// beat); 0 without a record-form document or memory, or when the block already holds 108.
int InsertBeatAtCursor(RECORD_DOC_TYPE* doc, int label);
// 1; 0 without a record-form document or memory. Screen mode 10 changes the ST trend's
// beat list only.
int RelabelBeatsInRange(RECORD_DOC_TYPE* doc, int label);
