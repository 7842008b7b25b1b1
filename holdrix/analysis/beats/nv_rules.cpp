// The label rules of the N/V classification over the class statistics.
//   FirstNDecision, MarkReliable, ConfirmV, EctopyScoreV, SimilarityLabels,
//   ComputeNReference, VPasses, NegativeScoreN, NearestClassLabels, DecideClassLabels,
//   DominantCode, SimilarClassExists, NearestClasses
#include <algorithm>
#include <cstdlib>

#include "holdrix/analysis/beats/beat_context.h"
#include "holdrix/analysis/beats/nv_classification.h"

namespace {

constexpr std::uint16_t kUndecided = 0;

bool HasWidth(const CLASS_STATS& s, int l) { return s.width[l] > 0; }

std::int64_t AtrialShare(const CLASS_STATS& s) { return s.population > 0 ? 100LL * s.atrialBeats / s.population : 0; }

std::int64_t AbsWaveAreas(const CLASS_STATS& s, int l) {
    return std::llabs(s.waveArea[l][0]) + std::llabs(s.waveArea[l][1]) + std::llabs(s.waveArea[l][2]);
}

}  // namespace

void FirstNDecision(CLASS_WORK* work) {
    std::int64_t n = 0, rrSum = 0, atrial = 0, widthSum[2] = {0, 0}, widthCount[2] = {0, 0};
    for (int i = 0; i < work->count; ++i) {
        CLASS_STATS& s = work->stats[i];
        if (s.label == kUndecided && !HasWidth(s, 0) && !HasWidth(s, 1)) {
            s.label = kLabelNoWidth;
            continue;
        }
        if (s.label == kLabelNoWidth) continue;
        n += s.counted;
        rrSum += s.rr * s.counted;
        atrial += s.atrialBeats;
        for (int l = 0; l < 2; ++l)
            if (HasWidth(s, l)) {
                widthSum[l] += s.width[l] * s.counted;
                widthCount[l] += s.counted;
            }
    }
    work->totalCounted = n;
    if (n == 0) return;
    const std::int64_t averageRr = rrSum / n;
    const std::int64_t p = 100 * atrial / n;
    const std::int64_t w1 = widthCount[0] ? widthSum[0] / widthCount[0] : 0;
    const std::int64_t w2 = widthCount[1] ? widthSum[1] / widthCount[1] : 0;
    for (int i = 0; i < work->count; ++i) {
        CLASS_STATS& s = work->stats[i];
        if (s.label != kUndecided || s.counted < 8) continue;
        const bool regular = s.rr > averageRr * 85 / 100 && s.width[0] < w1 + 2 && s.width[1] < w2 + 2;
        if (p > 40) {
            const bool both = s.width[0] > 0 && s.width[1] >= 1;
            const std::int64_t t = p * (both ? 80 : 70) / 100;
            const std::int64_t q = 100LL * s.atrialBeats / s.counted;
            if (p >= 61 ? q > t : (q > t && regular)) s.label = kLabelN;
        } else if (regular) {
            s.label = kLabelN;
        }
    }
}

void MarkReliable(CLASS_WORK* work, std::int64_t n) {
    const std::int64_t thousands = n / 1000;
    const std::int64_t minN = thousands > 20 ? 20 + thousands / 10 : 20;
    std::int64_t minV = n / 10000;
    if (minV < 6) minV = 5;
    for (int i = 0; i < work->count; ++i) {
        CLASS_STATS& s = work->stats[i];
        s.reliable = (s.label == kLabelN && s.counted > minN) || (s.label == kLabelV && s.counted > minV);
    }
}

void ConfirmV(CLASS_WORK* work) {
    for (int i = 0; i < work->count; ++i) {
        CLASS_STATS& s = work->stats[i];
        if (s.label != kLabelV) continue;
        const std::int64_t s1 = s.score[0], s2 = s.score[1];
        const bool keep = s1 <= 50 ? (s2 > 50 && s1 + s2 >= 71) : (s1 + s2 > 70);
        if (!keep) s.label = kUndecided;
    }
}

void EctopyScoreV(CLASS_WORK* work) {
    for (int i = 0; i < work->count; ++i) {
        CLASS_STATS& s = work->stats[i];
        if (s.label != kUndecided) continue;
        const std::int64_t s1 = s.score[0], s2 = s.score[1];
        const int pop = s.population;
        bool v = false;
        if (!HasWidth(s, 0)) {
            v = s2 > 140 && pop >= 3;
        } else if (HasWidth(s, 1)) {
            if (s1 > 120) v = pop >= 3 && s1 >= 11 && s2 >= 11;
            else v = s2 > 120 && pop > 2 && s1 > 10 && s2 > 10;
        } else {
            v = s1 > 140 && pop >= 3;
        }
        if (v) s.label = kLabelV;
    }
}

int DominantCode(const CLASS_STATS& s, int lead) {
    int best = -1;
    for (int b = 0; b < 8; ++b)
        if (s.morphology[lead][b] > 0 && (best < 0 || s.morphology[lead][b] > s.morphology[lead][best])) best = b;
    return best;
}

namespace {

// Waves compared per dominant code bin (11, 12, 21, 22, 23, 24, 31, 41): initial, main, terminal.
constexpr bool kComparedWaves[8][3] = {
    {true, false, false},  {true, true, false}, {false, true, false}, {true, true, false},
    {false, true, true},   {true, true, true},  {false, true, true},  {true, true, true},
};

bool Within(std::int64_t value, std::int64_t reference, int lowPercent, int highPercent) {
    const std::int64_t a = reference * lowPercent / 100, b = reference * highPercent / 100;
    return value >= std::min(a, b) && value <= std::max(a, b);
}

bool LeadSimilar(const CLASS_STATS& r, const CLASS_STATS& q, int l, int code) {
    const bool rHas = HasWidth(r, l), qHas = HasWidth(q, l);
    if (rHas != qHas) return true;
    if (!rHas || code < 0 || DominantCode(q, l) != code) return false;
    for (int w = 0; w < 3; ++w) {
        if (!kComparedWaves[code][w]) continue;
        if (!Within(q.waveWidth[l][w], r.waveWidth[l][w], 90, 120)) return false;
        // An inverted wave's window runs from 1.3 x to 0.8 x of its negative area.
        if (!Within(q.waveArea[l][w], r.waveArea[l][w], 80, 130)) return false;
    }
    return true;
}

}  // namespace

bool SimilarClassExists(const CLASS_WORK& work, std::uint16_t label, int r) {
    const CLASS_STATS& sr = work.stats[r];
    const int code[2] = {HasWidth(sr, 0) ? DominantCode(sr, 0) : -1, HasWidth(sr, 1) ? DominantCode(sr, 1) : -1};
    for (int q = 0; q < work.count; ++q) {
        const CLASS_STATS& sq = work.stats[q];
        if (sq.label != label || !sq.reliable) continue;
        if (LeadSimilar(sr, sq, 0, code[0]) && LeadSimilar(sr, sq, 1, code[1])) return true;
    }
    return false;
}

void SimilarityLabels(CLASS_WORK* work) {
    for (int r = 0; r < work->count; ++r) {
        CLASS_STATS& s = work->stats[r];
        if (s.label != kUndecided) continue;
        if (SimilarClassExists(*work, kLabelN, r)) s.label = kLabelN;
        else if (SimilarClassExists(*work, kLabelV, r) && (s.score[0] > 70 || s.score[1] >= 71)) s.label = kLabelV;
    }
}

void ComputeNReference(CLASS_WORK* work) {
    N_REFERENCE ref{};
    std::int64_t atrial = 0, score[2] = {0, 0}, widthSum[2] = {0, 0}, widthCount[2] = {0, 0};
    for (int i = 0; i < work->count; ++i) {
        const CLASS_STATS& s = work->stats[i];
        if (s.label != kLabelN || !s.reliable) continue;
        ref.counted += s.counted;
        atrial += s.atrialBeats;
        for (int l = 0; l < 2; ++l) {
            score[l] += s.score[l] * s.counted;
            if (HasWidth(s, l)) {
                widthSum[l] += s.width[l] * s.counted;
                widthCount[l] += s.counted;
            }
        }
    }
    if (ref.counted > 0) {
        ref.atrialPercent = 100 * atrial / ref.counted;
        for (int l = 0; l < 2; ++l) ref.score[l] = score[l] / ref.counted;
    }
    for (int l = 0; l < 2; ++l) ref.width[l] = widthCount[l] ? widthSum[l] / widthCount[l] : 0;
    work->reference = ref;
}

namespace {

struct V_PASS {
    bool needsAtrial;      // runs only when P' > 60
    std::uint16_t takes;   // N or undecided
    int minPopulation;     // pop >= this
    int atrialBelow;       // p below this (-1: any)
    int m, mb, h, l, k;
};

constexpr V_PASS kVPasses[6] = {
    {true, kLabelN, 6, 20, 3, 0, 70, 25, 10},      {false, kLabelN, 6, -1, 4, 4, 80, 35, 20},
    {true, kUndecided, 4, 20, 0, 0, 70, 25, 10},   {false, kUndecided, 4, -1, 3, 2, 80, 35, 20},
    {true, kUndecided, 1, 1, 0, 0, 90, 45, 10},    {false, kUndecided, 0, -1, 3, 3, 100, 55, 20},
};

}  // namespace

void VPasses(CLASS_WORK* work) {
    const N_REFERENCE& ref = work->reference;
    const std::int64_t A1 = ref.score[0], A2 = ref.score[1], W1 = ref.width[0], W2 = ref.width[1];
    for (const V_PASS& v : kVPasses) {
        if (v.needsAtrial && ref.atrialPercent <= 60) continue;
        for (int i = 0; i < work->count; ++i) {
            CLASS_STATS& s = work->stats[i];
            if (s.label != v.takes || s.population < v.minPopulation) continue;
            if (v.atrialBelow >= 0 && AtrialShare(s) >= v.atrialBelow) continue;
            const bool use1 = A1 < -7 && AbsWaveAreas(s, 0) >= 200 && s.width[0] >= 10;
            const bool use2 = A2 < -7 && AbsWaveAreas(s, 1) >= 200 && s.width[1] >= 10;
            const std::int64_t s1 = s.score[0], s2 = s.score[1];
            bool isV = false;
            if (use1 && use2)
                isV = s.width[0] > W1 + v.mb && s.width[1] > W2 + v.mb && s1 > v.k && s2 > v.k &&
                      ((s1 > A1 + v.h && s2 > A2 + v.l) || (s1 > A1 + v.l && s2 > A2 + v.h));
            else if (use2)
                isV = s.width[1] > W2 + v.m && s2 >= 21 && s2 > A2 + v.h;
            else if (use1)
                isV = s.width[0] > W1 + v.m && s1 >= 21 && s1 > A1 + v.h;
            if (isV) s.label = kLabelV;
        }
    }
}

void NegativeScoreN(CLASS_WORK* work) {
    for (int i = 0; i < work->count; ++i) {
        CLASS_STATS& s = work->stats[i];
        if (s.label == kUndecided && s.score[0] + s.score[1] < 0) s.label = kLabelN;
    }
}

namespace {

constexpr int kSegment = 17;

bool HasLead(const CLASS_ENTRY& c, int l) { return c.code[l] != kNoClass; }

// The smallest sum of absolute differences of r's segment against q's seven shifted
// segments, each relative to its first value; -1 when no segment lies inside the outlines.
std::int64_t OutlineDistance(const CLASS_ENTRY& r, const CLASS_ENTRY& q, int l) {
    const int rs = static_cast<int>(r.onset[l] / 2);
    if (rs + kSegment > kOutlineValues) return -1;
    const int qa = static_cast<int>(q.onset[l] / 2);
    const int s0 = qa < 7 ? 6 : qa - 6;
    std::int64_t best = -1;
    for (int k = 0; k < 7; ++k) {
        const int qs = s0 + 2 * k;
        if (qs + kSegment > kOutlineValues) break;
        std::int64_t d = 0;
        for (int i = 0; i < kSegment; ++i)
            d += std::llabs(static_cast<std::int64_t>(r.outline[l][rs + i] - r.outline[l][rs]) -
                            (q.outline[l][qs + i] - q.outline[l][qs]));
        if (best < 0 || d < best) best = d;
    }
    return best;
}

}  // namespace

NEAREST_CLASSES NearestClasses(const CLASS_WORK& work, const CLASS_ENTRY* classes, int r) {
    NEAREST_CLASSES out{};
    const CLASS_STATS& sr = work.stats[r];
    const CLASS_ENTRY& cr = classes[sr.classIndex];
    for (int l = 0; l < 2; ++l) {
        out.norm[l] = AbsWaveAreas(sr, l) + 1;
        out.n[l] = out.v[l] = -1;
    }
    for (int q = 0; q < work.count; ++q) {
        const CLASS_STATS& sq = work.stats[q];
        if (!sq.reliable || q == r || (sq.label != kLabelN && sq.label != kLabelV)) continue;
        const CLASS_ENTRY& cq = classes[sq.classIndex];
        for (int l = 0; l < 2; ++l) {
            if (!HasLead(cr, l) || !HasLead(cq, l)) continue;
            const std::int64_t distance = OutlineDistance(cr, cq, l);
            if (distance < 0) continue;
            const std::int64_t d = distance * 100 / out.norm[l];
            std::int64_t& nearest = sq.label == kLabelN ? out.n[l] : out.v[l];
            if (nearest < 0 || d < nearest) nearest = d;
        }
    }
    return out;
}

void NearestClassLabels(CLASS_WORK* work, const CLASS_ENTRY* classes) {
    const std::int64_t A1 = work->reference.score[0], A2 = work->reference.score[1];
    for (int r = 0; r < work->count; ++r) {
        CLASS_STATS& s = work->stats[r];
        if (s.label != kUndecided) continue;
        const NEAREST_CLASSES near = NearestClasses(*work, classes, r);
        const std::int64_t a = near.n[0], b = near.n[1], c1 = near.v[0], c2 = near.v[1];
        const std::int64_t s1 = s.score[0], s2 = s.score[1];
        if (s.population > 1) {
            if (((0 <= a && a <= 5 && b < 30) || (a < 30 && 0 <= b && b <= 5)) &&
                ((c1 == -1 && c2 == -1) || c1 + c2 > 40))
                s.label = kLabelN;
            else if ((s1 > 30 || s2 > 30) && ((s1 > A1 + 60 && s2 > A2 + 15) || (s1 > A1 + 15 && s2 > A2 + 60)) &&
                     ((c1 == 0 && c2 < 30) || (c1 != 0 && c1 < 30 && c2 == 0)) &&
                     ((a == -1 && b == -1) || a + b > 40))
                s.label = kLabelV;
        }
        s.nearestN = std::max<std::int64_t>(1, near.norm[1] * b + near.norm[0] * a);
        s.nearestV = std::max<std::int64_t>(1, near.norm[1] * c2 + near.norm[0] * c1);
    }
}

void DecideClassLabels(CLASS_WORK* work, CLASS_ENTRY* classes) {
    FirstNDecision(work);                     // 4
    MarkReliable(work, work->totalCounted);   // 5
    ConfirmV(work);                           // 6
    EctopyScoreV(work);                       // 7
    SimilarityLabels(work);                   // 8
    MarkReliable(work, work->totalCounted);   // 9
    ComputeNReference(work);                  // 10
    VPasses(work);                            // 11
    NegativeScoreN(work);                     // 12
    MarkReliable(work, work->reference.counted);  // 13
    NearestClassLabels(work, classes);        // 14
    for (int i = 0; i < work->count; ++i) {   // 15
        const CLASS_STATS& s = work->stats[i];
        classes[s.classIndex].newLabel = s.label == kUndecided ? kLabelUndecided : s.label;
    }
}
