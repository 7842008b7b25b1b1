// The EVENT stage's detectors on label sequences, one row per case: the stage runs on a
// small result file built from the sequence, and the events it wrote are compared with
// the expected kinds at the expected beats.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "event_fixture.h"
#include "scratch_dir.h"

namespace {

// Nine beats of start-up and two more, so that the history holds plain beats.
const std::string kStart = "NNNNNNNNNNN";
constexpr int kP = 11;  // the first beat behind kStart

std::vector<BuiltBeat> One(char label, int rr) { return Seq(std::string(1, label), rr); }
std::vector<BuiltBeat> Many(int n, char label, int rr) { return Seq(std::string(n, label), rr); }

struct EXPECTED_EVENT {
    int kind;
    int beat;  // the beat whose position the event carries
};

struct SEQUENCE_CASE {
    const char* what;
    std::vector<BuiltBeat> beats;
    std::vector<EXPECTED_EVENT> events;
};

std::vector<std::pair<int, std::uint32_t>> At(const std::vector<BuiltBeat>& beats, const std::vector<EXPECTED_EVENT>& e) {
    std::vector<std::pair<int, std::uint32_t>> p;
    for (const EXPECTED_EVENT& x : e) p.emplace_back(x.kind, PositionOf(beats, static_cast<std::size_t>(x.beat)));
    return p;
}

class EventDetectors : public ::testing::Test {
protected:
    EVENT_RUN Run(const std::vector<BuiltBeat>& beats, const EVENT_SETUP& setup = {}) {
        return RunEventStage(dir_.str() + "/T.Y00", beats, setup);
    }
    void Check(const std::vector<SEQUENCE_CASE>& cases, const EVENT_SETUP& setup = {}) {
        for (const SEQUENCE_CASE& c : cases) {
            SCOPED_TRACE(c.what);
            const EVENT_RUN run = Run(c.beats, setup);
            EXPECT_EQ(run.result, 1);
            EXPECT_EQ(run.Pairs(), At(c.beats, c.events));
        }
    }
    testsupport::ScratchDir dir_;
};

TEST_F(EventDetectors, VentricularPatterns) {
    Check({
        // V_SAL at the third V (carried by the beat before the run), V_T at the sixth
        // (carried by the run's first V).
        {"six V after two others", Seq(kStart + "VVVVVVNNN"), {{9, kP - 1}, {10, kP}}},
        {"a seventh V adds nothing", Seq(kStart + "VVVVVVVNN"), {{9, kP - 1}, {10, kP}}},
        {"no V_T when the eighth-last beat was V", Seq(kStart + "VNVVVVVVN"), {{7, kP - 1}, {9, kP + 1}}},
        {"single VES", Seq(kStart + "VNN"), {{7, kP - 1}}},
        {"couplet", Seq(kStart + "VVNN"), {{8, kP}}},
        {"V, N, V, N: VES, then V_BIG at the first V", Seq(kStart + "VNVNNN"), {{7, kP - 1}, {11, kP}}},
        {"11010 raises nothing after the couplet", Seq(kStart + "VVNVNNN"), {{8, kP}}},
    });
}

TEST_F(EventDetectors, BigeminyCountsAsSingleVes) {
    const EVENT_RUN run = Run(Seq(kStart + "VNVNNN"));
    EXPECT_EQ(run.table.counts[kEventVes], 1u);
    EXPECT_EQ(run.table.counts[kEventVBigeminy], 1u);
    EXPECT_EQ(run.minutes[0].eventCounters[MinuteCounter::kVes], 2);
    EXPECT_EQ(run.minutes[0].eventCounters[MinuteCounter::kVBeats], 2);
    EXPECT_EQ(run.Word(ExtremesWord::kVes + 1), 2u);
    EXPECT_EQ(run.Word(ExtremesWord::kVBeats + 1), 2u);
}

TEST_F(EventDetectors, SupraventricularPatternsAndFibrillationOnset) {
    Check({
        {"single SVES at the S", Seq(kStart + "SNN"), {{1, kP}}},
        {"couplet at its second S", Seq(kStart + "SSNN"), {{2, kP + 1}}},
        {"salvo at its third S", Seq(kStart + "SSSNN"), {{3, kP + 2}}},
        {"four flagged beats after four unflagged, at the first", Seq(kStart + "FFFFFNN"), {{5, kP}}},
    });
}

TEST_F(EventDetectors, StartUpAndArtefactTail) {
    Check({
        // S and V before the nine qualifying beats are passed over.
        {"S and V before start-up", Seq("VSNNNNNNNNNVNN"), {{7, 10}}},
        {"a V inside the start-up", Seq("NNNNNNNNVNNN"), {}},
        // An artefact beat and the four behind it run only three detectors.
        {"S at the fourth beat after an artefact", Seq(kStart + "ANNNSNN"), {}},
        {"S at the fifth beat after an artefact", Seq(kStart + "ANNNNSNN"), {{1, kP + 5}}},
        {"an unlabelled beat starts the tail too", Seq(kStart + "UNNNSNN"), {}},
        {"V patterns run in the tail", Seq(kStart + "ANVNN"), {{7, kP + 1}}},
    });
    // The tail beats feed the average (175 behind the long beat): Brady 35 keeps it out.
    EVENT_SETUP brady35;
    brady35.parms = ParmsWith([](ANAL_PARMS_TYPE& p) { p.bradyRate = 35; });
    Check({{"no asystole in the tail", Seq(kStart + "A") + One('N', 400) + Seq("NNNNN"), {}}}, brady35);
}

TEST_F(EventDetectors, AsystoleRonTLongRrAndTheirExclusions) {
    Check({
        {"asystole above 3 s", Seq(kStart) + One('N', 376) + Seq("NN"), {{15, kP - 1}}},
        {"no asystole at 3 s", Seq(kStart) + One('N', 375) + Seq("NN"), {{16, kP - 1}}},
        // The asystole beat closes a single VES: the VES is written.
        {"asystole and VES on one beat", Seq(kStart + "V") + One('N', 400) + Seq("NN"), {{7, kP - 1}}},
        // RonT x average / 10 = 50 samples.
        {"R on T below 50", Seq(kStart) + One('V', 49) + Seq("NN"), {{12, kP - 1}, {7, kP - 1}}},
        {"no R on T at 50", Seq(kStart) + One('V', 50) + Seq("NN"), {{7, kP - 1}}},
        {"no R on T behind a V", Seq(kStart + "V") + One('V', 40) + Seq("NN"), {{8, kP}}},
        // Long x average / 10 = 160 samples, and the same of the RR before.
        {"long RR above 160", Seq(kStart) + One('N', 161) + Seq("NN"), {{16, kP - 1}}},
        {"no long RR at 160", Seq(kStart) + One('N', 160) + Seq("NN"), {}},
        {"no long RR in fibrillation", Seq(kStart) + One('F', 161) + Seq("NN"), {}},
        {"no long RR behind a V", Seq(kStart + "V") + One('N', 161) + Seq("NN"), {{7, kP - 1}}},
        {"no long RR event when the RR before was long too", Seq(kStart) + One('N', 120) + One('N', 170) + Seq("NN"), {}},
    });
    const EVENT_RUN run = Run(Seq(kStart + "V") + One('N', 400) + Seq("NN"));
    EXPECT_EQ(run.minutes[0].eventCounters[MinuteCounter::kAsystoles], 1);
    EXPECT_EQ(run.minutes[0].eventCounters[MinuteCounter::kVes], 1);
    EXPECT_EQ(run.Word(ExtremesWord::kAsystoles), 1u);
    EXPECT_EQ(run.Word(ExtremesWord::kAsystoles + 1), 1u);
    EXPECT_EQ(run.table.counts[kEventAsystole], 0u);
    EXPECT_EQ(Run(Seq(kStart) + One('N', 161) + Seq("NN")).minutes[0].eventCounters[MinuteCounter::kLongRr], 1);
}

TEST_F(EventDetectors, BradycardiaAtFiftyStartsAbove150AndEndsBelow112) {
    // The average of the last four RR: 115, 130, 145, 160 on four beats of 160. The two
    // beats behind the episode's first (kind 17) do not feed the average.
    const auto up = Many(4, 'N', 160);
    const auto again = Seq(kStart) + up + Many(6, 'N', 115) + up + Many(4, 'N', 111) + up;
    Check({
        {"starts above 150, stays at 115, ends below 112, starts again", again, {{17, kP + 2}, {17, kP + 20}}},
        {"an average of 112 does not end it", Seq(kStart) + up + Many(6, 'N', 112) + up, {{17, kP + 2}}},
        // The V ends the episode at once; it starts again when the V left the last eight.
        {"a V ends it", Seq(kStart) + up + One('V', 160) + Many(9, 'N', 160), {{17, kP + 2}, {7, kP + 3}, {17, kP + 11}}},
    });
    EXPECT_EQ(Run(again).minutes[0].eventCounters[MinuteCounter::kBrady], 2);
    // Brady 60: limit 125 is passed at the second beat of 160 (average 130).
    EVENT_SETUP sixty;
    sixty.parms = ParmsWith([](ANAL_PARMS_TYPE& p) { p.bradyRate = 60; });
    Check({{"Brady 60", Seq(kStart) + up, {{17, kP}}}}, sixty);
    // A threshold of 0 never starts an episode.
    EVENT_SETUP zero;
    zero.parms = ParmsWith([](ANAL_PARMS_TYPE& p) { p.bradyRate = 0; });
    Check({{"Brady 0", Seq(kStart) + up + Many(20, 'N', 250), {}}}, zero);
}

// An N beat with the ST fields of one lead set.
BuiltBeat StBeat(int lead, int code, bool present, int value) {
    BuiltBeat b = Seq("N")[0];
    b.more = [=](BEAT_RECORD& r) {
        const int codes = code << (3 * lead);
        r.bytes14[0] = static_cast<std::uint8_t>(codes);
        r.bytes14[1] = static_cast<std::uint8_t>(codes >> 8);
        r.bytes14[2 + 3 * lead] = present ? 1 : 0;
        r.bytes14[3 + 3 * lead] = static_cast<std::uint8_t>(value);
        r.bytes14[4 + 3 * lead] = static_cast<std::uint8_t>(value >> 8);
    };
    return b;
}

// Entry, a move of 40, a move of 51 down and up, code 6, code 7 without a value, the end,
// code 6 outside an episode, an entry without a value. Events at H4 of their beat.
std::vector<BuiltBeat> StEpisode(int lead, int code1, int code2) {
    return Seq(kStart) + std::vector<BuiltBeat>{StBeat(lead, code1, true, -100), StBeat(lead, code1, true, -140),
                                                StBeat(lead, code2, true, -151), StBeat(lead, code1, true, -100),
                                                StBeat(lead, 6, true, 0),        StBeat(lead, 7, false, 0),
                                                StBeat(lead, 0, true, 0),        StBeat(lead, 6, true, 0),
                                                StBeat(lead, code1, false, 0),   StBeat(lead, 7, true, 0)} +
           Seq("NN");
}

TEST_F(EventDetectors, StEpisodesRaiseOnAMoveOf51AndAtCodes6And7) {
    const std::vector<EXPECTED_EVENT> depression = {{19, kP + 2 - 5}, {19, kP + 3 - 5}, {19, kP + 4 - 5}};
    const std::vector<EXPECTED_EVENT> elevation = {{18, kP + 2 - 5}, {18, kP + 3 - 5}, {18, kP + 4 - 5}};
    Check({
        {"depression, lead 1", StEpisode(0, 4, 5), depression},
        {"elevation, lead 2", StEpisode(1, 3, 2), elevation},
        {"lead 3 of a two-lead recording", StEpisode(2, 4, 5), {}},
    });
    EVENT_SETUP three;
    three.thirdLead = 1;
    Check({{"lead 3 of a three-lead recording", StEpisode(2, 4, 5), depression}}, three);
}

TEST_F(EventDetectors, AnEventAlreadyPendingKeepsTheStDetectorsOut) {
    // In a depression episode, code 6 on the beat that closes a single VES.
    BuiltBeat closing = StBeat(0, 6, true, 0);
    const auto beats = Seq(kStart) + std::vector<BuiltBeat>{StBeat(0, 4, true, -100)} + Seq("V") +
                       std::vector<BuiltBeat>{closing} + Seq("NN");
    const EVENT_RUN run = Run(beats);
    EXPECT_EQ(run.Pairs(), At(beats, {{7, kP}}));
}

TEST_F(EventDetectors, MarkersArtefactMarksAndTheSelectedFlag) {
    BuiltBeat selected = Seq("N")[0];
    selected.flags = 0x8000;
    BuiltBeat mark = Seq("N")[0];
    mark.flags = 0x4000;
    BuiltBeat selectedMark = Seq("N")[0];
    selectedMark.flags = 0xC000;
    BuiltBeat marker = Seq("N")[0];
    marker.flags = 0x0800;
    // The selected beat carries R on T (written at the V) and the VES (written a beat later):
    // only the first takes the flag. Marks are written at once, before the beat's pending
    // event; a patient marker lies at the beat before.
    const auto beats = Seq(kStart) + std::vector<BuiltBeat>{selected} + One('V', 40) + Seq("V") +
                       std::vector<BuiltBeat>{mark} + Seq("NNN") + std::vector<BuiltBeat>{selectedMark} + Seq("N") +
                       std::vector<BuiltBeat>{marker} + Seq("NN");
    const EVENT_RUN run = Run(beats);
    EXPECT_EQ(run.Pairs(), At(beats, {{12, kP}, {20, kP + 3}, {8, kP + 1}, {20, kP + 7}, {0, kP + 8}}));
    std::vector<int> flags;
    for (const EVENT_RECORD& e : run.events) flags.push_back(e.selected);
    EXPECT_EQ(flags, (std::vector<int>{1, 0, 0, 1, 0}));
    EXPECT_EQ(run.table.counts[kEventArtefact], 2u);
    EXPECT_EQ(run.table.counts[kEventPatientMarker], 1u);
}

TEST_F(EventDetectors, RecordsCarryTheirKindPositionAndTheStagesMarks) {
    const auto beats = Seq(kStart + "VNN");
    const EVENT_RUN run = Run(beats);
    ASSERT_EQ(run.events.size(), 1u);
    const std::size_t at = run.sectionAt + kEventTableBytes;
    std::vector<std::uint8_t> expected(kEventRecordBytes, 0);
    const std::uint32_t p = PositionOf(beats, kP - 1);
    expected[0] = 7;
    expected[1] = 255;
    for (int i = 0; i < 4; ++i) expected[2 + i] = static_cast<std::uint8_t>(p >> (8 * i));
    expected[7] = '?';
    EXPECT_EQ(std::vector<std::uint8_t>(run.bytes.begin() + static_cast<long>(at), run.bytes.end()), expected);
    // The ten thresholds of the parameter copy head the table; kinds 4, 6, 13, 14 stay 0.
    const std::uint16_t thresholds[10] = {8, 140, 8, 80, 5, 3, 16, 50, 250, 150};
    for (int k = 0; k < 10; ++k) EXPECT_EQ(run.table.thresholds[k], thresholds[k]) << k;
}

}  // namespace
