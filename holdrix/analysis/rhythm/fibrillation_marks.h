// Atrial-fibrillation marks and SVES labels over the compact list of a result file's beats.
//   RHYTHM_ENTRY          one beat: first word, label, flags (0x08 forced fibrillation,
//                         0x04 forced none, 0x01 excluded, 0x02 marked)
//   SFIB_VALUES           what the steps take of the run and the parameters
//   NnIrregularity, NnClusters, DeviationMeasure   the measures of step A over 16 NN
//   EnvelopeStep, NN_ENVELOPES   the envelopes of the NN values and an NN value's deviation
//   MarkFibrillation      step A: marks from the irregularity of the NN intervals
//   MarkShortRecording    step B: marks of 15..35-minute recordings with a rhythm code
//   SmoothFibrillationMarks  step C: short gaps and islands, and longer ones whose mean
//                         interval agrees with the marks around them
//   ApplyForcedMarks      step D: the operator's forced flags
//   LabelSves             step E: premature supraventricular beats outside fibrillation
//   SfibMarksAndLabels    steps A to E in their order
//   AnalyseRhythm         the whole step on a result file (declared in rhythm_stages.h)
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct RHYTHM_ENTRY {
    std::uint16_t word;   // the beat's first word; bits 0..10 the interval unit w
    std::uint16_t label;  // the label word
    std::uint8_t flags;
};

constexpr std::uint8_t kEntryExcluded = 0x01;
constexpr std::uint8_t kEntryMarked = 0x02;
constexpr std::uint8_t kEntryForcedNone = 0x04;
constexpr std::uint8_t kEntryForcedFib = 0x08;

struct SFIB_VALUES {
    int minutes = 0;              // the recording's length in minutes
    int rhythmCode = -1;          // the short-recording rhythm code, -1 none
    int svesThreshold = 8;        // tenths of the RR average
    int asySeconds = 3;           // a longer RR is no interval for the S rules
    int longThreshold = 16;       // tenths of the RR average
};

// SD of 16 NN values (oldest first): their 15 successive differences with the four largest
// in magnitude (the later of equals) set to 0, then the sum of the magnitudes of the 14
// successive differences of those.
int NnIrregularity(const std::array<int, 16>& nn);
// The numbers of NN values within +-10 % (exclusive, integer tenths) of the mean of the NN
// at or above mean16 + mean16 / 5 (high), at or below mean16 - mean16 / 5 (low), of all.
struct NN_CLUSTERS {
    int high = 0, low = 0, centre = 0;
};
NN_CLUSTERS NnClusters(const std::array<int, 16>& nn);
// dm: the sum of the 16 deviations over mean4 / 20 (0 when mean4 < 20).
int DeviationMeasure(int deviationSum, int mean4);
// How far the envelopes move towards an NN value at each analysed beat: 1 below a mean4 of
// 112, 19 from 256, between by mean4 / 16 = 7 .. 15: 1, 2, 3, 4, 6, 8, 10, 13, 16.
int EnvelopeStep(int mean4);
// The upper and lower envelopes of the NN values (at most 500 each). Enter moves them by
// the step of mean4 (the upper one down to the value at least, the lower one up to it at
// most) and gives the value's deviation: the smallest of its distances below the upper
// envelope, above the lower one and from mean4; 0 when mean4 is 500 or more. The distances
// are to the moved envelopes, so a value beyond an envelope or less than a step inside it
// has deviation 0.
struct NN_ENVELOPES {
    int upper = 250, lower = 125;
    int Enter(int nn, int mean4);
};
// Step A. Marks every entry from scratch (the 0x02 flags in the list are cleared first).
void MarkFibrillation(std::vector<RHYTHM_ENTRY>& list);
// Step B (instead of step C for recordings of 15..35 minutes with a rhythm code).
void MarkShortRecording(std::vector<RHYTHM_ENTRY>& list, int rhythmCode);
// Step C.
void SmoothFibrillationMarks(std::vector<RHYTHM_ENTRY>& list);
// Step D.
void ApplyForcedMarks(std::vector<RHYTHM_ENTRY>& list);
// Step E: relabels the S beats it finds (and the S beats already labelled).
void LabelSves(std::vector<RHYTHM_ENTRY>& list, const SFIB_VALUES& values);
// Steps A to E.
void SfibMarksAndLabels(std::vector<RHYTHM_ENTRY>& list, const SFIB_VALUES& values);
