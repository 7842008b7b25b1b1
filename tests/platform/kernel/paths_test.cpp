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

TEST(SplitDirectory, DriveAndDirectory) {
    EXPECT_EQ(plat::SplitDirectory("..\\PARAMS\\Corventa.ini"), "..\\PARAMS\\");
    EXPECT_EQ(plat::SplitDirectory("C:\\a.txt"), "C:\\");
    EXPECT_EQ(plat::SplitDirectory("C:a.txt"), "C:");
    EXPECT_EQ(plat::SplitDirectory("a.txt"), "");
}
