// Label refinement of short recordings: the feature list of all beats, pass A (V beats by
// their neighbourhood), pass B (artefact beats by timing and measures), the write-back.
//   FeatureEntryOf, RefineByNeighbourhood, RefineArtefacts, RefineShortRecording,
//   CollectRhythmFeatures
//   (inside: FEATURE_RINGS)
#include "holdrix/analysis/rhythm/rhythm_features.h"

#include <algorithm>
#include <new>

#include "holdrix/analysis/beats/beat_block_walk.h"
#include "holdrix/analysis/rhythm/rhythm_run.h"
#include "holdrix/analysis/rhythm/rhythm_stages.h"
#include "holdrix/base/message_box.h"

namespace {

// Relabelling to N or artefact replaces the whole label and drops its other bits; 0x0001 is ORed
// in beside the artefact bit.
constexpr std::uint16_t kN = 0x0002;
constexpr std::uint16_t kV = 0x0008;
constexpr std::uint16_t kArtefact = 0x1000;
constexpr std::uint16_t kNotRelabelled = 0x0001;

bool IsArtefact(const FEATURE_ENTRY& e) { return (e.label & kArtefact) != 0; }
// The artefact bit wins: a label of 0x1008 is not a V beat.
bool IsV(const FEATURE_ENTRY& e) { return (e.label & (kArtefact | kV)) == kV; }
// Bit 0 is kept, so this is about twice the RR interval: RR 400 gives 800 or 801. The interval
// limits in pass B are in the same units.
int W(const FEATURE_ENTRY& e) { return e.word & 0x07FF; }
int Noise(const FEATURE_ENTRY& e) { return FeatureByte(e, 8) + FeatureByte(e, 9); }

bool In(int c, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), c) != set.end(); }

// 16-slot rings of bytes 4..11, of the four values and of the accumulated interval.
struct FEATURE_RINGS {
    long long bytes[8][16] = {};
    long long values[4][16] = {};
    long long nn[16] = {};
    int next = 0;
    void Push(const FEATURE_ENTRY& e, int accumulated) {
        for (int k = 0; k < 8; ++k) bytes[k][next] = e.bytes[k];
        for (int k = 0; k < 4; ++k) values[k][next] = e.values[k];
        nn[next] = accumulated;
        next = (next + 1) % 16;
    }
    // The divisor stays 16 while the ring is still filling, and the zeroed slots count: four
    // entries of 40 give a mean of 10.
    static int Mean(const long long (&ring)[16]) {
        long long s = 0;
        for (long long x : ring) s += x;
        return static_cast<int>(s / 16);
    }
    int m(int k) const { return Mean(bytes[k - 4]); }  // m4 .. m11
    int mean12() const { return Mean(values[0]); }
    int meanNN() const { return Mean(nn); }
};

}  // namespace

FEATURE_ENTRY FeatureEntryOf(const BEAT_RECORD& r) {
    FEATURE_ENTRY e{};
    e.word = r.rrWord;
    e.label = r.label;
    e.bytes[0] = r.peakToPeak[0];
    e.bytes[1] = r.peakToPeak[1];
    e.bytes[2] = r.detectorValue1[0];
    e.bytes[3] = r.detectorValue1[1];
    e.bytes[4] = static_cast<std::uint8_t>(std::min(r.noiseScore[0] + r.shapeNoiseScore[0], 250));
    e.bytes[5] = static_cast<std::uint8_t>(std::min(r.noiseScore[1] + r.shapeNoiseScore[1], 250));
    e.bytes[6] = r.qrsDurationHalf[0];
    e.bytes[7] = r.qrsDurationHalf[1];
    e.values[0] = r.waveArea[0][0] + r.waveArea[0][1] + r.waveArea[0][2];
    e.values[1] = r.waveArea[1][0] + r.waveArea[1][1] + r.waveArea[1][2];
    e.values[2] = r.postAmplitude[0];
    e.values[3] = r.postAmplitude[1];
    return e;
}

// Works forward and in place, so a beat relabelled early counts under its new label in later
// windows. The first 61 and last eight beats are not judged themselves, which keeps i - 8 and i +
// 8 inside the list, but a neighbour's window can still turn them into artefacts.
void RefineByNeighbourhood(std::vector<FEATURE_ENTRY>& list, int rhythmCode) {
    const int n = static_cast<int>(list.size());
    for (int i = 61; i < n - 8; ++i) {
        if (!IsV(list[i])) continue;
        if (rhythmCode == 3) {
            int sum = 0;
            for (int k = i - 4; k <= i + 3; ++k) sum += Noise(list[k]);
            // The mask drops the low three bits, so the sum over eight beats must reach 488, a
            // mean noise of 61 per beat; 487 masks to 480 and fails.
            if ((sum & 0xFFF8) > 480) list[i].label = kArtefact;
        }
        if (IsV(list[i]) && In(rhythmCode, {1, 2, 8, 9, 11, 13, 17, 29, 34, 36, 40, 41})) list[i].label = kN;
        if (!IsV(list[i])) continue;
        int art[2] = {0, 0}, v[2] = {0, 0}, other[2] = {0, 0}, noise = 0;
        for (int k = i - 8; k <= i + 8; ++k) {
            if (k == i) continue;
            const int side = k < i ? 0 : 1;
            if (IsArtefact(list[k]))
                ++art[side];
            else if (IsV(list[k]))
                ++v[side];
            else
                ++other[side];
            noise += Noise(list[k]);
        }
        // Each side holds eight beats. With fewer than five V and no more others than artefacts, a
        // side needs at least two artefacts: 2 artefacts, 2 others and 4 V pass.
        const bool lonely = other[0] <= art[0] && v[0] < 5 && other[1] <= art[1] && v[1] < 5;
        const bool noisy = noise / 16 > 40 && art[0] > 3 && art[1] > 3;
        if (lonely || noisy)
            for (int k = i - 8; k <= i + 8; ++k)
                if (IsV(list[k])) list[k].label = kArtefact;
    }
}

// One forward pass: the rings describe the undisturbed beats before the current one, and each
// artefact is compared with their means.
void RefineArtefacts(std::vector<FEATURE_ENTRY>& list, int rhythmCode) {
    const int n = static_cast<int>(list.size());
    FEATURE_RINGS rings;
    int holdOff = 0, accumulated = 0;
    for (int i = 0; i < n; ++i) {
        FEATURE_ENTRY& e = list[i];
        accumulated += W(e);
        if (!IsArtefact(e)) {
            if (IsV(e)) {
                // The decrement below follows at once, so a lone V beat keeps itself and the next
                // beat out of the rings; inside a running hold-off it leaves the count unchanged.
                holdOff = holdOff > 0 ? holdOff + 1 : 2;
                if (rhythmCode == 21 && i > 40 && FeatureByte(e, 4) < rings.m(4) && e.values[0] > 50 &&
                    e.values[0] > rings.mean12())
                    e.label = kN;
            }
            // An artefact sets the hold-off, so the first beat after it, whose interval spans the
            // artefact, is not pushed.
            if (holdOff == 0)
                rings.Push(e, accumulated);
            else
                --holdOff;
            accumulated = 0;
            continue;
        }
        holdOff = 4;
        // Besides giving the rings time to fill, this makes the reads of list[i - 1] and list[i -
        // 2] valid.
        if (i <= 60) continue;
        const bool neighbourArtefact = IsArtefact(list[i - 1]) || (i + 1 < n && IsArtefact(list[i + 1]));
        bool real = rings.m(6) > 20 && rings.m(7) > 20 && !neighbourArtefact &&
                    (FeatureByte(e, 6) < 2 || FeatureByte(e, 7) < 2);
        // Skipped after two marked beats in a row, so the timing test cannot extend a run of marks
        // indefinitely.
        if (!real && !((list[i - 1].label & kNotRelabelled) && (list[i - 2].label & kNotRelabelled))) {
            // A marked predecessor's interval is added, so the distance runs from the beat before
            // it.
            const int u = W(e) + ((list[i - 1].label & kNotRelabelled) ? W(list[i - 1]) : 0);
            const int next = i + 1 < n ? W(list[i + 1]) : 0;
            // True when the artefact splits about one normal interval: with a mean of 800, 300 is
            // below 760 and 300 + 520 is below 850.
            real = u < rings.meanNN() - 40 && u + next < rings.meanNN() + 50;
        }
        // The second lead is quiet and the first at least four times noisier, so only the quiet
        // lead is consulted: its peak-to-peak or detector value must be under a quarter of its
        // mean.
        if (!real)
            real = rings.m(9) < 20 && rings.m(8) > 25 && 4 * rings.m(9) < rings.m(8) &&
                   (FeatureByte(e, 5) < rings.m(5) / 4 || FeatureByte(e, 7) < rings.m(7) / 4);
        if (!real)
            real = rings.m(8) < 20 && rings.m(9) > 25 && 4 * rings.m(8) < rings.m(9) &&
                   (FeatureByte(e, 4) < rings.m(4) / 4 || FeatureByte(e, 6) < rings.m(6) / 4);
        // The artefact bit stays set, so the beat still counts as an artefact neighbour and stays
        // out of the rings.
        if (real) e.label |= kNotRelabelled;
    }
}

// Pass A must run first, because pass B also judges the artefacts it creates.
void RefineShortRecording(std::vector<FEATURE_ENTRY>& list, int minutes, int rhythmCode) {
    if (minutes < 15 || minutes > 35 || rhythmCode < 0) return;
    RefineByNeighbourhood(list, rhythmCode);
    RefineArtefacts(list, rhythmCode);
}

// Returns 1 on every path, so the result does not tell whether labels were refined.
int CollectRhythmFeatures(FileHandle analysisFile) {
    if (RhythmRun.minutes < 15 || RhythmRun.minutes > 35 || RhythmRun.rhythmCode < 0) return 1;
    ANALYSIS_FILE_HEADER h;
    if (!ReadAnalysisHeader(analysisFile, &h, nullptr)) return 1;
    const std::size_t blocks = (h.beatListEnd - h.beatListStart) / kBeatBlockSize;
    std::vector<FEATURE_ENTRY> list;
    try {
        list.reserve((blocks + 1) * kBeatSlotsPerBlock);
    } catch (const std::bad_alloc&) {
        ShowMessageBox(nullptr, "not enough memory!", "ERROR", 0);
        return 1;
    }
    if (!WalkBeatBlocks(analysisFile, false, [&](BEAT_BLOCK& block, std::uint32_t) {
            for (int k = 0; k < block.count; ++k) list.push_back(FeatureEntryOf(block.records[k]));
        }))
        return 1;
    RefineShortRecording(list, RhythmRun.minutes, RhythmRun.rhythmCode);
    std::size_t next = 0;
    WalkBeatBlocks(analysisFile, true, [&](BEAT_BLOCK& block, std::uint32_t) {
        // Entries are matched to beats by order alone, so both walks must visit the same beats in
        // the same sequence; only the label field is changed.
        for (int k = 0; k < block.count && next < list.size(); ++k) block.records[k].label = list[next++].label;
    });
    return 1;
}
