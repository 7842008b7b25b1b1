// Step A of the fibrillation marks: the irregularity of the intervals between analysed
// beats decides, four beats late, whether a beat lies in atrial fibrillation.
//   NnIrregularity, NnClusters, DeviationMeasure, EnvelopeStep, NN_ENVELOPES, MarkFibrillation
//   (inside: RING, SmoothRecent)
#include "holdrix/analysis/rhythm/fibrillation_marks.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "holdrix/analysis/rhythm/fibrillation_window.h"

namespace {

constexpr int kRing = 16;
constexpr int kDecisionStart = 16;  // no decision while i <= 16
// The span follows from the offsets in SmoothRecent, (i - 17) - (i - 48) + 1 = 32. They must
// change together, because the number of unmarked entries is found by subtracting from this
// constant.
constexpr int kSmoothSpan = 32;     // entries i - 48 .. i - 17
constexpr int kSmoothRun = 8;
// Indexed by mean4 / 16 - 7, so it covers a mean4 of 112 to 255 only; EnvelopeStep handles both
// sides itself. A mean4 of 200 gives 12 - 7 = 5 and a step of 8.
constexpr int kStepOfMean4[9] = {1, 2, 3, 4, 6, 8, 10, 13, 16};  // mean4 / 16 = 7 .. 15

// A ring of the last 16 values; at(0) the oldest, at(15) the newest.
struct RING {
    // The values are 64 bits wide because one ring holds running totals over the whole recording.
    // Those are read with wide(), since at() narrows to int.
    std::array<long long, kRing> v{};
    int head = 0;  // slot of the oldest value
    void push(long long x) {
        // The oldest value is overwritten and head moves on, so the slot just written becomes
        // at(15).
        v[head] = x;
        head = (head + 1) % kRing;
    }
    int at(int k) const { return static_cast<int>(v[(head + k) % kRing]); }
    long long wide(int k) const { return v[(head + k) % kRing]; }
    int sum() const {
        long long s = 0;
        for (long long x : v) s += x;
        return static_cast<int>(s);
    }
};

bool IsArtefact(const RHYTHM_ENTRY& e) { return (e.label & 0x1000) != 0; }
bool IsVentricular(const RHYTHM_ENTRY& e) { return (e.label & 0x0008) != 0; }

void SetMark(RHYTHM_ENTRY& e, bool on) {
    if (on)
        e.flags |= kEntryMarked;
    else
        e.flags &= static_cast<std::uint8_t>(~kEntryMarked);
}

// The minority pattern of the entries i - 48 .. i - 17 goes: runs of 1 to 8 entries between
// two entries of the majority take the majority's mark. Excluded entries keep theirs, so
// that the mark they lost eleven beats after them does not come back.
void SmoothRecent(std::vector<RHYTHM_ENTRY>& list, int i) {
    const int first = i - 48, last = i - 17;
    int marked = 0;
    for (int k = first; k <= last; ++k)
        if (list[k].flags & kEntryMarked) ++marked;
    const int unmarked = kSmoothSpan - marked;
    if (marked == 0 || unmarked == 0) return;
    // A tie of 16 to 16 counts as an unmarked majority.
    const bool majority = marked > unmarked;
    int runStart = -1;
    for (int k = first; k <= last; ++k) {
        const bool m = (list[k].flags & kEntryMarked) != 0;
        if (m != majority) {
            if (runStart < 0) runStart = k;
            continue;
        }
        // A run that starts at the window's first entry has no known neighbour on its left and
        // stays. A run still open at the last entry is not closed by this loop and waits for a
        // later call, when the window has moved on.
        if (runStart > first && k - runStart <= kSmoothRun)  // bounded on both sides
            for (int r = runStart; r < k; ++r)
                if (!(list[r].flags & kEntryExcluded)) SetMark(list[r], majority);
        runStart = -1;
    }
}

std::array<int, kRing> Chronological(const RING& r) {
    std::array<int, kRing> out{};
    for (int k = 0; k < kRing; ++k) out[k] = r.at(k);
    return out;
}

}  // namespace

// Zeroing the four largest differences makes a single early or late beat vanish: one 150 among
// values of 200 gives -50 and +50, both are zeroed and the result is 0. Strict alternation of 250
// and 125 keeps its first eleven differences of 125 in magnitude, which gives 10 * 250 + 125 =
// 2625.
int NnIrregularity(const std::array<int, 16>& nn) {
    std::array<int, kRing - 1> d{};
    for (int k = 0; k < kRing - 1; ++k) d[k] = nn[k + 1] - nn[k];
    for (int z = 0; z < 4; ++z) {
        int best = -1;
        for (int k = 0; k < kRing - 1; ++k)
            if (best < 0 || std::abs(d[k]) >= std::abs(d[best])) best = k;
        d[best] = 0;
    }
    int sd = 0;
    for (int k = 0; k < kRing - 2; ++k) sd += std::abs(d[k + 1] - d[k]);
    return sd;
}

// Each group only supplies a mean; the values near that mean are then counted over all 16. Eight
// values of 250 and eight of 125 give mean16 = 187, hi = 224 and lo = 150, hence high = 8, low = 8
// and centre = 0. An empty group counts 0.
NN_CLUSTERS NnClusters(const std::array<int, 16>& nn) {
    int sum = 0;
    for (int x : nn) sum += x;
    const int mean16 = sum / 16, hi = mean16 + mean16 / 5, lo = mean16 - mean16 / 5;
    auto count = [&](auto take) {
        int s = 0, c = 0;
        for (int x : nn)
            if (take(x)) s += x, ++c;
        if (c == 0) return 0;
        const int m = s / c;
        int within = 0;
        for (int x : nn)
            if (std::abs(x - m) < m / 10) ++within;
        return within;
    };
    NN_CLUSTERS out;
    out.high = count([&](int x) { return x >= hi; });
    out.low = count([&](int x) { return x <= lo; });
    out.centre = count([](int) { return true; });
    return out;
}

// Below 20 the inner integer division would give a divisor of 0. A sum of 400 at a mean4 of 200
// gives 400 / 10 = 40.
int DeviationMeasure(int deviationSum, int mean4) { return mean4 < 20 ? 0 : deviationSum / (mean4 / 20); }

int EnvelopeStep(int mean4) { return mean4 < 112 ? 1 : mean4 >= 256 ? 19 : kStepOfMean4[mean4 / 16 - 7]; }

// From the opening envelopes 250 and 125, a value of 190 at a mean4 of 200 moves them by 8 to 242
// and 133. The distances are 52, 57 and 10, so the deviation is 10.
int NN_ENVELOPES::Enter(int nn, int mean4) {
    const int step = EnvelopeStep(mean4);
    upper = std::min(500, std::max(nn, upper - step));
    lower = std::min(500, std::min(nn, lower + step));
    if (mean4 >= 500) return 0;
    return std::min({std::max(upper - nn, 0), std::max(nn - lower, 0), std::abs(nn - mean4)});
}

void MarkFibrillation(std::vector<RHYTHM_ENTRY>& list) {
    const int n = static_cast<int>(list.size());
    for (RHYTHM_ENTRY& e : list) SetMark(e, false);
    long long cumulative = 0;
    int nnAccumulated = 0;
    RING nn, vBits, sums, deviations;
    // The seeds let the measures work on full rings from the first analysed beat. They leave one
    // at a time, so they influence the results until 16 analysed beats have been entered.
    for (int k = 0; k < kRing; ++k) {
        nn.v[k] = (k % 2 == 0) ? 250 : 125;
        deviations.v[k] = 125;
    }
    NN_ENVELOPES envelopes;
    int holdOff = 0;
    bool state = false;
    WINDOW_STATS window;
    for (int i = 0; i < n; ++i) {
        RHYTHM_ENTRY& e = list[i];
        const int w = e.word & 0x07FF;
        cumulative += w;
        // The interval of an artefact is carried to the next beat that is not one. That beat lies
        // in the hold-off, so the sum is dropped there and does not reach the NN ring.
        nnAccumulated += w;
        const bool artefact = IsArtefact(e);
        const bool ventricular = !artefact && IsVentricular(e);
        // 1. the V-or-artefact ring
        vBits.push(artefact || ventricular ? 1 : 0);
        int longest = 0, run = 0, vcount = 0;
        for (int k = 0; k < kRing; ++k) {
            if (vBits.at(k)) {
                ++vcount;
                run = 0;
            } else {
                longest = std::max(longest, ++run);
            }
        }
        auto follow = [&](int at) {
            if (at >= 0) SetMark(list[at], state);
        };
        if (artefact) {
            // The next four beats that are neither artefact nor ventricular are skipped. No
            // decision is taken on the artefact itself, so the entry four back keeps the mark it
            // has at this point.
            holdOff = 4;  // 2.
        } else {
            const int nnValue = nnAccumulated;
            nnAccumulated = 0;
            // With the decrement below, a lone ventricular beat skips itself and the next normal
            // beat (2, 1, 0). Inside a hold-off it adds the one it uses up, so it does not shorten
            // the wait.
            if (ventricular) holdOff = holdOff > 0 ? holdOff + 1 : 2;  // 3.
            if (ventricular || holdOff > 0) {
                --holdOff;  // 4.
                // Skipped beats still settle the entry four back, or it would go undecided.
                // Without four successive beats free of V and artefact in the ring, the state
                // itself is dropped.
                if (i > kDecisionStart) {
                    if (longest < 4) {
                        state = false;
                        SetMark(list[i - 4], false);
                    } else {
                        follow(i - 4);
                    }
                }
            } else {
                // 5. an analysed beat
                sums.push(cumulative);
                // The ring includes the present total, so the span covers 15 steps between
                // analysed beats, with the skipped beats between them. Until 16 totals are in, the
                // oldest is 0 and the span runs from the start of the list.
                const long long span = cumulative - sums.wide(0);
                nn.push(nnValue);
                const int mean16 = nn.sum() / 16;
                const int mean4 = (nn.at(12) + nn.at(13) + nn.at(14) + nn.at(15)) / 4;
                // 6. envelopes and the deviation
                deviations.push(envelopes.Enter(nnValue, mean4));
                // 7. irregularity
                const int sd = NnIrregularity(Chronological(nn));
                const NN_CLUSTERS clusters = NnClusters(Chronological(nn));
                const int cH = clusters.high, cL = clusters.low, c0 = clusters.centre;
                // The thresholds learn from marks already settled: 90 % of the unmarked mean and
                // 110 % of the marked one, each once more than 50 entries are counted. Means of
                // 230 and 140 give 207 and 154; a mean16 above 207 then gets the strictest limits,
                // one below 154 the loosest.
                const int thrN = window.unmarkedCount > 50 ? static_cast<int>(window.unmarkedSum / window.unmarkedCount * 9 / 10) : 214;
                const int thrA = window.markedCount > 50 ? static_cast<int>(window.markedSum / window.markedCount * 11 / 10) : 150;
                int dm = DeviationMeasure(deviations.sum(), mean4);
                int maxClusters = 11, maxC0 = 13, minSd = 60;
                if (thrN > thrA && window.unmarkedCount > 50 && window.markedCount > 50) {
                    if (mean16 > thrN) {
                        maxClusters = 4, maxC0 = 5, minSd = 120;
                    } else if (mean16 < thrA) {
                        maxClusters = 11, maxC0 = 13, minSd = 50;
                    } else {
                        maxClusters = 9, maxC0 = 11, minSd = 80;
                    }
                }
                // Regular patterns are ruled out here, however large their deviations. The
                // alternation of 250 and 125 has cH + cL = 16, above each of the limits.
                if (cH + cL > maxClusters || c0 > maxC0 || sd < minSd) dm = 0;
                if (longest < 6) dm = 0;
                // 8. the decision on the entry four back
                if (i > kDecisionStart) {
                    // Too many V or artefact beats, or a span averaging 533 or more per step,
                    // allow no fresh decision. The state is kept either way; only the entry's mark
                    // depends on the clean run.
                    if (vcount >= 2 || span >= 8000) {
                        if (longest > 5)
                            follow(i - 4);
                        else
                            SetMark(list[i - 4], false);
                    } else if (dm < 2) {
                        if (state) {
                            // A change of state also rewrites the two entries before the one being
                            // decided. With i at least 17, the lowest index is 11.
                            for (int k = i - 6; k <= i - 4; ++k) SetMark(list[k], false);
                            state = false;
                        } else {
                            SetMark(list[i - 4], false);
                        }
                    } else if (state) {
                        SetMark(list[i - 4], true);
                    } else {
                        for (int k = i - 6; k <= i - 4; ++k) SetMark(list[k], true);
                        state = true;
                    }
                }
            }
        }
        // 9. every beat: the window statistics, the excluded entries, the smoothing
        if (i > 48) window.Add(list, i - 48);
        if (i > 248) window.Remove(list, i - 248);
        // Eleven beats later the decisions, which reach back six entries at most, can no longer
        // set this mark again.
        if (i > kDecisionStart && (list[i - 11].flags & kEntryExcluded)) SetMark(list[i - 11], false);
        if (i >= 48) SmoothRecent(list, i);
    }
}
