// Noise detection: the deviation stage, the histories, the two state machines per lead
// and the per-beat noise scores.
//   InitNoiseState, AnalysisChannelInit, NoiseMeasure2 / NoiseMeasure3, NoiseStep2 / NoiseStep3,
//   BaselineNoise, BeatNoise, PushBeatNoiseRecord, BeatNoiseScore, BeatShapeNoiseScore
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "holdrix/analysis/beats/detection_channel.h"

namespace {

template <typename T, int N>
void ShiftIn(T (&history)[N], T value) {  // oldest first: drop [0], append at [N - 1]
    // The two ranges overlap by N - 2 elements, which memcpy does not allow.
    std::memmove(history, history + 1, (N - 1) * sizeof(T));
    history[N - 1] = value;
}

// Compares a short and a long sliding mean around position c, for each lead, and holds the peaks
// of their difference. The centre runs 93 behind stagePos because the long window reaches 93
// samples ahead. With stagePos 200 and writePos 210, nine steps take c from 107 to 115 and leave
// stagePos at 209.
void NoiseMeasure(DETECTION_CHANNEL* ch, int leads) {
    NOISE_STATE& ns = ch->noise;
    int n = RingDistance0(ch->rings.writePos, ns.stagePos);
    if (n <= 1) return;
    // The third lead is read from the raw ring, the first two from the plain rings.
    const std::uint16_t* x[3] = {ch->rings.plain[0], ch->rings.plain[1], ch->rings.raw[2]};
    std::uint16_t c = (ns.stagePos - 93) & kRingMask;
    for (int step = 0; step < n - 1; ++step) {
        bool decay = false;
        // The counter is shared by the leads and kept between calls, so the decay rate doesn't
        // depend on how the samples are split into bursts.
        if (++ns.decayCounter >= 6) {
            ns.decayCounter = 0;
            decay = true;
        }
        for (int l = 0; l < leads; ++l) {
            NOISE_LEAD& nl = ns.lead[l];
            // Only the sample leaving and the one entering are touched, so a step costs the same
            // for either window. The sums must therefore never miss a position.
            nl.shortSum = nl.shortSum - x[l][(c - 62) & kRingMask] + x[l][(c + 62) & kRingMask];
            nl.longSum = nl.longSum - x[l][(c - 93) & kRingMask] + x[l][(c + 93) & kRingMask];
            std::uint16_t shortMean = static_cast<std::uint16_t>(nl.shortSum / 125);
            std::uint16_t longMean = static_cast<std::uint16_t>(nl.longSum / 187);
            std::uint16_t deviation = static_cast<std::uint16_t>(std::abs(shortMean - longMean));
            // The hold rises at once but falls by 1 every sixth sample: 40 over a quiet stretch is
            // 39 after six samples and 30 after sixty. Decaying before the max keeps the hold from
            // dropping below the current deviation.
            if (decay && nl.deviationHold != 0) --nl.deviationHold;
            nl.deviationHold = std::max(nl.deviationHold, deviation);
            nl.deviation = nl.deviationHold;
            nl.longMean = longMean;
            // Stored at the centre position, so BeatNoiseScore can look it up by a beat's peak
            // position.
            nl.noiseRing[c] = nl.deviationHold;
        }
        c = (c + 1) & kRingMask;
    }
    ns.stagePos = (c + 93) & kRingMask;
}

// Each call advances by 50 samples at most; a larger backlog is worked off by later calls. The
// histories come first, so the state machines below see the entries just added.
void NoiseStep(DETECTION_CHANNEL* ch, int leads) {
    NOISE_STATE& ns = ch->noise;
    if (RingDistance0(ch->rings.writePos, ns.historyPos) > 50) {
        ns.historyPos = (ns.historyPos + 50) & kRingMask;
        // Every fourth step, that is every 200 samples, the mean of the deviation history goes
        // into the slow history.
        bool slow = ++ns.slowCounter >= 4;
        if (slow) ns.slowCounter = 0;
        for (int l = 0; l < leads; ++l) {
            NOISE_LEAD& nl = ns.lead[l];
            ShiftIn(nl.meanHistory, nl.longMean);
            ShiftIn(nl.deviationHistory, nl.deviation);
            if (slow) {
                int sum = 0;
                for (std::uint16_t v : nl.deviationHistory) sum += v;
                ShiftIn(nl.slowHistory, static_cast<std::uint16_t>(sum >> 3));
            }
        }
    }
    if (RingDistance0(ch->rings.writePos, ns.statePos) > 50) {
        ns.statePos = (ns.statePos + 50) & kRingMask;
        for (int l = 0; l < leads; ++l) {
            NOISE_LEAD& nl = ns.lead[l];
            nl.baselineNoiseState = BaselineNoise(nl, ch->levels);
            nl.beatNoiseState = BeatNoise(&nl, ch->levels);
        }
    }
}

}  // namespace

// Starts as if the signal had been at the zero line all along: the sums divide back to kZeroLine
// and the first deviation is 0.
void InitNoiseState(NOISE_STATE* n, const LEVEL_TABLE& levels) {
    for (NOISE_LEAD& l : n->lead) {
        l.shortSum = 125 * kZeroLine;
        l.longSum = 187 * kZeroLine;
        l.deviationHold = 0;
        l.longMean = kZeroLine;
        l.deviation = 0;
        std::memset(l.noiseRing, 0, sizeof l.noiseRing);
        for (auto& v : l.meanHistory) v = kZeroLine;
        std::memset(l.deviationHistory, 0, sizeof l.deviationHistory);
        std::memset(l.slowHistory, 0, sizeof l.slowHistory);
        l.baselineNoiseState = l.beatNoiseState = kNoiseClean;
        // BeatNoise sums all four records, so they start from levels rather than zeros; with fresh
        // at 0 they trigger no decision themselves.
        for (BEAT_NOISE_RECORD& r : l.beatRecords)
            r = BEAT_NOISE_RECORD{0, levels[L1000], levels[L500], levels[L80], levels[L40], 0};
    }
    n->stagePos = 0;
    n->decayCounter = 0;
    n->historyPos = n->statePos = 0;
    n->slowCounter = 0;
}

void AnalysisChannelInit(DETECTION_CHANNEL* ch, float a, float b, float c) {
    // The levels must come first, since InitNoiseState copies some of them into the beat records.
    ch->levels = ComputeLevelTable(a, b, c);
    InitNoiseState(&ch->noise, ch->levels);
}

void NoiseMeasure2(DETECTION_CHANNEL* ch) { NoiseMeasure(ch, 2); }
void NoiseMeasure3(DETECTION_CHANNEL* ch) { NoiseMeasure(ch, 3); }
void NoiseStep2(DETECTION_CHANNEL* ch) { NoiseStep(ch, 2); }
void NoiseStep3(DETECTION_CHANNEL* ch) { NoiseStep(ch, 3); }

// Judges baseline wander from the 50-sample histories and returns the next state without storing
// it. Noisy leads only to doubtful, so getting back to clean takes at least two steps.
std::uint8_t BaselineNoise(const NOISE_LEAD& lead, const LEVEL_TABLE& lv) {
    const std::uint16_t* s = lead.meanHistory;
    const std::uint16_t* d = lead.deviationHistory;
    const std::uint16_t* w = lead.slowHistory;
    int D = 0, Dmax = 0;
    // Means of 255, 265, 250, 250 at 4 to 7 give steps 10, 15 and 0: D 25, Dmax 15, E 8.
    for (int k = 4; k <= 6; ++k) {
        int step = std::abs(s[k] - s[k + 1]);
        D += step;
        Dmax = std::max(Dmax, step);
    }
    int R = std::max({s[4], s[5], s[6]}) - std::min({s[4], s[5], s[6]});
    int Wmin = lv[L2400], Wsum = 0;
    for (int k = 0; k < 8; ++k) {
        Wmin = std::min<int>(Wmin, w[k]);
        Wsum += w[k];
    }
    int Wmean = Wsum >> 3;
    int M = (d[4] + d[5] + d[6] + d[7]) >> 2;
    int X = d[7];
    int E = D / 3;

    switch (lead.baselineNoiseState) {
        case kNoiseClean:
            if (X > lv[L500] + Wmin || Dmax > lv[L500]) return kNoiseNoisy;
            if (E <= lv[L220] && Dmax <= lv[L340]) return kNoiseClean;
            // The newest deviation must be near both the minimum and the mean of the slow history,
            // by factor or by fixed margin. The margin decides when Wmin is 0, where 4 * Wmin
            // would refuse any deviation.
            if ((X <= 4 * Wmin || X <= lv[L200] + Wmin) && (X <= 2 * Wmean || X <= lv[L200] + Wmean))
                return kNoiseClean;
            return (X <= 4 * Wmin || X <= lv[L400] + Wmin) ? kNoiseDoubtful : kNoiseNoisy;
        case kNoiseDoubtful:
            if (X > lv[L500] + Wmin || Dmax > lv[L500] || (X > 4 * Wmin && X > lv[L400] + Wmin)) return kNoiseNoisy;
            // Stricter than the limits for staying clean, so the state doesn't flicker around one
            // threshold.
            if ((M < lv[L100] || (M < lv[L100] + Wmin && M < lv[L200])) && E < lv[L100] && R < lv[L200])
                return kNoiseClean;
            return kNoiseDoubtful;
        case kNoiseNoisy:
            return (E < lv[L400] && M < lv[L500] && R < lv[L500]) ? kNoiseDoubtful : kNoiseNoisy;
        default:
            return lead.baselineNoiseState;  // 1: this machine never enters or leaves it
    }
}

// Moves on only when a new beat record has arrived. Clearing fresh makes a record count once as
// the newest, though it stays in the sums until three more have pushed it to the front and a
// fourth drops it.
std::uint8_t BeatNoise(NOISE_LEAD* lead, const LEVEL_TABLE& lv) {
    BEAT_NOISE_RECORD& newest = lead->beatRecords[3];
    if (!newest.fresh) return lead->beatNoiseState;
    newest.fresh = 0;
    int cnt = 0, Sm = 0, Sf = 0, Sa = 0;
    for (const BEAT_NOISE_RECORD& r : lead->beatRecords) {
        if (r.minActivity < lv[L100] && (r.filterValue < lv[L150] || r.measure < lv[L300])) ++cnt;
        Sm += r.measure;
        Sf += r.filterValue;
        Sa += r.minActivity;
    }
    int F = newest.filterValue, P = newest.peakActivity, N = newest.minActivity;
    // The 1 added keeps the divisor of q above zero.
    int m = (Sa >> 2) + 1;
    // Ten times the ratio of mean measure to mean lowest activity: Sm 800 and Sa 76 give 200 * 10
    // / 20 = 100. A high q means beats standing well clear of the activity between them.
    int q = ((Sm >> 2) * 10) / m;
    // The thresholds grow with the newest filter value and keep the order t0 <= t1 <= t2.
    int t0 = (F >> 2) + lv[L100];
    int t1 = std::max<int>(lv[L200], (F >> 1) + lv[L100]);
    int t2 = std::max<int>(lv[L300], F + lv[L100]);
    const int l50 = lv[L50];

    // Three low records out of four override the current state.
    if (cnt >= 3) return kNoiseLowBeats;
    switch (lead->beatNoiseState) {
        case kNoiseClean:
            if (P > lv[L1000] || m > F || q < 15) return kNoiseNoisy;
            if (q >= 60) return kNoiseClean;
            if ((P > t1 && N > t1 - l50) || q < 40)
                return (P <= t2 || N <= t2 - l50 || q >= 20) ? kNoiseDoubtful : kNoiseNoisy;
            return kNoiseClean;
        case kNoiseLowBeats:
        case kNoiseDoubtful:
            if (P > t2 && N > t2 - l50 && q < 21) return kNoiseNoisy;
            if (P >= t0 && N >= lv[L100] && q < 60) return kNoiseDoubtful;
            return kNoiseClean;
        default:  // noisy
            // As in BaselineNoise, noisy can only step down to doubtful.
            if (q >= 20 && (m < (Sf >> 2) / 2 || (P < t1 && F > lv[L400])) && (P < t1 || N < t0 || q >= 40))
                return kNoiseDoubtful;
            return kNoiseNoisy;
    }
}

void PushBeatNoiseRecord(NOISE_LEAD* lead, const BEAT_NOISE_RECORD& record) {
    BEAT_NOISE_RECORD r = record;
    r.fresh = 1;
    ShiftIn(lead->beatRecords, r);
}

// Multiplies the held deviation at the peak by the recent deviation and baseline movement, then
// divides by the beat's size. With v 20, mean deviation 10, mean step 6 and measure 590: 20 * 60 /
// 60 / 2 = 10. beat.lead counts from 1.
int BeatNoiseScore(const DETECTION_CHANNEL& ch, const BEAT_NOISE_SUMMARY& beat) {
    const NOISE_LEAD& nl = ch.noise.lead[beat.lead - 1];
    const std::uint16_t* d = nl.deviationHistory;
    const std::uint16_t* s = nl.meanHistory;
    // Widened before the multiplication, so the products can't overflow an int.
    std::int64_t h = static_cast<std::int64_t>((d[2] + d[3] + d[4] + d[5]) >> 2) *
                     ((std::abs(s[2] - s[3]) + std::abs(s[3] - s[4]) + std::abs(s[4] - s[5])) / 3);
    std::int64_t v = nl.noiseRing[beat.peakPos & kRingMask];
    std::int64_t score = (v * h) / (beat.measure / 10 + 1) / 2;
    return static_cast<int>(std::min<std::int64_t>(score, 100));
}

int BeatShapeNoiseScore(const DETECTION_CHANNEL& ch, const BEAT_NOISE_SUMMARY& beat) {
    const int l = beat.lead - 1;
    std::uint16_t p = (beat.peakPos - 31) & kRingMask;
    // A small QRS value raises the score through a; the 1 added avoids division by zero.
    std::int64_t a = (2 * ch.levels[L800]) / (beat.qrsAtPeak + 1);
    if (a < 1) a = 1;
    if (beat.sourceFlag) a = 1;
    std::int64_t w = beat.secondWidth == 0 ? 1 : beat.secondWidth;
    // The divisor runs from 1 to 24, so f falls from 250 at rr 38 to 10 at rr 61, meeting the
    // fixed 10 used outside. A larger f lowers the score.
    std::int64_t f = (beat.rr > 37 && beat.rr < 62) ? 250 / (beat.rr - 37) : 10;
    std::int64_t act = ch.rings.activity[l][p] / w;
    if (act < 1) act = 1;
    // With act 3, minActivity 4, a 2 and f 10 this gives 3 * 5 * 2 * 10 / 10 = 30.
    std::int64_t score = (act * (beat.minActivity + 1) * a * 10) / f;
    return static_cast<int>(std::min<std::int64_t>(score, 100));
}
