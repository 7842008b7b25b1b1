// The admission check list: its stored bytes, the file a new station gets, and the load.
#include "holdrix/recordings/check_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "holdrix/base/settings.h"
#include "platform/ui/system_message_box.h"
#include "scratch_dir.h"

namespace {

using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

// Returns the stored form as a string, so that a whole record can be compared with a file's
// contents in one check. EncodeCheckList is given no length, so the buffer must already hold
// kCheckListSize bytes.
std::string Encoded(const IH_ADMISS_CHECK_LIST& list) {
    std::string bytes(kCheckListSize, '\0');
    EncodeCheckList(list, reinterpret_cast<std::uint8_t*>(bytes.data()));
    return bytes;
}

// The default record byte by byte: every field a complete admission must carry is on,
// Findings, Collection ID, Special condition, Group ID and the e-mail are off.
std::string DefaultBytes() {
    std::string b(kCheckListSize, '\0');
    // A switched-on field is stored as the byte value 1, not the character '1'. Bytes 4 to 8 and
    // 21 to 48 stay 0, and so does byte 50, the e-mail flag.
    for (int k : {0, 1, 2, 3, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 49}) b[k] = 1;
    return b;
}

class CheckListTest : public ::testing::Test {
protected:
    // Settings is a plain global pointer into the object that the fixture owns. CorventaPath must
    // end in a slash and point at the scratch folder before a load runs, or the load would look
    // elsewhere.
    void SetUp() override {
        plat::SetMessageBoxEcho(false);
        plat::TakeShownMessageBoxes();
        settings = std::make_unique<SETTINGS_TYPE>((dir.str() + "/absent.ini").c_str());
        std::snprintf(settings->CorventaPath, sizeof settings->CorventaPath, "%s/", dir.str().c_str());
        Settings = settings.get();
        std::filesystem::create_directories(dir.path() / "ih_codes");
    }
    // The global must be cleared here, because the settings object dies with the fixture.
    void TearDown() override {
        FreeCheckList();
        Settings = nullptr;
        plat::SetMessageBoxEcho(true);
    }
    std::filesystem::path File() const { return dir.path() / "ih_codes" / "chklst.v01"; }
    // Taking the boxes also empties the record, so each call returns just those shown since the
    // last one.
    std::vector<std::string> Boxes() {
        std::vector<std::string> out;
        for (const auto& b : plat::TakeShownMessageBoxes()) out.push_back(b.caption + ": " + b.text);
        return out;
    }

    testsupport::ScratchDir dir;
    std::unique_ptr<SETTINGS_TYPE> settings;
};

}  // namespace

TEST(CheckList, DefaultRecordAndCodec) {
    EXPECT_EQ(Encoded(DefaultCheckList()), DefaultBytes());
    std::string bytes(kCheckListSize, '\0');
    // Since 13 is odd, the pattern repeats only after 256 bytes, so a swapped or dropped field
    // shows up. Byte 48 gets 625 & 0xFF = 113.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 13 + 1);
    IH_ADMISS_CHECK_LIST list;
    DecodeCheckList(reinterpret_cast<const std::uint8_t*>(bytes.data()), &list);
    EXPECT_EQ(list.required[kCheckGroupId], (48 * 13 + 1) & 0xFF);
    EXPECT_EQ(list.emailFlag, (50 * 13 + 1) & 0xFF);
    // Byte 51 holds 152, which a signed char would show as negative, hence the cast.
    EXPECT_EQ(static_cast<std::uint8_t>(list.email[0]), (51 * 13 + 1) & 0xFF);
    EXPECT_EQ(Encoded(list), bytes);
}

// The runtime tree ships the list a new station would create, so a record load never
// finds it missing.
TEST(CheckList, ShippedFileIsTheDefaultRecord) {
    EXPECT_EQ(ReadWholeFile(std::filesystem::path(HOLDRIX_SOURCE_DIR) / "runtime" / "ih_codes" / "chklst.v01"), DefaultBytes());
}

TEST_F(CheckListTest, LoadCreatesAMissingListWithTheDefaults) {
    IH_ADMISS_CHECK_LIST read;
    EXPECT_EQ(ReadCheckList(&read), 0);  // reading alone never creates it
    EXPECT_FALSE(std::filesystem::exists(File()));
    ASSERT_EQ(LoadCheckList(), 1);
    ASSERT_NE(AdmissCheckList, nullptr);
    EXPECT_EQ(ReadWholeFile(File()), DefaultBytes());
    EXPECT_EQ(Encoded(*AdmissCheckList), DefaultBytes());
    FreeCheckList();
    EXPECT_EQ(AdmissCheckList, nullptr);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(CheckListTest, LoadReadsAnEditedListAndLeavesIt) {
    IH_ADMISS_CHECK_LIST edited = DefaultCheckList();
    edited.required[kCheckSex] = 0;
    edited.required[kCheckGroupId] = 1;
    edited.emailFlag = 1;
    std::snprintf(edited.email, sizeof edited.email, "%s", "ward7@clinic.example");
    WriteWholeFile(File(), Encoded(edited));
    ASSERT_EQ(LoadCheckList(), 1);
    EXPECT_EQ(Encoded(*AdmissCheckList), Encoded(edited));
    // Every load reads the file again.
    edited.required[kCheckRace] = 0;
    WriteWholeFile(File(), Encoded(edited));
    // There is no FreeCheckList before this second load, so the load itself has to replace the
    // list in memory.
    ASSERT_EQ(LoadCheckList(), 1);
    EXPECT_EQ(AdmissCheckList->required[kCheckRace], 0);
    EXPECT_EQ(ReadWholeFile(File()), Encoded(edited));
}

TEST_F(CheckListTest, AShortListOrAMissingFolderIsRefused) {
    // A short file is not treated like a missing one: it is refused with one message and keeps its
    // bytes, instead of being replaced by the defaults.
    WriteWholeFile(File(), std::string(100, '\1'));
    EXPECT_EQ(LoadCheckList(), -1);
    EXPECT_EQ(AdmissCheckList, nullptr);
    EXPECT_EQ(ReadWholeFile(File()), std::string(100, '\1'));
    std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(boxes[0].rfind("ERROR: The check list \"", 0), 0u) << boxes[0];

    // Without the folder the missing list cannot be created either, so the load fails instead of
    // falling back to defaults in memory.
    std::filesystem::remove_all(dir.path() / "ih_codes");
    EXPECT_EQ(LoadCheckList(), -1);
    boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "ERROR: chklst file can't create!");
    EXPECT_FALSE(std::filesystem::exists(File()));
}
