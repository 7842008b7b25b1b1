// Set-up of a detector channel and the order of the detection work in each burst.
//   SetUpDetectionChannel, AppendSample, RunPlainBank, RunMainBank, CheckSpikeHoldOff,
//   RunDetectionStages, SwitchToSecondDetectFilter
#include <cstring>

#include "holdrix/analysis/beats/detection_channel.h"

namespace {

// The detector's part of the beat contexts: lead numbers and the minimum activity start.
void InitContexts(DETECTION_CHANNEL* ch) {
    for (int l = 0; l < 3; ++l) {
        BEAT_CONTEXT first{};
        first.leadNumber = static_cast<std::uint8_t>(l + 1);
        // DetectBurst replaces this value only with a smaller one, so it has to start high for the
        // search for the minimum to work.
        first.detectorValue[2] = ch->levels[L2400];
        for (BEAT_CONTEXT& c : ch->contexts[l]) c = first;
    }
    ch->contextSlot = 0;
    ch->contextsReadAlt = false;
}

void FillRings(SAMPLE_RINGS* r) {
    // Raw and baseline are filled for three leads whatever the run uses; in a two-lead run
    // AppendSample does not write the third raw ring.
    for (int l = 0; l < 3; ++l)
        for (int i = 0; i < kRingSize; ++i) r->raw[l][i] = r->baseline[l][i] = kZeroLine;
    for (int l = 0; l < 2; ++l)
        for (int i = 0; i < kRingSize; ++i) r->plain[l][i] = kZeroLine;
    std::memset(r->flags, 0, sizeof r->flags);
    std::memset(r->qrs, 0, sizeof r->qrs);
    std::memset(r->alt, 0, sizeof r->alt);
    std::memset(r->activity, 0, sizeof r->activity);
    std::memset(r->plainQrs, 0, sizeof r->plainQrs);
    r->writePos = 0;
}

}  // namespace

void SetUpDetectionChannel(DETECTION_CHANNEL* ch, float a, float b, float c, bool thirdLead, bool intensiveFilter) {
    // This goes first because the wave check, both detectors and the contexts below take their
    // starting values from ch->levels.
    AnalysisChannelInit(ch, a, b, c);
    FillRings(&ch->rings);
    ch->rings.thirdLead = thirdLead;
    InitFilterBankState(&ch->mainBank, intensiveFilter ? kDetectIntensive : kDetectStandard);
    InitFilterBankState(&ch->plainBank, kDetectStandard);
    InitWaveCheck(&ch->wave, ch->levels, ch->mainBank.outPos);
    InitDetector(&ch->detector, ch->levels);
    InitAltDetector(&ch->detector, ch->levels);
    InitContexts(ch);
    // Measurement and decision start clear, without tables until the run hooks its own in.
    InitBeatMatching(ch, nullptr, 0, 0);
    ch->spikeSwitch = 0;
    ch->patternFlag[0] = ch->patternFlag[1] = 0;
    ch->spikeFollow[0] = ch->spikeFollow[1] = 0;
    ch->spikeSeen = 0;
}

void AppendSample(DETECTION_CHANNEL* ch, const std::uint16_t* leads) {
    SAMPLE_RINGS& r = ch->rings;
    const int n = r.thirdLead ? 3 : 2;
    for (int l = 0; l < n; ++l) r.raw[l][r.writePos] = leads[l];
    for (int l = 0; l < 2; ++l) r.plain[l][r.writePos] = leads[l];
    // Clears what the ring's previous lap left here, or CheckSpikeHoldOff could take an old 0x8000
    // mark for a new one.
    r.flags[r.writePos] = 0;
    r.writePos = (r.writePos + 1) & kRingMask;
}

void RunPlainBank(DETECTION_CHANNEL* ch) {
    const std::uint16_t writePos = ch->rings.writePos;
    RunWaveCheck(ch, writePos);
    RunPlainBankFilters(&ch->plainBank, &ch->rings, writePos);
}

void RunMainBank(DETECTION_CHANNEL* ch) {
    if (ch->rings.thirdLead) RunMainBank3(&ch->mainBank, &ch->rings);
    else RunMainBank2(&ch->mainBank, &ch->rings);
}

void CheckSpikeHoldOff(DETECTION_CHANNEL* ch) {
    bool seen = false;
    if (ch->spikeSwitch) {
        // Sixteen probes 15 positions apart reach from 125 behind the detector to 100 ahead of it
        // (-125 + 15 * 15). The mask also wraps a start below 0 to the ring's end.
        std::uint16_t p = (ch->detector.pos - 125) & kRingMask;
        for (int k = 0; k < 16; ++k, p = (p + 15) & kRingMask) {
            if (ch->rings.flags[p] & 0x8000) {
                ch->wave.holdOff = 50;
                seen = true;
                break;
            }
        }
    }
    // The pattern flags count even with spikeSwitch off; they are used up here and leave
    // spikeFollow alone.
    if (ch->patternFlag[0] || ch->patternFlag[1]) {
        ch->patternFlag[0] = ch->patternFlag[1] = 0;
        ch->wave.holdOff = 50;
    }
    if (seen) {
        ch->spikeFollow[0] = ch->spikeFollow[1] = 0;
        ch->spikeSeen = 1;
    }
    // A hold set to 50 above is counted down in the same call and leaves as 49.
    if (ch->wave.holdOff > 0) --ch->wave.holdOff;
}

void RunDetectionStages(DETECTION_CHANNEL* ch) {
    RunPlainBank(ch);
    RunMainBank(ch);
    if (ch->rings.thirdLead) NoiseMeasure3(ch); else NoiseMeasure2(ch);
    if (ch->detector.started) {
        // Runs before DetectBurst because it can change altMode, which picks the rings DetectBurst
        // reads in this same burst.
        TrackAltPeaks(ch);
        DetectBurst(ch);
        CheckSpikeHoldOff(ch);
    } else if (ch->rings.writePos > 187) {
        // Arming takes effect at the next burst. With bursts of 15 from an empty ring, writePos is
        // 195 here, and the first detection call at 210 handles 210 - 187 = 23 samples.
        ch->detector.started = 1;
    }
}

void SwitchToSecondDetectFilter(DETECTION_CHANNEL* ch) {
    ch->mainBank.detectSet = kSecondDetect;
    ch->plainBank.detectSet = kSecondDetect;
}
