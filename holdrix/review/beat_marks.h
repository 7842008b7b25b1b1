// Marks on single beats of the analysis file set from a strip pane: a user event and the
// print mark of a strip's beat.
//   MarkUserEvent      the first beat at or after a position gets 0xC000
//   SetBeatPrintMark   the beat exactly at a position gets or loses 0x8000
#pragma once

#include "holdrix/recordings/record_doc.h"

// 1 (also when no beat lies at or after the position), 0 when the file is not open or
// memory is short.
int MarkUserEvent(RECORD_DOC_TYPE* doc, long position);
// 1; the beat list is left as it was when no beat lies exactly there.
int SetBeatPrintMark(RECORD_DOC_TYPE* doc, long position, int on);
