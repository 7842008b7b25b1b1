// The mass-storage device interface: the simulated backing and, where this machine's disks
// allow, the block backing's sysfs lookup.
#include "zeliolib/include/zeliolib.h"
#include "zeliolib/mass_device.h"
#include "zeliolib/mass_road.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace fs = std::filesystem;
using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

namespace {

std::vector<std::string> g_messages;

void Capture(const char* /*caption*/, const char* text, void* /*context*/) { g_messages.push_back(text); }

class MassDevice : public ::testing::Test {
protected:
    void SetUp() override {
        simulated = dir.path() / "sim";
        fs::create_directories(simulated);
        fs::create_directories(dir.path() / "fs");
        WriteWholeFile(dir.path() / "drives.map", "H = " + dir.path().string() + "\nI = " +
                                                      (dir.path() / "fs").string() + "\nI device = " +
                                                      simulated.string() + "\n");
        setenv("ZELIOLIB_DRIVE_MAP", (dir.path() / "drives.map").c_str(), 1);
        g_messages.clear();
        zelsetlogcallback(Capture, nullptr);
    }
    void TearDown() override {
        // The callback and the variable are process-wide, so both are taken back before another
        // test runs.
        zelsetlogcallback(nullptr, nullptr);
        unsetenv("ZELIOLIB_DRIVE_MAP");
    }
    testsupport::ScratchDir dir;
    fs::path simulated;
};

}  // namespace

TEST_F(MassDevice, TheSimulatedDeviceLogsEachRequestAsALine) {
    // The space before the line feed belongs to the vendor text and has to survive the reading.
    WriteWholeFile(simulated / "vendor", "Stenvik \n");  // one trailing line feed is no part of it
    EXPECT_TRUE(ZelIsMassStorageRecorder('I'));
    EXPECT_TRUE(ZelIsMassStorageRecorder('i'));
    ZEL_MASS_DRIVE drive;
    ASSERT_TRUE(ZelMassOpenDrive('I', &drive));
    EXPECT_TRUE(ZelMassSendVerify(&drive, 7, 25));
    EXPECT_TRUE(ZelMassSendVerify(&drive, 255, 27));
    ZelMassCloseDrive(&drive);
    ZEL_MASS_VOLUME volume;
    ASSERT_TRUE(ZelMassVolumeOpen('I', &volume));
    EXPECT_TRUE(ZelMassVolumeLock(&volume));
    EXPECT_TRUE(ZelMassVolumeDismount(&volume));
    EXPECT_TRUE(ZelMassVolumeUnlock(&volume));
    ZelMassVolumeClose(&volume);
    // The two numbers of a verify request are logged in argument order, and drive and volume
    // requests share one log, so this also proves their order.
    EXPECT_EQ(ReadWholeFile(simulated / "verify.log"), "verify 7 25\nverify 255 27\nlock\ndismount\nunlock\n");
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(MassDevice, ADriveWithoutADeviceIsNoRecorderAndDoesNotOpen) {
    ZEL_MASS_DRIVE drive;
    // No vendor text: no recorder.
    EXPECT_FALSE(ZelIsMassStorageRecorder('I'));
    // A letter the drive map does not name has no disk behind it.
    EXPECT_FALSE(ZelIsMassStorageRecorder('Q'));
    EXPECT_FALSE(ZelMassOpenDrive('Q', &drive));
    EXPECT_EQ(g_messages, std::vector<std::string>{"IOCTL_STORAGE_GET_DEVICE_NUMBER failed!"});
    // A simulated device whose folder has gone.
    fs::remove_all(simulated);
    g_messages.clear();
    EXPECT_FALSE(ZelMassOpenDrive('I', &drive));
    EXPECT_EQ(g_messages, std::vector<std::string>{"No drive!"});
    // Neither open succeeded, so a request on this drive must be refused rather than sent
    // anywhere.
    EXPECT_FALSE(ZelMassSendVerify(&drive, 1, 25));
}

TEST_F(MassDevice, ARealDriveReadsItsVendorIdFromTheDiskInSysfs) {
    struct stat st;
    ASSERT_EQ(stat(dir.path().c_str(), &st), 0);
    // A file system on device 8:1, for example, is looked up as /sys/dev/block/8:1, a link that
    // canonical() resolves to the device's own folder.
    fs::path block = "/sys/dev/block/" + std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
    std::error_code error;
    fs::path disk = fs::canonical(block, error);
    if (error) GTEST_SKIP() << "the scratch folder's file system has no block device in sysfs";
    // A partition's folder lies inside its disk's folder, and the vendor file belongs to the disk.
    if (fs::exists(disk / "partition")) disk = disk.parent_path();
    if (!fs::exists(disk / "device" / "vendor")) GTEST_SKIP() << disk << " reports no vendor id";
    std::string expected = ReadWholeFile(disk / "device" / "vendor");
    // Just the line feed goes; padding spaces stay, since the comparison with the recorder's
    // vendor text below depends on them.
    if (!expected.empty() && expected.back() == '\n') expected.pop_back();
    std::string vendor;
    ASSERT_TRUE(ZelMassVendorId('H', &vendor));
    EXPECT_EQ(vendor, expected);
    EXPECT_EQ(ZelIsMassStorageRecorder('H'), expected == "Stenvik ");
}
