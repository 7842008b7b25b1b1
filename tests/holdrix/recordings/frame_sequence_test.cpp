// Keeping downloaded frames at their true time: sequences of frame numbers as the decoder
// hands them on (dropped frames missing, damaged numbers among them), and where each frame
// lands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "holdrix/recordings/frame_sequence.h"

namespace {

// Each placement as "lost+number" ("3+7": three lost frames, then frame 7).
bool Record(void* context, long lostBefore, const STREAM_FRAME& frame) {
    static_cast<std::vector<std::string>*>(context)->push_back(std::to_string(lostBefore) + "+" +
                                                               std::to_string(frame.frameNumber));
    return true;
}

struct Case {
    const char* what;
    StreamKind kind;
    std::vector<std::uint32_t> numbers;
    std::vector<std::string> placed;
    long lost;
    long gaps;
};

TEST(FrameSequenceTest, EveryFrameLandsAtTheTimeItsNumberGives) {
    const Case cases[] = {
        {"in order", StreamKind::Cvr4, {5, 6, 7}, {"0+5", "0+6", "0+7"}, 0, 0},
        {"one dropped", StreamKind::Cvr4, {0, 1, 3, 4}, {"0+0", "0+1", "1+3", "0+4"}, 1, 1},
        {"three dropped, twice", StreamKind::Cvr5, {0, 4, 5, 6, 8, 9}, {"0+0", "3+4", "0+5", "0+6", "1+8", "0+9"}, 4, 2},
        {"wrap of the 8-bit count", StreamKind::Cvr4, {254, 255, 0, 2, 3}, {"0+254", "0+255", "0+0", "1+2", "0+3"}, 1, 1},
        {"gap across the wrap", StreamKind::Cvr4, {253, 1, 2}, {"0+253", "3+1", "0+2"}, 3, 1},
        {"17-bit count", StreamKind::Cvr5, {131071, 0, 1}, {"0+131071", "0+0", "0+1"}, 0, 0},
        // A damaged number in the right slot: that slot is lost, nothing moves.
        {"damaged number", StreamKind::Cvr4, {10, 11, 200, 13, 14}, {"0+10", "0+11", "1+13", "0+14"}, 1, 1},
        // A stray frame between two that follow each other: dropped.
        {"stray frame", StreamKind::Cvr4, {10, 11, 90, 12, 13}, {"0+10", "0+11", "0+12", "0+13"}, 0, 0},
        // Two gaps in a row: the frame between them is not confirmed; its slot is lost too.
        {"two gaps in a row", StreamKind::Cvr4, {10, 12, 14, 15}, {"0+10", "3+14", "0+15"}, 3, 1},
        // The last frame cannot be confirmed: dropped, nothing behind it to shift.
        {"unconfirmed last", StreamKind::Cvr5, {1, 2, 60000}, {"0+1", "0+2"}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FRAME_SEQUENCE s;
        InitFrameSequence(&s, c.kind);
        std::vector<std::string> placed;
        for (std::uint32_t n : c.numbers) {
            STREAM_FRAME f{};
            f.frameNumber = n;
            ASSERT_TRUE(PlaceStreamFrame(&s, f, Record, &placed));
        }
        EndFrameSequence(&s);
        EXPECT_EQ(placed, c.placed);
        EXPECT_EQ(s.lostFrames, c.lost);
        EXPECT_EQ(s.gaps, c.gaps);
    }
}

TEST(FrameSequenceTest, AFailedWriteStopsThePlacing) {
    FRAME_SEQUENCE s;
    InitFrameSequence(&s, StreamKind::Cvr4);
    STREAM_FRAME f{};
    auto refuse = [](void*, long, const STREAM_FRAME&) { return false; };
    EXPECT_FALSE(PlaceStreamFrame(&s, f, refuse, nullptr));
}

}  // namespace
