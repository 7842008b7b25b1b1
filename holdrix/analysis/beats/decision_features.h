// What the beat decision derives for one beat before its rule chain runs: the timing of
// the beat against its neighbours, the template probes, and per lead the references, the
// recent-beat summary and the area ratios. Shared by the decision and its rule chain.
//   RECENT_TIMING, RecentTiming      accepted previous beats: t1 and mean RR m
//   LEAD_FEATURES, BEAT_FEATURES
//   RunRuleChain                     the ectopy rules; 0 when none fires
#pragma once

#include <cstdint>

#include "holdrix/analysis/beats/beat_context.h"
#include "holdrix/analysis/beats/beat_decision.h"
#include "holdrix/analysis/beats/level_table.h"

struct DETECTION_CHANNEL;

struct RECENT_TIMING {
    int count;                 // accepted beats among k - 1 .. k - 4
    std::int64_t t1;           // the newest accepted reference time (0: none)
    std::int64_t m;            // mean RR over them (0 with fewer than two)
    int newest, oldest;        // their ring indexes
};
RECENT_TIMING RecentTiming(const DETECTION_CHANNEL& ch, int k);

struct LEAD_FEATURES {
    bool usable;
    const BEAT_CONTEXT* c;
    const BEAT_CONTEXT* previous;   // the same lead at k - 1
    int halfDuration;               // QRS duration / 2
    int codeN, codeB, codeV;        // probe results, -1 none
    bool ratioOff;
    float ratio, normalRatioMean;
    int recentClass;                // the most frequent recent morphology class
    std::int64_t recentClassArea;   // mean total area of the recent beats of that class
    const REFERENCE_SET* normal;
    bool filteredAtrial;            // a filtered atrial distance on the lead
};

struct BEAT_FEATURES {
    std::int64_t t0, t1, m, e;       // beat time, newest accepted, mean RR, expected time
    std::int64_t tm1, tm2, tp1, tp2; // beat times of k - 1, k - 2, k + 1, k + 2
    bool normalKnown, ventricularKnown, dominant;
    bool atrialUsable, early, shortCoupled;
    std::uint32_t flutter;
    LEAD_FEATURES lead[2];
    const std::uint16_t* widthLimit;
    const LEVEL_TABLE* levels;
};

// The rule chain in its order; the reason code of the first group that fires (label 2 for
// reason 101, else label 8), 0 when none does.
int RunRuleChain(const BEAT_FEATURES& f);
