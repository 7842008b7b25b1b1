// The beat check and the beat decision: each beat, three behind the newest, gets its
// result word (1023 none, 1021 artefact, 64 paced, else 2 normal or 8 ventricular). The
// check rejects unusable beats and measures prematurity; the decision probes the lead
// templates through the shape-code tree, compares the beat with running references of
// normal, ventricular and blocked beats, runs a chain of ectopy rules and, when none
// fires, an ectopy score.
//   REFERENCE_SET, RECENT_BEAT, DECISION_LEAD, DECISION_STATE, InitDecisionState
//   BEAT_TABLES      the two shape-code trees and template tables of a run
//   (CheckBeat, MatchBeat: below, on the channel)
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "holdrix/analysis/beats/shape_tree.h"
#include "holdrix/analysis/beats/template_table.h"

// Running averages of one kind of beat on one lead; the second set of sums starts when the
// count passes 32 and replaces the first at 64, so the averages cover the last 32 to 64.
enum ReferenceField : int { kRefDuration, kRefWidth, kRefArea, kRefAbsArea, kRefPostAmplitude, kRefScore, kRefRr,
                            kRefFields };
struct REFERENCE_SET {
    std::uint32_t count;
    std::int64_t sum[kRefFields];
    std::int64_t sum2[kRefFields];
    std::int32_t average[kRefFields];
};

struct RECENT_BEAT {
    std::uint16_t morphologyClass, width, halfDuration;
    std::int32_t postAmplitude, totalArea;
};

struct DECISION_LEAD {
    RECENT_BEAT recent[16];
    int recentIndex;
    float areaRatio[16];             // area ratios of normal beats
    int areaRatioIndex;
    std::uint16_t fitRing[16];       // first post-QRS fit result
    std::uint16_t atrialRing[16];    // atrial distance (1 enters as 0)
    int fitIndex;
    std::uint16_t prevFitRing[16];   // the previous beat's fit result when it was normal
    int prevFitIndex;
    std::int32_t prevFitMean;        // over the positive entries; 0 when fewer than 10
    std::uint16_t stableFit, stableAtrial;
    REFERENCE_SET normal, ventricular, blocked;
};

struct DECISION_STATE {
    std::uint32_t beatCounter;
    std::uint16_t prematurityRing[16];
    std::uint16_t prematurityIndex;
    std::uint16_t prematuritySum;    // 16-bit running sum; the mean is sum / 16
    std::uint8_t codeRing[8];        // 0 N, 1 V, 2 paced, 3 fusion, 4 blocked, 5 other
    std::uint8_t codeIndex;
    DECISION_LEAD lead[2];
    std::uint16_t widthLimit[4];     // mean normal width + 3, + 5, + 8, + 13
    std::uint8_t noiseLimit[2];      // per lead: noise scores summing above it exclude the lead
};

// Set-up of a run; the noise limits come from the run's parameter block.
void InitDecisionState(DECISION_STATE* d, std::uint8_t noiseLimit1, std::uint8_t noiseLimit2);

// The shape-code trees (4 MB each) and template tables of leads 1 and 2. The tables are
// held in the structure itself, so that a run that makes it among its other fixed-size
// structures sets them in memory it touches anyway.
struct BEAT_TABLES {
    SHAPE_TREE_STORE tree[2];
    std::uint16_t nodeCounter[2];
    std::array<TEMPLATE_ENTRY, kTemplateEntries> templates[2];
};
// Allocates (first time, the trees' entries left unset), starts both trees (StartShapeTree)
// and clears both tables.
void PrepareBeatTables(BEAT_TABLES* t);

struct DETECTION_CHANNEL;
// Hooks the run's tables into the channel's lead-1 and lead-2 contexts, clears the
// measurement and decision state and every context's decision fields.
void InitBeatMatching(DETECTION_CHANNEL* ch, BEAT_TABLES* tables, std::uint8_t noiseLimit1, std::uint8_t noiseLimit2);

// Result word of the beat at ring index k (the newest - 3).
std::uint16_t CheckBeat(DETECTION_CHANNEL* ch, int k);
// Class label (2 or 8) of the beat at ring index k; called by CheckBeat.
std::uint16_t MatchBeat(DETECTION_CHANNEL* ch, int k);
