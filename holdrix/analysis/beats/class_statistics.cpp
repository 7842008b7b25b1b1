// Per-class statistics of the N/V classification: ordering, the beat pass and averages.
//   OrderClassStats, GatherClassStats, AverageClassStats
#include <cstdlib>
#include <cstring>

#include "holdrix/analysis/beats/beat_block.h"
#include "holdrix/analysis/beats/beat_context.h"
#include "holdrix/analysis/beats/beat_list_blocks.h"
#include "holdrix/analysis/beats/nv_classification.h"
#include "holdrix/analysis/beats/template_ranking.h"

// Builds one statistics record per listed class from the beats of the file. OrderClassStats clears
// the records and links each to its class through classIndex and statsIndex; GatherClassStats
// follows statsIndex to add up every beat that takes part; AverageClassStats then divides the sums
// in place. They must run once each in that order, because the same fields hold sums first and
// averages afterwards.
void OrderClassStats(CLASS_ENTRY* classes, CLASS_WORK* work) {
    std::uint32_t population[kClassEntries];
    for (int i = 0; i < kClassEntries; ++i) population[i] = classes[i].population;
    POPULATION_ORDER order[kClassEntries];
    work->count = OrderByPopulation(population, kClassEntries, order);
    std::memset(work->stats, 0, sizeof work->stats);
    work->totalCounted = 0;
    work->reference = N_REFERENCE{};
    for (int i = 0; i < work->count; ++i) {
        CLASS_STATS& s = work->stats[i];
        CLASS_ENTRY& c = classes[order[i].number];
        s.population = static_cast<std::int32_t>(order[i].population);
        s.classIndex = order[i].number;
        // Back reference that GatherClassStats uses to find the record. Classes missing from the
        // order keep their previous value, so a reader has to check population first.
        c.statsIndex = static_cast<std::uint16_t>(i);
        // V and paced labels carry over; anything else restarts at 0, which later steps read as
        // not yet decided.
        s.label = (c.newLabel == kLabelV || c.newLabel == kLabelPaced) ? c.newLabel : 0;
        s.nearestN = 1;
        s.nearestV = 1;
    }
}

namespace {

// Bins 0 to 7 follow the order of kCodes, so 23 gives 4. Any other code lands in bin 8, so the
// histogram needs nine bins.
int MorphologyBin(int code) {
    static const int kCodes[8] = {11, 12, 21, 22, 23, 24, 31, 41};
    for (int b = 0; b < 8; ++b)
        if (kCodes[b] == code) return b;
    return 8;
}

// Eight recent filtered atrial distances of one lead.
struct ATRIAL_RING {
    int value[8];
    int sum;
    int index;
    // Prefilled with eight values of 15, hence the sum of 120. The average is thus defined before
    // any beat arrives, and dividing by 8 needs no fill count.
    void Init() {
        for (int& v : value) v = 15;
        sum = 120;
        index = 0;
    }
    void Enter(int v) {
        sum += v - value[index];
        value[index] = v;
        index = (index + 1) & 7;
    }
    int Average() const { return sum / 8; }
};

}  // namespace

bool GatherClassStats(FileHandle file, CLASS_ENTRY* classes, CLASS_WORK* work, const LEVEL_TABLE& levels,
                      const std::uint8_t noiseLimit[2]) {
    // Kept outside the block callback so that the recent distances carry over from one block to
    // the next.
    ATRIAL_RING ring[2];
    ring[0].Init();
    ring[1].Init();
    return ForEachBeatBlock(file, true, [&](BEAT_BLOCK& block) {
        for (int k = 0; k < block.count; ++k) {
            BEAT_RECORD& r = block.records[k];
            const std::uint16_t c = r.classIndex & 1023;
            const bool kept = (r.label & (kLabelA | kLabelKeep)) != 0;
            if (c == kNoClass || kept || classes[c].population == 0) continue;
            CLASS_ENTRY& ce = classes[c];
            CLASS_STATS& s = work->stats[ce.statsIndex];
            // a: a single beat that looks like noise makes its class an artefact.
            if (s.population == 1 && k > 0 && k + 1 < block.count &&
                !(block.records[k - 1].label & kLabelV) && !(block.records[k + 1].label & kLabelV)) {
                // Both neighbours must be in the same block, so a single beat at a block's edge
                // skips this test and is counted normally.
                const int noise1 = r.noiseScore[0] + r.shapeNoiseScore[0];
                const int noise2 = r.noiseScore[1] + r.shapeNoiseScore[1];
                bool artefact = false;
                // When one lead has no template, the noise of the other lead decides. With a limit
                // of 25 the bar is 12, so a noise of 13 makes an artefact.
                if (ce.code[0] == kNoTemplate && noise2 > noiseLimit[1] / 2) artefact = true;
                if (ce.code[1] == kNoTemplate && noise1 > noiseLimit[0] / 2) artefact = true;
                if (r.peakToPeak[0] < levels[L400] && r.peakToPeak[1] < levels[L400]) artefact = true;
                if (artefact) {
                    // Class, record and beat are marked together; the class holds just this one
                    // beat.
                    ce.newLabel = kLabelA;
                    s.label = kLabelA;
                    r.label = kLabelA;
                    continue;  // b: an artefact beat takes no part in the statistics
                }
            }
            // c: beats with RR below 750 samples enter the averages.
            const int rr = (r.rrWord >> 1) & 1023;
            const bool atrial = r.filteredAtrial[0] != 0 || r.filteredAtrial[1] != 0;
            if (rr < kCountedRrLimit) {
                ++s.counted;
                s.rr += rr;
                for (int l = 0; l < 2; ++l) {
                    s.width[l] += r.qrsDurationHalf[l];
                    s.peakToPeak[l] += r.peakToPeak[l];
                    s.postAmplitude[l] += r.postAmplitude[l];
                    s.score[l] += r.ectopyScore[l];
                    ++s.morphology[l][MorphologyBin(r.morphology[l])];
                    for (int w = 0; w < 3; ++w) {
                        // A width of 0 means the wave is absent. Waves therefore have their own
                        // counts, and absent ones do not pull the averages down.
                        if (r.waveWidth[l][w] == 0) continue;
                        ++s.waveCount[l][w];
                        s.waveWidth[l][w] += r.waveWidth[l][w];
                        s.waveArea[l][w] += r.waveArea[l][w];
                    }
                }
                // Holds a plain count until AverageClassStats turns it into a percentage.
                if (atrial) ++s.atrialPercent;
            }
            // d, e: atrial activity and its match with the recent atrial distances.
            if (atrial) ++s.atrialBeats;
            if (r.filteredAtrial[0] != 0) ring[0].Enter(r.filteredAtrial[0]);
            if (r.filteredAtrial[1] != 0) ring[1].Enter(r.filteredAtrial[1]);
            if (atrial) {
                ++s.atrialMatches;
            } else {
                // A beat without a filtered distance can still match through its raw distance.
                // While the ring average is 15, raw distances from 10 to 20 match.
                const int a1 = r.atrialDistance[0], a2 = r.atrialDistance[1];
                if ((a1 >= 2 && std::abs(a1 - ring[0].Average()) <= 5) ||
                    (a2 > 1 && std::abs(a2 - ring[1].Average()) <= 5))
                    ++s.atrialMatches;
            }
        }
    });
}

void AverageClassStats(CLASS_WORK* work) {
    for (int i = 0; i < work->count; ++i) {
        CLASS_STATS& s = work->stats[i];
        // Without counted beats the sums are still zero and stay so, which also avoids a division
        // by zero.
        if (s.counted > 0) {
            s.rr /= s.counted;
            for (int l = 0; l < 2; ++l) {
                s.width[l] /= s.counted;
                s.peakToPeak[l] /= s.counted;
                s.postAmplitude[l] /= s.counted;
                s.score[l] /= s.counted;
            }
            // Multiplying first keeps the precision: 7 of 9 gives 77, while dividing first would
            // give 0.
            s.atrialPercent = 100 * s.atrialPercent / s.counted;
        }
        for (int l = 0; l < 2; ++l)
            for (int w = 0; w < 3; ++w)
                if (s.waveCount[l][w] > 0) {
                    s.waveWidth[l][w] /= s.waveCount[l][w];
                    s.waveArea[l][w] /= s.waveCount[l][w];
                }
    }
}
