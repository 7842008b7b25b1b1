// The day's extremes and totals, followed beat by beat over a ring of the last 16 beats:
// fastest and slowest 8-RR heart rate, longest and fastest VES and SVES runs, the ST
// extremes of leads 1 and 2, the longest RR, and the beat and RR totals.
//   UpdateExtremes, FinishExtremes
//   (inside: TrackRun, TrackStExtremes)
#include <cstdlib>
#include <cstring>

#include "holdrix/analysis/rhythm/event_state.h"

namespace {

constexpr int kMinuteSamples = 7500;

bool IsKind(const EXTREMES_RING_ENTRY& e, std::uint16_t kind) { return e.valid && e.kind == kind; }

// A VES (kind 7) or SVES (kind 1) run: a run starts when entries 4, 5 and 6 have the kind
// and entry 7 has not, grows while entry 4 has it; its mean interval runs over the pairs of
// entries 4 .. 12 that both have the kind. A sum of 0 gives no extreme.
void TrackRun(EVENT_STATE& s, EVENT_RUN_TRACK& t) {
    const EXTREMES_RING_ENTRY* ring = s.ring;
    std::uint32_t* w = s.extremes->words;
    const int at = t.firstWord;
    if (t.length == 0) {
        if (!IsKind(ring[4], t.kind) || !IsKind(ring[5], t.kind) || !IsKind(ring[6], t.kind) || IsKind(ring[7], t.kind))
            return;
        t.length = 3;
        t.start = ring[6].position;
        t.rrSum = static_cast<std::uint32_t>(ring[4].rr) + ring[5].rr;
        if (t.length > t.longest && t.rrSum) {
            t.longest = t.length;
            w[at] = 1;
            w[at + 1] = 3;
            w[at + 2] = t.start;
            w[at + 3] = 2 * kMinuteSamples / t.rrSum;
        }
    } else if (IsKind(ring[4], t.kind)) {
        ++t.length;
        t.rrSum += ring[4].rr;
        if (t.length > t.longest && t.rrSum) {
            t.longest = t.length;
            w[at + 1] = static_cast<std::uint32_t>(t.length);
            w[at + 2] = t.start;
            w[at + 3] = static_cast<std::uint32_t>(static_cast<std::uint64_t>(t.length - 1) * kMinuteSamples / t.rrSum);
        }
    } else {
        t.length = 0;
        return;
    }
    std::uint32_t sum = 0, kept = 0;
    int pairs = 0;
    for (int k = 5; k <= 12 && IsKind(ring[k - 1], t.kind) && IsKind(ring[k], t.kind); ++k) {
        sum += ring[k - 1].rr;
        kept = ring[k].position;
        ++pairs;
    }
    if (!pairs) return;
    const std::uint32_t mean = sum / static_cast<std::uint32_t>(pairs);
    if (mean == 0 || mean >= t.smallestMean) return;
    t.smallestMean = mean;
    w[at + 4] = 1;
    w[at + 6] = kept;
    w[at + 7] = kMinuteSamples / mean;
}

// The ST extremes of one lead, once its ST has been steady for more than 20 beats: the
// mean ST of the N and S beats of the ring whose level lies near their mean level, when
// they are enough and agree.
void TrackStExtremes(EVENT_STATE& s, int lead, int minWord, int maxWord) {
    if (s.steady[lead] <= 20) return;
    const EXTREMES_RING_ENTRY* ring = s.ring;
    auto counted = [](const EXTREMES_RING_ENTRY& e) { return e.valid && (e.kind == 0 || e.kind == kEventSves); };
    int n = 0;
    long levelSum = 0, stSum = 0;
    for (int k = 0; k < kExtremesRing; ++k) {
        if (!counted(ring[k])) continue;
        ++n;
        levelSum += ring[k].level[lead];
        stSum += ring[k].st[lead];
    }
    if (n <= 13) return;
    const long meanLevel = levelSum / n, meanSt = stSum / n;
    int near = 0;
    long nearSt = 0, deviation = 0;
    for (int k = 0; k < kExtremesRing; ++k) {
        if (!counted(ring[k]) || std::labs(meanLevel - ring[k].level[lead]) >= s.stTolerance) continue;
        ++near;
        nearSt += ring[k].st[lead];
        deviation += std::labs(meanSt - ring[k].st[lead]);
    }
    if (near <= 12 || deviation / near >= 30) return;
    const std::int32_t v = static_cast<std::int32_t>(nearSt / near);
    std::uint32_t* w = s.extremes->words;
    if (v < s.stLowest[lead]) {
        s.stLowest[lead] = v;
        w[minWord] = 1;
        w[minWord + 1] = static_cast<std::uint32_t>(v);
        w[minWord + 2] = ring[15].position;
    }
    if (v > s.stHighest[lead]) {
        s.stHighest[lead] = v;
        w[maxWord] = 1;
        w[maxWord + 1] = static_cast<std::uint32_t>(v);
        w[maxWord + 2] = ring[15].position;
    }
}

}  // namespace

void UpdateExtremes(EVENT_STATE& s) {
    const BEAT_RECORD& r = *s.beat;
    std::memmove(s.ring + 1, s.ring, (kExtremesRing - 1) * sizeof s.ring[0]);
    EXTREMES_RING_ENTRY& e = s.ring[0];
    e.valid = 1;
    e.kind = s.kind;
    e.rr = s.rr;
    e.position = s.position;
    for (int lead = 0; lead < 2; ++lead) {
        e.st[lead] = static_cast<std::int16_t>(r.bytes14[3 + 3 * lead] | (r.bytes14[4 + 3 * lead] << 8));
        e.level[lead] = static_cast<std::int16_t>(r.levels[lead].isoelectric);
        const bool steady = (r.leadWord[lead] & 0xB000) == 0 && r.bytes14[2 + 3 * lead] != 0;
        s.steady[lead] = steady ? s.steady[lead] + 1 : 0;
    }

    if (s.kind == kEventArtefact) {
        s.beatRun = 0;
    } else if (++s.beatRun >= 2) {
        ++s.beatCount;
        s.rrTotal += s.rr;
        if (r.rrWord & EventWord0::kFibrillation) s.fibrillationRr += s.rr;
    }

    std::uint32_t* w = s.extremes->words;
    if (s.beatRun > 16) {
        std::uint32_t sum = 0;
        bool plain = true;
        for (int k = 4; k <= 11 && plain; ++k) {
            plain = s.ring[k].kind == 0 || s.ring[k].kind == kEventLongRr;
            sum += s.ring[k].rr;
        }
        if (plain && sum) {
            if (sum < s.smallest8) {
                s.smallest8 = sum;
                w[ExtremesWord::kRateMax] = 1;
                w[ExtremesWord::kRateMax + 2] = s.ring[11].position;
                w[ExtremesWord::kRateMax + 3] = 60000 / sum;
            }
            if (sum > s.largest8) {
                s.largest8 = sum;
                w[ExtremesWord::kRateMin] = 1;
                w[ExtremesWord::kRateMin + 2] = s.ring[11].position;
                w[ExtremesWord::kRateMin + 3] = 60000 / sum;
            }
        }
    }

    TrackRun(s, s.runs[0]);
    TrackRun(s, s.runs[1]);
    TrackStExtremes(s, 0, ExtremesWord::kSt1Min, ExtremesWord::kSt1Max);
    TrackStExtremes(s, 1, ExtremesWord::kSt2Min, ExtremesWord::kSt2Max);

    if (s.beatRun > 5 && s.ring[2].rr > s.longestRr) {
        s.longestRr = s.ring[2].rr;
        w[ExtremesWord::kLongestRr] = 1;
        w[ExtremesWord::kLongestRr + 1] = s.longestRr;
        w[ExtremesWord::kLongestRr + 2] = s.ring[3].position;
    }
}

void FinishExtremes(EVENT_STATE& s, std::uint32_t trendValue) {
    std::uint32_t* w = s.extremes->words;
    w[ExtremesWord::kBeats] = 1;
    w[ExtremesWord::kBeats + 1] = s.beatCount;
    w[ExtremesWord::kMinutes] = 1;
    w[ExtremesWord::kMinutes + 1] = s.rrTotal / kMinuteSamples;
    w[ExtremesWord::kMeanRate] = 1;
    // The RR sum starts at 1; only a wrap could bring it back to 0.
    w[ExtremesWord::kMeanRate + 1] =
        s.rrTotal ? static_cast<std::uint32_t>(static_cast<std::uint64_t>(kMinuteSamples) * s.beatCount / s.rrTotal) : 0;
    // The summary's "SFIBR length": the counted beats inside fibrillation stretches, as the
    // analysed time counts all of them.
    w[ExtremesWord::kFibrillationMinutes] = 1;
    w[ExtremesWord::kFibrillationMinutes + 1] = s.fibrillationRr / kMinuteSamples;
    w[ExtremesWord::kTrendValue] = 1;
    w[ExtremesWord::kTrendValue + 1] = trendValue;
}
