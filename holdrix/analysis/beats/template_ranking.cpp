// Template ranking, averaging and re-learning.
//   OrderByPopulation, AverageTemplate, RankTemplates, QRS_CLASS_I
#include "holdrix/analysis/beats/template_ranking.h"

#include <cstdio>
#include <vector>

#include "holdrix/analysis/beats/outline_tree.h"
#include "holdrix/analysis/beats/shape_tree.h"
#include "holdrix/base/journal.h"

// Selects on a copy, so the caller's counts survive. Populations {3, 7, 0, 7} are listed as
// entries 1, 3, 0 and the result is 3; `order` needs room for every non-zero entry.
int OrderByPopulation(const std::uint32_t* population, int count, POPULATION_ORDER* order) {
    std::vector<std::uint32_t> left(population, population + count);
    int n = 0;
    for (;;) {
        int best = -1;
        for (int i = 0; i < count; ++i)
            if (left[i] != 0 && (best < 0 || left[i] > left[best])) best = i;
        if (best < 0) return n;
        order[n++] = POPULATION_ORDER{left[best], static_cast<std::uint16_t>(best)};
        // Zeroing the chosen entry keeps it from being picked again and is what ends the loop.
        left[best] = 0;
    }
}

// Divides in place and leaves count as it was, so it must run once per set of sums; a second call
// would divide the averages again.
void AverageTemplate(TEMPLATE_ENTRY* e) {
    if (e->count == 0) return;
    const std::uint32_t n = e->count;
    e->durationSum /= n;
    // The divisor is cast to signed because a mixed division would convert a negative sum to a
    // huge unsigned value. With the cast, -10 over 4 beats gives -2.
    e->ectopySum /= static_cast<std::int32_t>(n);
    e->peakToPeakSum /= n;
    e->areaSum /= static_cast<std::int32_t>(n);
    e->onsetSum /= n;
    e->jPointSum /= n;
    for (int k = 0; k < kTemplateSamples; ++k) e->sampleSums[k] /= n;
}

void RankTemplates(TEMPLATE_ENTRY* const tables[2], std::uint16_t* const trees[2], const LEVEL_TABLE& levels,
                   TEMPLATE_RANKING* r) {
    for (int l = 0; l < 2; ++l) {
        std::uint32_t population[kTemplateEntries];
        for (int i = 0; i < kTemplateEntries; ++i) population[i] = tables[l][i].count;
        r->count[l] = OrderByPopulation(population, kTemplateEntries, r->order[l]);
        for (int i = 0; i < kTemplateEntries; ++i) AverageTemplate(&tables[l][i]);
    }
    // Restarting both trees drops the paths they held, so codes stored from now on belong to the
    // new trees, while table positions still follow the old codes.
    for (int l = 0; l < 2; ++l) StartShapeTree(trees[l], &r->nodeCounter[l]);
    for (int l = 0; l < 2; ++l) {
        // Going by falling population lets the most frequent outlines claim their bands first; a
        // rarer template that fits one takes over its code.
        for (int k = 0; k < r->count[l]; ++k) {
            TEMPLATE_ENTRY& e = tables[l][r->order[l][k].number];
            if (e.count == 0) continue;
            std::int32_t outline[kTemplateSamples];
            for (int i = 0; i < kTemplateSamples; ++i) outline[i] = static_cast<std::int32_t>(e.sampleSums[i]);
            // The averages count window positions, two per outline sample, hence the halving.
            const int onset = static_cast<int>(e.onsetSum / 2);
            const int offset = static_cast<int>(e.jPointSum / 2);
            const int start = onset - 2;
            const int length = offset - onset;
            int node = -1;
            // Same search order as ShapeTreeLookupLabels: five starts around the onset, each with
            // level offsets -2 to 2, ending at the first hit.
            for (int s = start; s < start + 5 && node == -1; ++s)
                for (int d = -2; d <= 2 && node == -1; ++d)
                    node = TemplateShapeWalk(s, s + length, e.label, d, trees[l], outline, e.morphologyClass, levels);
            // Learning uses the unshifted onset, as ShapeTreeClassify does for single beats.
            if (node == -1)
                node = TemplateShapeLearn(onset, offset, e.label, trees[l], outline, &r->nodeCounter[l],
                                          e.peakToPeakSum, e.morphologyClass, levels);
            e.finalShapeCode = static_cast<std::uint16_t>(node);
        }
    }
}

void QRS_CLASS_I(TEMPLATE_ENTRY* const tables[2], std::uint16_t* const trees[2], const LEVEL_TABLE& levels,
                 TEMPLATE_RANKING* ranking) {
    // Must come before the journal line, which prints the node counters it leaves behind.
    RankTemplates(tables, trees, levels, ranking);
    char line[96];
    std::snprintf(line, sizeof line, "  ->-> ... anal <QRS_CLASS_I ch1:%d, ch2:%d", ranking->nodeCounter[0],
                  ranking->nodeCounter[1]);
    WriteJournal(line);
}
