// Test support: runs the detection stages over a plain sample array, burst by burst, and
// lists what the detector hands on, so detection can be checked without the QRS mixer.
//   HARNESS_OPTIONS, HARNESS_DETECTION, RunDetectionHarness
//   ReadSampleText        a plain sample file: one line per sample, 2 or 3 columns
//   ReadReferenceBeats    a reference beat file: one beat a line, position and label
//   MATCH_RESULT / MatchBeats   beat-by-beat comparison within a tolerance
//   CLASS_COUNTS / CountClassified   decided beats against the reference labels
//
// The hand-off stands in for the QRS mixer: it notes the beat for the waveform check and
// moves the context ring on; without `classify` it stores a simple peak-to-peak of each
// lead (the raw samples 12 positions either side of the peak) in the newest contexts, with
// `classify` it measures every lead, runs the post-steps and noise scores, and once the
// ring is full decides the beat three behind the newest (beat check, shape codes, template
// tables), as the mixer does. Positions are reported as the detector's running sample number and
// as the recording's sample index (the ring position's absolute count).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "holdrix/analysis/rhythm/anal_parms.h"

struct DETECTION_CHANNEL;

struct HARNESS_OPTIONS {
    float a = 350.0f, b = 2500.0f * 1000.0f, c = 512.0f;  // the recording's amplitude words
    bool intensiveFilter = false;
    bool secondFilter = false;     // switch both banks to the second detection set at the start
    int burst = 15;
    bool classify = false;
    // The beat check's per-lead noise limits: as a full analysis with the default
    // parameters takes them (the match percentages of channels 1 and 2).
    std::uint8_t noiseLimit[2] = {DefaultAnalParms().matchPercent[0], DefaultAnalParms().matchPercent[1]};
};

struct HARNESS_DETECTION {
    std::uint32_t peakSample;      // the detector's running sample number (starts at -8)
    std::int64_t position;         // sample index in the input
    std::uint16_t rr;              // newest RR interval
    std::uint32_t altMode;
    std::uint16_t waveReason;
    std::uint32_t waveDetected;
    std::uint32_t flatState;
    // with `classify`, once the beat was decided (three beats later):
    bool decided = false;
    std::uint16_t result = 0;         // 1023 none, 1021 artefact, 64 paced, 2 or 8
    std::uint16_t reason = 0;         // decision reason of lead 1 (lead 2 when lead 1 is out)
    std::uint16_t shapeCode[2] = {1023, 1023};
    std::int32_t ectopyScore = 0;
};

// A change of the waveform check's flags or codes, seen at the end of a burst.
struct HARNESS_WAVE_EVENT {
    std::int64_t position;         // samples appended so far
    std::uint32_t waveDetected;
    std::uint16_t waveCode, waveReason;
    std::uint32_t flatState;
    std::uint16_t flatCode;
};

// samples[lead][i]; 2 or 3 leads of equal length. `channel` (optional) receives the state
// at the end for inspection; it must point to a heap-allocated DETECTION_CHANNEL.
std::vector<HARNESS_DETECTION> RunDetectionHarness(const std::vector<std::vector<std::uint16_t>>& samples,
                                                   const HARNESS_OPTIONS& options,
                                                   DETECTION_CHANNEL* channel = nullptr,
                                                   std::vector<HARNESS_WAVE_EVENT>* waveEvents = nullptr);

// False with a message in *error on a malformed file.
bool ReadSampleText(const std::string& path, std::vector<std::vector<std::uint16_t>>* samples, std::string* error);

struct REFERENCE_BEAT {
    std::int64_t position;
    std::string label;
};
bool ReadReferenceBeats(const std::string& path, std::vector<REFERENCE_BEAT>* beats, std::string* error);
// MIT labels that mark a beat (N, L, R, B, A, a, J, S, V, r, F, e, j, n, E, /, f, Q, ?).
bool IsBeatLabel(const std::string& label);

struct MATCH_RESULT {
    int reference = 0;       // reference beats compared
    int detected = 0;        // detections compared
    int truePositive = 0;    // reference beats matched
    int matchedDetections = 0;
    double sensitivity = 0;  // percent
    double positivePredictivity = 0;
};
// Greedy nearest matching of detections to reference beats within `tolerance` samples;
// beats before `from` are left out on both sides.
MATCH_RESULT MatchBeats(const std::vector<std::int64_t>& detections, const std::vector<std::int64_t>& reference,
                        int tolerance, std::int64_t from);

// Decided detections by the label of the nearest reference beat within 150 ms (row 0 any
// beat label but V, row 1 V) and by result (column 0 normal, 1 ventricular, 2 none or
// artefact, 3 other); decided detections without a reference beat count as unmatched.
struct CLASS_COUNTS {
    long counts[2][4] = {};
    long unmatched = 0;
};
CLASS_COUNTS CountClassified(const std::vector<HARNESS_DETECTION>& detections, const std::vector<REFERENCE_BEAT>& reference);
