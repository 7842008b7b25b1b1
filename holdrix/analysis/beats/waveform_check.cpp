// The waveform check stage: single-lead rhythm detectors, half-wave statistics and the
// flat-signal and fast-wave decisions.
//   InitWaveCheck, RecordSpike, NoteBeatForWaveCheck, RunWaveCheck
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "holdrix/analysis/beats/detection_channel.h"

namespace {

// Looks for flat signal and fast waves in two leads and leaves the verdicts in the channel's
// WAVE_CHECK_STATE. InitWaveCheck must run first; RecordSpike and NoteBeatForWaveCheck then leave
// marks that later decisions use. RunWaveCheck first brings the rhythm detector of each lead
// forward, then takes the new plain samples into a short and a long moving mean. Where the two
// means cross, a half wave ends and its length, height and area enter the lead's histories.
// Downward crossings refresh the statistics, and those of lead index 0 also trigger Decide.
// Positions are ring indexes and must be masked after arithmetic.
inline std::uint16_t U16(std::int64_t v) { return static_cast<std::uint16_t>(v); }

// The newest entry is at N - 1 and the oldest falls out. The bytes are moved with memmove, so T
// must be trivially copyable.
template <typename T, int N>
void ShiftIn(T (&history)[N], T value) {  // oldest first
    std::memmove(history, history + 1, (N - 1) * sizeof(T));
    history[N - 1] = value;
}

void InitLeadRhythm(LEAD_RHYTHM* r, const LEVEL_TABLE& lv, std::uint16_t mainOutPos) {
    for (auto& v : r->rrHistory) v = 125;
    r->rrMean = 125;
    r->rrDeviation = 0;
    r->peakAvg = lv[L150];
    r->half = U16(lv[L150] / 2);
    for (auto& p : r->peaks) p = lv[L150];
    // This is 15 + 30 = 45, the same hold that LeadRhythm sets when it starts afresh.
    r->holdCount = 125 / 8 + 30;
    r->threshold = r->half;
    r->searching = 0;
    r->holding = 0;
    r->peakValue = r->peakPos = r->value = 0;
    r->position = r->lastBeatPos = (mainOutPos - 25) & kRingMask;
}

// The single-lead detector: the main detector's rule with a fixed floor, no learning
// peaks and no alternate mode; a beat updates an eight-interval RR mean and deviation.
void LeadRhythm(LEAD_RHYTHM* r, const std::uint16_t* qrs, std::uint16_t mainOutPos, const LEVEL_TABLE& lv) {
    // After more than 250 samples without a beat, a threshold still above the floor is dropped to
    // its starting value. Otherwise a few very high peaks could keep hiding lower beats that
    // follow.
    if (RingDistance(r->position, r->lastBeatPos) > 250 && lv[L150] < r->threshold) {
        for (auto& v : r->rrHistory) v = 125;
        r->rrMean = 125;
        r->peakAvg = lv[L150];
        r->half = r->threshold = U16(lv[L150] / 2);
        for (auto& p : r->peaks) p = lv[L150];
        r->holdCount = 45;
    }
    // The detector stays 40 samples behind the main output position. It starts only 25 behind, so
    // at first it waits.
    while (RingDistance(mainOutPos, r->position) > 40) {
        r->value = qrs[r->position];
        if (r->searching) {
            if (r->holding) {
                // A hold count already at 0 means no hold, not 65,535 samples of one.
                if (r->holdCount == 0 || --r->holdCount == 0) r->holding = 0;
            } else if (r->half < r->threshold) {
                // Once the hold is over, the threshold sinks by one a sample until it reaches
                // half, which makes a late, low beat easier to find.
                --r->threshold;
            }
            if (r->value > r->threshold) {
                r->searching = 0;
                r->peakValue = r->value;
                r->peakPos = r->position;
            }
        } else {
            if (r->value > r->peakValue) {
                r->peakValue = r->value;
                r->peakPos = r->position;
            }
            // The peak is complete only when the signal is back at the threshold; until then a
            // higher sample replaces the stored value and position.
            if (r->value <= r->threshold) {
                r->searching = 1;
                r->holding = 1;
                // Unlike the ShiftIn histories, peaks keeps its newest entry at index 0.
                std::memmove(r->peaks + 1, r->peaks, 3 * sizeof r->peaks[0]);
                r->peaks[0] = r->peakValue;
                // Four peaks shifted by 3 give half their mean: four peaks of 400 make 1,600 >> 3
                // = 200. That is the new threshold, which may later sink to 100, provided the
                // floor is not higher.
                r->peakAvg = U16(U16(r->peaks[0] + r->peaks[1] + r->peaks[2] + r->peaks[3]) >> 3);
                if (r->peakAvg < lv[L150]) r->peakAvg = lv[L150];
                r->threshold = r->peakAvg;
                r->half = U16(r->peakAvg >> 1);
                int rr = RingDistance(r->peakPos, r->lastBeatPos);
                // A peak within 25 samples of the last beat still shapes the threshold, but adds
                // no interval and leaves lastBeatPos alone.
                if (rr > 25) {
                    ShiftIn(r->rrHistory, static_cast<std::int32_t>(rr));
                    std::int32_t sum = 0;
                    for (std::int32_t v : r->rrHistory) sum += v;
                    r->rrMean = sum / 8;
                    std::int32_t dev = 0;
                    for (std::int32_t v : r->rrHistory) dev += std::abs(r->rrMean - v);
                    r->rrDeviation = dev / 8;
                    // A mean of 125 holds the threshold for 45 samples; from a mean of 256 on, the
                    // limit of 62 applies.
                    r->holdCount = U16(std::min(r->rrMean / 8 + 30, 62));
                    r->lastBeatPos = r->peakPos;
                }
            }
        }
        r->position = (r->position + 1) & kRingMask;
    }
}

// Mean and mean absolute deviation (each / 8) of the even- or odd-indexed of 16 entries.
template <typename T>
void HalfStats(const T (&v)[16], int parity, std::int32_t* mean, std::int32_t* dev) {
    std::int32_t sum = 0;
    for (int k = parity; k < 16; k += 2) sum += v[k];
    *mean = sum / 8;
    std::int32_t d = 0;
    for (int k = parity; k < 16; k += 2) d += std::abs(*mean - static_cast<std::int32_t>(v[k]));
    *dev = d / 8;
}

void ComputeWaveStatistics(WAVE_LEAD* w, const LEVEL_TABLE& lv) {
    std::int32_t largest = -1, second = 0;
    for (std::int32_t v : w->durations) {
        if (v > largest) largest = v;
        else second = std::max(second, v);
    }
    w->waveLength = U16((largest + second) / 2);

    std::int32_t De, Do, dDe, dDo, Be, Bo, dBe, dBo, Ce, Co, dCe, dCo;
    // The statistics run only at downward crossings, so the newest duration, index 15, belongs to
    // an upper half wave. The odd durations are therefore the upper side and the even ones the
    // lower side.
    HalfStats(w->durations, 0, &De, &dDe);
    HalfStats(w->durations, 1, &Do, &dDo);
    HalfStats(w->excursionHistory, 0, &Be, &dBe);
    HalfStats(w->excursionHistory, 1, &Bo, &dBo);
    HalfStats(w->areaHistory, 0, &Ce, &dCe);
    HalfStats(w->areaHistory, 1, &Co, &dCo);
    w->excursionMeanSum = U16(Be + Bo);
    w->excursionDeviationSum = U16(dBe + dBo);
    // A quarter of the mean excursion, but at least the L40 level, becomes the band around the
    // long mean in which AnalysePosition counts calm positions.
    w->upperWidth = U16(std::max<std::int32_t>(lv[L40], Bo / 4));
    w->lowerWidth = U16(std::max<std::int32_t>(lv[L40], Be / 4));

    // Each factor adds the relative deviations of both sides in tenths, and the + 1 keeps a zero
    // mean from dividing by zero. With deviation 2 and mean 19 everywhere, each term is 20 / 20 =
    // 1 and each factor 2, so the result is 8 * 38 / 100 = 3. One perfectly even factor makes the
    // product 0, which is raised to 1.
    std::int64_t irr = static_cast<std::int64_t>(dDo * 10 / (Do + 1) + dDe * 10 / (De + 1)) *
                       (dBo * 10 / (Bo + 1) + dBe * 10 / (Be + 1)) * (dCo * 10 / (Co + 1) + dCe * 10 / (Ce + 1)) *
                       (Do + De) / 100;
    w->irregularity = U16(std::clamp<std::int64_t>(irr, 1, 1000));

    // This is the share of the rectangle of height times length that the wave fills, in
    // twentieths: a triangle gives about 10. A side without height or length gives -1, which wins
    // the minimum below and brings flatness down to 1.
    std::int64_t ro = static_cast<std::int64_t>(Bo) * Do == 0 ? -1 : static_cast<std::int64_t>(Co) * 20 / (static_cast<std::int64_t>(Bo) * Do);
    std::int64_t re = static_cast<std::int64_t>(Be) * De == 0 ? -1 : static_cast<std::int64_t>(Ce) * 20 / (static_cast<std::int64_t>(Be) * De);
    std::int64_t r = std::min(ro, re);
    if (r == 0) r = 1;
    std::int64_t calmSum = 0;
    for (std::uint16_t v : w->calmHistory) calmSum += v;
    // A mean calm count of 12 with a fill of 10 gives 120 / 10 = 12.
    std::int64_t flat = (calmSum / 16) * 10 / r;
    w->flatness = U16(std::clamp<std::int64_t>(flat, 1, 65535));
    ShiftIn(w->flatnessHistory, w->flatness);
}

// Three valid records of one lead with a width below 17 and an amplitude beyond 250,
// the third found less than 562 samples before the detector's progress.
bool RecentSpikes(const WAVE_CHECK_STATE& w, std::uint32_t progress) {
    for (int lead = 0; lead < 2; ++lead) {
        int found = 0;
        // Records are read from the newest back, so the third match is the oldest of the three and
        // dates the group. Cleared records have valid 0 and are passed over.
        for (int k = 7; k >= 0; --k) {
            const SPIKE_RECORD& s = w.spikes[k];
            if (!s.valid[lead] || s.width[lead] >= 17 || std::abs(s.amplitude[lead]) <= 250) continue;
            if (++found == 3) {
                if (static_cast<std::int32_t>(progress - s.sample) < 562) return true;
                break;
            }
        }
    }
    return false;
}

std::int32_t LastDurationsMean(const WAVE_LEAD& w) {
    std::int32_t sum = 0;
    for (int k = 8; k < 16; ++k) sum += w.durations[k];
    return sum / 8;
}

// last must not exceed 16. The entries start at 100, so a sum below 15 over three needs three
// computed values first.
int FlatnessSum(const WAVE_LEAD& w, int last) {
    int sum = 0;
    for (int k = 16 - last; k < 16; ++k) sum += w.flatnessHistory[k];
    return sum;
}

// The flat-signal and fast-wave decisions, at a downward crossing of L1.
void Decide(WAVE_CHECK_STATE* w, const LEVEL_TABLE& /*lv*/, std::uint32_t progress) {
    const WAVE_LEAD& a = w->lead[0];
    const WAVE_LEAD& b = w->lead[1];

    if (w->flatState == 0) {
        w->flatCode = 0;
        // The flat state starts on the tight run counts of both leads but is kept up by the wider
        // flatRun counts, so it does not flicker at the limit.
        if (w->flatLimit < a.flatRunTight && w->flatLimit < b.flatRunTight) {
            w->flatState = 1;
            w->flatCode = 1;
            // A beat noted before the state began must not end it at the next crossing.
            w->flatReset = 0;
        }
    } else {
        w->flatCode = 100;
        if (w->flatReset) {
            w->flatReset = 0;
            w->flatCode = 101;
            w->flatState = 0;
        } else if (!(a.flatRun > 374 && b.flatRun > 374)) {
            w->flatCode = 102;
            w->flatState = 0;
        }
    }

    if (w->waveDetected == 0) {
        if (w->holdOff != 0) {
            w->waveReason = 99;
            return;
        }
        const int mean = w->beatIntervalMean;
        // An even beat from the main detector rules out a fast wave: with a mean of 80 the spread
        // must stay below 10, and the last beat may be at most 124 positions old.
        if (mean >= 53 && mean <= 124 && w->beatIntervalSpread < mean / 8 && w->beatCount <= 124) {
            w->waveReason = w->rhythmReason = 30;
            return;
        }
        // A mean of 100 needs a deviation below 10. The starting values, 125 and 0, pass as well,
        // so a lead that has not yet measured an interval also holds back a detection.
        if (w->rhythm[0].rrMean >= 63 && w->rhythm[0].rrMean / 10 > w->rhythm[0].rrDeviation) {
            w->waveReason = w->rhythmReason = 31;
            return;
        }
        if (w->rhythm[1].rrMean >= 63 && w->rhythm[1].rrMean / 10 > w->rhythm[1].rrDeviation) {
            w->waveReason = w->rhythmReason = 32;
            return;
        }
        w->rhythmReason = 0;
        const bool spikes = RecentSpikes(*w, progress);
        auto fire = [&](std::uint16_t code, std::uint16_t spikeCode) {
            // Recent spikes turn a detection into a mere reason code. A spikeCode of 0 switches
            // this off, as for code 7.
            if (spikes && spikeCode != 0) {
                w->waveReason = spikeCode;
                return;
            }
            w->waveDetected = 1;
            w->waveCode = code;
            w->waveReason = code;
        };
        auto fi = [](const WAVE_LEAD& l) { return static_cast<std::int64_t>(l.flatness) * l.irregularity; };
        w->waveReason = 0;
        // Both values are at least 1 once computed, so a product below 5 needs both to be small,
        // for example 2 * 2. The tests run in order and the first hit decides.
        if (fi(a) < 5 && fi(b) < 5) return fire(1, 21);
        if (fi(a) < 5 && b.waveLength < 30 && b.flatRun > 750) return fire(2, 42);
        if (fi(b) < 5 && a.waveLength < 30 && a.flatRun > 750) return fire(3, 43);
        if (a.flatRun > 750 && b.flatRun > 750) {
            // Reasons set without a call to fire only show how far the tests got; later tests may
            // overwrite them.
            w->waveReason = 5;
            if (w->beatCount > 250) {
                w->waveReason = 6;
                if (w->beatIntervalMean > 150 && a.waveLength < 30 && b.waveLength < 30) return fire(7, 0);
            }
        }
        const bool shortWaves = a.waveLength < 30 && b.waveLength < 30;
        const bool steady = a.excursionDeviationSum < a.excursionMeanSum / 4 &&
                            b.excursionDeviationSum < b.excursionMeanSum / 4;
        if (shortWaves) {
            w->waveReason = 8;
            if (steady) {
                w->waveReason = 9;
                if (a.flatness < 8 && b.flatness < 8 && a.irregularity < 40 && b.irregularity < 40) return fire(10, 30);
            } else if (FlatnessSum(a, 3) < 15 && FlatnessSum(b, 3) < 15 && a.irregularity < 80 && b.irregularity < 80) {
                return fire(11, 31);
            }
        }
        if (FlatnessSum(a, 4) < 14 && FlatnessSum(b, 4) < 14) {
            w->waveReason = 12;
            std::int32_t ma = LastDurationsMean(a), mb = LastDurationsMean(b);
            if (a.irregularity < 60 && b.irregularity < 60 && ma >= 13 && ma <= 36 && mb >= 13 && mb <= 36)
                return fire(13, 33);
        }
        return;
    }

    // Ending is considered only when a lead has waves longer than 37, while starting mostly asks
    // for less than 30. The gap between the limits keeps the state from toggling.
    const bool longA = a.waveLength > 37 && a.flatRun < 750;
    const bool longB = b.waveLength > 37 && b.flatRun < 750;
    if (!longA && !longB) {
        w->waveReason = 100;
        return;
    }
    w->waveReason = 102;
    // A lead with a flat run of 750 or more is excused from the flatness test, but not from the
    // irregularity limits. Values of 120 and 90 end the wave, since their sum passes 200 although
    // each is below 150.
    const bool goesOn = (a.flatness <= 12 || a.flatRun >= 750) && (b.flatness <= 12 || b.flatRun >= 750) &&
                        a.irregularity + b.irregularity <= 200 && a.irregularity <= 150 && b.irregularity <= 150;
    if (!goesOn) {
        w->waveReason = 103;
        w->waveDetected = 0;
    }
}

// One position p of the wave analysis, both means available.
void AnalysePosition(DETECTION_CHANNEL* ch, std::uint16_t p) {
    WAVE_CHECK_STATE* w = &ch->wave;
    const LEVEL_TABLE& lv = ch->levels;

    if (w->beatFlag) {
        w->beatFlag = 0;
        int sum = w->beatCount;
        for (std::uint16_t h : w->beatHistory) sum += h;
        // beatCount is added by itself here and enters the history only afterwards; the other
        // order would count the new interval twice.
        w->beatIntervalMean = U16(sum >> 3);
        ShiftIn(w->beatHistory, w->beatCount);
        w->beatCount = 0;
        int spread = 0;
        for (int k = 4; k < 7; ++k) spread += std::abs(w->beatIntervalMean - w->beatHistory[k]);
        w->beatIntervalSpread = U16(spread / 3);
    } else {
        w->beatCount = U16(w->beatCount + 1);
    }

    const float tolerance = 0.3f * lv[L1000];
    // With an L1000 level of 300, the tight limit is 68 and the wide one 90.
    const int tight = lv[L1000] * 340 / 1500;
    for (int l = 0; l < 2; ++l) {
        WAVE_LEAD& wl = w->lead[l];
        const int s = wl.shortMean[p], u = wl.longMean[p], x = ch->rings.plain[l][p];
        if (u - wl.lowerWidth <= s && s <= u + wl.upperWidth) wl.calm = U16(wl.calm + 1);
        const int gap = std::abs(s - u);
        // A long mean near either end of the range breaks both runs, so such a signal does not
        // count as flat.
        const bool midRange = u > 49 && u < 463;
        wl.flatRun = (gap < tolerance && midRange) ? wl.flatRun + 1 : 0;
        wl.flatRunTight = (gap < tight && midRange) ? wl.flatRunTight + 1 : 0;

        bool ended = false, downward = false;
        if (wl.side == 0) {
            // Excursion and area come from the plain sample, while the side is decided by the
            // short mean, so samples on the other side of the long mean add nothing.
            if (x < u) {
                wl.excursion = U16(std::max(wl.excursion, U16(u - x)));
                wl.area = U16(wl.area + (u - x));
            }
            if (s > u) ended = true, wl.side = 1;
        } else {
            if (x > u) {
                wl.excursion = U16(std::max(wl.excursion, U16(x - u)));
                wl.area = U16(wl.area + (x - u));
            }
            // Equal means count as the lower side, so the two directions cannot both fire at one
            // position.
            if (s <= u) ended = true, downward = true, wl.side = 0;
        }
        if (!ended) continue;
        ShiftIn(wl.durations, static_cast<std::int32_t>(RingDistance(p, wl.lastCrossing)));
        wl.lastCrossing = p;
        // A half wave no higher than the L150 level leaves only its duration; its calm count runs
        // on into the next one.
        if (wl.excursion > lv[L150]) {
            ShiftIn(wl.calmHistory, wl.calm);
            ShiftIn(wl.excursionHistory, wl.excursion);
            ShiftIn(wl.areaHistory, wl.area);
            wl.calm = 0;
        }
        wl.excursion = wl.area = 0;
        if (!downward) continue;
        // The durations start at -1, so the oldest turns non-negative only after 16 crossings and
        // no statistics use unset entries.
        if (wl.durations[0] >= 0) {
            ComputeWaveStatistics(&wl, lv);
            if (l == 1) w->statsReady = 1;
        }
        // Lead index 0 is handled first at each position, so Decide sees the other lead's
        // statistics from an earlier position.
        if (l == 0 && w->statsReady) Decide(w, lv, ch->detector.progress);
    }
}

}  // namespace

void InitWaveCheck(WAVE_CHECK_STATE* w, const LEVEL_TABLE& levels, std::uint16_t mainOutPos) {
    std::memset(w, 0, sizeof *w);
    for (int l = 0; l < 2; ++l) {
        InitLeadRhythm(&w->rhythm[l], levels, mainOutPos);
        WAVE_LEAD& wl = w->lead[l];
        for (auto& v : wl.shortMean) v = kZeroLine;
        for (auto& v : wl.longMean) v = kZeroLine;
        // The sums match means of kZeroLine, as if the samples before the first had all lain on
        // that line.
        wl.shortSum = 6 * kZeroLine;
        wl.longSum = 90 * kZeroLine;
        wl.side = 1;
        wl.lastCrossing = 0;
        for (auto& d : wl.durations) d = -1;
        wl.upperWidth = wl.lowerWidth = 5;
        for (auto& f : wl.flatnessHistory) f = 100;
        wl.flatness = 100;
    }
    for (auto& h : w->beatHistory) h = 125;
    w->beatIntervalMean = 125;
    w->holdOff = 50;
    w->flatLimit = 313;
}

void RecordSpike(WAVE_CHECK_STATE* w, const SPIKE_RECORD& spike) { ShiftIn(w->spikes, spike); }

// There are two flags because they are used up at different times: beatFlag at the next analysed
// position, flatReset at a later Decide.
void NoteBeatForWaveCheck(WAVE_CHECK_STATE* w) {
    w->beatFlag = 1;
    w->flatReset = 1;
}

void RunWaveCheck(DETECTION_CHANNEL* ch, std::uint16_t writePos) {
    WAVE_CHECK_STATE* w = &ch->wave;
    // The rhythms go first, so that the decisions in the loop below test up-to-date RR means.
    for (int l = 0; l < 2; ++l) LeadRhythm(&w->rhythm[l], ch->rings.qrs[l], ch->mainBank.outPos, ch->levels);
    // Take each new plain sample into both moving means; the long mean of a position is
    // known 45 samples after it, and the analysis runs there.
    while (w->wavePos != writePos) {
        std::uint16_t q = w->wavePos;
        for (int l = 0; l < 2; ++l) {
            WAVE_LEAD& wl = w->lead[l];
            const std::uint16_t* x = ch->rings.plain[l];
            // The running sum takes the new sample and drops the one six back, so the ring must
            // still hold the last 90 samples for the long sum below.
            wl.shortSum = wl.shortSum + x[q] - x[(q - 6) & kRingMask];
            wl.shortMean[(q - 3) & kRingMask] = U16(wl.shortSum / 6);
            wl.longSum = wl.longSum + x[q] - x[(q - 90) & kRingMask];
            wl.longMean[(q - 45) & kRingMask] = U16(wl.longSum / 90);
        }
        // The first 90 samples only fill the means. After that the long mean for q - 45 has just
        // been written, and the short one was written 42 samples earlier.
        if (w->meanSamples < 90) ++w->meanSamples;
        else AnalysePosition(ch, (q - 45) & kRingMask);
        w->wavePos = (q + 1) & kRingMask;
    }
}
