// N/V classification of the merged classes: ClassifyTemplates gathers per-class
// statistics from the beats and decides each class's label by a sequence of rules; the V
// review pass labels undecided classes V when enough of their beats look ectopic in
// context; the B pass labels wide normal classes B and confirms or withdraws B beat by
// beat. Decided labels carry from pass to pass in the CLASS_WORK; each decision also goes
// to the class's new label (0x2000 for a class left undecided).
//   CLASS_STATS, CLASS_WORK, N_REFERENCE     statistics of one class, of all classes
//   OrderClassStats, GatherClassStats, AverageClassStats    statistics
//   FirstNDecision, MarkReliable, ConfirmV, EctopyScoreV, SimilarityLabels,
//   ComputeNReference, VPasses, NegativeScoreN, NearestClassLabels, DecideClassLabels
//   DominantCode, SimilarClassExists, NEAREST_CLASSES, NearestClasses
//   ClassifyTemplates, VReviewPass, BPass
#pragma once

#include <cstdint>

#include "holdrix/analysis/beats/class_table.h"
#include "holdrix/analysis/beats/level_table.h"
#include "holdrix/base/file_layer.h"

constexpr int kMorphologyBins = 9;  // 11, 12, 21, 22, 23, 24, 31, 41, other
constexpr int kCountedRrLimit = 750;

// Sums are kept in 64 bits so that a class of a whole day's beats cannot overflow them.
struct CLASS_STATS {
    std::int32_t population;
    std::uint16_t classIndex;
    std::uint16_t label;            // 0 undecided, 1, 2, 8, 16, 64 or 4096
    std::int32_t reliable;
    std::int32_t bWithdrawals;
    std::int32_t bConfirmations;
    std::int32_t vHits;
    std::int32_t atrialBeats;       // beats with a filtered atrial distance on either lead
    std::int32_t atrialMatches;
    std::int64_t nearestN;          // weighted distance to the nearest N class
    std::int64_t nearestV;
    std::int32_t counted;           // beats with RR below 750 samples
    std::int64_t rr;
    std::int64_t width[2];          // QRS duration halved
    std::int64_t peakToPeak[2];
    std::int64_t postAmplitude[2];
    std::int64_t score[2];          // ectopy score
    std::int64_t atrialPercent;     // counted beats with a filtered distance, then percent
    std::int32_t morphology[2][kMorphologyBins];
    std::int32_t waveCount[2][3];   // [lead][initial, main, terminal]
    std::int64_t waveWidth[2][3];
    std::int64_t waveArea[2][3];
};

struct N_REFERENCE {
    std::int64_t counted;           // c: counted beats of the reliable N classes
    std::int64_t atrialPercent;     // P'
    std::int64_t score[2];          // A1, A2
    std::int64_t width[2];          // W1, W2
};

struct CLASS_WORK {
    CLASS_STATS stats[kClassEntries];
    int count;                      // entries in use, in falling population
    std::int64_t totalCounted;      // n of the first N decision
    N_REFERENCE reference;
};

// Step 1: entries in falling population (ties keep table order), class entries pointed at
// their statistics, decided labels preset (8 and 64 kept), counters cleared.
void OrderClassStats(CLASS_ENTRY* classes, CLASS_WORK* work);
// Step 2: one pass over the beats (blocks written back: single-beat noise classes become
// artefacts). noiseLimit: the beat check's per-lead noise limits.
bool GatherClassStats(FileHandle file, CLASS_ENTRY* classes, CLASS_WORK* work, const LEVEL_TABLE& levels,
                      const std::uint8_t noiseLimit[2]);
// Step 3.
void AverageClassStats(CLASS_WORK* work);

// The rules, in their order (steps 4 to 15).
void FirstNDecision(CLASS_WORK* work);
void MarkReliable(CLASS_WORK* work, std::int64_t n);
void ConfirmV(CLASS_WORK* work);
void EctopyScoreV(CLASS_WORK* work);
void SimilarityLabels(CLASS_WORK* work);
void ComputeNReference(CLASS_WORK* work);
void VPasses(CLASS_WORK* work);
void NegativeScoreN(CLASS_WORK* work);
void NearestClassLabels(CLASS_WORK* work, const CLASS_ENTRY* classes);
// Steps 4 to 15; the decided labels go to the classes' new labels (undecided: 0x2000).
void DecideClassLabels(CLASS_WORK* work, CLASS_ENTRY* classes);

// The lead's most frequent morphology code bin 0..7 (earlier bins win ties), -1 when none.
int DominantCode(const CLASS_STATS& s, int lead);
// True when some reliable entry of the label is similar to entry r on both leads.
bool SimilarClassExists(const CLASS_WORK& work, std::uint16_t label, int r);

struct NEAREST_CLASSES {
    std::int64_t norm[2];
    std::int64_t n[2];   // nearest N distance per lead, -1 none
    std::int64_t v[2];   // nearest V distance per lead, -1 none
};
NEAREST_CLASSES NearestClasses(const CLASS_WORK& work, const CLASS_ENTRY* classes, int r);

// The three passes over the analysis file. False when the beat list cannot be read (the
// classification then leaves the labels as they were decided so far).
bool ClassifyTemplates(FileHandle file, CLASS_ENTRY* classes, CLASS_WORK* work, const LEVEL_TABLE& levels,
                       const std::uint8_t noiseLimit[2]);
bool VReviewPass(FileHandle file, CLASS_ENTRY* classes, CLASS_WORK* work, const LEVEL_TABLE& levels);
bool BPass(FileHandle file, CLASS_ENTRY* classes, CLASS_WORK* work, const LEVEL_TABLE& levels);
