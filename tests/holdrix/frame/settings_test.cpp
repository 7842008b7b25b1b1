/*
 * Checks how the ini file becomes settings and how settings go back into the file. Each test
 * writes a small ini file into a scratch folder, builds SETTINGS_TYPE from it and compares fields,
 * paths, fonts or the rewritten file. The lookups by number and WriteAllIniKeys are handed no
 * settings object, so one has to be built before they are called.
 */
#include "holdrix/base/settings.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/kernel/profile.h"
#include "scratch_dir.h"

using testsupport::ReadWholeFile;
using testsupport::ScratchDir;
using testsupport::WriteWholeFile;

namespace {

// Counts the lines holding a '=' between the section's header and the next header. The header is
// compared as a prefix, so the CR that getline leaves at the end does not matter. A section that
// is absent gives 0.
int CountKeysInSection(const std::string& text, const std::string& section) {
    std::istringstream in(text);
    std::string line;
    bool inside = false;
    int keys = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            inside = line.rfind("[" + section + "]", 0) == 0;
            continue;
        }
        if (inside && line.find('=') != std::string::npos) ++keys;
    }
    return keys;
}

}  // namespace

TEST(Settings, OneLoadNormalisesTheIniFile) {
    ScratchDir dir;
    std::string ini = (dir.path() / "Corventa.ini").string();
    WriteWholeFile(ini, "[Main]\r\nLanguage=2\r\n[Color]\r\nc14=0x123456\r\n");
    SETTINGS_TYPE s(ini.c_str());
    // Writes out every key, including those the file lacked: [Main] goes from one key to 8, and
    // [Font], which was not there, gets 15.
    WriteAllIniKeys(ini.c_str());

    EXPECT_EQ(s.Language, 2);
    EXPECT_EQ(s.Port, 888);
    EXPECT_EQ(s.DispMMX, 280);
    EXPECT_STREQ(s.DataPath, "C:\\cvr-work\\data\\");
    EXPECT_STREQ(s.CorventaPath, "C:\\cvr-work\\");
    std::string text = ReadWholeFile(ini);
    EXPECT_EQ(CountKeysInSection(text, "Main"), 8);
    EXPECT_EQ(CountKeysInSection(text, "Font"), 15);
    EXPECT_EQ(CountKeysInSection(text, "Color"), 1);  // hand edits stay, unused
    EXPECT_NE(text.find("PrnHead2=\"Arial\",400,700"), std::string::npos);
    // Colours are constants: the hand-written [Color] key has no effect.
    EXPECT_EQ(s.colors[14 - 9], 0x000000u);
    // The colours are numbered from 9, so number n sits at index n - 9: 9 at index 0, 14 at 5 and
    // 88 at 79.
    EXPECT_EQ(s.colors[9 - 9], 0x826432u);
    EXPECT_EQ(s.colors[88 - 9], 0x808080u);
}

// Each program path is the base folder followed by a fixed tail, so the relative base "..\" shows
// up unchanged at the front of every one.
TEST(Settings, ProgramPathsFollowTheBaseFolder) {
    ScratchDir dir;
    std::string ini = (dir.path() / "Corventa.ini").string();
    WriteWholeFile(ini, "[Main]\r\nCorventaPath=..\\\r\n");
    SETTINGS_TYPE s(ini.c_str());
    EXPECT_STREQ(s.ProgPath(kPathHelp), "..\\HELP\\dfu.pdf");
    EXPECT_STREQ(s.ProgPath(kPathSelectedPatient), "..\\PARAMS\\selected_pat.dat");
    EXPECT_STREQ(s.ProgPath(kPathProgram), "..\\RELEASE\\Holdrix.exe");
    EXPECT_STREQ(s.ProgPath(kPathIni), "..\\PARAMS\\Corventa.ini");
    EXPECT_STREQ(s.ProgPath(kPathBitmap), "..\\BMP\\cv05.bmp");
}

TEST(Settings, FontValues) {
    struct Case {
        const char* value;
        const char* face;
        int height;
        int weight;
    };
    // An entry with a part missing falls back as a whole: "Courier New",16 without a weight gives
    // Arial, 300, 400, not a mixture. A face name that is too long is cut after 39 characters, but
    // its height and weight still count.
    const Case cases[] = {
        {"Arial,12,400", "Arial", 300, 400},               // no quotes: the key's default
        {"\"Courier New\",16,700", "Courier New", 16, 700},
        {"\"Courier New\",16", "Arial", 300, 400},         // a mark missing
        {"\"A very long face name that does not fit in forty\",9,100",
         "A very long face name that does not fit", 9, 100},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        std::string ini = (dir.path() / "Corventa.ini").string();
        WriteWholeFile(ini, std::string("[Font]\r\nPrnText=") + c.value + "\r\n");
        SETTINGS_TYPE s(ini.c_str());
        // SettingsFont is given only a number, so the global pointer is set to this round's object
        // and cleared before that object goes out of scope.
        Settings = &s;
        const FONT_SETTING* f = SettingsFont(94);
        ASSERT_NE(f, nullptr);
        EXPECT_STREQ(f->face, c.face) << c.value;
        EXPECT_EQ(f->height, c.height) << c.value;
        EXPECT_EQ(f->weight, c.weight) << c.value;
        Settings = nullptr;
    }
}

// Follows one value through both ways of writing. SetIniInt changes the live field and stores
// 0x3BC as the text "0x3bc"; a second object reads that back as the same number, and
// WriteAllIniKeys then writes it in decimal, 956.
TEST(Settings, GettersByIdAndTheHexSetter) {
    ScratchDir dir;
    std::string ini = (dir.path() / "Corventa.ini").string();
    WriteWholeFile(ini, "[Main]\r\nPort=0x278\r\n");
    {
        SETTINGS_TYPE s(ini.c_str());
        EXPECT_EQ(GetIniInt(3), 0x278);
        EXPECT_EQ(GetIniInt(7), 0);          // a string entry
        EXPECT_EQ(GetIniString(3), nullptr); // an integer entry
        EXPECT_STREQ(GetIniString(8), "C:\\cvr-work\\");
        ASSERT_NE(GetIniConst(40), nullptr);
        EXPECT_EQ(*GetIniConst(40), 0x0000FFu);
        // 88 is the last colour number, so 89 gives null.
        EXPECT_EQ(GetIniConst(89), nullptr);
        // Entry 7 is a string: the integer setter refuses it and returns 0.
        EXPECT_EQ(SetIniInt(ini.c_str(), 7, 1), 0);
        EXPECT_EQ(SetIniInt(ini.c_str(), 4, 0x3BC), 1);
        EXPECT_EQ(s.PortOld, 0x3BC);
        char raw[32];
        plat::GetProfileString("Main", "PortOld", "", raw, sizeof raw, ini);
        EXPECT_STREQ(raw, "0x3bc");
    }
    SETTINGS_TYPE next(ini.c_str());
    EXPECT_EQ(next.PortOld, 0x3BC);
    WriteAllIniKeys(ini.c_str());
    EXPECT_NE(ReadWholeFile(ini).find("PortOld=956\r\n"), std::string::npos);
}
