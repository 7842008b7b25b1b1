// The QRS detector and the alternate detector with its slope-extremum tracker.
//   InitDetector, InitAltDetector, DetectBurst, SetDetectorProgress,
//   TrackAltPeaks, CheckAltSource, PickSpikePolarity
#include <cstring>

#include "holdrix/analysis/beats/detection_channel.h"

namespace {

// Ring position 0 carries sample number -8, so position 8 of the first lap is sample 0. The
// counters are unsigned, which is why differences between them are cast to a signed type before
// they are compared.
constexpr std::uint32_t kStartSample = static_cast<std::uint32_t>(-8);

inline std::uint16_t U16(int v) { return static_cast<std::uint16_t>(v); }

// A hold count decremented before its test for 0: a hold that starts at 0 is no hold
// (decrementing would wrap to 65,535 and freeze the threshold for minutes).
inline bool CountHoldDown(std::uint16_t* count) {
    if (*count == 0) return false;
    // A count of 3 gives true, true, false: the hold ends on the call that reaches 0.
    --*count;
    return *count != 0;
}

int Leads(const DETECTION_CHANNEL& ch) { return ch.rings.thirdLead ? 3 : 2; }

}  // namespace

void InitDetector(DETECTOR_STATE* d, const LEVEL_TABLE& levels) {
    d->pos = 0;
    d->started = 0;
    // The first two peaks only set lastBeatPos, so the third is the first to yield an RR interval
    // and to move the threshold.
    d->skip = 2;
    d->rrAvg = 125;
    d->floor = levels[L500];
    for (auto& r : d->rr) r = 125;
    for (auto& p : d->peaks) p = levels[L500];
    d->ampSum = 0;
    for (auto& a : d->amp) {
        a = levels[L1400];
        // ampSum has to equal the sum of the amp ring from the start, because DetectBurst only
        // subtracts the outgoing entry and adds the new one.
        d->ampSum = U16(d->ampSum + a);
    }
    d->ampIdx = 0;
    d->peakSample = kStartSample;
    d->sample = kStartSample;
    d->half = U16(levels[L500] / 2);
    // With thr equal to half there is no decay before the first peak has raised the threshold.
    d->thr = d->half;
    d->peakAvg = levels[L500];
    d->blank = U16((d->rrAvg >> 3) + 40);
    d->searching = 1;
    d->blanking = 0;
    d->peakPos = d->lastBeatPos = 0;
    d->value = d->peakVal = 0;
    d->progress = 0;
}

void InitAltDetector(DETECTOR_STATE* d, const LEVEL_TABLE& levels) {
    d->altMode = 0;
    d->altPos = 0;
    d->altPeakAvg = d->altFloor = levels[L500];
    d->altHalf = d->altThr = U16(levels[L500] / 2);
    for (auto& p : d->altPeaks) p = levels[L500];
    d->altSearching = 1;
    d->altPeakPos = d->altValue = d->altPeakVal = 0;
    d->altPeakSample = kStartSample;
    d->altSample = kStartSample;
    d->altMainAtPeak = 0;
    d->pending = ALT_PEAK_RECORD{};
    // Cleared records have valid at 0, which keeps CheckAltSource from judging the source until
    // eight real peaks have come in.
    for (auto& h : d->altHistory) h = ALT_PEAK_RECORD{};
    d->altIntervalSum = d->altIntervalCount = 0;
    d->trackPos = 0;
    d->trackSample = kStartSample;
    const EXTREMUM_RECORD start{kStartSample, 1, 255, kStartSample, 1, 0};
    for (int l = 0; l < 2; ++l) {
        d->extremum[l] = start;
        // The placeholders all count as rising, so PickSpikePolarity sees a range of 0 for a lead
        // until a falling run has entered its history.
        for (auto& h : d->extremumHistory[l]) h = start;
    }
    d->polarity = 1;
    d->spikeFound = 0;
    d->prevSpikeSample = d->lastSpikeSample = kStartSample;
}

void SetDetectorProgress(DETECTION_CHANNEL* ch, std::uint32_t sample) { ch->detector.progress = sample; }

void DetectBurst(DETECTION_CHANNEL* ch) {
    DETECTOR_STATE& d = ch->detector;
    const LEVEL_TABLE& lv = ch->levels;
    SAMPLE_RINGS& rings = ch->rings;
    const std::uint16_t stall = lv[L300];

    // Stall reset: no beat for more than 250 positions while the threshold is still above L300.
    // Everything learned is replaced, and thr drops to half of L300, so the level test fails until
    // a new peak lifts thr again.
    if (RingDistance(d.pos, d.lastBeatPos) > 250 && stall < d.thr) {
        for (auto& r : d.rr) r = 125;
        d.rrAvg = 125;
        d.floor = stall;
        d.half = U16(stall / 2);
        for (auto& p : d.peaks) p = stall;
        d.blank = U16((125 >> 3) + 40);
        d.peakAvg = stall;
        d.thr = d.half;
    }

    int n = RingDistance(rings.writePos, d.pos);
    // The detector stays 187 samples behind the writer. A distance of 202 means 15 samples to
    // handle; at 187 or less the call only reports its progress.
    if (n > 187) {
        if (rings.thirdLead) NoiseStep3(ch); else NoiseStep2(ch);
        const int leads = Leads(*ch);
        for (int i = 0; i < n - 187; ++i) {
            const std::uint16_t(*source)[kRingSize] = d.altMode == 1 ? rings.alt : rings.qrs;
            // Only the first two leads form the detection value; a third lead just contributes its
            // context values.
            d.value = U16(source[0][d.pos] + source[1][d.pos]);
            for (int l = 0; l < leads; ++l) {
                BEAT_CONTEXT* c = CurrentContext(ch, l);
                // Keeps the lowest activity seen. The context is looked up again for each sample,
                // so a change of contextSlot during the hand-off counts from the next sample on.
                if (rings.activity[l][d.pos] < c->detectorValue[2]) c->detectorValue[2] = rings.activity[l][d.pos];
            }
            if (d.searching) {
                if (d.blanking) {
                    // Blanking holds the threshold up but does not block detection: a value above
                    // thr still opens a peak. With blank at 55 the 55th sample ends the hold, and
                    // the decay of 1 per sample towards half starts with the one after.
                    if (!CountHoldDown(&d.blank)) d.blanking = 0;
                } else if (d.half < d.thr) {
                    --d.thr;
                }
                if (d.value > d.thr) {
                    d.searching = 0;
                    d.peakVal = d.value;
                    d.peakPos = d.pos;
                    d.peakSample = d.sample;
                }
            } else {
                // The strict comparison keeps the first sample of a flat top. thr does not move
                // while a peak is open, so the peak closes at the level that opened it.
                if (d.value > d.peakVal) {
                    d.peakVal = d.value;
                    d.peakPos = d.pos;
                    d.peakSample = d.sample;
                    for (int l = 0; l < leads; ++l) {
                        BEAT_CONTEXT* c = CurrentContext(ch, l);
                        c->detectorValue[1] = rings.activity[l][d.pos];
                        c->detectorValue[0] = source[l][d.pos];
                    }
                }
                if (d.value <= d.thr) {
                    d.searching = 1;
                    if (d.skip > 0) {
                        --d.skip;
                        d.lastBeatPos = d.peakPos;
                    } else {
                        if (d.altMode != 1) d.blanking = 1;
                        std::memmove(d.peaks + 1, d.peaks, 3 * sizeof d.peaks[0]);
                        d.peaks[0] = d.peakVal;
                        // The sum of four peaks shifted by 3 is half their mean: four peaks of 400
                        // give 1600 >> 3 = 200, so thr becomes 200 and half 100.
                        d.peakAvg = U16(U16(d.peaks[0] + d.peaks[1] + d.peaks[2] + d.peaks[3]) >> 3);
                        if (d.peakAvg < d.floor) d.peakAvg = d.floor;
                        d.thr = d.peakAvg;
                        d.half = U16(d.peakAvg >> 1);
                        std::uint16_t rr = U16(RingDistance(d.peakPos, d.lastBeatPos));
                        // On the normal rings a peak within 25 positions of the last beat still
                        // shapes the threshold but is no beat. lastBeatPos then stays, so the next
                        // interval is measured from the earlier beat.
                        if (d.altMode == 1 || rr > 25) {
                            std::memmove(d.rr + 1, d.rr, 3 * sizeof d.rr[0]);
                            d.rr[0] = rr;
                            d.lastBeatPos = d.peakPos;
                            d.rrAvg = U16(U16(d.rr[0] + d.rr[1] + d.rr[2] + d.rr[3]) >> 2);
                            // The hold grows with the heart's own rhythm: an average of 200 gives
                            // 25 + 20 = 45, and 75 is the most it can be.
                            int blank = (d.rrAvg >> 3) + 20;
                            d.blank = U16(blank > 75 ? 75 : blank);
                            // Set before the hand-off so that the receiver finds the source of the
                            // beat in the context.
                            CurrentContext(ch, 0)->sourceFlag = U16(d.altMode);
                            if (ch->handoff) {
                                DETECTION beat{};
                                std::memcpy(beat.rr, d.rr, sizeof beat.rr);
                                beat.peakPos = d.peakPos;
                                beat.peakSample = d.peakSample;
                                // beat lives on this stack frame, so a receiver that needs it
                                // later must copy it.
                                ch->handoff(ch, beat, ch->handoffUser);
                            }
                        }
                        // The amplitude ring moves with every peak past the learning ones.
                        const BEAT_CONTEXT* c1 = CurrentContext(ch, 0);
                        const BEAT_CONTEXT* c2 = CurrentContext(ch, 1);
                        std::uint16_t amplitude = U16((c1->windowMaximum - c1->windowMinimum) +
                                                      (c2->windowMaximum - c2->windowMinimum));
                        // Replaces the oldest of 16 entries in the running sum, so the mean below
                        // needs no loop. The context windows are read after the hand-off, not
                        // before it.
                        d.ampSum = U16(d.ampSum - d.amp[d.ampIdx] + amplitude);
                        d.amp[d.ampIdx] = amplitude;
                        d.ampIdx = (d.ampIdx + 1) & 15;
                        std::uint16_t m = U16(d.ampSum >> 4);
                        // The floor moves by at most 1 per peak. A mean amplitude above L1400
                        // raises it up to L500, one above L700 lowers it down to L280, and a
                        // smaller one down to L150. The new floor first counts when the next peak
                        // closes.
                        if (m > lv[L1400]) {
                            if (d.floor < lv[L500]) ++d.floor;
                        } else if (m > lv[L700]) {
                            if (d.floor > lv[L280]) --d.floor;
                        } else {
                            if (d.floor > lv[L150]) --d.floor;
                        }
                    }
                }
            }
            ++d.sample;
            d.pos = (d.pos + 1) & kRingMask;
        }
    }
    // d.sample has already stepped on, so the reported number is that of the next sample to
    // handle.
    SetDetectorProgress(ch, d.sample);
}

void TrackAltPeaks(DETECTION_CHANNEL* ch) {
    DETECTOR_STATE& d = ch->detector;
    const LEVEL_TABLE& lv = ch->levels;
    const SAMPLE_RINGS& rings = ch->rings;
    const std::uint16_t stall = lv[L300];

    // prevSpikeSample moves only in PickSpikePolarity, which runs in alternate mode. Outside that
    // mode, once 250 samples have passed, the level test alone decides on this reset.
    if (static_cast<std::int32_t>(d.altSample - d.prevSpikeSample) > 250 && stall < d.altThr) {
        d.altFloor = d.altPeakAvg = stall;
        d.altHalf = d.altThr = U16(stall / 2);
        for (auto& p : d.altPeaks) p = stall;
    }
    int n = RingDistance(rings.writePos, d.altPos);
    if (n <= 187) return;
    int m = n - 187;

    // The tracking runs on copies of its position, sample number and current records, put
    // back after the loop: stores into the state would make every ring read reload them.
    std::uint16_t t = d.trackPos;
    std::uint32_t sample = d.trackSample;
    EXTREMUM_RECORD current[2] = {d.extremum[0], d.extremum[1]};
    for (int i = 0; i < m; ++i) {
        for (int l = 0; l < 2; ++l) {
            const std::uint16_t* raw = rings.raw[l];
            // Slope across eight samples centred on t. The four samples ahead are already written,
            // since t trails the writer by at least 187.
            std::int32_t slope = raw[(t + 4) & kRingMask] - raw[(t - 4) & kRingMask];
            std::uint32_t x = raw[t];
            EXTREMUM_RECORD& cur = current[l];
            // A run ends only when the slope changes sign; a slope of 0 continues it.
            bool closes = cur.direction == 1 ? slope < 0 : slope > 0;
            if (closes) {
                std::memmove(d.extremumHistory[l] + 1, d.extremumHistory[l], 7 * sizeof(EXTREMUM_RECORD));
                d.extremumHistory[l][0] = cur;
                std::uint16_t dir = cur.direction == 1 ? 2 : 1;
                // The new run starts with this sample as both its extremum and its steepest point;
                // the two then move independently.
                cur = EXTREMUM_RECORD{sample, dir, x, sample, dir, slope};
            } else if (cur.direction == 1) {
                if (slope > cur.slopeValue) cur.slopeValue = slope, cur.slopeSample = sample;
                if (x > cur.extremumValue) cur.extremumValue = x, cur.extremumSample = sample;
            } else {
                if (slope < cur.slopeValue) cur.slopeValue = slope, cur.slopeSample = sample;
                if (x < cur.extremumValue) cur.extremumValue = x, cur.extremumSample = sample;
            }
        }
        ++sample;
        t = (t + 1) & kRingMask;
    }
    d.trackPos = t;
    d.trackSample = sample;
    d.extremum[0] = current[0];
    d.extremum[1] = current[1];

    // The same m samples again, now for the alternate peaks. The extremum history is already
    // complete for the burst when PickSpikePolarity reads it at the end.
    for (int i = 0; i < m; ++i) {
        std::uint16_t p = d.altPos;
        d.altValue = U16(rings.alt[0][p] + rings.alt[1][p]);
        std::uint16_t s = U16(rings.qrs[0][p] + rings.qrs[1][p]);
        if (d.altSearching) {
            // Unlike the main detector there is no hold here: the threshold starts to fall right
            // after a peak closes.
            if (d.altHalf < d.altThr) --d.altThr;
            if (d.altValue > d.altThr) {
                d.altSearching = 0;
                d.altPeakVal = d.altValue;
                d.altMainAtPeak = s;
                d.altPeakPos = p;
                d.altPeakSample = d.altSample;
            }
        } else {
            if (d.altValue > d.altPeakVal) {
                d.altPeakVal = d.altValue;
                d.altMainAtPeak = s;
                d.altPeakPos = p;
                d.altPeakSample = d.altSample;
            }
            if (d.altValue <= d.altThr) {
                d.altSearching = 1;
                std::memmove(d.altPeaks + 1, d.altPeaks, 3 * sizeof d.altPeaks[0]);
                d.altPeaks[0] = d.altPeakVal;
                d.altPeakAvg = U16(U16(d.altPeaks[0] + d.altPeaks[1] + d.altPeaks[2] + d.altPeaks[3]) >> 3);
                if (d.altPeakAvg < d.altFloor) d.altPeakAvg = d.altFloor;
                d.altThr = d.altPeakAvg;
                d.altHalf = U16(d.altPeakAvg >> 1);
                d.pending.peakValue = d.altPeakVal;
                d.pending.ringPos = d.altPeakPos;
                // Ten times the main value over the alternate peak, rounded down: 80 against 400
                // gives 2. CheckAltSource accepts up to 4, which means a main value below half the
                // peak; 1001 fails that test and avoids a division by 0.
                d.pending.ratio = d.altPeakVal == 0 ? 1001 : U16(static_cast<std::uint32_t>(d.altMainAtPeak) * 10u / d.altPeakVal);
                d.pending.sample = d.altPeakSample;
                CheckAltSource(ch);
            }
        }
        ++d.altSample;
        d.altPos = (d.altPos + 1) & kRingMask;
    }
    if (d.altMode == 1) PickSpikePolarity(ch);
}

void CheckAltSource(DETECTION_CHANNEL* ch) {
    DETECTOR_STATE& d = ch->detector;
    std::memmove(d.altHistory + 1, d.altHistory, 7 * sizeof(ALT_PEAK_RECORD));
    d.altHistory[0] = d.pending;
    d.altHistory[0].valid = 1;
    d.altIntervalSum += d.altHistory[0].sample - d.altHistory[1].sample;
    ++d.altIntervalCount;
    // Until the eighth peak the history only fills up and the mode stays as it is.
    if (!d.altHistory[7].valid) return;

    auto sampleAt = [&](int k) { return static_cast<std::int32_t>(d.altHistory[k].sample); };
    std::int32_t span = sampleAt(0) - sampleAt(4);
    std::int32_t mean = span / 4;
    bool ok = true;
    // Takes the four beats before the newest on the first lead. The lowest bit is ignored, so 35
    // counts as 34 and passes, while 33 counts as 32 and fails.
    for (int back = 1; back <= 4; ++back)
        if ((ContextAt(ch, 0, back)->qrsDuration & ~1u) < 34) ok = false;
    for (int k = 0; k < 4; ++k) {
        std::int32_t interval = sampleAt(k) - sampleAt(k + 1);
        // The rhythm must be fast and even. Intervals of 40, 42, 41 and 41 have a mean of 41 and
        // pass; a single 45 among 41s has a mean of 42 and passes too, but a 46 does not.
        if (interval > 50 || interval < mean - 3 || interval > mean + 3) ok = false;
    }
    std::int32_t p = 0;
    for (int k = 0; k < 4; ++k) p += d.altHistory[k].peakValue;
    p /= 4;
    for (int k = 0; k < 4; ++k) {
        std::int32_t diff = d.altHistory[k].peakValue - p;
        // Peak heights may differ from their mean by a quarter plus 1: around 100, the range from
        // 74 to 126 passes.
        if ((diff < 0 ? -diff : diff) > p / 4 + 1) ok = false;
        if (d.altHistory[k].ratio > 4) ok = false;
    }
    // Entering needs every test passed, so the four intervals span at most 200. Leaving depends on
    // the span alone, above 208, which keeps the mode from flickering; an uneven rhythm by itself
    // does not end it. contextsReadAlt must change together with altMode.
    if (d.altMode == 0 && ok) {
        d.altMode = 1;
        ch->contextsReadAlt = true;
    } else if (d.altMode == 1 && span > 208) {
        d.altMode = 0;
        ch->contextsReadAlt = false;
    }
}

void PickSpikePolarity(DETECTION_CHANNEL* ch) {
    DETECTOR_STATE& d = ch->detector;
    int range[2];
    for (int l = 0; l < 2; ++l) {
        std::int64_t sum[3] = {0, 0, 0};
        int count[3] = {0, 0, 0};
        for (const EXTREMUM_RECORD& r : d.extremumHistory[l]) {
            if (r.direction == 1 || r.direction == 2) {
                sum[r.direction] += r.extremumValue;
                ++count[r.direction];
            }
        }
        // Mean of the rising runs' maxima minus mean of the falling runs' minima, a measure of the
        // lead's swing. A lead lacking either direction gets 0, and a tie goes to the first lead.
        range[l] = (count[1] && count[2]) ? static_cast<int>(sum[1] / count[1] - sum[2] / count[2]) : 0;
    }
    const EXTREMUM_RECORD* h = d.extremumHistory[range[1] > range[0] ? 1 : 0];

    std::int64_t dur[3] = {0, 0, 0};
    int count[3] = {0, 0, 0};
    for (int k = 0; k < 7; ++k) {
        if (h[k].direction != 1 && h[k].direction != 2) continue;
        // A run's duration is counted from the steepest point of the run before it to its own. The
        // oldest record has no predecessor, so the loop stops at 6.
        dur[h[k].direction] += static_cast<std::int32_t>(h[k].slopeSample - h[k + 1].slopeSample);
        ++count[h[k].direction];
    }
    if (count[1] && count[2]) {
        std::int64_t mean1 = dur[1] / count[1], mean2 = dur[2] / count[2];
        // Selects the direction with the clearly shorter runs. Means of 12 rising and 20 falling
        // differ by 8 and switch 1 to 2; differences up to 7 either way keep the current choice.
        if (d.polarity == 1 && mean2 - mean1 > 7) d.polarity = 2;
        else if (d.polarity == 2 && mean1 - mean2 > 7) d.polarity = 1;
    }
    // Searches from oldest to newest and takes at most one spike per call. A later one can still
    // be picked up by the next burst while it remains in the history.
    for (int k = 7; k >= 0; --k) {
        if (h[k].direction == d.polarity &&
            static_cast<std::int32_t>(h[k].extremumSample - d.lastSpikeSample) > 25) {
            // The old value must be saved first: TrackAltPeaks measures its stall time from the
            // spike before the last.
            d.prevSpikeSample = d.lastSpikeSample;
            d.lastSpikeSample = h[k].extremumSample;
            d.spikeFound = 1;
            break;
        }
    }
}
