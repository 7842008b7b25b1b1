#include <gtest/gtest.h>

#include <vector>

#include "tools/afcmp/af_episodes.h"

namespace {

WFDB_ANNOTATION Rhythm(long sample, const char* aux) {
    WFDB_ANNOTATION a;
    a.sample = sample;
    a.code = 28;
    a.aux = aux;
    return a;
}

}  // namespace

TEST(AfEpisodesTest, ReferenceRhythmsLastToTheNextRhythmOrTheEnd) {
    WFDB_ANNOTATION beat;
    beat.sample = 500;
    beat.code = 1;
    const std::vector<WFDB_ANNOTATION> a = {Rhythm(0, "(N"), beat, Rhythm(360, "(AFIB"), Rhythm(720, "(AFL"),
                                            Rhythm(1080, "(N"), Rhythm(1440, "(AFIB")};
    std::vector<SPAN> af, fl;
    ReferenceRhythmSpans(a, 360.0, 1000, &af, &fl);
    ASSERT_EQ(af.size(), 2u);
    EXPECT_EQ(af[0].from, 125);
    EXPECT_EQ(af[0].to, 250);
    EXPECT_EQ(af[1].from, 500);
    EXPECT_EQ(af[1].to, 1000);
    ASSERT_EQ(fl.size(), 1u);
    EXPECT_EQ(fl[0].from, 250);
    EXPECT_EQ(fl[0].to, 375);
}

TEST(AfEpisodesTest, MarkedBeatsGiveTheirIntervalsAndOverlapsAreCounted) {
    const std::vector<std::int64_t> positions = {100, 200, 300, 400, 500, 600};
    const std::vector<bool> marked = {true, false, true, true, false, true};
    const std::vector<SPAN> d = DetectedFibrillation(positions, marked);
    ASSERT_EQ(d.size(), 2u);  // 200..400 and 500..600; the first beat has no interval
    EXPECT_EQ(d[0].from, 200);
    EXPECT_EQ(d[0].to, 400);
    EXPECT_EQ(LengthOf(d), 300);
    const std::vector<SPAN> ref = {{150, 250}, {350, 550}};
    EXPECT_EQ(OverlapOf(d, ref), 50 + 50 + 50);
    EXPECT_EQ(LengthOf(Clip(d, 250, 550)), 150 + 50);
    EXPECT_EQ(LengthOf(UnionOf(d, ref)), 150 + 250 + 100 - 50);  // 150..400 and 350..600 joined
}

TEST(AfEpisodesTest, ReferenceBeatsBecomeEntriesOfTheMarks) {
    struct Case {
        int code;
        std::uint16_t label;  // 0: no entry
    } cases[] = {
        {1, 0x0002}, {8, 0x0002}, {4, 0x0002}, {11, 0x0002},  // normal and supraventricular: N
        {5, 0x0008}, {10, 0x0008}, {41, 0x0008},              // ventricular: V
        {6, 0x0020}, {12, 0x0040}, {13, 0x1000},              // fusion, paced, unclassifiable
        {28, 0}, {14, 0}, {22, 0},                            // rhythm, noise, comment: none
    };
    std::vector<WFDB_ANNOTATION> annotations;
    long sample = 0;
    for (const Case& c : cases) {
        WFDB_ANNOTATION a;
        sample += 288;  // 0.8 s at 360 a second: 200 units of 4 ms
        a.sample = sample;
        a.code = c.code;
        annotations.push_back(a);
    }
    WFDB_ANNOTATION late;
    late.sample = sample + 3600;  // 10 s after the last annotation: more than the word holds
    late.code = 1;
    annotations.push_back(late);
    std::vector<std::int64_t> positions;
    const std::vector<RHYTHM_ENTRY> entries = ReferenceBeatEntries(annotations, 360.0, &positions);
    std::vector<std::uint16_t> labels;
    for (const Case& c : cases)
        if (c.label) labels.push_back(c.label);
    ASSERT_EQ(entries.size(), labels.size() + 1);
    ASSERT_EQ(positions.size(), entries.size());
    for (std::size_t k = 0; k < labels.size(); ++k) {
        EXPECT_EQ(entries[k].label, labels[k]) << k;
        EXPECT_EQ(entries[k].word, 200) << k;  // every beat 0.8 s after the one before
        EXPECT_EQ(entries[k].flags, 0);
        EXPECT_EQ(positions[k], 100 * static_cast<std::int64_t>(k + 1));
    }
    // The beat after the three non-beats: its interval reaches back over them to the last beat.
    EXPECT_EQ(entries.back().word, 2047);
    EXPECT_EQ(entries[labels.size() - 1].label, 0x1000);
    EXPECT_EQ(positions.back(), (sample + 3600) * 125 / 360);
}

// The durations hx-afcmp and hx-evaluate print: the first five minutes and everything after
// the last beat left out, detected fibrillation over reference flutter counted apart.
TEST(AfEpisodesTest, DurationsLeaveOutTheFirstFiveMinutesAndEndAtTheLastBeat) {
    // At 250 a second: fibrillation from minute 4 to minute 6, flutter minute 6 to 7, then
    // fibrillation again from minute 8 on (to the end of the record).
    const std::vector<WFDB_ANNOTATION> a = {Rhythm(0, "(N"), Rhythm(4 * 15000, "(AFIB"), Rhythm(6 * 15000, "(AFL"),
                                            Rhythm(7 * 15000, "(N"), Rhythm(8 * 15000, "(AFIB")};
    // A beat every second (125 samples) up to minute 9; beats of minutes 4 to 7 marked.
    std::vector<std::int64_t> positions;
    std::vector<bool> marked;
    for (std::int64_t p = 0; p <= 9 * 7500; p += 125) {
        positions.push_back(p);
        marked.push_back(p > 4 * 7500 && p <= 7 * 7500);
    }
    const AF_DURATION d = CompareAfDurations(a, 250.0, positions, marked);
    EXPECT_EQ(d.reference, 7500 + 7500);      // minutes 5..6 and 8..9
    EXPECT_EQ(d.detected, 2 * 7500);          // minutes 5..7
    EXPECT_EQ(d.overlap, 7500);               // minutes 5..6
    EXPECT_EQ(d.flutterOverlap, 7500);        // minutes 6..7
    AF_DURATION sum = d;
    sum.Add(d);
    EXPECT_EQ(sum.reference, 2 * d.reference);
    EXPECT_EQ(sum.flutterOverlap, 2 * d.flutterOverlap);
}
