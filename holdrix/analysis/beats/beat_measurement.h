// Beat measurement: for each beat the QRS mixer measures every lead of the channel into
// the lead's newest BEAT_CONTEXT: a baseline-corrected double-resolution window, onset and
// offset, waves, areas, morphology code, isoelectric, PR and ST levels, the atrial-activity
// distance and a post-QRS deflection. Two pre-steps (pacemaker spikes, artefact marks)
// run before the leads, two post-steps (valley depth, flutter state) after them.
//   kMaxSpikes, MEASURE_LEAD_STATE, MEASURE_STATE, InitMeasureState
//   (CollectPaceSpikes, CheckArtefactMarks, MeasureBeat, MeasureValleyDepth,
//    UpdateFlutterState: below, on the channel)
#pragma once

#include <cstdint>

#include "holdrix/analysis/beats/beat_context.h"

constexpr int kMaxSpikes = 10;

struct MEASURE_LEAD_STATE {
    std::uint16_t atrialRing[16];     // distances above 1
    std::uint16_t atrialIndex;
    std::uint32_t atrialSum;
    std::uint32_t lastPostQrsTime;    // the lead's last post-QRS deflection, 0: none
};

struct MEASURE_STATE {
    std::uint16_t spikeCount;
    std::uint32_t spikeFlag;
    std::uint16_t spikeIndex[kMaxSpikes];
    std::uint32_t spikeTime[kMaxSpikes];
    std::uint16_t lastSpikeRingPos;   // the previous beat's ring position
    std::uint32_t artefactFlag;
    std::uint32_t flutterState;
    MEASURE_LEAD_STATE lead[3];
};

void InitMeasureState(MEASURE_STATE* m);

struct DETECTION_CHANNEL;

// Pre-step 1: pacemaker spikes marked in the mark ring since the previous beat.
void CollectPaceSpikes(DETECTION_CHANNEL* ch, std::uint16_t ringPos, std::uint16_t secondPos, std::uint32_t beatTime);
// Pre-step 2: artefact marks around the beat.
void CheckArtefactMarks(DETECTION_CHANNEL* ch, std::uint16_t ringPos, std::uint16_t secondPos);
// Measures one lead (the context's lead number picks the rings).
void MeasureBeat(DETECTION_CHANNEL* ch, std::uint16_t ringPos, std::uint16_t secondPos, std::uint32_t beatTime,
                 BEAT_CONTEXT* c);
// Post-step 1: valley depth of lead 1 and lead 2 of the beat at `slot` against the slot before.
void MeasureValleyDepth(DETECTION_CHANNEL* ch, int slot);
// Post-step 2: the channel's flutter state from the beats at `slot` and the slot before.
void UpdateFlutterState(DETECTION_CHANNEL* ch, int slot);
