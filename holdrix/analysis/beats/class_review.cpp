// The three classification passes over the analysis file: ClassifyTemplates, the V
// review pass and the B pass.
//   ClassifyTemplates, VReviewPass, BPass
#include <cstdlib>

#include "holdrix/analysis/beats/beat_context.h"
#include "holdrix/analysis/beats/beat_list_blocks.h"
#include "holdrix/analysis/beats/nv_classification.h"

// Labels classes from their statistics, then revises labels beat by beat in a sliding window.
// ClassifyTemplates orders, gathers, averages and decides, and each step builds on the one before.
// VReviewPass and BPass then reuse the same classes and work: both clear their tallies, walk the
// beats starting from WindowLabel, and turn the tallies into class changes. A class label is held
// in CLASS_STATS and in CLASS_ENTRY::newLabel, and both passes write the two together. If the walk
// over the file fails, a function returns false before its closing step.
bool ClassifyTemplates(FileHandle file, CLASS_ENTRY* classes, CLASS_WORK* work, const LEVEL_TABLE& levels,
                       const std::uint8_t noiseLimit[2]) {
    OrderClassStats(classes, work);
    if (!GatherClassStats(file, classes, work, levels, noiseLimit)) return false;
    AverageClassStats(work);
    DecideClassLabels(work, classes);
    return true;
}

namespace {

// The interval is the ten bits above bit 0, so the result lies in 0 to 1023; a word of 1601 gives
// 800.
int Rr(const BEAT_RECORD& r) { return (r.rrWord >> 1) & 1023; }

// The class label a record carries into the window; 0x1000 for beats left alone.
std::uint16_t WindowLabel(const BEAT_RECORD& r, const CLASS_ENTRY* classes) {
    if ((r.label & (kLabelA | kLabelKeep)) || (r.classIndex & 1023) == kNoClass) return kLabelA;
    return classes[r.classIndex & 1023].newLabel;
}

// Null when the class is empty or its statsIndex lies outside the list, so callers must test the
// result.
CLASS_STATS* StatsOf(const BEAT_RECORD& r, CLASS_ENTRY* classes, CLASS_WORK* work) {
    const CLASS_ENTRY& c = classes[r.classIndex & 1023];
    if (c.population == 0 || c.statsIndex >= work->count) return nullptr;
    return &work->stats[c.statsIndex];
}

// Running means of the ectopy scores of the last eight beats labelled N.
struct NORMAL_MEANS {
    std::int32_t ring[2][8];
    std::int32_t sum[2];
    int index, count, entered;
    void Enter(const BEAT_RECORD& r) {
        // Subtracting the value being replaced keeps sum equal to the ring's total. That relies on
        // a zeroed start, which means{} in VReviewPass provides.
        for (int l = 0; l < 2; ++l) {
            sum[l] += r.ectopyScore[l] - ring[l][index];
            ring[l][index] = r.ectopyScore[l];
        }
        index = (index + 1) & 7;
        if (count < 8) ++count;
        ++entered;
    }
    std::int32_t Mean(int l) const { return count ? sum[l] / count : 0; }
};

}  // namespace

bool VReviewPass(FileHandle file, CLASS_ENTRY* classes, CLASS_WORK* work, const LEVEL_TABLE& levels) {
    for (CLASS_STATS& s : work->stats) s.bWithdrawals = s.vHits = 0;
    NORMAL_MEANS means{};
    const bool ok = ForEachBeatInWindow(
        file, [&](const BEAT_RECORD& r) { return WindowLabel(r, classes); },
        [&](BEAT_WINDOW& w) {
            const BEAT_RECORD& e = w.At(0);
            const BEAT_RECORD& prev = w.At(-1);
            const BEAT_RECORD& next = w.At(1);
            if (w.LabelAt(0) == kLabelUndecided) {
                CLASS_STATS* s = StatsOf(e, classes, work);
                // A lead whose peak-to-peak does not exceed the L500 level contributes a score of
                // 0.
                const int a1 = e.peakToPeak[0] > levels[L500] ? e.ectopyScore[0] : 0;
                const int a2 = e.peakToPeak[1] > levels[L500] ? e.ectopyScore[1] : 0;
                const int m1 = means.Mean(0), m2 = means.Mean(1);
                const int rr0 = Rr(e), rr1 = Rr(next);
                const int dvPrev = prev.detectorValue3[0], dvNext = next.detectorValue3[1];
                const int counted = s ? s->counted : 0;
                bool hit = false;
                // An early beat between two N beats: its RR must be shorter than the next by more
                // than a tenth of their sum, as with 150 and 220, where 70 exceeds 37. Then some
                // lead must score at least 31, and some lead at least 61 above the mean of its
                // neighbours.
                if (w.LabelAt(-1) == kLabelN && w.LabelAt(1) == kLabelN && rr0 < rr1 &&
                    rr1 - rr0 > (rr0 + rr1) / 10 && dvPrev < 6 && dvNext < 6) {
                    const int around1 = (prev.ectopyScore[0] + next.ectopyScore[0]) / 2;
                    const int around2 = (prev.ectopyScore[1] + next.ectopyScore[1]) / 2;
                    if (!(a1 < 31 && a2 < 31) && !(a1 - around1 < 61 && a2 - around2 < 61)) hit = true;
                }
                // Both arms come down to a1 + a2 of at least 161, since one score must then exceed
                // 60; 50 and 115 pass.
                if (counted >= 5 && dvPrev < 15 && dvNext < 15 &&
                    ((a1 > 60 && a1 + a2 > 160) || (a1 <= 60 && a2 >= 61 && a1 + a2 >= 161)))
                    hit = true;
                if (means.entered >= 5 && dvPrev < 20 && dvNext < 20) {
                    if (w.LabelAt(-1) == kLabelV && counted >= 5 && a1 + a2 >= 21 && m1 + m2 < -40) hit = true;
                    // Scores summing to 110 against N means summing to -40 give 150 and hit.
                    if (a1 + a2 >= 101 && a1 + a2 - m1 - m2 > 140) hit = true;
                }
                int vNeighbours = 0;
                for (int o : {-2, -1, 1, 2}) vNeighbours += w.LabelAt(o) == kLabelV;
                if (vNeighbours >= 3 && a1 + a2 >= 81) hit = true;
                if (hit) {
                    if (s) ++s->vHits;
                    w.LabelAt(0) = kLabelV;
                }
            }
            // Entered after the beat at 0 is judged, so the means used above do not yet hold its
            // direct predecessor.
            if (w.LabelAt(-1) == kLabelN) means.Enter(prev);
        });
    if (!ok) return false;
    for (int i = 0; i < work->count; ++i) {
        CLASS_STATS& s = work->stats[i];
        // Integer division sets the bar: 10 counted beats need 3 hits, 3 counted beats need 1.
        if (s.label == 0 && s.counted > 0 && s.vHits > s.counted / 4) {
            s.label = kLabelV;
            classes[s.classIndex].newLabel = kLabelV;
        }
    }
    return true;
}

bool BPass(FileHandle file, CLASS_ENTRY* classes, CLASS_WORK* work, const LEVEL_TABLE& levels) {
    for (CLASS_STATS& s : work->stats) s.bWithdrawals = s.bConfirmations = 0;
    for (int i = 0; i < work->count; ++i) {
        CLASS_STATS& s = work->stats[i];
        if (s.label != kLabelN || s.counted < 11) continue;
        bool wide[2];
        // Absolute areas keep waves of opposite sign from cancelling: 200, -150 and 20 give 370.
        for (int l = 0; l < 2; ++l)
            wide[l] = s.width[l] > 0 && s.peakToPeak[l] > levels[L550] &&
                      std::llabs(s.waveArea[l][0]) + std::llabs(s.waveArea[l][1]) + std::llabs(s.waveArea[l][2]) >=
                          301;
        bool b = false;
        // Two wide leads need a mean width of 15, a single one needs 16. Widths 14 and 15 truncate
        // to 14 and fail.
        if (wide[0] && wide[1]) b = (s.width[0] + s.width[1]) / 2 >= 15;
        else if (wide[0]) b = s.width[0] > 15;
        else if (wide[1]) b = s.width[1] >= 16;
        // Set before the walk, so WindowLabel already hands out B for this class.
        if (b) {
            s.label = kLabelB;
            classes[s.classIndex].newLabel = kLabelB;
        }
    }
    const bool ok = ForEachBeatInWindow(
        file, [&](const BEAT_RECORD& r) { return WindowLabel(r, classes); },
        [&](BEAT_WINDOW& w) {
            const BEAT_RECORD& e = w.At(0);
            CLASS_STATS* s = StatsOf(e, classes, work);
            if (!s) return;
            const int rr0 = Rr(e), rr1 = Rr(w.At(1));
            const int d = std::abs(rr0 - rr1);
            bool wideLead[2];
            for (int l = 0; l < 2; ++l)
                wideLead[l] = e.qrsDurationHalf[l] >= 14 && e.detectorValue3[l] < 6 && e.peakToPeak[l] >= levels[L550];
            const bool w1 = wideLead[0], w2 = wideLead[1];
            const int pop = s->population;
            auto is = [&](int o, std::uint16_t label) { return w.LabelAt(o) == label; };
            if (is(0, kLabelB) && !is(-1, kLabelB)) {
                // A B beat that follows a non-B beat is withdrawn when it stands alone in a small
                // class or lacks a wide lead, or when no B follows and neither lead is wide.
                const bool noB = !is(-2, kLabelB) && !is(1, kLabelB) && !is(2, kLabelB);
                if ((noB && pop < 10) || (noB && !(w1 && w2)) || (!is(1, kLabelB) && !w1 && !w2)) {
                    w.LabelAt(0) = kLabelN;
                    ++s->bWithdrawals;
                }
            } else if (is(0, kLabelN)) {
                const bool allN = is(-2, kLabelN) && is(-1, kLabelN) && is(1, kLabelN) && is(2, kLabelN);
                // RR 200 and 210 are steady, as 10 is below 20; 200 and 225 are not, as 25 exceeds
                // 21.
                const bool steady = d < (rr0 + rr1) / 20;
                if ((allN && pop < 10) || (allN && !(w1 && w2) && steady)) return;
                const bool nb1 = is(-1, kLabelN) || is(-1, kLabelB), nb2 = is(1, kLabelN) || is(1, kLabelB);
                if (((is(-1, kLabelB) || is(1, kLabelB)) && (w1 || w2)) ||
                    (nb1 && nb2 && (w1 || w2) && steady && e.detectorValue3[0] < 6 && e.detectorValue3[1] < 6)) {
                    w.LabelAt(0) = kLabelB;
                    ++s->bConfirmations;
                }
            }
        });
    if (!ok) return false;
    for (int i = 0; i < work->count; ++i) {
        CLASS_STATS& s = work->stats[i];
        // With 11 counted beats, 6 confirmations turn an N class into B, and 4 withdrawals turn a
        // B class back, including one relabelled at the start of this pass.
        if (s.label == kLabelN && s.counted > 0 && s.bConfirmations > s.counted / 2) {
            s.label = kLabelB;
            classes[s.classIndex].newLabel = kLabelB;
        } else if (s.label == kLabelB && s.bWithdrawals > s.counted / 3) {
            s.label = kLabelN;
            classes[s.classIndex].newLabel = kLabelN;
        }
    }
    return true;
}
