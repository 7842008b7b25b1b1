// The filter banks: coefficient sets, lookup tables and the per-burst pipelines.
//   kFilterCoefficients, BuildFilterTables, InitFilterBankState,
//   RunMainBank2, RunMainBank3, RunPlainBankFilters
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "holdrix/analysis/beats/filter_bank.h"

const float kFilterCoefficients[kFilterSetCount][10] = {
    // DetectFilter, standard
    {0.0407671183f, 0.0263314191f, -0.00744922273f, -0.0707769617f, -0.13444005f, -0.155987889f,
     -0.105941676f, 0.00898883026f, 0.142694607f, 0.231921613f},
    // DetectFilter, intensive P- and T-wave filter
    {-0.0224766862f, -0.00773675367f, 0.0522817858f, 0.0756379217f, 0.0318613462f, -0.0998765901f,
     -0.189380199f, -0.138015971f, 0.0537353233f, 0.225018859f},
    // SecondDetectFilter
    {0.148177475f, 0.028308738f, 0.0306319706f, 0.0326886438f, 0.0346329547f, 0.036215473f,
     0.0376160108f, 0.0385075472f, 0.039264977f, 0.0396335609f},
    // AltFilter
    {-0.0589008629f, 0.0215175916f, -0.0341622047f, -0.0856096447f, -0.112409785f, -0.0964330509f,
     -0.0305743758f, 0.0720788911f, 0.177492276f, 0.244299963f},
};

void BuildFilterTables(FILTER_TABLES* tables) {
    for (int s = 0; s < kFilterSetCount; ++s)
        for (int k = 0; k < 10; ++k)
            for (int v = 0; v < 512; ++v)
                tables->row[s][k][v] = static_cast<float>(v - 255) * kFilterCoefficients[s][k];
}

namespace {

void InitChain(FILTER_CHAIN* chain) {
    for (auto& o : chain->out) o = kZeroLine;
    std::memset(chain->rect, 0, sizeof chain->rect);
    chain->rectSum = chain->longSum = chain->shortSum = 0;
}

// The tables cover 0..511; anything outside is held at the nearest end.
inline std::uint16_t ClampSample(std::uint16_t v) { return v > 511 ? 511 : v; }

// A sample as the delay line holds it: its distance from the zero line.
inline float DelayValue(std::uint16_t x) { return static_cast<float>(ClampSample(x) - kZeroLine); }

// W chains side by side, one a lane.
template <int W>
struct LANES {
    typedef float V __attribute__((vector_size(sizeof(float) * W)));
};

// The samples of a run of up to kChunk positions behind the 19 before them, a row a
// position: the FIR sums of all of them are formed before the rest of the chains, so that
// the sums, each a long chain of additions in a fixed order, overlap one another.
constexpr int kChunk = 32;
struct FIR_WINDOW {
    alignas(16) float rows[19 + kChunk][kDelayLanes];
};

// The coefficients of tap k for each lane, the chain's set.
template <int W>
void LaneCoefficients(const FilterSet (&sets)[W], typename LANES<W>::V (&c)[10]) {
    for (int k = 0; k < 10; ++k)
        for (int n = 0; n < W; ++n) c[k][n] = kFilterCoefficients[sets[n]][k];
}

// The FIR sums of the first W lanes for positions 0..m-1 of the window, position j over
// rows j..j + 19 (oldest first): c0 weighs the newest and the oldest sample, c9 the two
// middle ones. Each lane adds its terms in that order, the newer sample of a pair first.
template <int W>
void FirSums(const FIR_WINDOW& w, int m, const typename LANES<W>::V (&c)[10], float (*y)[W]) {
    using V = typename LANES<W>::V;
    for (int j = 0; j < m; ++j) {
        const float(*d)[kDelayLanes] = w.rows + j;
        V sum = {};
        for (int k = 0; k < 10; ++k) {
            V newer, older;
            std::memcpy(&newer, d[19 - k], sizeof newer);
            std::memcpy(&older, d[k], sizeof older);
            sum = sum + newer * c[k];
            sum = sum + older * c[k];
        }
        std::memcpy(y[j], &sum, sizeof sum);
    }
}

// The window's last 19 rows move to its front, before the next run.
inline void KeepLastRows(FIR_WINDOW* w, int m) { std::memmove(w->rows, w->rows + m, sizeof w->rows[0] * 19); }

// The bank's ring positions, taken into the sample loop and put back behind it: held apart
// from the bank, the loop's stores into the rings cannot change them, so they stay in
// registers.
struct RING_POSITIONS {
    std::uint16_t readPos, outWrite, rectAdd, rectSub, rectWrite, longAdd, longSub, shortAdd, shortSub, outPos;
    std::uint16_t actWrite, actPrev, actDiff, actAdd, actSub, actOut, baseAdd, baseSub, baseOut;
    explicit RING_POSITIONS(const FILTER_BANK& b)
        : readPos(b.readPos), outWrite(b.outWrite), rectAdd(b.rectAdd), rectSub(b.rectSub), rectWrite(b.rectWrite),
          longAdd(b.longAdd), longSub(b.longSub), shortAdd(b.shortAdd), shortSub(b.shortSub), outPos(b.outPos),
          actWrite(b.actWrite), actPrev(b.actPrev), actDiff(b.actDiff), actAdd(b.actAdd), actSub(b.actSub),
          actOut(b.actOut), baseAdd(b.baseAdd), baseSub(b.baseSub), baseOut(b.baseOut) {}
    void PutBack(FILTER_BANK* b) const {
        b->readPos = readPos;
        b->outWrite = outWrite;
        b->rectAdd = rectAdd;
        b->rectSub = rectSub;
        b->rectWrite = rectWrite;
        b->longAdd = longAdd;
        b->longSub = longSub;
        b->shortAdd = shortAdd;
        b->shortSub = shortSub;
        b->outPos = outPos;
        b->actWrite = actWrite;
        b->actPrev = actPrev;
        b->actDiff = actDiff;
        b->actAdd = actAdd;
        b->actSub = actSub;
        b->actOut = actOut;
        b->baseAdd = baseAdd;
        b->baseSub = baseSub;
        b->baseOut = baseOut;
    }
    void Advance() {
        readPos = (readPos + 1) & kRingMask;
        outWrite = (outWrite + 1) & 63;
        rectAdd = (rectAdd + 1) & 63;
        rectSub = (rectSub + 1) & 63;
        rectWrite = (rectWrite + 1) & 127;
        longAdd = (longAdd + 1) & 127;
        longSub = (longSub + 1) & 127;
        shortAdd = (shortAdd + 1) & 127;
        shortSub = (shortSub + 1) & 127;
        outPos = (outPos + 1) & kRingMask;
        actWrite = (actWrite + 1) & 127;
        actPrev = (actPrev + 1) & 127;
        actDiff = (actDiff + 1) & 127;
        actAdd = (actAdd + 1) & 127;
        actSub = (actSub + 1) & 127;
        actOut = (actOut + 1) & kRingMask;
        baseAdd = (baseAdd + 1) & kRingMask;
        baseSub = (baseSub + 1) & kRingMask;
        baseOut = (baseOut + 1) & kRingMask;
    }
};

// The rest of one sample through one chain after its FIR sum y: rectifier, short against
// long window. Returns the output for QrsRing / AltRing. Positions are the bank's, not yet
// advanced.
inline std::uint16_t FinishChain(FILTER_CHAIN* c, const RING_POSITIONS& b, float y) {
    c->out[b.outWrite] = static_cast<std::int16_t>(static_cast<std::int32_t>(y) + kZeroLine);

    c->rectSum = static_cast<std::uint16_t>(c->rectSum + std::abs(c->out[b.rectAdd] - kZeroLine));
    c->rectSum = static_cast<std::uint16_t>(c->rectSum - std::abs(c->out[b.rectSub] - kZeroLine));
    c->rect[b.rectWrite] = static_cast<std::uint16_t>(c->rectSum / 12);

    c->longSum = static_cast<std::uint16_t>(c->longSum + c->rect[b.longAdd] - c->rect[b.longSub]);
    c->shortSum = static_cast<std::uint16_t>(c->shortSum + c->rect[b.shortAdd] - c->rect[b.shortSub]);
    std::uint16_t longMean = static_cast<std::uint16_t>(c->longSum / 12);
    std::uint16_t shortMean = static_cast<std::uint16_t>(c->shortSum / 3);
    return shortMean > longMean ? static_cast<std::uint16_t>(shortMean - longMean) : 0;
}

// Activity: |x(n) - x(n-1)| summed over 50 samples, and the centred 180-sample baseline.
void StepActivityAndBaseline(FILTER_LEAD* l, const RING_POSITIONS& b, const std::uint16_t* raw,
                             std::uint16_t* activityOut, std::uint16_t* baselineOut) {
    l->activity[b.actWrite] = raw[b.readPos];
    l->activity[b.actDiff] =
        static_cast<std::uint16_t>(std::abs(l->activity[b.actWrite] - l->activity[b.actPrev]));
    l->activitySum += l->activity[b.actAdd];
    l->activitySum -= l->activity[b.actSub];
    activityOut[b.actOut] = static_cast<std::uint16_t>(l->activitySum / 12);

    l->baselineSum += raw[b.baseAdd];
    l->baselineSum -= raw[b.baseSub];
    baselineOut[b.baseOut] = static_cast<std::uint16_t>(l->baselineSum / 180);
}

// The n positions from the bank's read position through its chains: fill(row, p) puts the
// samples of ring position p into a window row, finish(j, y, at) takes the FIR sums y of
// the run's position j on with the positions `at` (not yet advanced).
template <int W, typename Fill, typename Finish>
void RunBank(FILTER_BANK* bank, int n, const FilterSet (&sets)[W], Fill fill, Finish finish) {
    typename LANES<W>::V c[10];
    LaneCoefficients<W>(sets, c);
    FIR_WINDOW w;
    std::memcpy(w.rows, bank->delay, sizeof bank->delay);
    RING_POSITIONS at(*bank);
    for (int done = 0; done < n;) {
        const int m = std::min(kChunk, n - done);
        for (int j = 0; j < m; ++j) {
            float* row = w.rows[19 + j];
            for (int k = 0; k < kDelayLanes; ++k) row[k] = 0.0f;
            fill(row, static_cast<std::uint16_t>((at.readPos + j) & kRingMask));
        }
        float y[kChunk][W];
        FirSums<W>(w, m, c, y);
        for (int j = 0; j < m; ++j) {
            finish(y[j], at);
            at.Advance();
        }
        KeepLastRows(&w, m);
        done += m;
    }
    std::memcpy(bank->delay, w.rows, sizeof bank->delay);
    at.PutBack(bank);
}

// The detection and alternate chains of every lead, summed side by side.
template <int Leads>
void RunMainBank(FILTER_BANK* bank, SAMPLE_RINGS* rings) {
    constexpr int W = Leads == 2 ? 4 : 8;
    FilterSet sets[W];
    for (int l = 0; l < W / 2; ++l) {
        sets[2 * l] = bank->detectSet;
        sets[2 * l + 1] = kAltFilter;
    }
    RunBank<W>(
        bank, RingDistance0(rings->writePos, bank->readPos), sets,
        [rings](float* row, std::uint16_t p) {
            for (int l = 0; l < Leads; ++l) row[2 * l] = row[2 * l + 1] = DelayValue(rings->raw[l][p]);
        },
        [bank, rings](const float* y, const RING_POSITIONS& at) {
            for (int l = 0; l < Leads; ++l) {
                FILTER_LEAD* lead = &bank->lead[l];
                rings->qrs[l][at.outPos] = FinishChain(&lead->detect, at, y[2 * l]);
                rings->alt[l][at.outPos] = FinishChain(&lead->alt, at, y[2 * l + 1]);
                StepActivityAndBaseline(lead, at, rings->raw[l], rings->activity[l], rings->baseline[l]);
            }
        });
}

}  // namespace

void InitFilterBankState(FILTER_BANK* bank, FilterSet detectSet) {
    std::memset(bank->delay, 0, sizeof bank->delay);  // the zero line
    for (FILTER_LEAD& l : bank->lead) {
        InitChain(&l.detect);
        InitChain(&l.alt);
        // Slots from the difference position back hold differences (0); the slots ahead of
        // it hold samples still to be compared (the zero line).
        for (int k = 0; k < 128; ++k) l.activity[k] = k <= 50 ? 0 : kZeroLine;
        l.activitySum = 0;
        l.baselineSum = 180 * kZeroLine;
    }
    bank->detectSet = detectSet;
    bank->readPos = 0;
    bank->outWrite = 12;
    bank->rectAdd = 12;
    bank->rectSub = 0;
    bank->rectWrite = 50;
    bank->longAdd = 50;
    bank->longSub = 0;
    bank->shortAdd = 38;
    bank->shortSub = 25;
    bank->outPos = 992;
    bank->actWrite = 52;
    bank->actPrev = 51;
    bank->actDiff = 50;
    bank->actAdd = 50;
    bank->actSub = 0;
    bank->actOut = 999;
    bank->baseAdd = 0;
    bank->baseSub = 844;
    bank->baseOut = 934;
}

void RunMainBank2(FILTER_BANK* bank, SAMPLE_RINGS* rings) { RunMainBank<2>(bank, rings); }

void RunMainBank3(FILTER_BANK* bank, SAMPLE_RINGS* rings) { RunMainBank<3>(bank, rings); }

void RunPlainBankFilters(FILTER_BANK* bank, SAMPLE_RINGS* rings, std::uint16_t writePos) {
    const FilterSet sets[4] = {bank->detectSet, bank->detectSet, bank->detectSet, bank->detectSet};
    RunBank<4>(
        bank, RingDistance0(writePos, bank->readPos), sets,
        [rings](float* row, std::uint16_t p) {
            for (int l = 0; l < 2; ++l) row[l] = DelayValue(rings->plain[l][p]);
        },
        [bank, rings](const float* y, const RING_POSITIONS& at) {
            for (int l = 0; l < 2; ++l) rings->plainQrs[l][at.outPos] = FinishChain(&bank->lead[l].detect, at, y[l]);
        });
}
