// Naming a recording's patient for the tools: the tag, the header it leaves, and a tag that
// changes nothing writes nothing.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "holdrix/patients/record_tag.h"
#include "record_list_fixture.h"
#include "scratch_dir.h"

namespace {

ino_t Inode(const std::filesystem::path& file) {
    struct stat s {};
    return ::stat(file.c_str(), &s) == 0 ? s.st_ino : 0;
}

}  // namespace

TEST(RecordTag, TheHeaderATagLeavesAndATagThatChangesNothing) {
    testsupport::ScratchDir dir;
    const std::filesystem::path file = dir.path() / "day.X00";
    recordtest::RecordingSpec unnamed("", "");
    unnamed.hideMark = 0xFF;  // a block never written
    recordtest::WriteListRecording(file, unnamed);
    ASSERT_FALSE(RecordingListed(file.c_str()));
    std::uint8_t header[kTaggedHeaderSize];
    ASSERT_TRUE(TaggedRecordingHeader(file.c_str(), "Kovács", nullptr, header));
    const std::string before = testsupport::ReadWholeFile(file);
    ASSERT_EQ(TagRecordingPatient(file.c_str(), "Kovács", nullptr), 1);
    const std::string tagged = testsupport::ReadWholeFile(file);
    EXPECT_TRUE(RecordingListed(file.c_str()));
    EXPECT_EQ(tagged.substr(0, kTaggedHeaderSize), std::string(reinterpret_cast<const char*>(header), kTaggedHeaderSize))
        << "the header given beforehand is the one the tag writes";
    EXPECT_EQ(tagged.substr(kTaggedHeaderSize), before.substr(kTaggedHeaderSize));
    // The same name again: the file is left as it is, not replaced by a copy.
    const ino_t inode = Inode(file);
    ASSERT_EQ(TagRecordingPatient(file.c_str(), "Kovács", nullptr), 1);
    EXPECT_EQ(Inode(file), inode);
    EXPECT_TRUE(testsupport::ReadWholeFile(file) == tagged);
    // Another name is written.
    ASSERT_EQ(TagRecordingPatient(file.c_str(), "Szabó", nullptr), 1);
    EXPECT_NE(Inode(file), inode);
    EXPECT_FALSE(testsupport::ReadWholeFile(file) == tagged);
}
