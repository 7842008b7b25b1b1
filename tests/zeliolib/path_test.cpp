// The path object and the drive map.
#include "zeliolib/drive_map.h"
#include "zeliolib/include/zeliolib.h"
#include "zeliolib/zel_path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "scratch_dir.h"

namespace fs = std::filesystem;
using testsupport::WriteWholeFile;

namespace {

// Log sink for the tests. The callback is a plain function pointer, so the object travels through
// context and Take casts it back. It must outlive its registration's use, which is why TearDown
// clears the callback.
struct Messages {
    std::vector<std::string> lines;
    static void Take(const char* caption, const char* text, void* context) {
        static_cast<Messages*>(context)->lines.push_back(std::string(caption) + ": " + text);
    }
};

// Gives each test a map naming only drive E, whose folder really exists, and points the library at
// it through the environment. A test may rewrite map_file or change the variable to see how later
// lookups react.
class ZelPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        map_file = dir.path() / "drives.map";
        drive_folder = dir.path() / "recorder";
        // The sub folder has to exist on disk, because a full path gets its closing separator only
        // for an existing folder.
        fs::create_directories(drive_folder / "sub");
        WriteWholeFile(map_file, "# recorder drives\nE = " + drive_folder.string() + "\n");
        setenv("ZELIOLIB_DRIVE_MAP", map_file.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("ZELIOLIB_DRIVE_MAP");
        zelsetlogcallback(nullptr, nullptr);
    }
    testsupport::ScratchDir dir;
    fs::path map_file;
    fs::path drive_folder;
};

// Runs the in-place conversion on a temporary, so a case can be written as one comparison.
std::string Full(const std::string& text) {
    ZelPath path{text};
    ZelPathMakeFull(&path);
    return path.text;
}

}  // namespace

TEST_F(ZelPathTest, SplitsDriveNameAndExtension) {
    struct Case {
        const char* path;
        const char* drive;
        const char* name;
        const char* extension;
        const char* name_ext;
    } cases[] = {
        {"E:\\dir\\a.b", "E:", "a", ".b", "a.b"},
        {"e:\\REC001.WRH", "e:", "REC001", ".WRH", "REC001.WRH"},
        {"E:\\dir\\archive.tar.gz", "E:", "archive.tar", ".gz", "archive.tar.gz"},
        {"E:\\dir\\noext", "E:", "noext", "", "noext"},
        {"E:name.x", "E:", "name", ".x", "name.x"},
        {"/tmp/plain/file.dat", "", "file", ".dat", "file.dat"},
        {"data\\rec.dat", "", "rec", ".dat", "rec.dat"},
    };
    for (const Case& c : cases) {
        ZelPath path{c.path};
        EXPECT_EQ(ZelPathDrive(path), c.drive) << c.path;
        EXPECT_EQ(ZelPathName(path), c.name) << c.path;
        EXPECT_EQ(ZelPathExtension(path), c.extension) << c.path;
        EXPECT_EQ(ZelPathNameExt(path), c.name_ext) << c.path;
        ZelPath copy = path;  // copy and assign are plain value copies
        EXPECT_EQ(copy.text, path.text);
    }
}

TEST_F(ZelPathTest, FullPathsResolveDotsAndStayInsideTheirDrive) {
    // Here dir is cancelled by the dots after it and the single dot is dropped, leaving x\a.b
    // under the drive.
    EXPECT_EQ(Full("E:\\dir\\..\\x\\.\\a.b"), "E:\\x\\a.b");
    EXPECT_EQ(Full("E:a.b"), "E:\\a.b");
    // Surplus parent steps at the drive's root are discarded, so two of them still end at E:\.
    EXPECT_EQ(Full("E:\\..\\..\\a.b"), "E:\\a.b");
    EXPECT_EQ(Full("E:/mixed\\seps/a.b"), "E:\\mixed\\seps\\a.b");
    // An existing folder ends with a separator.
    EXPECT_EQ(Full("E:\\sub"), "E:\\sub\\");
    // A path with no drive letter keeps forward slashes, and its closing separator is a forward
    // slash too.
    EXPECT_EQ(Full(drive_folder.string() + "/sub"), drive_folder.string() + "/sub/");

    testsupport::WorkingDir cwd(drive_folder);
    // Asked of the system after the change of folder, since the scratch path may run through a
    // symbolic link and then read differently.
    std::string here = fs::current_path().string();
    EXPECT_EQ(Full("sub\\..\\rec.dat"), here + "/rec.dat");
}

TEST_F(ZelPathTest, NativePathsTakeTheDriveFolderFromTheMap) {
    EXPECT_EQ(ZelPathNative(ZelPath{"E:\\sub\\a.b"}), drive_folder.string() + "/sub/a.b");
    EXPECT_EQ(ZelPathNative(ZelPath{"e:a.b"}), drive_folder.string() + "/a.b");
    // The parent steps are used up at the drive's root before the folder is put in front, so the
    // result stays below drive_folder.
    EXPECT_EQ(ZelPathNative(ZelPath{"E:\\..\\..\\etc\\passwd"}), drive_folder.string() + "/etc/passwd");
    // A drive the map does not name stands for the root folder, as in the program.
    EXPECT_EQ(ZelPathNative(ZelPath{"Q:\\tmp\\a.b"}), "/tmp/a.b");
    // Without a drive only the separators change: the leading parent step is kept and the path
    // stays relative.
    EXPECT_EQ(ZelPathNative(ZelPath{"..\\data\\a.b"}), "../data/a.b");
    EXPECT_EQ(ZelPathNative(ZelPath{"/var/x.dat"}), "/var/x.dat");
}

TEST_F(ZelPathTest, BadMapLinesAreReportedOnceAndGoodOnesStillCount) {
    Messages messages;
    zelsetlogcallback(&Messages::Take, &messages);
    WriteWholeFile(map_file, "E = " + drive_folder.string() + "\nthis is no mapping\nFG = /x\n; comment\nF: = /f\n");
    EXPECT_EQ(ZelDriveFolder('e'), drive_folder.string());
    EXPECT_EQ(ZelDriveFolder('F'), "/f");
    EXPECT_EQ(ZelDriveFolder('G'), "");
    ASSERT_EQ(messages.lines.size(), 2u);
    EXPECT_NE(messages.lines[0].find("line 2 ignored"), std::string::npos) << messages.lines[0];
    EXPECT_NE(messages.lines[1].find("line 3 ignored"), std::string::npos) << messages.lines[1];
    // Unchanged map: read once, so nothing is reported again.
    EXPECT_EQ(ZelDriveFolder('E'), drive_folder.string());
    EXPECT_EQ(messages.lines.size(), 2u);
}

TEST_F(ZelPathTest, TheMapIsReadAgainWhenItChangesAndAMissingNamedMapIsReported) {
    // This lookup makes the library read the first map, so the next one can only succeed by
    // noticing the change.
    EXPECT_EQ(ZelDriveFolder('E'), drive_folder.string());
    WriteWholeFile(map_file, "E = /elsewhere/longer/than/before\n");
    EXPECT_EQ(ZelDriveFolder('E'), "/elsewhere/longer/than/before");

    Messages messages;
    zelsetlogcallback(&Messages::Take, &messages);
    setenv("ZELIOLIB_DRIVE_MAP", (dir.path() / "missing.map").c_str(), 1);
    // The folder known from the earlier map is not kept once the named map is missing.
    EXPECT_EQ(ZelDriveFolder('E'), "");
    ASSERT_EQ(messages.lines.size(), 1u);
    EXPECT_NE(messages.lines[0].find("missing.map not found"), std::string::npos) << messages.lines[0];
}

TEST_F(ZelPathTest, WithoutTheVariableTheMapBesideTheLibraryIsUsed) {
    unsetenv("ZELIOLIB_DRIVE_MAP");
    std::string file = ZelDriveMapFile();
    // The folder depends on where the library lies, so only the file name and an absolute path are
    // checked.
    EXPECT_NE(file.find("zeliolib.drives"), std::string::npos) << file;
    EXPECT_EQ(file.front(), '/') << file;
}
