#include "holdrix/frame/file_layer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/ui/system_message_box.h"
#include "scratch_dir.h"

using testsupport::ReadWholeFile;
using testsupport::ScratchDir;
using testsupport::WriteWholeFile;

class FileLayer : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetMessageBoxEcho(false);
        plat::TakeShownMessageBoxes();
    }
    void TearDown() override { plat::SetMessageBoxEcho(true); }
    std::string Path(const char* name) const { return (dir.path() / name).string(); }
    std::vector<plat::ShownMessageBox> Shown() { return plat::TakeShownMessageBoxes(); }
    ScratchDir dir;
};

TEST_F(FileLayer, OpenModes) {
    // Missing file: the testing modes fail silently, the creating modes create.
    EXPECT_EQ(FileOpen(Path("missing").c_str(), "rb"), 0);
    EXPECT_EQ(FileOpen(Path("missing").c_str(), "r+b"), 0);
    EXPECT_TRUE(Shown().empty());

    WriteWholeFile(Path("old"), "0123456789");
    FileHandle w = FileOpen(Path("old").c_str(), "wb");
    ASSERT_NE(w, 0);
    EXPECT_FALSE(w >= 1 && w <= 30);
    FileClose(w);
    EXPECT_EQ(ReadWholeFile(Path("old")), "");  // emptied

    WriteWholeFile(Path("log"), "ab");
    FileHandle a = FileOpen(Path("log").c_str(), "ab");
    ASSERT_NE(a, 0);
    EXPECT_EQ(FileWrite("cd", 1, 2, a), 2u);
    FileClose(a);
    EXPECT_EQ(ReadWholeFile(Path("log")), "abcd");

    // "rb+" opens read-only: the write fails with a message.
    FileHandle r = FileOpen(Path("log").c_str(), "rb+");
    ASSERT_NE(r, 0);
    EXPECT_EQ(FileWrite("x", 1, 1, r), 0u);
    FileClose(r);
    auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "FILE I/O");
    EXPECT_EQ(shown[0].text.rfind("Could not write to file (error ", 0), 0u);

    EXPECT_EQ(FileOpen(Path("x").c_str(), "w"), 0);
    shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Open file MODE error! \n");

    EXPECT_EQ(FileOpen(Path("no/such/folder/f").c_str(), "w+b"), 0);
    shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Could not open file (error 2)\n");
}

TEST_F(FileLayer, ReadsCountWholeItems) {
    WriteWholeFile(Path("d"), std::string(38, 'x'));
    FileHandle h = FileOpen(Path("d").c_str(), "rb");
    ASSERT_NE(h, 0);
    char buffer[64];
    EXPECT_EQ(FileRead(buffer, 4, 10, h), 9u);  // 38 bytes: 9 whole items
    EXPECT_EQ(FileRead(buffer, 4, 10, h), 0u);  // at the end: no message
    EXPECT_EQ(FileRead(buffer, 0, 10, h), 0u);
    FileClose(h);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(FileLayer, SeekOriginsAndTell) {
    WriteWholeFile(Path("d"), "0123456789");
    FileHandle h = FileOpen(Path("d").c_str(), "r+b");
    ASSERT_NE(h, 0);
    EXPECT_EQ(FileSeek(h, 4, 0), 0);
    EXPECT_EQ(FileTell(h), 4);
    EXPECT_EQ(FileSeek(h, 3, 1), 0);
    EXPECT_EQ(FileTell(h), 7);
    EXPECT_EQ(FileSeek(h, -2, 2), 0);
    EXPECT_EQ(FileTell(h), 8);
    EXPECT_EQ(FileSeek(h, -20, 0), -1);  // a failed seek is reported and moves nothing
    EXPECT_EQ(FileSeek(h, 0, 5), -1);
    EXPECT_EQ(FileTell(h), 8);
    FileClose(h);
}

TEST_F(FileLayer, ReadLine) {
    WriteWholeFile(Path("t"), "abcdefg\nshort\nlast");
    FileHandle h = FileOpen(Path("t").c_str(), "rb");
    char buffer[32];
    EXPECT_EQ(FileReadLine(buffer, 10, h), nullptr);  // 7 characters and a newline reach length - 2
    EXPECT_STREQ(FileReadLine(buffer, 10, h), "short\n");
    EXPECT_STREQ(FileReadLine(buffer, 10, h), "last");  // the last line has no newline
    EXPECT_EQ(FileReadLine(buffer, 10, h), nullptr);
    FileClose(h);
}

TEST_F(FileLayer, MoveDeleteInfoPrintf) {
    WriteWholeFile(Path("a"), "1");
    WriteWholeFile(Path("b"), "2");
    EXPECT_EQ(FileMove(Path("a").c_str(), Path("b").c_str()), 1);  // the target exists
    EXPECT_EQ(ReadWholeFile(Path("b")), "2");
    EXPECT_EQ(FileMove(Path("a").c_str(), Path("c").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(Path("a")));
    EXPECT_EQ(FileDelete(Path("c").c_str()), 0);
    EXPECT_EQ(FileDelete(Path("c").c_str()), -1);

    FileHandle h = FileOpen(Path("p").c_str(), "w+b");
    EXPECT_EQ(FilePrintf(h, "%s=%d\r\n", "n", 42), 6u);
    plat::KFileInformation info;
    EXPECT_EQ(FileGetInfo(h, &info), 1);
    EXPECT_EQ(info.size, 6);
    FileClose(h);
    EXPECT_EQ(ReadWholeFile(Path("p")), "n=42\r\n");
    EXPECT_TRUE(Shown().empty());
}
