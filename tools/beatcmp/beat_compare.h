// Beat-by-beat comparison of an analysis result's beat list with reference beats, by the
// field's usual rules: a beat matches a reference beat within 150 ms (18 samples at 125 a
// second), the first five minutes are left out on both sides, and the comparison ends at
// the last beat of the list (the analysis holds back the last beats of a recording).
//   REFERENCE_BEAT, ReadReferenceBeats   a '.ref' file (one beat a line: position, label)
//   BEAT_COMPARISON, CompareBeats         counts of a comparison
//   CompareResultFile                     a result file against a '.ref' file
//   Percent                               "xx.xx", or "-" with nothing to count
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct REFERENCE_BEAT {
    std::int64_t position;  // sample index at 125 a second
    bool ventricular;       // V or E
    bool supra = false;     // supraventricular premature: A, a, J or S (labelled S in a list)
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

std::string Percent(long part, long whole);
