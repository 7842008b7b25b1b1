// The block decoder's fuzz seeds as scripts/fuzz cuts them from the 'Z' recording seeds
// (its "tail -c +N" of each rec_* seed): each begins at the first sub-block of a minute, so
// the fuzz target's walk by length bytes steps through all 300 sub-blocks of the block, and
// they fill exactly the data length its head gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <regex>
#include <string>

#include "holdrix/recordings/z_block.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(FuzzSeeds, TheBlockDecoderSeedsStartAtTheFirstSubBlockOfAWholeMinute) {
    const std::string script = testsupport::ReadWholeFile(fs::path(HOLDRIX_SOURCE_DIR) / "scripts" / "fuzz");
    std::smatch cut;
    ASSERT_TRUE(std::regex_search(script, cut, std::regex(R"(tail -c \+([0-9]+) "\$seed")"))) << "scripts/fuzz cuts no seed";
    const std::size_t skip = std::stoul(cut[1].str()) - 1;
    // The road byte of the recording seed, then the block's head.
    ASSERT_EQ(skip, 1 + kZBlockHeadSize);
    int seeds = 0;
    for (const fs::path& seed : fs::directory_iterator(fs::path(HOLDRIX_SOURCE_DIR) / "fuzz" / "seeds" / "fuzz_z_recording")) {
        if (seed.filename().string().rfind("rec_", 0) != 0) continue;
        SCOPED_TRACE(seed.filename().string());
        ++seeds;
        const std::string bytes = testsupport::ReadWholeFile(seed);
        ASSERT_GT(bytes.size(), skip);
        const std::size_t dataLength =
            static_cast<unsigned char>(bytes[1 + 2]) | static_cast<std::size_t>(static_cast<unsigned char>(bytes[1 + 3])) << 8;
        const std::string data = bytes.substr(skip);
        // The fuzz target's walk: each sub-block by its own length byte, never past the data.
        std::size_t at = 0;
        int subBlocks = 0;
        while (at < data.size() && subBlocks < kZSubBlocks) {
            const std::size_t length = static_cast<unsigned char>(data[at]);
            if (length == 0 || at + length > data.size()) break;
            at += length;
            ++subBlocks;
        }
        EXPECT_EQ(subBlocks, kZSubBlocks);
        EXPECT_EQ(at, dataLength) << "the sub-blocks fill the block's data";
    }
    EXPECT_GE(seeds, 2);
}

}  // namespace
