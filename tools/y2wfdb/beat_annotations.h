// The beat list of an analysis result file as WFDB annotations.
//   AnnotationCodeOf      the MIT code of a beat record, 0 for a filler
//   BeatListAnnotations   the list at a record's sampling rate
#pragma once

#include <vector>

#include "holdrix/analysis/beats/beat_list_reader.h"
#include "tools/wfdb/wfdb_record.h"

// V (label bit 0x0008) as V, paced (0x0040) as /, fusion (0x0020) as F, S (0x0004) as A,
// N (0x0002) and B (0x0010) as N; artefacts and unmeasured beats (0x1000) and labels
// without a beat class as Q. A filler record (unmeasured, RR 1,000) is no beat: 0.
int AnnotationCodeOf(const BEAT_RECORD& record);

// One annotation per beat (fillers left out), its position scaled from 125 samples a
// second to `frequency` and rounded.
std::vector<WFDB_ANNOTATION> BeatListAnnotations(const std::vector<BEAT_LIST_ENTRY>& beats, double frequency);
