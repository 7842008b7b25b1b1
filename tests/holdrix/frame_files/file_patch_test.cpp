// A stored file patched through a copy of itself: the bytes change at their offset and
// nowhere else, the copy is renamed over the file (no temporary left), and a file
// too short for the patch, or missing, is left as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "holdrix/base/file_layer.h"
#include "holdrix/base/file_patch.h"
#include "platform/ui/system_message_box.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

TEST(FilePatchTest, PatchThroughCopyChangesOnlyItsBytes) {
    plat::SetMessageBoxEcho(false);
    plat::TakeShownMessageBoxes();
    testsupport::ScratchDir dir;
    const fs::path file = dir.path() / "rec.X00";
    std::string bytes(5 * 1024 * 1024 + 3, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + (i >> 12));
    testsupport::WriteWholeFile(file, bytes);
    struct {
        long offset;
        std::string patch;
    } cases[] = {{0, "HEAD"}, {24, std::string(101, 'P')}, {static_cast<long>(bytes.size()) - 2, "ZZ"}, {4096, ""}};
    for (const auto& c : cases) {
        ASSERT_EQ(FilePatchThroughCopy(file.c_str(), c.offset, c.patch.data(), c.patch.size()), 1) << c.offset;
        bytes.replace(static_cast<std::size_t>(c.offset), c.patch.size(), c.patch);
        EXPECT_TRUE(testsupport::ReadWholeFile(file) == bytes) << c.offset;
        EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
    }
    // Reaching past the end, or a missing file: 0 and the file as it was.
    EXPECT_EQ(FilePatchThroughCopy(file.c_str(), static_cast<long>(bytes.size()) - 1, "AB", 2), 0);
    EXPECT_EQ(FilePatchThroughCopy(file.c_str(), -1, "A", 1), 0);
    EXPECT_TRUE(testsupport::ReadWholeFile(file) == bytes);
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
    EXPECT_EQ(FilePatchThroughCopy((dir.path() / "none.X00").c_str(), 0, "A", 1), 0);
    plat::TakeShownMessageBoxes();
}
