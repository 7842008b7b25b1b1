// The extremes block on hand-computed fixtures: each extreme as {present, value, position,
// value2}, the order the extreme strips read (word 4k present, 4k + 2 position), and the
// totals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "event_fixture.h"
#include "scratch_dir.h"

namespace {

class EventExtremes : public ::testing::Test {
protected:
    EVENT_RUN Run(const std::vector<BuiltBeat>& beats) { return RunEventStage(dir_.str() + "/T.Y00", beats); }
    static std::vector<std::uint32_t> Words(const EVENT_RUN& run, int first, int count) {
        return std::vector<std::uint32_t>(run.extremes.words + first, run.extremes.words + first + count);
    }
    testsupport::ScratchDir dir_;
};

using W = std::vector<std::uint32_t>;

TEST_F(EventExtremes, HeartRateFromTheFastestAndSlowestEightRr) {
    // 30 beats of 100, 8 of 80, then 100 again. The first full window (beat 16) sums 800
    // over beats 5..12: 75 a minute at beat 5 (600). The 8 fast beats (30..37, the first at
    // 3080) sum 640: 93 a minute.
    const auto beats = Seq(std::string(30, 'N')) + Seq(std::string(8, 'N'), 80) + Seq(std::string(30, 'N'));
    const EVENT_RUN run = Run(beats);
    EXPECT_EQ(Words(run, ExtremesWord::kRateMax, 4), (W{1, 0, 3080, 93}));
    EXPECT_EQ(Words(run, ExtremesWord::kRateMin, 4), (W{1, 0, 600, 75}));
}

TEST_F(EventExtremes, LongestAndFastestRuns) {
    // 20 beats of 100; five of 80 (20..24, the first at 2080); ten of 100; three of 50
    // (35..37, the first at 3450); twenty of 100. Longest: 5 beats at 4 x 7500 / 320 = 93.
    // Fastest: mean interval 50, 150 a minute, from the second run's first beat.
    for (const char label : {'V', 'S'}) {
        SCOPED_TRACE(label);
        const std::string one(1, label);
        const auto beats = Seq(std::string(20, 'N')) + Seq(std::string(5, label), 80) + Seq(std::string(10, 'N')) +
                           Seq(std::string(3, label), 50) + Seq(std::string(20, 'N'));
        const EVENT_RUN run = Run(beats);
        const int longest = label == 'V' ? ExtremesWord::kVesLongest : ExtremesWord::kSvesLongest;
        const int fastest = label == 'V' ? ExtremesWord::kVesFastest : ExtremesWord::kSvesFastest;
        EXPECT_EQ(Words(run, longest, 4), (W{1, 5, 2080, 93}));
        EXPECT_EQ(Words(run, fastest, 4), (W{1, 0, 3450, 150}));
        const int other = label == 'V' ? ExtremesWord::kSvesLongest : ExtremesWord::kVesLongest;
        EXPECT_EQ(Words(run, other, 8), W(8, 0));
    }
}

TEST_F(EventExtremes, ARunCountedWithoutALongestRunWhereAnArtefactBreaksItOrTheRecordingEndsInIt) {
    // The runs' counter (word 67) follows the V register, which an artefact beat does not
    // shift; the longest run (words 8..11) follows the extremes ring, where the artefact beat
    // stands with kind 20 between the V beats, and which sees a run only when its third beat
    // has moved four places back. So "V, artefact, V, V" and a run among the last four beats
    // are counted as runs, and the longest-run strip stays empty.
    struct CASE {
        const char* what;
        std::string labels;
        std::uint32_t runs;
        W longest;
    };
    const std::string before(20, 'N'), after(20, 'N');
    const CASE cases[] = {
        {"a clean run of three", before + "VVV" + after, 1, W{1, 3, PositionOf(Seq(before + "VVV"), 20), 75}},
        {"an artefact beat after the first V", before + "VAVV" + after, 1, W(4, 0)},
        {"two runs, each broken by an artefact beat", before + "VAVV" + after + "VVAV" + after, 2, W(4, 0)},
        {"a run of three among the last four beats", before + "VVVN", 1, W(4, 0)},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        const EVENT_RUN run = Run(Seq(c.labels));
        EXPECT_EQ(Words(run, 66, 2), (W{1, c.runs}));
        EXPECT_EQ(Words(run, ExtremesWord::kVesLongest, 4), c.longest);
    }
}

// A beat whose leads 1 and 2 are steady with ST values and levels.
BuiltBeat StValues(int st1, int st2, int level1 = 100, std::uint16_t status = 0) {
    BuiltBeat b = Seq("N")[0];
    b.more = [=](BEAT_RECORD& r) {
        r.leadWord[0] = r.leadWord[1] = status;
        r.bytes14[2] = r.bytes14[5] = 1;
        r.bytes14[3] = static_cast<std::uint8_t>(st1);
        r.bytes14[4] = static_cast<std::uint8_t>(st1 >> 8);
        r.bytes14[6] = static_cast<std::uint8_t>(st2);
        r.bytes14[7] = static_cast<std::uint8_t>(st2 >> 8);
        r.levels[0].isoelectric = static_cast<std::uint16_t>(level1);
        r.levels[1].isoelectric = 100;
    };
    return b;
}

TEST_F(EventExtremes, StExtremesOfSteadyLeads) {
    // 40 beats of ST -30 / +20, then 40 of -50 / +35. The first value comes at beat 20 (21
    // steady beats) for the ring's oldest beat 5 (600); the last at beat 55 for beat 40 (4100).
    const auto beats = Beats(40, StValues(-30, 20)) + Beats(40, StValues(-50, 35));
    const EVENT_RUN run = Run(beats);
    EXPECT_EQ(Words(run, ExtremesWord::kSt1Min, 4), (W{1, static_cast<std::uint32_t>(-50), 4100, 0}));
    EXPECT_EQ(Words(run, ExtremesWord::kSt1Max, 4), W(4, 0));
    EXPECT_EQ(Words(run, ExtremesWord::kSt2Min, 4), W(4, 0));
    EXPECT_EQ(Words(run, ExtremesWord::kSt2Max, 4), (W{1, 35, 4100, 0}));
    EXPECT_EQ(Words(run, 40, 8), W(8, 0)) << "the third lead's extremes stay 0";

    // Levels 100 and 200 in turn: no beat lies within 12 of their mean, so no value.
    std::vector<BuiltBeat> apart;
    for (int i = 0; i < 80; ++i) apart.push_back(StValues(-30, 20, i % 2 ? 200 : 100));
    EXPECT_EQ(Words(Run(apart), ExtremesWord::kSt1Min, 8), W(8, 0));
    // A lead whose status word is not steady gives none either.
    EXPECT_EQ(Words(Run(Beats(80, StValues(-30, 20, 100, 0x1000))), ExtremesWord::kSt1Min, 16), W(16, 0));
}

TEST_F(EventExtremes, LongestRrIsOpenedByTheBeatBeforeIt) {
    const auto beats = Seq(std::string(20, 'N')) + Seq("N", 300) + Seq(std::string(10, 'N'));
    EXPECT_EQ(Words(Run(beats), ExtremesWord::kLongestRr, 4), (W{1, 300, 2000, 0}));
}

TEST_F(EventExtremes, TotalsAndTheirPresentWords) {
    // 100 beats of 100 with 3 single V and 2 single S: 99 beats counted from the second of
    // the run, RR sum 1 + 99 x 100, so 1 minute and 7500 x 99 / 9901 = 74 a minute.
    const auto beats = Seq(std::string(20, 'N') + "VNNNVNNNVNNNSNNNSNNN" + std::string(60, 'N'));
    const EVENT_RUN run = Run(beats);
    EXPECT_EQ(Words(run, ExtremesWord::kMinutes, 36),
              (W{1, 1, 1, 99, 1, 74, 1, 3, 1, 3, 1, 0, 1, 0, 1, 2, 1, 2, 1, 0, 1, 0, 0, 0,  // 54 .. 77
                 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0}));                                 // 78 .. 89
}

TEST_F(EventExtremes, FibrillationMinutesCountTheFlaggedBeatsRr) {
    // {beats before, flagged beats, RR, artefact inside, minutes}: the counted flagged beats'
    // RR in whole minutes; an artefact breaks the count for itself and the beat after it.
    struct Case {
        int before, flagged, rr;
        bool artefact;
        std::uint32_t minutes;
    };
    for (const Case& c : {Case{20, 0, 100, false, 0}, Case{20, 74, 100, false, 0}, Case{20, 75, 100, false, 1},
                          Case{20, 300, 125, false, 5}, Case{20, 150, 100, false, 2},
                          Case{20, 151, 100, true, 1}}) {
        SCOPED_TRACE(testing::Message() << c.flagged << " flagged beats of " << c.rr);
        std::string flagged(static_cast<std::size_t>(c.flagged), 'F');
        if (c.artefact) flagged[flagged.size() / 2] = 'A';
        const auto beats = Seq(std::string(static_cast<std::size_t>(c.before), 'N')) + Seq(flagged, c.rr) +
                           Seq(std::string(20, 'N'));
        EXPECT_EQ(Words(Run(beats), ExtremesWord::kFibrillationMinutes, 2), (W{1, c.minutes}));
    }
}

}  // namespace
