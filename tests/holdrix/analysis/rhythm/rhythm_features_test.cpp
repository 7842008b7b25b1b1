/*
 * Checks the passes that correct beat labels from their surroundings, using lists of 200 entries
 * held in memory. A test changes one or a few entries, usually around index 100, runs a pass that
 * edits the list in place and then reads the labels. Index 100 lies well inside the range the
 * passes relabel, so the protected first and last beats matter only where a test asks for them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "holdrix/analysis/rhythm/rhythm_features.h"

namespace {

constexpr std::uint16_t kN = 0x0002, kV = 0x0008, kA = 0x1000;

FEATURE_ENTRY Entry(std::uint16_t label = kN, int rr = 100) {
    FEATURE_ENTRY e{};
    // The interval starts at bit 1, so an rr of 100 is stored as 200 and bit 0 stays clear.
    e.word = static_cast<std::uint16_t>(rr << 1);
    e.label = label;
    return e;
}

std::vector<FEATURE_ENTRY> List(int n, const FEATURE_ENTRY& e = Entry()) { return std::vector<FEATURE_ENTRY>(n, e); }

}  // namespace

TEST(RhythmFeaturesTest, OnlyRecordingsOfFifteenToThirtyFiveMinutesWithACodeChange) {
    for (int minutes : {14, 15, 35, 36}) {
        for (int code : {-1, 1}) {
            std::vector<FEATURE_ENTRY> list = List(200);
            list[100].label = kV;
            RefineShortRecording(list, minutes, code);
            const bool acts = minutes >= 15 && minutes <= 35 && code >= 0;
            EXPECT_EQ(list[100].label, acts ? kN : kV) << minutes << " " << code;
        }
    }
}

TEST(RhythmFeaturesTest, FirstSixtyOneAndLastEightBeatsKeepTheirLabels) {
    std::vector<FEATURE_ENTRY> list = List(200, Entry(kV));
    RefineByNeighbourhood(list, 1);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(list[i].label, (i <= 60 || i >= 192) ? kV : kN) << i;
}

TEST(RhythmFeaturesTest, NoisyNeighbourhoodMakesVBeatsArtefacts) {
    // Code 3: the noise of entries i - 4 .. i + 3, cut to a multiple of 8, above 480.
    for (int noise : {60, 61}) {
        // The noise is split over two bytes: 30 + 30 gives 480 over eight entries, which is not
        // above the limit, while 30 + 31 gives 488.
        FEATURE_ENTRY e = Entry();
        e.bytes[4] = 30;
        e.bytes[5] = static_cast<std::uint8_t>(noise - 30);
        std::vector<FEATURE_ENTRY> list = List(200, e);
        list[100].label = kV;
        RefineByNeighbourhood(list, 3);
        EXPECT_EQ(list[100].label, noise == 61 ? kA : kV) << noise;
    }
    // Among artefacts on both sides (no more other beats than artefacts, fewer than 5 V):
    // every V beat of the 17 becomes an artefact.
    std::vector<FEATURE_ENTRY> list = List(200);
    for (int k = 92; k <= 108; ++k) list[k].label = k % 2 ? kA : kN;
    list[100].label = kV;
    // This leaves 8 artefacts, 7 N and 2 V among the 17. Centred on 96 itself, entries 88 to 104
    // hold just six artefacts, so its change comes from the handling of beat 100.
    list[96].label = kV;
    RefineByNeighbourhood(list, 0);
    EXPECT_EQ(list[100].label, kA);
    EXPECT_EQ(list[96].label, kA);
    // One more normal beat before it: it stays.
    list = List(200);
    for (int k = 92; k <= 108; ++k) list[k].label = k % 2 ? kA : kN;
    list[100].label = kV;
    // Seven artefacts now face nine N beats, so the V beat is no longer outweighed.
    list[93].label = kN;
    RefineByNeighbourhood(list, 0);
    EXPECT_EQ(list[100].label, kV);
}

TEST(RhythmFeaturesTest, ArtefactsThatLookLikeBeatsAreNotRelabelled) {
    struct Case {
        const char* name;
        FEATURE_ENTRY beat, artefact;
        int at;
        bool expected;
    };
    // Here k counts from the start of the entry, where bytes[] begins at 4, so 6 means bytes[2].
    // The entry is passed by value, which lets calls nest without changing their source.
    auto with = [](FEATURE_ENTRY e, int k, int v) {
        e.bytes[k - 4] = static_cast<std::uint8_t>(v);
        return e;
    };
    FEATURE_ENTRY wide = with(with(Entry(), 6, 30), 7, 30);
    FEATURE_ENTRY lead1Noise = with(with(with(Entry(), 8, 30), 9, 5), 5, 40);
    FEATURE_ENTRY lead2Noise = with(with(with(Entry(), 8, 5), 9, 30), 4, 40);
    const Case cases[] = {
        {"detector values", wide, with(Entry(kA), 6, 1), 100, true},
        {"detector values high", wide, with(with(Entry(kA), 6, 2), 7, 2), 100, false},
        {"timing", Entry(), Entry(kA, 50), 100, true},
        {"timing long", Entry(), Entry(kA, 80), 100, false},
        {"timing, first 61", Entry(), Entry(kA, 50), 60, false},
        {"lead 2 peak", lead1Noise, with(Entry(kA), 5, 5), 100, true},
        {"lead 2 peak high", lead1Noise, with(Entry(kA), 5, 10), 100, false},
        {"lead 1 peak", lead2Noise, with(Entry(kA), 4, 5), 100, true},
        {"lead 1 peak high", lead2Noise, with(Entry(kA), 4, 10), 100, false},
    };
    for (const Case& c : cases) {
        std::vector<FEATURE_ENTRY> list = List(200, c.beat);
        list[c.at] = c.artefact;
        // An early artefact splits one normal interval: 50 + 50 gives the usual 100, while 80 + 50
        // gives 130 and fails the timing check.
        if (c.artefact.word == (50 << 1) || c.artefact.word == (80 << 1)) list[c.at + 1].word = 50 << 1;
        RefineArtefacts(list, 0);
        EXPECT_EQ((list[c.at].label & 0x0001) != 0, c.expected) << c.name;
    }
}

TEST(RhythmFeaturesTest, CodeTwentyOneTurnsLargeAreaVBeatsIntoN) {
    FEATURE_ENTRY e = Entry();
    e.bytes[0] = 40;
    e.values[0] = 20;
    std::vector<FEATURE_ENTRY> list = List(200, e);
    list[100].label = kV;
    list[100].bytes[0] = 10;
    list[100].values[0] = 60;
    // Copied before the first call, because the pass edits its list; the two runs then differ in
    // the code alone.
    std::vector<FEATURE_ENTRY> other = list;
    RefineArtefacts(list, 21);
    EXPECT_EQ(list[100].label, kN);
    RefineArtefacts(other, 22);
    EXPECT_EQ(other[100].label, kV);
}
