#include "platform/kernel/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "scratch_dir.h"

namespace fs = std::filesystem;
using testsupport::ScratchDir;
using testsupport::WorkingDir;

TEST(NativePath, RelativeIniPathOfTheProgram) {
    ScratchDir dir;
    fs::create_directories(dir.path() / "params");
    fs::create_directories(dir.path() / "RELEASE");
    testsupport::WriteWholeFile(dir.path() / "params" / "Corventa.ini", "[Main]\n");
    WorkingDir cwd(dir.path() / "RELEASE");
    EXPECT_EQ(plat::NativePath("..\\params\\Corventa.ini"), "../params/Corventa.ini");
    // The program also names it through CorventaPath + "PARAMS\Corventa.ini": case differs on disk.
    EXPECT_EQ(plat::NativePath("..\\PARAMS\\corventa.INI"), "../params/Corventa.ini");
    EXPECT_TRUE(fs::exists(plat::NativePath("..\\PARAMS\\corventa.INI")));
}

TEST(NativePath, MissingComponentsKeepTheirNames) {
    ScratchDir dir;
    fs::create_directories(dir.path() / "Data");
    WorkingDir cwd(dir.path());
    EXPECT_EQ(plat::NativePath("data\\New.X01"), "Data/New.X01");
    EXPECT_EQ(plat::NativePath("nothing\\here.txt"), "nothing/here.txt");
    EXPECT_EQ(plat::NativePath("plain"), "plain");
}

TEST(NativePath, DriveLettersGoThroughTheDriveMap) {
    ScratchDir dir;
    fs::create_directories(dir.path() / "cvr-work" / "data");
    plat::SetDriveRoot('c', dir.str());
    EXPECT_EQ(plat::NativePath("C:\\CVR-WORK\\Data\\"), dir.str() + "/cvr-work/data/");
    plat::SetDriveRoot('C', "");
    EXPECT_EQ(plat::NativePath("C:\\nowhere-xyz\\a.b"), "/nowhere-xyz/a.b");
}

TEST(NativePath, ABackslashInALinuxFileNameIsPartOfTheName) {
    // A backslash separates where a folder of that name is there (as written or ignoring
    // case), or where nothing in the folder begins with the name and the backslash (a path
    // into a missing folder keeps naming it). Where an entry begins so and no such folder is
    // there, the backslash is part of the name: the file given and the files named after it.
    ScratchDir dir;
    fs::create_directories(dir.path() / "d" / "Sub");
    testsupport::WriteWholeFile(dir.path() / "d" / "back\\slash.X00", "x");
    testsupport::WriteWholeFile(dir.path() / "d" / "two\\back\\slashes.X00", "x");
    testsupport::WriteWholeFile(dir.path() / "d" / "Sub" / "in.X00", "x");
    testsupport::WriteWholeFile(dir.path() / "d" / "sub\\file.txt", "x");
    WorkingDir cwd(dir.path());
    const std::string d = dir.str() + "/d/";
    const struct {
        std::string path, native;
    } cases[] = {
        {d + "back\\slash.X00", d + "back\\slash.X00"},
        {d + "back\\slash.Y00.tmp", d + "back\\slash.Y00.tmp"},
        {d + "BACK\\slash.q00", d + "BACK\\slash.q00"},
        {"d/back\\slash.X00", "d/back\\slash.X00"},
        {"d\\back\\slash.X00", "d/back\\slash.X00"},
        {d + "two\\back\\slashes.X00", d + "two\\back\\slashes.X00"},
        {d + "two\\back\\slashes.Y00", d + "two\\back\\slashes.Y00"},
        // A folder of the name takes the backslash as a separator, also ignoring case.
        {d + "sub\\in.X00", d + "Sub/in.X00"},
        {d + "Sub\\in.X00", d + "Sub/in.X00"},
        // No entry begins with the name and a backslash: a missing folder, as before.
        {d + "nothing\\here.txt", d + "nothing/here.txt"},
        {"..\\params\\Corventa.ini", "../params/Corventa.ini"},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::NativePath(c.path), c.native) << c.path;
    EXPECT_TRUE(fs::exists(plat::NativePath(d + "back\\slash.X00")));
}

// Messages name the folders a drive stands for; drives nothing was mapped to, and text that
// only looks like a drive, stay as they are.
TEST(NativePathsInText, PathsOnMappedDrivesBecomeTheirFolders) {
    ScratchDir dir;
    fs::create_directories(dir.path() / "data");
    plat::SetDriveRoot('D', dir.str() + "/data");
    const std::string d = dir.str() + "/data";
    const struct {
        std::string text, expected;
    } cases[] = {
        {"Another run is writing into the folder \"D:\\\" now.", "Another run is writing into the folder \"" + d + "/\" now."},
        {"The recording \"d:\\12081432.X4m\" cannot be read.", "The recording \"" + d + "/12081432.X4m\" cannot be read."},
        {"Copied to D:\\sub\\a.X00.", "Copied to " + d + "/sub/a.X00."},
        {"D:\\a.X00, D:\\b.X00: both", d + "/a.X00, " + d + "/b.X00: both"},
        {"C:\\cvr-work\\ stays", "C:\\cvr-work\\ stays"},
        {"HD:\\x and D: alone", "HD:\\x and D: alone"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::NativePathsInText(c.text), c.expected) << c.text;
    plat::SetDriveRoot('D', "");
    EXPECT_EQ(plat::NativePathsInText("D:\\a.X00"), "D:\\a.X00");
}

TEST(SplitDirectory, DriveAndDirectory) {
    EXPECT_EQ(plat::SplitDirectory("..\\PARAMS\\Corventa.ini"), "..\\PARAMS\\");
    EXPECT_EQ(plat::SplitDirectory("C:\\a.txt"), "C:\\");
    EXPECT_EQ(plat::SplitDirectory("C:a.txt"), "C:");
    EXPECT_EQ(plat::SplitDirectory("a.txt"), "");
}
