// Beat measurement of one lead and its pre- and post-steps.
//   InitMeasureState, CollectPaceSpikes, CheckArtefactMarks, MeasureBeat,
//   MeasureValleyDepth, UpdateFlutterState
//
// Window indexes: two a sample, index 2k - 1 holding the sample k - 25 after R (so index
// 49 is R); a window index i lies i / 2 - 25 samples after R.
#include "holdrix/analysis/beats/beat_measurement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "holdrix/analysis/beats/detection_channel.h"

namespace {

struct LEAD_VIEW {
    const std::uint16_t* raw;
    const std::uint16_t* detector;
    const std::uint16_t* baseline;
    std::uint16_t r;  // ring position of R
    int Raw(int offset) const { return raw[(r + offset) & kRingMask]; }
    // Mean of 4 raw samples from `offset` samples after R.
    int Mean4(int offset) const { return (Raw(offset) + Raw(offset + 1) + Raw(offset + 2) + Raw(offset + 3)) / 4; }
};

std::uint16_t U16(long v) { return static_cast<std::uint16_t>(v); }

constexpr int kRIndex = 49;               // the window index holding R
constexpr int kQtUnitsPerSample = 4;      // 2-ms units in a sample of 8 ms (125/s)
constexpr int kPostQrsFirstIndex = 4;     // search indexes 0..3: the ST slope, no wave of its own
constexpr int kPostQrsLastRawIndex = 86;  // raw samples counted from R - 25

int SampleOfIndex(int index) { return index / 2 - 25; }

// Steps 1 and 2: the levelled, clipped and smoothed window.
void BuildWindow(const LEAD_VIEW& v, std::int32_t* window) {
    const int b0 = v.baseline[(v.r - 25) & kRingMask];
    const int b1 = v.baseline[(v.r + 25) & kRingMask];
    int s[50];
    for (int k = 0; k < 50; ++k) {
        const int c = static_cast<int>(static_cast<float>(k * (b0 - b1)) * 0.02f) + 255 - (b0 + b1) / 2;
        s[k] = std::clamp(v.Raw(k - 25) + c, 2, 510);
    }
    std::int32_t w[kWindowSize];
    for (int k = 1; k <= 49; ++k) {
        w[2 * k - 2] = (s[k - 1] + s[k]) / 2;
        w[2 * k - 1] = s[k];
    }
    // The two indexes past the last sample hold the last sample.
    w[98] = w[99] = s[49];
    // Running 5-value mean of the unsmoothed values; before the start the first stands in.
    std::int32_t sum = 4 * w[0];
    for (int i = 0; i < kWindowSize; ++i) {
        sum += w[i];
        window[i] = sum / 5;
        sum -= (i >= 4 ? w[i - 4] : w[0]);
    }
}

// Step 3: the search range around R from the detector signal.
void SearchRange(const LEAD_VIEW& v, int* lo, int* hi) {
    const int limit = v.detector[v.r] / 4 + 1;
    int left = 1, right = 1;
    while (left < 20 && v.detector[(v.r - left) & kRingMask] >= limit) ++left;
    while (right < 20 && v.detector[(v.r + right) & kRingMask] >= limit) ++right;
    *lo = 50 - 2 * left;
    *hi = 50 + 2 * right;
}

// Onset (dir -1) or offset (dir +1) search from slope index `from` on the signed window
// W = sign x window: steps while the signal keeps rising towards the slope (in time
// order), then looks up to 10 steps on for a second steep stretch, then, when no value met
// lay beyond the baseline on the far side, goes on while the slope stays above a sixth.
int EdgeSearch(const std::int32_t* window, int sign, int from, int dir, std::int32_t baseline) {
    auto W = [&](int i) { return sign * window[i]; };
    // The rise towards the slope point, in time order, measured over two indexes.
    auto diff = [&](int i) { return dir < 0 ? W(i + 1) - W(i - 1) : W(i - 1) - W(i + 1); };
    auto stepOk = [&](int i) { return dir < 0 ? W(i) > W(i - 1) : W(i) > W(i + 1); };
    auto inRange = [&](int i) { return dir < 0 ? i >= 10 : i <= 90; };
    const int d = diff(from);
    const int quarter = d / 4 + 1;
    const int sixth = d / 6 + 1;
    bool beyond = false;
    auto run = [&](int i) {
        for (;;) {
            if (W(i) < sign * baseline) beyond = true;
            if (!inRange(i) || diff(i) < quarter || !stepOk(i)) return i;
            i += dir;
        }
    };
    int edge = run(from);
    for (int k = 1; k <= 10; ++k) {
        const int j = edge + dir * k;
        if (!inRange(j)) break;
        if (W(j) < sign * baseline) beyond = true;
        if (diff(j) > quarter) {
            edge = run(j);
            break;
        }
    }
    if (!beyond)
        while (inRange(edge) && diff(edge) >= sixth && stepOk(edge)) edge += dir;
    return edge;
}

// Area of a part beyond the baseline level: from one index before it to one after it,
// continued while the window stays beyond the level (up to index 94).
std::int32_t PartArea(const std::int32_t* window, int sign, int start, int end, std::int32_t baseline) {
    std::int32_t area = 0;
    auto beyond = [&](int i) { return sign * (window[i] - baseline) > 0; };
    int i = std::max(0, start - 1);
    for (; i <= std::min(end + 1, kWindowSize - 1); ++i)
        if (beyond(i)) area += window[i] - baseline;
    for (; i <= 94 && beyond(i); ++i) area += window[i] - baseline;
    return area;
}

// The local difference of the wave searches, over the same five indexes as the steepest
// slopes, centred on i.
int Slope5(const std::int32_t* w, int i) { return w[std::min(i + 2, kWindowSize - 1)] - w[std::max(i - 3, 0)]; }

struct WAVE {
    bool found;
    int start, end;
    std::uint16_t width;
    std::int32_t area;
};

}  // namespace

void InitMeasureState(MEASURE_STATE* m) { std::memset(m, 0, sizeof *m); }

void CollectPaceSpikes(DETECTION_CHANNEL* ch, std::uint16_t ringPos, std::uint16_t /*secondPos*/,
                       std::uint32_t beatTime) {
    MEASURE_STATE& m = ch->measure;
    if (!ch->spikeSwitch) return;
    m.spikeCount = 0;
    m.spikeFlag = 0;
    const std::uint16_t from = m.lastSpikeRingPos;
    const std::uint16_t to = (ringPos + 25) & kRingMask;
    const int span = (to - from) & kRingMask;
    for (int k = 0; k < span; ++k) {
        const std::uint16_t p = (from + k) & kRingMask;
        if ((ch->rings.flags[p] & 1) && m.spikeCount < kMaxSpikes) {
            m.spikeIndex[m.spikeCount] = p;
            m.spikeTime[m.spikeCount] = beatTime - static_cast<std::uint32_t>(span) + static_cast<std::uint32_t>(k) + 25;
            ++m.spikeCount;
            m.spikeFlag = 1;
        }
    }
    m.lastSpikeRingPos = ringPos;
}

void CheckArtefactMarks(DETECTION_CHANNEL* ch, std::uint16_t ringPos, std::uint16_t /*secondPos*/) {
    MEASURE_STATE& m = ch->measure;
    m.artefactFlag = 0;
    if (!ch->spikeSwitch) return;
    for (int k = 0; k < 25; ++k)
        if (ch->rings.flags[(ringPos - 250 + 15 * k) & kRingMask] & 0x8000) m.artefactFlag = 1;
}

namespace {

// What one lead's measurement carries from step to step: the lead's rings, the context
// being filled, and the indexes and slopes the later steps read.
struct MEASURE_PASS {
    const LEAD_VIEW& v;
    BEAT_CONTEXT* c;
    std::int32_t* w;
    const LEVEL_TABLE& lv;
    MEASURE_LEAD_STATE& ls;
    std::uint32_t beatTime;
    int maxI = 0, minI = 0, riseI = 0, fallI = 0;
    std::int32_t rise = 0, fall = 0;
    bool upright = false;
    int sign = 1, onFrom = 0, offFrom = 0;
    int onset = 0, offset = 0, mainWidth = 0;
};

// Steps 3 and 4: the search range, its extremes and steepest slopes.
void FindExtremesAndSlopes(MEASURE_PASS& p) {
    BEAT_CONTEXT* c = p.c;
    const std::int32_t* w = p.w;
    int lo, hi;
    SearchRange(p.v, &lo, &hi);
    int maxI = lo, minI = lo, riseI = lo, fallI = lo;
    std::int32_t rise = w[lo + 4] - w[lo - 1], fall = rise;
    for (int i = lo; i <= hi; ++i) {
        if (w[i] > w[maxI]) maxI = i;
        if (w[i] < w[minI]) minI = i;
        const std::int32_t s = w[i + 4] - w[i - 1];
        if (s > rise) { rise = s; riseI = i; }
        if (s < fall) { fall = s; fallI = i; }
    }
    c->windowMaximum = w[maxI];
    c->windowMinimum = w[minI];
    c->maximumIndex = U16(maxI);
    c->minimumIndex = U16(minI);
    c->steepestRise = rise;
    c->steepestFall = fall;
    c->steepestRiseIndex = U16(riseI);
    c->steepestFallIndex = U16(fallI);
    c->peakToPeak = U16(w[maxI] - w[minI]);
    p.maxI = maxI;
    p.minI = minI;
    p.riseI = riseI;
    p.fallI = fallI;
    p.rise = rise;
    p.fall = fall;
}

// Step 5: the baseline level, the flattest stretch before the steeper slope.
void FindBaselineLevel(MEASURE_PASS& p) {
    BEAT_CONTEXT* c = p.c;
    const std::int32_t* w = p.w;
    const int m = std::min(p.riseI, p.fallI);
    if (m < 16) {
        c->baselineLevel = 255;
        c->baselineIndex = U16(m);
        return;
    }
    const int tries = m >= 41 ? 15 : std::min(15, (m - 10) / 2 - 1);
    std::int32_t bestSum = -1, bestMean = 255;
    int bestIndex = m;
    for (int t = 0, j = m; t < tries; ++t, j -= 2) {
        const std::int32_t mean = (w[j] + w[j - 2] + w[j - 4] + w[j - 6] + w[j - 8]) / 5;
        std::int32_t sum = 0;
        for (int q = 0; q <= 8; q += 2) sum += std::abs(w[j - q] - mean);
        if (bestSum < 0 || sum < bestSum) {
            bestSum = sum;
            bestMean = mean;
            bestIndex = j - 5;
        }
        if (sum < 6) break;
    }
    c->baselineLevel = bestMean;
    c->baselineIndex = U16(bestIndex);
}

// Step 6: onset and offset of the main wave, their times and values, and its extreme.
void FindOnsetAndOffset(MEASURE_PASS& p) {
    BEAT_CONTEXT* c = p.c;
    const LEAD_VIEW& v = p.v;
    const std::int32_t bl = c->baselineLevel;
    p.upright = p.riseI < p.fallI;
    p.sign = p.upright ? 1 : -1;
    p.onFrom = p.upright ? p.riseI : p.fallI;
    p.offFrom = p.upright ? p.fallI : p.riseI;
    p.onset = EdgeSearch(p.w, p.sign, p.onFrom, -1, bl);
    p.offset = EdgeSearch(p.w, p.sign, p.offFrom, +1, bl);
    p.mainWidth = std::max(0, (p.offset - p.onset) / 2);
    const int onset = p.onset, offset = p.offset;
    auto timeOf = [&](int index) { return p.beatTime + static_cast<std::uint32_t>(SampleOfIndex(index)); };
    c->onsetTime = timeOf(onset);
    c->offsetTime = timeOf(offset);
    c->onsetValue = static_cast<std::uint32_t>(v.Raw(SampleOfIndex(onset)));
    c->offsetValue = static_cast<std::uint32_t>(v.Raw(SampleOfIndex(offset)));
    int best = v.Raw(SampleOfIndex(onset)), bestK = 0;
    for (int k = 1; k < p.mainWidth; ++k) {
        const int x = v.Raw(SampleOfIndex(onset) + k);
        if (p.upright ? x > best : x < best) { best = x; bestK = k; }
    }
    c->extremeValue = static_cast<std::uint32_t>(best);
    c->extremeTime = c->onsetTime + static_cast<std::uint32_t>(bestK);
}

// Step 7, first half: the waves of the opposite sign before the onset and after the offset.
void FindSideWaves(const MEASURE_PASS& p, WAVE* before, WAVE* after) {
    const std::int32_t* w = p.w;
    const std::int32_t bl = p.c->baselineLevel;
    const int sign = p.sign, onset = p.onset, offset = p.offset;
    const int quarterSlope = std::min(std::abs(p.rise), std::abs(p.fall)) / 4;
    if (onset > 15) {
        const int stop =
            std::max({5, static_cast<int>(p.c->baselineIndex), p.onFrom <= 10 ? 5 : p.onFrom - 10});
        // The onset sits at the turning point of a wave before it: pass up to 4 indexes of
        // it before the wave's own slope must show.
        auto steep = [&](int i) { return sign * Slope5(w, i) < -quarterSlope; };
        int i = onset, turn = 0;
        while (turn < 4 && i - 1 > stop && !steep(i - 1)) { --i; ++turn; }
        const int slopeStart = i;
        while (i - 1 > stop && steep(i - 1)) --i;
        if (i < slopeStart) *before = {true, i, onset, U16((onset - i) / 2), PartArea(w, -sign, i, onset, bl)};
    }
    if (offset < 80) {
        const int stop = std::min({95, p.offFrom + 22, 85});
        auto steep = [&](int i) { return sign * Slope5(w, i) > quarterSlope; };
        int i = offset, turn = 0;
        while (turn < 4 && i + 1 < stop && !steep(i + 1)) { ++i; ++turn; }
        const int slopeStart = i;
        while (i + 1 < stop && steep(i + 1)) ++i;
        if (i > slopeStart) *after = {true, offset, i, U16((i - offset) / 2), PartArea(w, -sign, offset, i, bl)};
    }
}

// Step 7, second half: areas, widths, morphology class and code.
void ClassifyMorphology(MEASURE_PASS& p) {
    BEAT_CONTEXT* c = p.c;
    WAVE before{}, after{};
    FindSideWaves(p, &before, &after);
    const std::int32_t mainArea = PartArea(p.w, p.sign, p.onset, p.offset, c->baselineLevel);
    const int mainWidth = p.mainWidth;
    c->initialWidth = c->mainWidth = c->terminalWidth = 0;
    c->initialArea = c->mainArea = c->terminalArea = 0;
    if (p.upright) {
        c->morphologyClass = 2;
        c->mainWidth = U16(mainWidth);
        c->mainArea = mainArea;
        if (before.found) { c->initialWidth = before.width; c->initialArea = before.area; }
        if (after.found) { c->terminalWidth = after.width; c->terminalArea = after.area; }
        c->qrsWidth = U16(mainWidth);
        c->totalArea = mainArea;
    } else {
        if (!before.found) {
            // The negative wave opens the complex: it is the initial wave (the one the
            // class comparisons of codes 11 and 12 read), and a positive wave after it
            // takes the main wave's fields.
            c->morphologyClass = 1;
            c->initialWidth = U16(mainWidth);
            c->initialArea = mainArea;
            if (after.found) { c->mainWidth = after.width; c->mainArea = after.area; }
        } else if (!after.found) {
            c->morphologyClass = 3;
            c->mainWidth = before.width;
            c->mainArea = before.area;
            c->terminalWidth = U16(mainWidth);
            c->terminalArea = mainArea;
        } else {
            c->morphologyClass = 4;
            c->mainWidth = U16(mainWidth);
            c->mainArea = mainArea;
            c->initialWidth = before.width;
            c->initialArea = before.area;
            c->terminalWidth = after.width;
            c->terminalArea = after.area;
        }
        c->qrsWidth = U16(mainWidth);
        c->totalArea = mainArea;
    }
    switch (c->morphologyClass) {
        case 1: c->morphologyCode = c->mainArea == 0 ? 11 : 12; break;
        case 2:
            c->morphologyCode = c->initialArea == 0 ? (c->terminalArea == 0 ? 21 : 23) : (c->terminalArea == 0 ? 22 : 24);
            break;
        case 3: c->morphologyCode = 31; break;
        case 4: c->morphologyCode = 41; break;
        default: c->morphologyCode = 51; break;
    }
}

// Step 8: template samples around the dominant extreme.
void CopyTemplateSamples(const MEASURE_PASS& p) {
    BEAT_CONTEXT* c = p.c;
    const int extreme = c->morphologyClass == 2 ? p.maxI : p.minI;
    const int first = (extreme + 1) / 2 - 25 - 25;
    for (int k = 0; k < kTemplateSamples; ++k) c->templateSamples[k] = U16(p.v.Raw(first + k));
}

// Step 9: J index, ST position and the sanity of the onset index.
void FindJIndex(MEASURE_PASS& p) {
    BEAT_CONTEXT* c = p.c;
    const std::int32_t* w = p.w;
    const LEVEL_TABLE& lv = p.lv;
    const int offset = p.offset;
    const int s = std::min(std::abs(p.rise), std::abs(p.fall));
    const int limit = s > lv[L1000] ? s / 8 : s > lv[L700] ? s / 6 : s > lv[L400] ? s / 4 : s / 2;
    const int level = (limit + 1) / 2 + 1;
    int j = offset + 2;
    bool dropped = false;
    for (int i = std::min(offset + 15, 97); i >= std::max(offset, 5); --i) {
        const int diff = std::abs(w[i] - w[i - 5]);
        if (!dropped) {
            if (diff < level) dropped = true;
        } else if (diff > level) {
            j = i;
            break;
        }
    }
    c->jIndex = U16(j);
    c->stPosition = static_cast<std::uint8_t>(j >= 51 ? (j - 50) / 2 : 0);
    if (p.onset < 12 || p.onset > 30000) {
        p.onset = 13;
        p.offset = 35;
    }
    c->onsetIndex = U16(p.onset);
    c->offsetIndex = U16(p.offset);
    c->qrsDuration = U16(std::max(0, p.offset - p.onset));
}

// Step 10: isoelectric level at the flattest of four points before the onset.
void FindIsoelectricLevel(const MEASURE_PASS& p) {
    BEAT_CONTEXT* c = p.c;
    const LEAD_VIEW& v = p.v;
    int bestIndex = p.onset - 4, bestDiff = -1;
    for (int k = 1; k <= 4; ++k) {
        const int idx = p.onset - 4 * k;
        const int x = SampleOfIndex(idx);
        const int diff = std::abs(v.Raw(x + 3) - v.Raw(x));
        if (bestDiff < 0 || diff < bestDiff) { bestDiff = diff; bestIndex = idx; }
    }
    c->isoelectricLevel = v.Mean4(SampleOfIndex(bestIndex));
    c->preQrsPosition = static_cast<std::uint8_t>(bestIndex < 50 ? (50 - bestIndex) / 2 : 0);
}

// Step 11: polarity and ST slope.
void MeasurePolarityAndStSlope(const MEASURE_PASS& p) {
    BEAT_CONTEXT* c = p.c;
    const std::int32_t* w = p.w;
    const int maxI = p.maxI, minI = p.minI;
    const int centre = (p.onset + p.offset) / 2;
    c->polarity = std::abs(maxI - centre) < std::abs(minI - centre) ? 1 : 0;
    const int x = c->polarity ? maxI : minI;
    const int dsign = c->polarity ? 1 : -1;  // the opposite slope after the extreme falls for a maximum
    auto slope = [&](int i) { return w[std::min(i + 4, kWindowSize - 1)] - w[std::max(i - 1, 0)]; };
    // After the extreme: steepest falling (for a maximum) slope within 8 steps, then half.
    int a = x, sa = 0;
    for (int i = x + 1; i <= std::min(x + 8, 86); ++i)
        if (-dsign * slope(i) > sa) { sa = -dsign * slope(i); a = i; }
    int b = a;
    while (b < 86 && -dsign * slope(b) > sa / 2) ++b;
    // Before the extreme: steepest rising slope within 8 steps, then half.
    int a2 = x, sb = 0;
    for (int i = x - 1; i >= std::max(x - 8, 14); --i)
        if (dsign * slope(i) > sb) { sb = dsign * slope(i); a2 = i; }
    int b2 = a2;
    while (b2 > 14 && dsign * slope(b2) > sb / 2) --b2;
    c->stSlope = 4 * (b - b2) * (c->polarity ? 1 : -1);
}

// Step 12: the atrial-activity distance and the lead's ring of distances.
void MeasureAtrialDistance(MEASURE_PASS& p) {
    BEAT_CONTEXT* c = p.c;
    const LEAD_VIEW& v = p.v;
    const LEVEL_TABLE& lv = p.lv;
    MEASURE_LEAD_STATE& ls = p.ls;
    const std::uint32_t beatTime = p.beatTime;
    const std::int32_t iso = c->isoelectricLevel;
    c->atrialDistance = 1;
    if (c->detectorValue[2] <= lv[L400]) {
        const int base = p.onset / 2 - 75;  // samples after R of search position 0
        auto mean5 = [&](int j) { int s = 0; for (int q = -2; q <= 2; ++q) s += v.Raw(base + j + q); return s / 5; };
        auto mean17 = [&](int j) { int s = 0; for (int q = -8; q <= 8; ++q) s += v.Raw(base + j + q); return s / 17; };
        auto dev = [&](int j) { return std::abs(mean5(j) - mean17(j)); };
        const int meanDistance = static_cast<int>(ls.atrialSum / 16);
        int start = meanDistance >= 34 ? 1 : 34 - meanDistance;
        if (ls.lastPostQrsTime != 0) {
            const std::int64_t baseTime = static_cast<std::int64_t>(beatTime) + base;
            const std::int64_t ahead = static_cast<std::int64_t>(beatTime) - ls.lastPostQrsTime;
            if (ahead >= 0 && ahead < 125) start = std::max<std::int64_t>(start, ls.lastPostQrsTime - baseTime + 1);
        }
        int flat = -1;
        for (int j = std::max(start, 0); j < 50; ++j) {
            const int m5 = mean5(j);
            bool ok = std::abs(m5 - iso) <= lv[L150] && dev(j) <= lv[L40] && dev(j - 1) <= lv[L40];
            for (int q = 1; ok && q <= 4; ++q) ok = std::abs(mean5(j + q) - m5) <= lv[L20];
            if (ok) { flat = j; break; }
        }
        if (flat > 0 && flat < 40) {
            int last = flat;
            while (last + 1 < 44 && dev(last + 1) <= lv[L40]) ++last;
            int bestPos = flat, bestDev = -1;
            for (int j = flat; j <= last; ++j)
                if (dev(j) > bestDev) { bestDev = dev(j); bestPos = j; }
            int distance = 50 - bestPos;
            if (distance >= 2 && distance <= 7) distance = 1;
            const std::int64_t posTime = static_cast<std::int64_t>(beatTime) + base + bestPos;
            // A position less than 15 samples after the previous beat's post-QRS deflection
            // still belongs to that deflection. Atrial activity lies well after it: dropping
            // the positions 15 samples or more after it instead would keep only those on the
            // deflection and lose the P wave of every beat that follows a T wave.
            if (ls.lastPostQrsTime != 0 && posTime - ls.lastPostQrsTime < 15) distance = 1;
            c->atrialDistance = U16(distance);
        }
    }
    if (c->atrialDistance > 1) {
        ls.atrialSum = ls.atrialSum - ls.atrialRing[ls.atrialIndex] + c->atrialDistance;
        ls.atrialRing[ls.atrialIndex] = c->atrialDistance;
        ls.atrialIndex = (ls.atrialIndex + 1) & 15;
    }
}

// Step 13, the line fits: where the deflection's return meets the reference level, and the
// QT it gives. `at` is the deflection in samples after R, `bestIdx` its search index.
void FitPostQrsLines(const MEASURE_PASS& p, int ref, int at, int bestIdx) {
    BEAT_CONTEXT* c = p.c;
    const LEAD_VIEW& v = p.v;
    // The deflection returns towards the reference: its steepest 5-sample slope
    // back within 12 samples, and where that slope has fallen to a quarter.
    const int back = v.Raw(at) > ref ? -1 : 1;
    auto slope5 = [&](int x) { return back * (v.Raw(x + 4) - v.Raw(x)); };
    int steep = at, steepVal = 0;
    for (int k = 0; k < 12; ++k)
        if (slope5(at + k) > steepVal) { steepVal = slope5(at + k); steep = at + k; }
    int end = steep;
    while (end < steep + 12 && slope5(end) * 4 > steepVal) ++end;
    // Least-squares line over `count` raw samples from `first` samples after R;
    // where it meets the reference level, in samples after R (false: a flat or
    // degenerate line, which meets nothing).
    auto crossing = [&](int first, int count, double* at) {
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (int k = 0; k < count; ++k) {
            const double x = first + k, y = v.Raw(first + k);
            sx += x; sy += y; sxx += x * x; sxy += x * y;
        }
        const double den = count * sxx - sx * sx;
        if (den == 0) return false;
        const double slope = (count * sxy - sx * sy) / den;
        if (slope == 0) return false;
        *at = (ref - (sy - slope * sx) / count) / slope;
        return true;
    };
    // The steep line of the return: the line of the five samples of its steepest
    // slope, where it meets the reference level.
    double end5 = 0, end3 = 0;
    // The three results are kept together, for a deflection that stands clear of the
    // start of its search (search index 4 on: the first four samples are the ST slope)
    // and ends by raw sample 86 counted from R - 25, where the window's samples start
    // (61 samples after R), whose middle three steep samples make a line too (a step
    // between flat samples has no end of its own), and whose end lies after R.
    const bool ok = steepVal > 0 && bestIdx >= kPostQrsFirstIndex && end + 25 <= kPostQrsLastRawIndex &&
                    crossing(steep, 5, &end5) && end5 >= 1 && end5 < 256 && crossing(steep + 1, 3, &end3);
    if (!ok) return;
    // 1: the end of the deflection (the T wave's end) in whole samples after R,
    //    the position the decision holds against the next beat;
    c->postQrsFit[0] = U16(static_cast<long>(end5));
    // 2: QT in whole samples (8 ms), from the onset time to the whole sample of
    //    the end, so that R + result 1 - result 2 gives back the onset time;
    const long qtSamples = static_cast<long>(end5) - SampleOfIndex(p.onset);
    // 3: in 2-ms units, to a quarter of a sample. The running mean centres window
    //    index i on index i - 2, so the onset lies (onset - 51) / 2 samples after
    //    R (index 49 holds R).
    const double qt = (end5 - (p.onset - kRIndex - 2) / 2.0) * kQtUnitsPerSample;
    if (qtSamples > 0 && qtSamples < 256 && qt >= 1 && qt < 32768) {
        c->postQrsFit[1] = U16(qtSamples);
        c->postQrsFit[2] = U16(static_cast<long>(qt));
    } else {
        c->postQrsFit[0] = 0;
    }
}

// Step 13: the post-QRS deflection, its amplitude and the lead's last post-QRS time.
void MeasurePostQrsDeflection(MEASURE_PASS& p) {
    BEAT_CONTEXT* c = p.c;
    const LEAD_VIEW& v = p.v;
    c->postQrsPosition = 0;
    c->postQrsAmplitude = 0;
    c->postQrsFit[0] = c->postQrsFit[1] = c->postQrsFit[2] = 0;
    const int refStart = p.offset / 2 - 22;
    const int ref = (v.Raw(refStart) + v.Raw(refStart + 1) + v.Raw(refStart + 2) + v.Raw(refStart + 3) +
                     v.Raw(refStart + 4)) / 5;
    const int x0 = p.offset / 2 - 13;
    int bestIdx = -1, bestDev = p.lv[L100];
    for (int idx = 0; idx < 25; ++idx) {
        const int dv = std::abs(v.Raw(x0 + idx) - ref);
        if (dv > bestDev) { bestDev = dv; bestIdx = idx; }
    }
    if (bestIdx < 0) {
        p.ls.lastPostQrsTime = 0;
        return;
    }
    const int at = x0 + bestIdx;  // samples after R
    c->postQrsPosition = U16(bestIdx + 12);
    c->postQrsAmplitude = v.Raw(at) - c->isoelectricLevel;
    p.ls.lastPostQrsTime = p.beatTime + static_cast<std::uint32_t>(at);
    FitPostQrsLines(p, ref, at, bestIdx);
}

// Step 14: PR, pre-onset and ST levels.
void MeasureLevels(const MEASURE_PASS& p) {
    BEAT_CONTEXT* c = p.c;
    c->prLevel = p.v.Mean4((p.onset - 14) / 2 - 27);
    c->preOnsetLevel = p.v.Mean4((p.onset - 2) / 2 - 27);
    for (int k = 0; k < kStLevels; ++k) c->stLevels[k] = p.v.Mean4(SampleOfIndex(44 + 2 * c->stPosition + 6 * k));
}

}  // namespace

void MeasureBeat(DETECTION_CHANNEL* ch, std::uint16_t ringPos, std::uint16_t /*secondPos*/, std::uint32_t beatTime,
                 BEAT_CONTEXT* c) {
    const int lead = std::clamp(c->leadNumber - 1, 0, 2);
    const LEAD_VIEW v{ch->rings.raw[lead], ch->contextsReadAlt ? ch->rings.alt[lead] : ch->rings.qrs[lead],
                      ch->rings.baseline[lead], static_cast<std::uint16_t>(ringPos & kRingMask)};
    MEASURE_PASS p{v, c, c->window, ch->levels, ch->measure.lead[lead], beatTime};

    // The slot last held the beat eight back: a beat that never reaches the decision
    // (rejected, artefact-marked or paced) must not keep that beat's filtered atrial
    // distance, which the result file stores as its own.
    c->decisionReason = 0;
    c->atrialDistanceFiltered = 0;
    BuildWindow(v, p.w);
    FindExtremesAndSlopes(p);
    FindBaselineLevel(p);
    FindOnsetAndOffset(p);
    ClassifyMorphology(p);
    CopyTemplateSamples(p);
    FindJIndex(p);
    FindIsoelectricLevel(p);
    MeasurePolarityAndStSlope(p);
    MeasureAtrialDistance(p);
    MeasurePostQrsDeflection(p);
    MeasureLevels(p);

    // The channel's flags
    c->paced = ch->measure.spikeFlag;
    c->artefactMarked = ch->measure.artefactFlag;
}

void MeasureValleyDepth(DETECTION_CHANNEL* ch, int slot) {
    const int prevSlot = (slot + kContextSlots - 1) % kContextSlots;
    for (int lead = 0; lead < 2; ++lead) {
        BEAT_CONTEXT& cur = ch->contexts[lead][slot];
        const BEAT_CONTEXT& prev = ch->contexts[lead][prevSlot];
        if (ch->detector.altMode) {
            cur.valleyDepth = 3;
            continue;
        }
        const std::uint32_t interval = cur.beatTime - prev.beatTime;
        // The interval + 1 as a 16-bit value; 0 (an interval of 65535 modulo 65536) is
        // taken as 65536 so the depth stays defined.
        std::uint32_t divisor = static_cast<std::uint16_t>(interval + 1);
        if (divisor == 0) divisor = 65536;
        if (cur.onsetTime == 0 || prev.onsetTime == 0) {
            cur.valleyDepth = U16(10010 / divisor);
            continue;
        }
        const int ppSum = cur.peakToPeak + prev.peakToPeak;
        auto slopeOf = [](double x0, double y0, double x1, double y1, double* k) {
            if (x1 == x0) return false;
            *k = (y1 - y0) / (x1 - x0);
            return true;
        };
        // The rising line of the current beat, onset to extreme; times relative to it.
        const double cx0 = 0, cy0 = cur.onsetValue;
        const double cx1 = static_cast<double>(static_cast<std::int32_t>(cur.extremeTime - cur.onsetTime));
        const double cy1 = cur.extremeValue;
        const double pe = static_cast<double>(static_cast<std::int32_t>(prev.extremeTime - cur.onsetTime));
        const double po = static_cast<double>(static_cast<std::int32_t>(prev.onsetTime - cur.onsetTime));
        const double pf = static_cast<double>(static_cast<std::int32_t>(prev.offsetTime - cur.onsetTime));
        auto depthAgainst = [&](double ax, double ay, double bx, double by, bool rising) -> long {
            double kc, kp;
            if (!slopeOf(cx0, cy0, cx1, cy1, &kc) || !slopeOf(ax, ay, bx, by, &kp)) return 1001;
            if (kc == kp || ppSum <= 1) return 1001;
            // cy0 + kc x = ay + kp (x - ax)
            const double x = (ay - kp * ax - cy0) / (kp - kc);
            const bool afterPrev = rising ? x >= pe : x > pe;
            if (!afterPrev || !(x < cx1)) return 1001;
            const long prevValue = static_cast<long>(ay + kp * (x - ax));
            return std::labs(prevValue - static_cast<long>(cur.extremeValue)) * 10 / (ppSum / 2);
        };
        const long dFall = depthAgainst(pe, prev.extremeValue, pf, prev.offsetValue, false);
        const long dRise = depthAgainst(po, prev.onsetValue, pe, prev.extremeValue, true);
        cur.valleyDepth = U16(std::min(dFall, dRise) * 10 / static_cast<long>(divisor));
    }
}

void UpdateFlutterState(DETECTION_CHANNEL* ch, int slot) {
    const int prevSlot = (slot + kContextSlots - 1) % kContextSlots;
    const BEAT_CONTEXT* a = ch->contexts[0] + slot;
    const BEAT_CONTEXT* b = ch->contexts[1] + slot;
    const BEAT_CONTEXT* pa = ch->contexts[0] + prevSlot;
    const BEAT_CONTEXT* pb = ch->contexts[1] + prevSlot;
    const std::int32_t interval = static_cast<std::int32_t>(a->beatTime - pa->beatTime);
    std::uint32_t& state = ch->measure.flutterState;
    if (!state) {
        if (a->detectorByte[1] < 3 && b->detectorByte[1] < 3 && interval < 56 &&
            a->peakToPeak + b->peakToPeak > ch->levels[L1000] && a->qrsWidth > 12 && b->qrsWidth > 12 &&
            pa->qrsWidth > 12 && pb->qrsWidth > 12 && a->valleyDepth < 10 && b->valleyDepth < 10)
            state = 1;
    } else if (interval > 56 && ((a->qrsWidth < 15 && b->qrsWidth < 15) ||
                                 (a->valleyDepth >= 11 && b->valleyDepth >= 11))) {
        state = 0;
    }
}
