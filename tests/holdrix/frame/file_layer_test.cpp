#include "holdrix/base/file_layer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/system_message_box.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;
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
    EXPECT_EQ(shown[0].text, "Could not write to file " + Path("log") + " (error 6)\n");

    EXPECT_EQ(FileOpen(Path("x").c_str(), "w"), 0);
    shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Open file MODE error! \n");

    EXPECT_EQ(FileOpen(Path("no/such/folder/f").c_str(), "w+b"), 0);
    shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Could not open file " + Path("no/such/folder/f") + " (error 2)\n");
}

// A failure of the file layer is shown once for the file it befell, naming it, with the
// system's error number: a writer that goes on writing to a full disk gets one box, and the
// next open of the file may fail anew.
TEST_F(FileLayer, AFailureIsShownOnceForItsFileWithTheSystemErrorNumber) {
    fs::create_directory(Path("folder"));
    const struct {
        const char* what;
        std::string path, mode, text;
        int writes;
    } cases[] = {
        {"a full disk", "/dev/full", "r+b", "Could not write to file /dev/full (error 112)\n", 3},
        {"a folder made as a file", Path("folder"), "w+b", "Could not open file " + Path("folder") + " (error 5)\n", 0},
        {"a folder that is not there", Path("none/f"), "wb", "Could not open file " + Path("none/f") + " (error 2)\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int open = 0; open < 2; ++open) {
            FileHandle h = FileOpen(c.path.c_str(), c.mode.c_str());
            for (int i = 0; i < c.writes; ++i) EXPECT_EQ(FileWrite("abcd", 1, 4, h), 0u);
            FileClose(h);
            const auto shown = Shown();
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].caption, "FILE I/O");
            EXPECT_EQ(shown[0].text, c.text);
        }
    }
    EXPECT_TRUE(fs::is_directory(Path("folder")));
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

// Each seek runs from position 4 of a 10-byte file.
TEST_F(FileLayer, SeekTakesTheStartAndTheEndOnly) {
    WriteWholeFile(Path("d"), "0123456789");
    FileHandle h = FileOpen(Path("d").c_str(), "r+b");
    ASSERT_NE(h, 0);
    const struct {
        long offset;
        int origin;
        int result;
        long position;
    } cases[] = {
        {7, 0, 0, 7},     // from the start
        {-2, 2, 0, 8},    // from the end
        {3, 2, 0, 13},    // past the end: a later write leaves a gap
        {3, 1, -1, 4},    // from the current position: not an origin here
        {0, 1, -1, 4},
        {1, 5, -1, 4},    // no origin at all
        {-1, -1, -1, 4},
        {-20, 0, -1, 4},  // before the start: refused, nothing moves
        {-11, 2, -1, 4},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(FileSeek(h, 4, 0), 0);
        EXPECT_EQ(FileSeek(h, c.offset, c.origin), c.result) << c.offset << " from " << c.origin;
        EXPECT_EQ(FileTell(h), c.position) << c.offset << " from " << c.origin;
    }
    FileClose(h);
    EXPECT_EQ(FileSeek(0, 0, 0), -1);
    EXPECT_TRUE(Shown().empty());
}

// The lines one file gives, read with one buffer length; null marks a refused line.
TEST_F(FileLayer, ReadLineEndsOnlyAtANewline) {
    const struct {
        const char* text;
        int length;
        std::vector<const char*> lines;  // then null
    } cases[] = {
        // 7 characters and a newline reach length - 2; the next line is read from after it.
        {"abcdefg\nshort\n", 10, {nullptr, "short\n"}},
        {"abcdef\nok\n", 10, {"abcdef\n", "ok\n"}},
        // A last line without its newline is not a line.
        {"short\nlast", 10, {"short\n"}},
        {"last", 10, {}},
        {"", 10, {}},
        {"\n\n", 10, {"\n", "\n"}},
        {"a\r\n", 10, {"a\r\n"}},
        // The smallest length that holds a line: a newline alone.
        {"\nx\n", 4, {"\n", nullptr}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)) + " length " + std::to_string(c.length));
        WriteWholeFile(Path("t"), c.text);
        FileHandle h = FileOpen(Path("t").c_str(), "rb");
        ASSERT_NE(h, 0);
        char buffer[32];
        for (const char* line : c.lines) {
            const char* got = FileReadLine(buffer, c.length, h);
            if (line) {
                ASSERT_NE(got, nullptr);
                EXPECT_STREQ(got, line);
            } else {
                EXPECT_EQ(got, nullptr);
            }
        }
        EXPECT_EQ(FileReadLine(buffer, c.length, h), nullptr);
        EXPECT_EQ(FileReadLine(buffer, c.length, h), nullptr);
        FileClose(h);
    }
    EXPECT_TRUE(Shown().empty());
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
