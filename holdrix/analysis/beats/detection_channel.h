// One detector channel: its rings, levels, filter banks, detector, noise stage, waveform
// check and beat contexts, and the stages that run on it in each burst of 15 samples.
//   DETECTION_CHANNEL        the channel's state (one per analysis; large: allocate it)
//   BeatHandoff              receives every accepted beat (the QRS mixer's hand-off)
//   AnalysisChannelInit      levels and noise state of a new analysis or re-analysis
//   SetUpDetectionChannel    the whole set-up in the order of a full analysis
//   AppendSample             the driver's copy of one sample of each lead into the rings
//   RunPlainBank / RunWaveCheck, RunMainBank (two- or three-lead), NoiseMeasure2 / 3,
//   NoiseStep2 / 3, TrackAltPeaks, DetectBurst, CheckAltSource, PickSpikePolarity,
//   SetDetectorProgress, CheckSpikeHoldOff, RunDetectionStages (one burst, in order)
//   BeatNoiseScore, BeatShapeNoiseScore
//   SwitchToSecondDetectFilter   the mixer's filter-set switch-over
//   CurrentContext / ContextAt   the beat-context ring
//   (beat measurement: beat_measurement.h; beat check and decision: beat_decision.h)
#pragma once

#include <cstdint>

#include "holdrix/analysis/beats/beat_context.h"
#include "holdrix/analysis/beats/beat_decision.h"
#include "holdrix/analysis/beats/beat_measurement.h"
#include "holdrix/analysis/beats/detector.h"
#include "holdrix/analysis/beats/filter_bank.h"
#include "holdrix/analysis/beats/level_table.h"
#include "holdrix/analysis/beats/noise_detection.h"
#include "holdrix/analysis/beats/sample_rings.h"
#include "holdrix/analysis/beats/waveform_check.h"

struct DETECTION_CHANNEL;
using BeatHandoff = void (*)(DETECTION_CHANNEL* channel, const DETECTION& beat, void* user);

struct DETECTION_CHANNEL {
    SAMPLE_RINGS rings;
    LEVEL_TABLE levels;
    FILTER_BANK mainBank;
    FILTER_BANK plainBank;
    DETECTOR_STATE detector;
    NOISE_STATE noise;
    WAVE_CHECK_STATE wave;
    BEAT_CONTEXT contexts[3][kContextSlots];
    int contextSlot;             // slot of the newest beat
    bool contextsReadAlt;        // the contexts read AltRing in place of QrsRing
    // burst-end step
    std::uint8_t spikeSwitch;    // spike detection on for this channel
    std::uint8_t patternFlag[2];
    std::uint32_t spikeFollow[2];
    std::uint32_t spikeSeen;
    BeatHandoff handoff;
    void* handoffUser;
    // beat measurement and decision
    MEASURE_STATE measure;
    DECISION_STATE decision;
    BEAT_TABLES* beatTables;     // the run's trees and template tables (not owned)
};

void AnalysisChannelInit(DETECTION_CHANNEL* ch, float a, float b, float c);
// Levels, filter tables, both banks, detector, alternate detector, contexts and rings for a
// new full analysis. intensiveFilter picks the main bank's starting detection set. The
// measurement and decision state start clear without tables and with noise limits 0; the
// run then hooks in its trees and template tables with InitBeatMatching.
void SetUpDetectionChannel(DETECTION_CHANNEL* ch, float a, float b, float c, bool thirdLead, bool intensiveFilter);

// Writes one sample of each lead at RingWritePos (raw and plain alike) and advances it.
void AppendSample(DETECTION_CHANNEL* ch, const std::uint16_t* leads);

void RunWaveCheck(DETECTION_CHANNEL* ch, std::uint16_t writePos);
void RunPlainBank(DETECTION_CHANNEL* ch);
void RunMainBank(DETECTION_CHANNEL* ch);
void NoiseMeasure2(DETECTION_CHANNEL* ch);
void NoiseMeasure3(DETECTION_CHANNEL* ch);
void NoiseStep2(DETECTION_CHANNEL* ch);
void NoiseStep3(DETECTION_CHANNEL* ch);
void TrackAltPeaks(DETECTION_CHANNEL* ch);
void CheckAltSource(DETECTION_CHANNEL* ch);
void PickSpikePolarity(DETECTION_CHANNEL* ch);
void DetectBurst(DETECTION_CHANNEL* ch);
void SetDetectorProgress(DETECTION_CHANNEL* ch, std::uint32_t sample);
void CheckSpikeHoldOff(DETECTION_CHANNEL* ch);
// One burst after the driver appended its samples: plain bank with the waveform check,
// main bank, noise stage, then (once started) the alternate and the main detector and
// the burst-end check; arms the detector once RingWritePos has passed 187.
void RunDetectionStages(DETECTION_CHANNEL* ch);

int BeatNoiseScore(const DETECTION_CHANNEL& ch, const BEAT_NOISE_SUMMARY& beat);
int BeatShapeNoiseScore(const DETECTION_CHANNEL& ch, const BEAT_NOISE_SUMMARY& beat);

void SwitchToSecondDetectFilter(DETECTION_CHANNEL* ch);

inline BEAT_CONTEXT* CurrentContext(DETECTION_CHANNEL* ch, int lead) { return &ch->contexts[lead][ch->contextSlot]; }
// The context `back` beats behind the newest (0 = newest).
inline BEAT_CONTEXT* ContextAt(DETECTION_CHANNEL* ch, int lead, int back) {
    return &ch->contexts[lead][(ch->contextSlot - back + kContextSlots * 4) % kContextSlots];
}
