// The beat check: rejection tests, prematurity and the noise usability of each lead; and
// the set-up of the run's matching state.
//   InitDecisionState, PrepareBeatTables, InitBeatMatching, RecentTiming, CheckBeat
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "holdrix/analysis/beats/decision_features.h"
#include "holdrix/analysis/beats/detection_channel.h"

namespace {

// Decides whether a detected beat is kept and which label it gets, using a ring of contexts per
// lead in which indices wrap in both directions (-1 is the last slot). PrepareBeatTables has to
// run before InitBeatMatching, which stores pointers into the resized trees. For each beat, up to
// four accepted predecessors give the expected time, the rejection tests follow, and a surviving
// beat goes to MatchBeat unless it is paced. The beat times of the next two slots are read too, so
// they must be filled in beforehand.
int Slot(int k) { return ((k % kContextSlots) + kContextSlots) % kContextSlots; }

// Both leads are marked together because later beats test only lead 1's accepted flag when they
// look for predecessors.
void Reject(BEAT_CONTEXT* a, BEAT_CONTEXT* b) {
    a->accepted = b->accepted = 0;
    a->labelWord = b->labelWord = kLabelNone;
}

}  // namespace

void InitDecisionState(DECISION_STATE* d, std::uint8_t noiseLimit1, std::uint8_t noiseLimit2) {
    // Clearing the ring and its sum together starts them in agreement, which the running update in
    // CheckBeat relies on.
    std::memset(d, 0, sizeof *d);
    // A mean normal width of 7 samples until normal beats are known.
    const std::uint16_t limits[4] = {10, 12, 15, 20};
    std::memcpy(d->widthLimit, limits, sizeof limits);
    for (DECISION_LEAD& l : d->lead) {
        for (float& r : l.areaRatio) r = 1.0f;
        l.normal.average[kRefWidth] = 7;
        l.normal.average[kRefDuration] = 7;
    }
    d->noiseLimit[0] = noiseLimit1;
    d->noiseLimit[1] = noiseLimit2;
}

void PrepareBeatTables(BEAT_TABLES* t) {
    for (int l = 0; l < 2; ++l) {
        // The resize comes first because the tree is started in the storage it provides.
        t->tree[l].resize(kTreeEntries);
        StartShapeTree(t->tree[l].data(), &t->nodeCounter[l]);
        ClearTemplateTable(t->templates[l].data());
    }
}

void InitBeatMatching(DETECTION_CHANNEL* ch, BEAT_TABLES* tables, std::uint8_t noiseLimit1, std::uint8_t noiseLimit2) {
    ch->beatTables = tables;
    InitMeasureState(&ch->measure);
    InitDecisionState(&ch->decision, noiseLimit1, noiseLimit2);
    for (int l = 0; l < 3; ++l)
        for (BEAT_CONTEXT& c : ch->contexts[l]) {
            // Lead 3 has no shape tree, and without tables no lead has one.
            c.shapeTree = (tables && l < 2) ? tables->tree[l].data() : nullptr;
            c.shapeNodeCounter = (tables && l < 2) ? &tables->nodeCounter[l] : nullptr;
            // With no slot accepted, the first beat finds no predecessors and so has no expected
            // time.
            c.measured = c.accepted = 0;
            c.labelWord = kLabelN;
            c.shapeCode = kNoTemplate;
        }
}

// Looks back four slots and skips rejected ones without looking further back. Accepted times 1000,
// 900 and 800 give m = (1000 - 800) / 2 = 100. If the slot at 900 was rejected and 700 follows
// 800, m is (1000 - 700) / 2 = 150. A single accepted beat sets t1 but leaves m at 0, which
// callers must read as no known interval.
RECENT_TIMING RecentTiming(const DETECTION_CHANNEL& ch, int k) {
    RECENT_TIMING r{};
    r.newest = r.oldest = -1;
    for (int back = 1; back <= 4; ++back) {
        const int j = Slot(k - back);
        if (!ch.contexts[0][j].accepted) continue;
        if (r.count == 0) {
            r.newest = j;
            r.t1 = ch.contexts[0][j].referenceTime;
        }
        r.oldest = j;
        ++r.count;
    }
    if (r.count > 1) r.m = (r.t1 - static_cast<std::int64_t>(ch.contexts[0][r.oldest].referenceTime)) / (r.count - 1);
    return r;
}

std::uint16_t CheckBeat(DETECTION_CHANNEL* ch, int k) {
    k = Slot(k);
    BEAT_CONTEXT* a = &ch->contexts[0][k];
    BEAT_CONTEXT* b = &ch->contexts[1][k];
    DECISION_STATE& d = ch->decision;
    const LEVEL_TABLE& lv = ch->levels;

    // 1: the accepted previous beats
    std::uint16_t sumDv[2] = {0, 0}, sumArea[2] = {0, 0}, sumSpan[2] = {0, 0};
    int n = 0;
    for (int back = 1; back <= 4; ++back) {
        const int j = Slot(k - back);
        if (!ch->contexts[0][j].accepted) continue;
        for (int l = 0; l < 2; ++l) {
            const BEAT_CONTEXT& p = ch->contexts[l][j];
            sumDv[l] = static_cast<std::uint16_t>(sumDv[l] + p.detectorValue[0]);
            sumArea[l] = static_cast<std::uint16_t>(sumArea[l] + std::abs(p.totalArea));
            sumSpan[l] = static_cast<std::uint16_t>(sumSpan[l] + static_cast<std::uint16_t>(p.windowMaximum - p.windowMinimum));
        }
        ++n;
    }
    if (n > 0)
        for (int l = 0; l < 2; ++l) {
            sumDv[l] = static_cast<std::uint16_t>(sumDv[l] / n);
            sumArea[l] = static_cast<std::uint16_t>(sumArea[l] / n);
            sumSpan[l] = static_cast<std::uint16_t>(sumSpan[l] / n);
        }
    const RECENT_TIMING rt = RecentTiming(*ch, k);
    const std::int64_t t1 = rt.t1, m = rt.m;

    // 2: expected time and prematurity
    const std::int64_t e = m == 0 ? 0 : t1 + m;
    const std::int64_t t0 = a->beatTime;
    const std::int64_t tp1 = ch->contexts[0][Slot(k + 1)].beatTime;
    const std::int64_t tp2 = ch->contexts[0][Slot(k + 2)].beatTime;
    // Relates the beat's offset from its expected time to the next beat's offset, then to the mean
    // interval. With t1 = 1000, m = 100, t0 = 1080 and tp1 = 1200, e is 1100, f is 20 / -100 x 100
    // = -20 and the prematurity is -20. The sign also depends on which side of e the next beat
    // lies. The e == tp1 case avoids a division by zero.
    float f;
    if (e == 0) f = 0.0f;
    else if (e == tp1) f = static_cast<float>((e - t0) * 100);
    else f = static_cast<float>(e - t0) / static_cast<float>(e - tp1) * 100.0f;
    const float prem = m == 0 ? 0.0f : f * 100.0f / static_cast<float>(m);
    // Converting a float outside the integer's range is undefined, so such values and non-finite
    // ones become 0.
    const std::int32_t P = std::isfinite(prem) && std::fabs(prem) < 2.0e9f ? static_cast<std::int32_t>(prem) : 0;
    a->prematurity = P;
    const std::uint16_t p = static_cast<std::uint16_t>(std::abs(P));
    const int absP = std::abs(P);

    // 3: the value for the prematurity ring
    const std::uint16_t premMean = static_cast<std::uint16_t>(d.prematuritySum / 16);
    std::uint16_t ringValue = p > 100 ? 100 : p;
    // In a steady rhythm (sum below 160, m at least 20) one strongly displaced beat enters the
    // ring as 10 and its reference time moves midway between its neighbours, so it does not
    // distort the next expected time. With t1 = 1000 and tp1 = 1200, a beat at 1060 is referenced
    // at 1100.
    if (p >= 31 && d.prematuritySum < 160 && m / 4 > 4) {
        ringValue = 10;
        a->referenceTime = b->referenceTime = static_cast<std::uint32_t>((tp1 + t1) / 2);
    }

    // 4: artefact marks
    if (a->artefactMarked) {
        // The slot's label words become kLabelNone although the caller receives kLabelArtefact,
        // and the ring is left untouched.
        Reject(a, b);
        return kLabelArtefact;
    }

    // 5: rejections
    const int noiseA = static_cast<int>(a->noiseScore[0] + a->noiseScore[1]);
    const int noiseB = static_cast<int>(b->noiseScore[0] + b->noiseScore[1]);
    const BEAT_CONTEXT& pa = ch->contexts[0][Slot(k - 1)];
    const BEAT_CONTEXT& pb = ch->contexts[1][Slot(k - 1)];
    const auto spanOf = [](const BEAT_CONTEXT* c) { return static_cast<std::uint16_t>(c->windowMaximum - c->windowMinimum); };
    // One matching test is enough. The fourth catches an extra beat between regular ones: with t1
    // = 1000 and m = 100, following beats at 1100 and 1200 give a deviation of 0, below m / 2, so
    // the beat between them is surplus if either lead has a zero detector value.
    bool reject = false;
    if (a->peakToPeak < lv[L50] && b->peakToPeak < lv[L50]) reject = true;
    else if (a->detectorValue[0] == 0 && ((sumDv[0] > lv[L200] && absP > 50) || noiseB > d.noiseLimit[1])) reject = true;
    else if (b->detectorValue[0] == 0 && ((sumDv[1] > lv[L200] && absP > 50) || noiseA > d.noiseLimit[0])) reject = true;
    else if (m > 0 && premMean >= 10 && std::llabs(tp1 - m - t1) + std::llabs(tp2 - 2 * m - t1) < m / 2 &&
             (a->detectorValue[0] == 0 || b->detectorValue[0] == 0))
        reject = true;
    else if (m > 0 && t0 < 7500 && t0 - t1 < 52 &&
             ((a->qrsWidth > 22 && pa.qrsWidth < 10) || (b->qrsWidth > 22 && pb.qrsWidth < 10)))
        reject = true;
    else if (m > 0) {
        // The closeness limits are tighter for fast rhythms. At m = 50 a beat 30 after its
        // predecessor passes the second test, while at m = 60 it falls under 37 and is rejected if
        // both spans are below their averages and the prematurity exceeds 20.
        const int nextLimit = m < 57 ? 25 : 31;
        const int prevLimit = m < 57 ? 25 : 37;
        if ((tp1 - t0 < nextLimit && absP > 20) ||
            (t0 - t1 < prevLimit && spanOf(a) < sumSpan[0] && spanOf(b) < sumSpan[1] && absP > 20))
            reject = true;
    }
    if (reject) {
        Reject(a, b);
        return kLabelNone;
    }

    // 6: the prematurity ring
    d.prematuritySum = static_cast<std::uint16_t>(d.prematuritySum - d.prematurityRing[d.prematurityIndex] + ringValue);
    d.prematurityRing[d.prematurityIndex] = ringValue;
    d.prematurityIndex = (d.prematurityIndex + 1) & 15;

    // 7: noise usability of each lead
    const bool usableA = noiseA <= d.noiseLimit[0];
    const bool usableB = noiseB <= d.noiseLimit[1];
    // One usable lead is enough to keep the beat, and then both leads are marked accepted.
    if (!usableA && !usableB) {
        Reject(a, b);
        return kLabelNone;
    }
    a->accepted = b->accepted = 1;
    // The decision reads a label word of 1023 as an excluded lead; a usable lead starts
    // from the normal label whatever its slot held from an earlier beat.
    a->labelWord = usableA ? kLabelN : kLabelNone;
    b->labelWord = usableB ? kLabelN : kLabelNone;
    std::uint16_t result;
    if (a->paced) result = kLabelPaced;
    else result = MatchBeat(ch, k);
    // A noisy lead keeps kLabelNone even though the beat as a whole returns a label.
    if (usableA) a->labelWord = result;
    if (usableB) b->labelWord = result;
    return result;
}
