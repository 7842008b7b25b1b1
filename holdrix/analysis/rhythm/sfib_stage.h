// How a beat record goes into the compact list of the fibrillation step and comes back.
//   RhythmEntryOf          first word, label (S cleared under the QRS-mix class switch), flags
//   WriteBackRhythmEntry   the fibrillation bit, the label and the QRS-mix marks 237..239
#pragma once

#include "holdrix/analysis/beats/beat_block.h"
#include "holdrix/analysis/rhythm/fibrillation_marks.h"

RHYTHM_ENTRY RhythmEntryOf(const BEAT_RECORD& r, bool mixSwitch);
void WriteBackRhythmEntry(const RHYTHM_ENTRY& e, bool mixSwitch, BEAT_RECORD& r);
