// The TREND stage's block map of a recording in the compressed ('Z') form.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "../../recordings/z_recording.h"
#include "holdrix/analysis/rhythm/rhythm_stages.h"
#include "holdrix/base/file_layer.h"
#include "mixer_fixture.h"
#include "result_file_builder.h"
#include "scratch_dir.h"

namespace {

using CompressedBlockMap = AnalysisRuntimeTest;

TEST_F(CompressedBlockMap, TheBlockMapOfACompressedRecordingCountsItsMinutesAndStaysZero) {
    // The 'Z' form keeps one block a minute with no status byte: every head is filled with
    // 0x5A past its length word, which a walk taking it for a plain head would copy.
    std::mt19937 rng(7);
    std::vector<std::vector<std::uint8_t>> blocks;
    for (int m = 0; m < 4; ++m) {
        std::vector<std::uint8_t> block = ztest::EncodeZMinute(ztest::RandomZMinute(rng, 2));
        std::fill(block.begin() + 4, block.begin() + kZBlockHeadSize, 0x5A);
        blocks.push_back(block);
    }
    const std::string rec = dir_.str() + "/zmap.X00";
    testsupport::WriteWholeFile(rec, ztest::ZRecordingBytes(blocks, 0, 0, 8, 30));
    const std::string y = dir_.str() + "/zmap.Y00";
    BuildResultFile(y, ::Beats(10, BuiltBeat{}));
    const std::string bytes = testsupport::ReadWholeFile(rec);
    const std::vector<std::uint8_t> recHeader(bytes.begin(), bytes.begin() + 126);
    FileHandle f = FileOpen(y.c_str(), "r+b");
    ASSERT_EQ(BuildTrends(f, recHeader.data(), 1, rec.c_str()), 1);
    EXPECT_EQ(BuildMinuteBlockMap(f, recHeader.data(), rec.c_str()), 4);
    FileClose(f);
    const auto map = FileRow(ReadFileBytes(y), 29);
    EXPECT_EQ(std::count(map.begin(), map.end(), 0), 1500);
}

}  // namespace
