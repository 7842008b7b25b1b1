// The beat decision: features of the beat, template probes, the rule chain, the ectopy
// score, the final label and the bookkeeping of the references and rings.
//   MatchBeat
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "holdrix/analysis/beats/decision_features.h"
#include "holdrix/analysis/beats/detection_channel.h"

namespace {

int Slot(int k) { return ((k % kContextSlots) + kContextSlots) % kContextSlots; }

std::int64_t Abs(std::int64_t v) { return v < 0 ? -v : v; }

// One beat into a reference: averages once more than 4 beats are in.
void TakeIntoReference(REFERENCE_SET* r, const std::int64_t values[kRefFields]) {
    ++r->count;
    for (int f = 0; f < kRefFields; ++f) {
        r->sum[f] += values[f];
        if (r->count > 32) r->sum2[f] += values[f];
    }
    if (r->count >= 64) {
        std::memcpy(r->sum, r->sum2, sizeof r->sum);
        std::memset(r->sum2, 0, sizeof r->sum2);
        r->count = 32;
    }
    if (r->count > 4)
        for (int f = 0; f < kRefFields; ++f) r->average[f] = static_cast<std::int32_t>(r->sum[f] / r->count);
}

// The stable value of a 16-entry ring: the beat's own value when enough entries are set,
// their spread is small and the value lies near their mean; else 0.
std::uint16_t StableValue(const std::uint16_t* ring, std::uint16_t value, int minCount, int maxDeviation) {
    int count = 0;
    std::int64_t sum = 0;
    for (int i = 0; i < 16; ++i)
        if (ring[i]) { ++count; sum += ring[i]; }
    if (count == 0) return 0;
    const std::int64_t mean = sum / count;
    std::int64_t dev = 0;
    for (int i = 0; i < 16; ++i)
        if (ring[i]) dev += Abs(ring[i] - mean);
    dev /= count;
    if (count >= minCount && dev <= maxDeviation && Abs(value - mean) <= 9) return value;
    return 0;
}

float OwnAreaRatio(const BEAT_CONTEXT& c) {
    const std::int64_t side = static_cast<std::int64_t>(c.initialArea) + c.terminalArea;
    if (c.mainArea == 0 || side == 0) return 1.0f;
    return static_cast<float>(Abs(c.mainArea)) / static_cast<float>(Abs(side));
}

// Mean of the non-zero ratios after the three largest and three smallest are discarded.
float NormalRatioMean(const float* ring) {
    float v[16];
    int n = 0;
    for (int i = 0; i < 16; ++i)
        if (ring[i] != 0.0f) v[n++] = ring[i];
    std::sort(v, v + n);
    float sum = 0.0f;
    for (int i = 3; i < n - 3; ++i) sum += v[i];
    return sum * 0.1f;
}

bool RatioOff(float a, float b) {
    float big, small;
    if (a > 1.0f && b > 0.0f && b < 1.0f) { big = a; small = b; }
    else if (b > 1.0f && a > 0.0f && a < 1.0f) { big = b; small = a; }
    else return false;
    return big / small > 50.0f;
}

int AreaQuotientPoints(float a, float b) {
    if (a <= 0.0f || b <= 0.0f) return 0;
    const float q = a > b ? a / b : b / a;
    static const float kSteps[] = {500, 200, 100, 50, 20, 10, 5};
    for (int i = 0; i < 7; ++i)
        if (q >= kSteps[i]) return 80 - 10 * i;
    return q > 2.0f ? 10 : 0;
}

// What one decision carries from step to step: the beat's contexts on leads 1 and 2, the
// features the rules read, and what the probes, the ST means and the score found.
struct DECISION_PASS {
    DETECTION_CHANNEL* ch;
    DECISION_STATE& d;
    const LEVEL_TABLE& lv;
    int k;
    BEAT_CONTEXT* ctx[2];
    bool usable[2];
    BEAT_FEATURES f{};
    std::int64_t stMean[2] = {0, 0};
    int previousV = 0;
    int codes[2][3] = {};
    std::uint16_t premMean = 0;
    std::int64_t score[2] = {0, 0};
};

// Step 1: the beat counter, the beat times, the ST slope means and the ventricular labels
// among the previous four beats.
void GatherTiming(DECISION_PASS& p) {
    DETECTION_CHANNEL* ch = p.ch;
    const int k = p.k;
    BEAT_FEATURES& f = p.f;
    ++p.d.beatCounter;
    f.levels = &p.lv;
    f.widthLimit = p.d.widthLimit;
    f.flutter = ch->measure.flutterState;
    const RECENT_TIMING rt = RecentTiming(*ch, k);
    f.t0 = p.ctx[0]->beatTime;
    f.t1 = rt.t1;
    f.m = rt.m;
    f.e = f.m == 0 ? 0 : f.t1 + f.m;
    f.tm1 = ch->contexts[0][Slot(k - 1)].beatTime;
    f.tm2 = ch->contexts[0][Slot(k - 2)].beatTime;
    f.tp1 = ch->contexts[0][Slot(k + 1)].beatTime;
    f.tp2 = ch->contexts[0][Slot(k + 2)].beatTime;
    for (int l = 0; l < 2; ++l) {
        std::int64_t sum = 0;
        int count = 0, sign = 0;
        bool discarded = false;
        for (int back = 1; back <= 4; ++back) {
            const BEAT_CONTEXT& c = ch->contexts[l][Slot(k - back)];
            if (!c.accepted || !(c.labelWord == kLabelN || c.labelWord == kLabelB)) continue;
            if (std::abs(c.stSlope) >= 800) continue;
            const int s = c.stSlope < 0 ? -1 : 1;
            if (sign == 0) sign = s;
            else if (s != sign) discarded = true;
            sum += c.stSlope;
            ++count;
        }
        p.stMean[l] = (discarded || count == 0) ? 0 : sum / count;
    }
    p.previousV = 0;
    for (int back = 1; back <= 4; ++back)
        if (ch->contexts[0][Slot(k - back)].labelWord & kLabelV) ++p.previousV;
}

// Step 2: the template probes through the shape-code tree; which templates are known and
// whether they dominate.
void ProbeTemplates(DECISION_PASS& p) {
    const DETECTION_CHANNEL* ch = p.ch;
    const DECISION_STATE& d = p.d;
    BEAT_FEATURES& f = p.f;
    for (int l = 0; l < 2; ++l) {
        const std::uint16_t probe[3] = {kLabelN, kLabelB, kLabelV};
        ShapeTreeLookupLabels(*p.ctx[l], p.lv, probe, 3, p.codes[l]);
    }
    auto countOf = [&](int l, int q) -> std::uint32_t {
        const int code = p.codes[l][q];
        if (code < 0 || code >= kNoTemplate || !ch->beatTables) return 0;
        return ch->beatTables->templates[l][code].count;
    };
    // The leads a template must be known on: both when both are usable, else the usable one.
    const bool probeLead[2] = {p.usable[0], p.usable[1] || !p.usable[0]};
    auto known = [&](int q) {
        bool ok = true;
        for (int l = 0; l < 2; ++l)
            if (probeLead[l] && countOf(l, q) <= 4) ok = false;
        return ok;
    };
    auto dominantBy = [&](int q) {
        if (d.beatCounter <= 160) return false;
        for (int l = 0; l < 2; ++l)
            if (countOf(l, q) > d.beatCounter / 40) return true;
        return false;
    };
    f.normalKnown = known(0);
    f.dominant = f.normalKnown && dominantBy(0);
    if (known(1) && dominantBy(1)) f.dominant = true;
    f.ventricularKnown = known(2);
    if (f.ventricularKnown && dominantBy(2)) f.dominant = true;
}

// Step 3: post-QRS deflections too close to the next beat are dropped.
void DropLatePostQrs(DECISION_PASS& p) {
    for (int l = 0; l < 3; ++l) {
        BEAT_CONTEXT& c = p.ch->contexts[l][p.k];
        if (c.postQrsPosition > 56 || p.f.tp1 - p.f.t0 < 25 || p.f.tp1 - p.f.t0 - 12 < c.postQrsFit[0]) {
            c.postQrsPosition = 0;
            c.postQrsAmplitude = 0;
            c.postQrsFit[0] = c.postQrsFit[1] = c.postQrsFit[2] = 0;
        }
    }
}

// Step 4: the post-QRS and atrial rings, their stable values and the rhythm flags.
void UpdateRhythmRings(DECISION_PASS& p) {
    DECISION_STATE& d = p.d;
    BEAT_FEATURES& f = p.f;
    for (int l = 0; l < 2; ++l) {
        DECISION_LEAD& dl = d.lead[l];
        BEAT_CONTEXT& c = *p.ctx[l];
        const std::uint16_t atrial = c.atrialDistance <= 1 ? 0 : c.atrialDistance;
        dl.fitRing[dl.fitIndex] = c.postQrsFit[0];
        dl.atrialRing[dl.fitIndex] = atrial;
        dl.fitIndex = (dl.fitIndex + 1) & 15;
        dl.stableFit = StableValue(dl.fitRing, c.postQrsFit[0], 11, 3);
        dl.stableAtrial = StableValue(dl.atrialRing, atrial, 9, 4);
        c.atrialDistanceFiltered = dl.stableAtrial;
    }
    p.premMean = static_cast<std::uint16_t>(d.prematuritySum / 16);
    f.atrialUsable = p.premMean < 11 || d.lead[0].stableAtrial != 0 || d.lead[1].stableAtrial != 0;
    f.early = f.m > 0 && f.e - f.t0 > f.m / 8;
    f.shortCoupled = (f.t0 - f.tm1) < (f.tm1 - f.tm2) && ((2 * f.tm1 - f.tm2) - f.t0) > (f.tm1 - f.tm2) / 5;
}

// Step 5: the summary of the recent beats and the area ratios of each lead.
void SummariseRecentBeats(DECISION_PASS& p) {
    for (int l = 0; l < 2; ++l) {
        const DECISION_LEAD& dl = p.d.lead[l];
        LEAD_FEATURES& lf = p.f.lead[l];
        const BEAT_CONTEXT* c = p.ctx[l];
        lf.usable = p.usable[l];
        lf.c = c;
        lf.previous = &p.ch->contexts[l][Slot(p.k - 1)];
        lf.halfDuration = c->qrsDuration / 2;
        lf.codeN = p.codes[l][0];
        lf.codeB = p.codes[l][1];
        lf.codeV = p.codes[l][2];
        lf.normal = &dl.normal;
        lf.filteredAtrial = c->atrialDistanceFiltered != 0;
        int counts[5] = {0, 0, 0, 0, 0};
        for (const RECENT_BEAT& r : dl.recent)
            if (r.morphologyClass >= 1 && r.morphologyClass <= 4) ++counts[r.morphologyClass];
        int best = 1;
        for (int cl = 2; cl <= 4; ++cl)
            if (counts[cl] > counts[best]) best = cl;
        lf.recentClass = best;
        std::int64_t area = 0;
        for (const RECENT_BEAT& r : dl.recent)
            if (r.morphologyClass == best) area += r.totalArea;
        lf.recentClassArea = counts[best] ? area / counts[best] : 0;
        lf.ratio = OwnAreaRatio(*c);
        lf.normalRatioMean = NormalRatioMean(dl.areaRatio);
        lf.ratioOff = RatioOff(lf.ratio, lf.normalRatioMean);
    }
}

// Step 7: the ectopy score of every beat decided here, whether a rule decided it or not
// (the label and reason stay the rule's). The normal references average the scores of the
// normal beats, most of which the settled-normal rule decides: the final label's
// plausibility, the class passes and the V review all expect those scores to be negative,
// and a beat left unscored would carry whatever its ring slot held last.
void ScoreEctopy(DECISION_PASS& p) {
    const BEAT_FEATURES& f = p.f;
    const std::int64_t mean = p.premMean == 0 ? 1 : p.premMean;
    for (int l = 0; l < 2; ++l) {
        const BEAT_CONTEXT& c = *p.ctx[l];
        const LEAD_FEATURES& lf = f.lead[l];
        const REFERENCE_SET& nr = p.d.lead[l].normal;
        std::int64_t s = 0;
        if (c.atrialDistanceFiltered != 0) s -= 50;
        if (f.normalKnown) s -= 20;
        if (f.ventricularKnown) s += 30;
        if (f.t0 - f.t1 > 75 && f.t1 > 0) s += 75 - (f.t0 - f.t1);
        s += AreaQuotientPoints(lf.ratio, lf.normalRatioMean);
        s += 5 * (static_cast<std::int64_t>(c.qrsWidth) - nr.average[kRefWidth]);
        // Without an expected time (after a run of rejected beats) there is no
        // prematurity to weigh: E - t0 would be minus the beat's sample number.
        if (f.e != 0) s += (f.e - f.t0) / mean;
        s += ((f.tm1 - 2 * f.t0 + f.tp1) / 2) / mean + ((2 * f.tm1 - f.tm2) - f.t0) / mean;
        s += Abs(static_cast<std::int64_t>(nr.average[kRefPostAmplitude]) - c.postQrsAmplitude);
        if (f.e != 0 && p.previousV == 0 && Abs(f.e - f.t0) < 15 && f.m < 85) {
            const std::int64_t w = f.m > 30 ? 5000 / f.m : 40;
            const std::int64_t sm = p.stMean[l];
            const bool sameSign = (c.stSlope < 0) == (sm < 0);
            // A mean slope of -9 .. 9 gives a divisor of 0: the term then adds nothing.
            if (sameSign && Abs(sm) < 88 && std::abs(c.stSlope) < 100 && sm / 10 != 0)
                s += static_cast<std::int64_t>((c.stSlope - 1.2 * static_cast<double>(sm)) * static_cast<double>(w)) /
                     (sm / 10);
            if (p.premMean < 10 && f.m > 30) s += (Abs(f.e - f.t0) - 20) * (500 / f.m);
        }
        p.score[l] = s;
        p.ctx[l]->ectopyScore = p.ctx[l]->ectopyScoreCopy = static_cast<std::int32_t>(s);
    }
}

// Step 8: the final label of a beat no rule decided, from the scores of the plausible leads.
void DecideByScore(const DECISION_PASS& p, std::uint16_t* label, int* reason) {
    const DECISION_STATE& d = p.d;
    const std::int64_t* score = p.score;
    bool plausible[2];
    for (int l = 0; l < 2; ++l)
        plausible[l] = p.usable[l] && d.lead[l].normal.average[kRefScore] <= -10 &&
                       p.ctx[l]->peakToPeak >= p.lv[L500] && p.ctx[l]->qrsWidth >= 8;
    const std::int64_t T = p.f.t0 < 3750 ? 290 : 190;
    const std::int64_t sum = score[0] + score[1];
    *label = kLabelN;
    *reason = 1;
    bool decided = false;
    if (plausible[0] && plausible[1]) {
        if (sum > T) { *label = kLabelV; *reason = 700; decided = true; }
    } else {
        if (plausible[0] && score[0] > T / 2) { *label = kLabelV; *reason = 701; decided = true; }
        if (plausible[1] && score[1] > T / 2) { *label = kLabelV; *reason = 702; decided = true; }
    }
    if (!decided && p.f.t0 > 7500 && plausible[0] && plausible[1] && !p.f.lead[0].filteredAtrial &&
        !p.f.lead[1].filteredAtrial && sum >= 151 &&
        sum - d.lead[0].normal.average[kRefScore] - d.lead[1].normal.average[kRefScore] >= 281) {
        *label = kLabelV;
        *reason = 710;
    }
}

// Step 9, by label: the decision code, the width limits and the references the beat enters.
void TakeIntoReferences(DECISION_PASS& p, std::uint16_t label) {
    DECISION_STATE& d = p.d;
    const BEAT_FEATURES& f = p.f;
    auto take = [&](int l, REFERENCE_SET* r) {
        const BEAT_CONTEXT& c = *p.ctx[l];
        std::int64_t rr = p.ch->contexts[0][Slot(p.k - 1)].measured ? f.t0 - f.tm1 : 100;
        const std::int64_t v[kRefFields] = {c.qrsDuration / 2, c.qrsWidth, c.totalArea, Abs(c.totalArea),
                                            c.postQrsAmplitude, c.ectopyScore, rr};
        TakeIntoReference(r, v);
    };
    switch (label) {
        case kLabelN:
            if (!f.flutter && (d.beatCounter < 400 || f.dominant)) {
                d.codeRing[d.codeIndex] = 0;
                const int mean = (d.lead[0].normal.average[kRefWidth] + d.lead[1].normal.average[kRefWidth]) / 2;
                const int add[4] = {3, 5, 8, 13};
                for (int i = 0; i < 4; ++i) d.widthLimit[i] = static_cast<std::uint16_t>(mean + add[i]);
                for (int l = 0; l < 2; ++l)
                    if (p.usable[l]) take(l, &d.lead[l].normal);
            }
            break;
        case kLabelV:
            d.codeRing[d.codeIndex] = 1;
            for (int l = 0; l < 2; ++l)
                if (p.usable[l]) take(l, &d.lead[l].ventricular);
            break;
        case kLabelB:
            d.codeRing[d.codeIndex] = 4;
            for (int l = 0; l < 2; ++l)
                if (p.usable[l]) take(l, &d.lead[l].blocked);
            break;
        case kLabelF: d.codeRing[d.codeIndex] = 3; break;
        case kLabelPaced: d.codeRing[d.codeIndex] = 2; break;
        default: d.codeRing[d.codeIndex] = 5; break;
    }
    d.codeIndex = static_cast<std::uint8_t>((d.codeIndex + 1) & 7);
}

// Step 9, the rings: area ratios, the recent-beat histories and the previous beat's fit.
void UpdateLeadRings(DECISION_PASS& p, std::uint16_t label) {
    for (int l = 0; l < 2; ++l) {
        DECISION_LEAD& dl = p.d.lead[l];
        if (label == kLabelN) {
            dl.areaRatio[dl.areaRatioIndex] = p.f.lead[l].ratio;
            dl.areaRatioIndex = (dl.areaRatioIndex + 1) & 15;
        }
        if (p.usable[l]) {
            const BEAT_CONTEXT& c = *p.ctx[l];
            dl.recent[dl.recentIndex] = {c.morphologyClass, c.qrsWidth, static_cast<std::uint16_t>(c.qrsDuration / 2),
                                         c.postQrsAmplitude, c.totalArea};
            dl.recentIndex = (dl.recentIndex + 1) & 15;
        }
        const BEAT_CONTEXT& prev = p.ch->contexts[l][Slot(p.k - 1)];
        dl.prevFitRing[dl.prevFitIndex] = prev.labelWord == kLabelN ? prev.postQrsFit[0] : 0;
        dl.prevFitIndex = (dl.prevFitIndex + 1) & 15;
        int positive = 0;
        std::int64_t sum = 0;
        for (std::uint16_t v : dl.prevFitRing)
            if (v > 0) { ++positive; sum += v; }
        dl.prevFitMean = positive >= 10 ? static_cast<std::int32_t>(sum / positive) : 0;
    }
}

}  // namespace

std::uint16_t MatchBeat(DETECTION_CHANNEL* ch, int k) {
    k = Slot(k);
    BEAT_CONTEXT* const l1 = &ch->contexts[0][k];
    BEAT_CONTEXT* const l2 = &ch->contexts[1][k];
    DECISION_PASS p{ch, ch->decision, ch->levels, k, {l1, l2}, {l1->labelWord != kLabelNone, l2->labelWord != kLabelNone}};
    GatherTiming(p);
    ProbeTemplates(p);
    DropLatePostQrs(p);
    UpdateRhythmRings(p);
    SummariseRecentBeats(p);

    // The rule chain; fewer than 4 beats counted decide normal without it.
    std::uint16_t label = kLabelN;
    int reason = 0;
    bool ruled = false;
    if (p.d.beatCounter < 4) {
        ruled = true;
    } else {
        reason = RunRuleChain(p.f);
        if (reason != 0) {
            ruled = true;
            label = reason == 101 ? kLabelN : kLabelV;
        }
    }
    ScoreEctopy(p);
    if (!ruled) DecideByScore(p, &label, &reason);
    l1->decisionReason = l2->decisionReason = static_cast<std::uint16_t>(reason);

    TakeIntoReferences(p, label);
    UpdateLeadRings(p, label);
    return label;
}
