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
