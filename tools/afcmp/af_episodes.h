// Atrial-fibrillation episodes of a reference record and of an analysed beat list, and the
// duration statistics of their comparison.
//   SPAN                     a half-open stretch of samples (125 a second)
//   ReferenceRhythmSpans     the (AFIB and (AFL stretches of a record's rhythm annotations
//   DetectedFibrillation     the RR intervals ending at beats with the fibrillation bit
//   OverlapOf, LengthOf      on sorted, disjoint span lists
//   ReferenceBeatEntries     a record's reference beats as the fibrillation marks take them
//   ReadRecordRhythm         a record's annotations and sampling rate
//   FibrillationMarksOf      the positions and fibrillation bits of a result file's beats
//   AF_DURATION, CompareAfDurations   the duration comparison of marked beats with a record
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "holdrix/analysis/beats/beat_list_reader.h"
#include "holdrix/analysis/rhythm/fibrillation_marks.h"
#include "tools/wfdb/wfdb_record.h"

struct SPAN {
    std::int64_t from, to;
};

// Rhythm annotations (code 28, aux "(AFIB", "(AFL", "(N", ...) at `frequency`, each rhythm
// lasting to the next rhythm annotation or to `end` (positions at 125 a second).
void ReferenceRhythmSpans(const std::vector<WFDB_ANNOTATION>& annotations, double frequency, std::int64_t end,
                          std::vector<SPAN>* fibrillation, std::vector<SPAN>* flutter);

// positions: every beat's position; marked: its fibrillation bit. A marked beat contributes
// the interval from the beat before it up to it; neighbouring intervals join.
std::vector<SPAN> DetectedFibrillation(const std::vector<std::int64_t>& positions, const std::vector<bool>& marked);

// The list cut to [from, to).
std::vector<SPAN> Clip(const std::vector<SPAN>& spans, std::int64_t from, std::int64_t to);
std::int64_t LengthOf(const std::vector<SPAN>& spans);
std::int64_t OverlapOf(const std::vector<SPAN>& a, const std::vector<SPAN>& b);
// The union of two sorted lists.
std::vector<SPAN> UnionOf(const std::vector<SPAN>& a, const std::vector<SPAN>& b);

// The beat annotations of a record (rhythm and other non-beat annotations left out) as
// entries of the fibrillation marks' list: the first word holds the interval from the beat
// before in 4 ms units (at most 2047), the label is V for ventricular beats (V, E, R-on-T),
// F for fusions, P for paced beats, an artefact for unclassifiable ones and N for the rest
// (supraventricular premature beats too, as the classification leaves them). `positions`
// receives each beat's position at 125 a second.
std::vector<RHYTHM_ENTRY> ReferenceBeatEntries(const std::vector<WFDB_ANNOTATION>& annotations, double frequency,
                                               std::vector<std::int64_t>* positions);

// The annotations (RECORD.atr) and the sampling rate and sample count (RECORD.hea) of a
// WFDB record; false with a reason when either cannot be read.
bool ReadRecordRhythm(const std::string& record, std::vector<WFDB_ANNOTATION>* annotations, double* frequency,
                      long* samples, std::string* error);

// Each beat's position and whether the analysis marked it (bit 0x2000 of its first word).
void FibrillationMarksOf(const std::vector<BEAT_LIST_ENTRY>& list, std::vector<std::int64_t>* positions,
                         std::vector<bool>* marked);

// Durations at 125 a second: reference fibrillation, detected fibrillation, their overlap
// and the detected fibrillation over reference flutter (not held against +P).
struct AF_DURATION {
    std::int64_t reference = 0, detected = 0, overlap = 0, flutterOverlap = 0;
    void Add(const AF_DURATION& o) {
        reference += o.reference;
        detected += o.detected;
        overlap += o.overlap;
        flutterOverlap += o.flutterOverlap;
    }
};

// The marked beats (positions at 125 a second) against the record's rhythm annotations, as
// the AF duration statistics of the standard ECG evaluation count them: the first five
// minutes left out, the comparison ending at the last beat.
AF_DURATION CompareAfDurations(const std::vector<WFDB_ANNOTATION>& annotations, double frequency,
                               const std::vector<std::int64_t>& positions, const std::vector<bool>& marked);
