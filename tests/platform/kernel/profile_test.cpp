/*
 * Tests reading and writing INI values against real files in a scratch folder. Reads must fall
 * back to the caller's default when no usable value exists, and writes must change only the
 * targeted key or section while the rest of the text stays intact.
 */
#include "platform/kernel/profile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "scratch_dir.h"

using testsupport::ReadWholeFile;
using testsupport::ScratchDir;
using testsupport::WriteWholeFile;

TEST(Profile, ReadsIntegersInDecimalAndHexIgnoringCase) {
    ScratchDir dir;
    std::string ini = (dir.path() / "a.ini").string();
    // `Port` appears in two sections, so a lookup that ignored the section could return 1 instead
    // of 0x378.
    WriteWholeFile(ini, "[main]\r\nport = 0x378\r\nLanguage=2\r\nBad=abc\r\nNeg=-5\r\n[Other]\r\nPort=1\r\n");
    EXPECT_EQ(plat::GetProfileInt("Main", "Port", 7, ini), 0x378);
    EXPECT_EQ(plat::GetProfileInt("MAIN", "language", 7, ini), 2);
    // Text that is not a number gives the default 7, just as a missing key or file does.
    EXPECT_EQ(plat::GetProfileInt("Main", "Bad", 7, ini), 7);
    EXPECT_EQ(plat::GetProfileInt("Main", "Neg", 7, ini), -5);
    EXPECT_EQ(plat::GetProfileInt("Main", "Missing", 7, ini), 7);
    EXPECT_EQ(plat::GetProfileInt("Main", "Port", 7, (dir.path() / "none.ini").string()), 7);
}

TEST(Profile, StringsAreCutToTheBuffer) {
    ScratchDir dir;
    std::string ini = (dir.path() / "a.ini").string();
    WriteWholeFile(ini, "[Main]\nDataPath=C:\\cvr-work\\data\\\n");
    char out[8];
    // Eight bytes hold seven characters and the terminator, and the returned count leaves the
    // terminator out.
    EXPECT_EQ(plat::GetProfileString("Main", "DataPath", "x", out, sizeof out, ini), 7u);
    EXPECT_STREQ(out, "C:\\cvr-");
    EXPECT_EQ(plat::GetProfileString("Main", "Nope", "dflt", out, sizeof out, ini), 4u);
    EXPECT_STREQ(out, "dflt");
}

TEST(Profile, WritesReplaceAddAndCreateWithoutLeavingTemporaryFiles) {
    ScratchDir dir;
    std::string ini = (dir.path() / "a.ini").string();
    WriteWholeFile(ini, "; comment\r\n[Main]\r\nLanguage=1\r\n\r\n[Color]\r\nX=1\r\n");
    ASSERT_TRUE(plat::WriteProfileString("MAIN", "language", "3", ini));
    ASSERT_TRUE(plat::WriteProfileString("Main", "Port", "888", ini));
    ASSERT_TRUE(plat::WriteProfileString("Font", "DispText", "\"Arial\",12,400", ini));
    // The replaced key takes the caller's spelling while the header keeps `[Main]`; `Port` goes in
    // before the blank line that ends its section, and the unknown section `Font` is appended at
    // the end.
    EXPECT_EQ(ReadWholeFile(ini),
              "; comment\r\n[Main]\r\nlanguage=3\r\nPort=888\r\n\r\n[Color]\r\nX=1\r\n[Font]\r\n"
              "DispText=\"Arial\",12,400\r\n");
    // One directory entry means that no temporary file remains beside the INI file after three
    // writes.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    // A file that does not exist yet is created.
    std::string fresh = (dir.path() / "b.ini").string();
    ASSERT_TRUE(plat::WriteProfileString("Main", "Mode", "1", fresh));
    EXPECT_EQ(ReadWholeFile(fresh), "[Main]\r\nMode=1\r\n");
}
