// Template finalisation after detection: each lead's templates are ordered by population,
// their sums turned into averages, and the averaged outlines learned again into fresh
// shape-code trees, most frequent first; each template keeps its new code at byte 240.
//   POPULATION_ORDER, OrderByPopulation     the ranking shared with the class passes
//   TEMPLATE_RANKING                        the order lists and node counters of both leads
//   AverageTemplate                         sums divided by the population
//   RankTemplates                           the whole finalisation, without the journal
//   QRS_CLASS_I                             RankTemplates and its journal line
#pragma once

#include <cstdint>

#include "holdrix/analysis/beats/level_table.h"
#include "holdrix/analysis/beats/template_table.h"

struct POPULATION_ORDER {
    std::uint32_t population;
    std::uint16_t number;
};

// Repeatedly takes the entry of largest population (a later entry wins only when strictly
// larger) until none is left; populations are read through `population` (count entries).
// Returns the number of entries listed.
int OrderByPopulation(const std::uint32_t* population, int count, POPULATION_ORDER* order);

struct TEMPLATE_RANKING {
    POPULATION_ORDER order[2][kTemplateEntries];
    int count[2];
    std::uint16_t nodeCounter[2];
};

void AverageTemplate(TEMPLATE_ENTRY* e);

// tables[l] and trees[l] of leads 1 and 2 (kTreeEntries each, entries set or not; started
// here with StartShapeTree).
void RankTemplates(TEMPLATE_ENTRY* const tables[2], std::uint16_t* const trees[2], const LEVEL_TABLE& levels,
                   TEMPLATE_RANKING* ranking);
// Writes "  ->-> ... anal <QRS_CLASS_I ch1:%d, ch2:%d" with the two node counters.
void QRS_CLASS_I(TEMPLATE_ENTRY* const tables[2], std::uint16_t* const trees[2], const LEVEL_TABLE& levels,
                 TEMPLATE_RANKING* ranking);
