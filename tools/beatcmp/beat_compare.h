// Beat-by-beat comparison of an analysis result's beat list with reference beats, by the
// field's usual rules: a beat matches a reference beat within 150 ms (18 samples at 125 a
// second), the first five minutes are left out on both sides, and the comparison ends at
// the last beat of the list (the analysis holds back the last beats of a recording).
//   REFERENCE_BEAT, ReadReferenceBeats   a '.ref' file (one beat a line: position, label)
//   BEAT_COMPARISON, CompareBeats         counts of a comparison
//   CompareResultFile                     a result file against a '.ref' file
//   BeatFate                              the step of the analysis that gave a beat its label
//   LOSS_REPORT, ExplainResultFile        the fates of the reference V beats and of the
//                                         false detections of a result file
//   Percent                               "xx.xx", or "-" with nothing to count
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "holdrix/analysis/beats/beat_block.h"
#include "holdrix/analysis/beats/class_table.h"

struct REFERENCE_BEAT {
    std::int64_t position;  // sample index at 125 a second
    bool ventricular;       // V or E
    bool supra = false;     // supraventricular premature: A, a, J or S (labelled S in a list)
    int index = -1;         // the beat's place in the list it came from (BeatFate's beat)
};

// Lines starting with '#' and empty lines are skipped. False with a reason when the file
// cannot be read or a line holds no position and label.
bool ReadReferenceBeats(const std::string& path, std::vector<REFERENCE_BEAT>* out, std::string* error);

struct BEAT_COMPARISON {
    long referenceBeats = 0;  // reference beats compared
    long detectedBeats = 0;   // beats of the list compared
    long matched = 0;         // reference beats with a beat of the list
    long referenceV = 0;      // reference ventricular beats compared
    long detectedV = 0;       // beats of the list labelled V
    long matchedV = 0;        // reference V beats matched by a beat labelled V
    long referenceS = 0;      // reference supraventricular premature beats compared
    long detectedS = 0;       // beats of the list labelled S
    long matchedS = 0;        // reference S beats matched by a beat labelled S
    void Add(const BEAT_COMPARISON& o);
};

// Both lists in any order; each reference beat takes the nearest unused detected beat in
// the window.
BEAT_COMPARISON CompareBeats(std::vector<REFERENCE_BEAT> reference, std::vector<REFERENCE_BEAT> detected);

// The beat list of the result file (fillers left out, a beat is V when its label has V
// and no artefact bit, S likewise with S) against the '.ref' file.
bool CompareResultFile(const std::string& resultFile, const std::string& referenceFile, BEAT_COMPARISON* out,
                       std::string* error);

// What the analysis made of one beat of the list, named by the step that gave the beat its
// label, as far as the result file shows it:
//   "V"                        labelled V
//   "A:beat-check"             an artefact without a class: the beat check found no usable
//                              lead or an artefact mark (labels 0x1000 and 0x9000)
//   "A:single-beat-class"      an artefact before the label copy: a single-beat class that
//                              looked like noise (the previous label word holds A already)
//   "A:noise"                  made an artefact by the noise pass of the label copy: both
//                              leads' noise scores sum above the artefact percentages
//   "A:short-run"              any other artefact: the short-run pass of the label copy or a
//                              later stage
//   "<L>/class-<C>"            labelled L (N, S, B, F or P; S where the label has S) in a
//                              class labelled C (N, V, B, A, P, or "undecided": the beat kept
//                              its beat-check label)
// artefactPercent: bytes 89 and 90 of the parameter record copy in the result header.
std::string BeatFate(const BEAT_RECORD& r, const CLASS_ENTRY* classes, const std::uint8_t artefactPercent[2]);

struct LOSS_REPORT {
    BEAT_COMPARISON counts;
    // Reference V beats by the fate of their matched beat ("missed" without one), and for
    // each fate the class indexes of those beats with their counts.
    std::map<std::string, long> ventricular;
    std::map<std::string, std::map<int, long>> ventricularClasses;
    // Beats of the list that match no reference beat, by fate.
    std::map<std::string, long> falseDetections;
};

// The comparison of CompareResultFile with every reference V beat and every false detection
// given its fate. False with a reason when a file cannot be read or the result file holds no
// whole class table.
bool ExplainResultFile(const std::string& resultFile, const std::string& referenceFile, LOSS_REPORT* out,
                       std::string* error);

std::string Percent(long part, long whole);
