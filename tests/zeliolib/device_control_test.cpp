// Directory, device control, sync and discovery through the driver server of drive F
// (hx-zelserver), beside the mass-storage recorder of drive E.
#include "zeliolib/include/zeliolib.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "library_mutex_session.h"
#include "scratch_dir.h"
#include "zel_drives.h"

namespace fs = std::filesystem;
using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

namespace {

using Clock = std::chrono::steady_clock;

long long MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

class DeviceControl : public ZelDrives {};

}  // namespace

TEST_F(DeviceControl, OpendirListsTheRecorderFilesAndEndsWithAnEmptyEntry) {
    WriteWholeFile(device / "A.DAT", std::string(5000, 'a'));
    WriteWholeFile(device / "B.HEA", "bb");
    StartServer();
    ZelDirEntry* entries = zelopendir("F:\\");
    ASSERT_NE(entries, nullptr);
    EXPECT_STREQ(entries[0].name, "A.DAT");
    EXPECT_EQ(entries[0].size, 5000u);
    EXPECT_EQ(entries[0].values[2], 0x20);  // the device's attribute word, passed on unchanged
    EXPECT_STREQ(entries[1].name, "B.HEA");
    EXPECT_EQ(entries[1].size, 2u);
    EXPECT_STREQ(entries[2].name, "");
    zelclosedir(entries);
    EXPECT_EQ(Commands(), std::vector<std::string>{"dir status=0 entries=2"});
}

TEST_F(DeviceControl, OpendirOfAFullRecorderGivesThirtyTwoEntriesAndTheEmptyThirtyThird) {
    for (int i = 0; i < 32; ++i) WriteWholeFile(device / ("F" + std::to_string(100 + i) + ".DAT"), std::string(i, 'x'));
    StartServer();
    ZelDirEntry* entries = zelopendir("F:\\F100.DAT");
    ASSERT_NE(entries, nullptr);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(std::string(entries[i].name), "F" + std::to_string(100 + i) + ".DAT");
        EXPECT_EQ(entries[i].size, static_cast<uint32_t>(i));
    }
    EXPECT_STREQ(entries[32].name, "");
    zelclosedir(entries);
}

TEST_F(DeviceControl, OpendirWithoutAServerOrDriveReturnsNull) {
    EXPECT_EQ(zelopendir("G:\\"), nullptr);
    EXPECT_EQ(zelopendir("F:\\"), nullptr);  // its server is not running
    EXPECT_EQ(zelopendir("relative/path"), nullptr);
    zelclosedir(nullptr);
}

TEST_F(DeviceControl, EachControlCallSendsItsCommandBlockAndReturnsTheAnswer) {
    WriteWholeFile(device / "REC.DAT", "recording");
    WriteWholeFile(device / "OLD.DAT", "old");
    StartServer();
    ASSERT_TRUE(fs::exists(view / "REC.DAT"));

    EXPECT_EQ(zelsetrtc("F:", 0x01020304u), 0);
    EXPECT_EQ(zelattrib("F:\\REC.DAT", ZEL_ATTRIB_READONLY | ZEL_ATTRIB_HIDDEN | ZEL_ATTRIB_ARCHIVE), 0);
    EXPECT_EQ(zelattrib("F:\\NONE.DAT", ZEL_ATTRIB_ARCHIVE), 2);  // the device's own answer
    EXPECT_EQ(zelremove("F:\\OLD.DAT"), 0);
    EXPECT_FALSE(fs::exists(view / "OLD.DAT"));
    EXPECT_FALSE(fs::exists(device / "OLD.DAT"));
    EXPECT_EQ(zelGenerateDeviceReport("F:\\REPORT.TXT"), 0);
    EXPECT_TRUE(fs::exists(device / "REPORT.TXT"));
    EXPECT_EQ(zelreset("F:", 0), 0);
    EXPECT_EQ(zelformat("F:"), 0);
    EXPECT_TRUE(fs::is_empty(device));

    const std::vector<std::string> expected = {
        "clock time=0x01020304 status=0",
        "attrib attributes=35 name=REC.DAT status=0 answer=0",
        "attrib attributes=32 name=NONE.DAT status=0 answer=2",
        "remove name=OLD.DAT status=0 answer=0",
        "report name=REPORT.TXT status=0 answer=0",
        "request sync drive=F answer=ok",
        "reset name= status=0 answer=0",
        "format name= status=0 answer=0"};
    EXPECT_EQ(Commands(), expected);
}

TEST_F(DeviceControl, DeviceAnswersAndBadStatusesArePassedOn) {
    WriteWholeFile(device / "REC.DAT", "recording");
    StartServer({"--device-answer", "7"});
    EXPECT_EQ(zelattrib("F:\\REC.DAT", ZEL_ATTRIB_ARCHIVE), 7);
    EXPECT_EQ(zelremove("F:\\REC.DAT"), 7);
    EXPECT_EQ(zelreset("F:", 0), 7);
    EXPECT_EQ(zelformat("F:"), 7);
    server.Stop();

    WriteWholeFile(device / "REC.DAT", "recording");
    StartServer({"--control-status", "1"});
    EXPECT_EQ(zelformat("F:"), ZEL_DEVICE_BAD_STATUS);
    EXPECT_EQ(zelGenerateDeviceReport("F:\\R.TXT"), ZEL_DEVICE_BAD_STATUS);
    EXPECT_EQ(zelattrib("F:\\REC.DAT", ZEL_ATTRIB_ARCHIVE), ZEL_DEVICE_BAD_STATUS);
    // A clock the recorder did not take is not reported as set.
    EXPECT_EQ(zelsetrtc("F:", 5), ZEL_DEVICE_BAD_STATUS);
}

TEST_F(DeviceControl, WithoutAServerTheCallsSayNoServer) {
    WriteWholeFile(plain / "LOCAL.DAT", "x");
    EXPECT_EQ(zelsetrtc("G:", 1), 1);
    EXPECT_EQ(zelsetrtc("no-drive", 1), 1);
    EXPECT_EQ(zelattrib("G:\\LOCAL.DAT", ZEL_ATTRIB_ARCHIVE), 1);
    EXPECT_EQ(zelformat("G:"), ZEL_DEVICE_NO_SERVER);
    EXPECT_EQ(zelreset("G:", 0), ZEL_DEVICE_NO_SERVER);
    EXPECT_EQ(zelGenerateDeviceReport("G:\\R.TXT"), ZEL_DEVICE_NO_SERVER);
    // A file removed here with no server to tell counts as removed.
    EXPECT_EQ(zelremove("G:\\LOCAL.DAT"), 0);
    EXPECT_FALSE(fs::exists(plain / "LOCAL.DAT"));
    EXPECT_EQ(zelremove("G:\\LOCAL.DAT"), -1);
}

TEST_F(DeviceControl, RemoveRefusesANameTheRecorderCannotBeToldAndKeepsTheFile) {
    WriteWholeFile(view / "A_VERY_LONG_NAME.DAT", "x");
    StartServer();
    EXPECT_EQ(zelremove("F:\\A_VERY_LONG_NAME.DAT"), -1);
    EXPECT_TRUE(fs::exists(view / "A_VERY_LONG_NAME.DAT"));
    EXPECT_TRUE(Commands().empty());
}

TEST_F(DeviceControl, SyncReturnsEachOfItsResults) {
    setenv("ZELIOLIB_WAIT_MS", "2000", 1);
    // No server has made the answer events: 5.
    EXPECT_EQ(zelsync("F:"), 5);

    struct Case {
        const char* answer;
        int expected;
        std::string log;
    };
    const Case cases[] = {{"ok", 0, "request sync drive=F answer=ok"},
                          {"fail", 1, "request sync drive=F answer=fail"},
                          {"none", 2, "request sync drive=F answer=none"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        StartServer({"--sync-answer", c.answer});
        auto start = Clock::now();
        EXPECT_EQ(zelsync("F:"), c.expected);
        // The wait is bounded by the channel's (2,000 ms here).
        EXPECT_LT(MillisecondsSince(start), 6000);
        EXPECT_TRUE(server.WaitForLogLine(c.log));
        server.Stop();
    }
    // Once the last server has stopped its events are gone again.
    EXPECT_EQ(zelsync("F:"), 5);
}

TEST_F(DeviceControl, SyncWithoutEventsLeavesTheLibraryMutexFree) {
    EXPECT_EQ(zelsync("F:"), 5);
    // Another thread can take the mutex at once: a device-control call there finishes.
    int result = -1;
    std::thread other([&] { result = zelformat("G:"); });
    other.join();
    EXPECT_EQ(result, ZEL_DEVICE_NO_SERVER);
}

TEST_F(DeviceControl, ResetWithWaitReturnsOnceTheDriveHasComeBack) {
    StartServer();
    auto start = Clock::now();
    EXPECT_EQ(zelreset("F:", 1), 0);
    EXPECT_LT(MillisecondsSince(start), 3000);
    EXPECT_TRUE(fs::is_directory(view));
}

TEST_F(DeviceControl, ResetWithWaitIsBoundedWhenTheDriveDoesNotComeBack) {
    setenv("ZELIOLIB_WAIT_MS", "100", 1);
    auto start = Clock::now();
    // The mass-storage recorder of E takes the reset, but its drive never leaves here.
    EXPECT_EQ(zelreset("E:", 1), 1);
    long long elapsed = MillisecondsSince(start);
    EXPECT_GE(elapsed, 550);
    EXPECT_LT(elapsed, 5000);
}

TEST_F(DeviceControl, DiscoveryListsTheServedDriveAndTheMassStorageDriveInOrder) {
    setenv("ZELIOLIB_WAIT_MS", "1500", 1);
    StartServer();
    std::vector<std::string> served;
    zelGetConnectedZELs(&served);
    EXPECT_EQ(served, std::vector<std::string>{"f:"});
    char mass[32];
    EXPECT_EQ(zelGetConnectedMassStorageZELs(mass), 1);
    EXPECT_STREQ(mass, "e");
    char drives[32];
    std::memset(drives, '#', sizeof drives);
    zelgetzeldrives(drives);
    EXPECT_STREQ(drives, "EF");
    EXPECT_TRUE(server.WaitForLogLine("request identify drive=F answer=ok"));
}

TEST_F(DeviceControl, DiscoveryWithASilentServerIsBoundedAndFindsOnlyTheMassStorageDrive) {
    StartServer({"--silent"});
    auto start = Clock::now();
    char drives[32];
    zelgetzeldrives(drives);
    EXPECT_STREQ(drives, "E");
    EXPECT_LT(MillisecondsSince(start), 5000);
}

TEST_F(DeviceControl, DiscoveryWithoutAnyServerFindsNoServedDrive) {
    std::vector<std::string> served;
    zelGetConnectedZELs(&served);
    EXPECT_TRUE(served.empty());
}

TEST_F(DeviceControl, ControlCallsOfTwoThreadsTakeTurnsOnTheLibraryMutex) {
    setenv("ZELIOLIB_WAIT_MS", "100", 1);
    // The first holds the mutex through its bounded wait for the drive (600 ms here); the
    // second call, started well after it, can only end once that wait is over. Timed from
    // the first call's start, so a late-scheduled thread cannot shorten the measure.
    auto start = Clock::now();
    std::thread first([] { zelreset("E:", 1); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(zelformat("G:"), ZEL_DEVICE_NO_SERVER);
    long long waited = MillisecondsSince(start);
    first.join();
    EXPECT_GE(waited, 590);
}

// A program of this user's with another temporary folder and another runtime folder (a tool
// from a terminal beside the program of a desktop session) takes its turn on the same
// library mutex: the user's mutex lies where the user id alone puts it.
TEST_F(DeviceControl, ControlCallsOfTwoProgramsOfOneUserWithDifferentFoldersInTheirEnvironmentTakeTurns) {
    const std::string program = std::string(HOLDRIX_BINARY_DIR) + "/bin/zel_device_call";
    for (const char* folder : {"tmp-a", "tmp-b", "run-a", "run-b"}) {
        fs::create_directories(dir.path() / folder);
        fs::permissions(dir.path() / folder, fs::perms::owner_all);
    }
    setenv("TMPDIR", (dir.path() / "tmp-a").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (dir.path() / "run-a").c_str(), 1);
    // The first holds the mutex through its bounded wait for the drive (1,800 ms here); the
    // second program's call, started well within it, can only end once that wait is over.
    setenv("ZELIOLIB_WAIT_MS", "300", 1);
    auto start = Clock::now();
    std::thread first([] { zelreset("E:", 1); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int code = -1;
    const std::string out = testsupport::RunCommand(
        "env TMPDIR='" + (dir.path() / "tmp-b").string() + "' XDG_RUNTIME_DIR='" + (dir.path() / "run-b").string() +
            "' timeout -s KILL 20 '" + program + "' format no-drive",
        &code, dir.path() / "second-stderr.txt");
    const long long waited = MillisecondsSince(start);
    first.join();
    unsetenv("TMPDIR");
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(out, std::to_string(ZEL_DEVICE_NO_SERVER) + "\n");
    EXPECT_EQ(ReadWholeFile(dir.path() / "second-stderr.txt"), "");
    EXPECT_GE(waited, 1790);
    // Neither folder of the environment holds a mutex.
    for (const char* folder : {"tmp-a", "tmp-b", "run-a", "run-b"}) EXPECT_TRUE(fs::is_empty(dir.path() / folder)) << folder;
}

TEST_F(DeviceControl, ARelativePathHasNoDriveEvenWhenItStartsWithADriveLetter) {
    StartServer();
    testsupport::WorkingDir here(dir.path());
    WriteWholeFile(dir.path() / "fgh.dat", "x");
    EXPECT_EQ(zelattrib("fgh.dat", ZEL_ATTRIB_ARCHIVE), 1);
    EXPECT_EQ(zelsetrtc("fgh.dat", 1), 1);
    EXPECT_EQ(zelformat("fgh.dat"), ZEL_DEVICE_NO_SERVER);
    EXPECT_EQ(zelremove("fgh.dat"), 0);
    EXPECT_FALSE(fs::exists(dir.path() / "fgh.dat"));
    EXPECT_TRUE(Commands().empty());  // drive F's server was never asked
}

TEST_F(DeviceControl, WhatAKilledServerLeftIsNoObstacleAndGoesAtTheNextStart) {
    // Long waits, so that a call that waited at all would show, however busy the machine.
    setenv("ZELIOLIB_WAIT_MS", "5000", 1);
    WriteWholeFile(device / "REC.DAT", "recording");
    StartServer();
    server.KillHard();
    // Its objects are still there, but nothing waits on them.
    auto start = Clock::now();
    EXPECT_EQ(zelsync("F:"), 5);
    EXPECT_EQ(zelopendir("F:\\"), nullptr);
    EXPECT_EQ(zelformat("F:"), ZEL_DEVICE_NO_SERVER);
    std::vector<std::string> served;
    zelGetConnectedZELs(&served);
    EXPECT_TRUE(served.empty());
    EXPECT_LT(MillisecondsSince(start), 4000);

    StartServer();
    EXPECT_EQ(zelsync("F:"), 0);
    ZelDirEntry* entries = zelopendir("F:\\");
    ASSERT_NE(entries, nullptr);
    EXPECT_STREQ(entries[0].name, "REC.DAT");
    zelclosedir(entries);
}

TEST_F(DeviceControl, TwoServersShareTheRequestAndEachClaimsOnlyItsOwnDrive) {
    setenv("ZELIOLIB_WAIT_MS", "1500", 1);
    fs::create_directories(dir.path() / "device-g");
    StartServer();
    SimServer second;
    ASSERT_TRUE(second.Start('G', dir.path() / "device-g", plain, dir.path() / "server-g.log",
                             {"--session", session, "--sync-answer", "fail"}))
        << second.error;
    std::vector<std::string> served;
    zelGetConnectedZELs(&served);
    EXPECT_EQ(served, (std::vector<std::string>{"f:", "g:"}));
    EXPECT_EQ(zelsync("F:"), 0);
    EXPECT_EQ(zelsync("G:"), 1);
    // The first to stop leaves the events to the other.
    server.Stop();
    EXPECT_EQ(zelsync("G:"), 1);
    second.Stop();
    EXPECT_EQ(zelsync("G:"), 5);
}

TEST_F(DeviceControl, EveryObjectOfTheSessionIsItsUsersAloneAndASecondUsersCallBesideAHeldMutexEndsAtOnce) {
    StartServer();
    // Device calls of this user under the session's name: the mutex, the server's objects
    // and the answer events are all made by now.
    EXPECT_EQ(zelsync("F:"), 0);
    EXPECT_EQ(zelformat("G:"), ZEL_DEVICE_NO_SERVER);
    int seen = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator("/dev/shm")) {
        const std::string object = entry.path().filename().string();
        if (object.find(session + ".") == std::string::npos) continue;
        ++seen;
        const fs::perms perms = entry.status().permissions();
        EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none) << object;
    }
    EXPECT_GE(seen, 6);  // the server's mutex and packet, its four events
    // The library mutex lies in a folder of this user's alone.
    bool mutexSeen = false;
    for (const std::string& folder : LibraryMutexFolders(geteuid())) {
        const fs::path mutex = fs::path(folder) / (session + "." + kLibraryMutexName + "." + std::to_string(geteuid()));
        if (!fs::exists(mutex)) continue;
        mutexSeen = true;
        EXPECT_EQ(fs::status(mutex).permissions(), fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(fs::status(folder).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    }
    EXPECT_TRUE(mutexSeen);

    if (geteuid() != 0) GTEST_SKIP() << "a second user needs a run as root";
    const std::string program = std::string(HOLDRIX_BINARY_DIR) + "/bin/zel_device_call";
    const std::string asOther = "cd / && setpriv --reuid=65534 --regid=65534 --clear-groups ";
    int code = -1;
    testsupport::RunCommand(asOther + "test -x '" + program + "'", &code);
    if (code != 0) GTEST_SKIP() << "the build folder is closed to other users: " << program;
    // This user holds its mutex through a reset's bounded wait for the drive (6 s here) while
    // the second user's call runs beside it, under the same session's name.
    setenv("ZELIOLIB_WAIT_MS", "1000", 1);
    std::thread holder([] { zelreset("E:", 1); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto start = Clock::now();
    const std::string out =
        testsupport::RunCommand(asOther + "env -u ZELIOLIB_DRIVE_MAP ZELIOLIB_SESSION='" + session +
                                    "' timeout -s KILL 20 '" + program + "' format no-drive",
                                &code, dir.path() / "other-stderr.txt");
    const long long took = MillisecondsSince(start);
    holder.join();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(out, std::to_string(ZEL_DEVICE_NO_SERVER) + "\n");
    EXPECT_EQ(ReadWholeFile(dir.path() / "other-stderr.txt"), "");
    EXPECT_LT(took, 5000);
    RemoveLibraryMutex(session, 65534);
    // The second user's folder in the temporary folder goes too when nothing else lies in it.
    rmdir(LibraryMutexFolders(65534).back().c_str());
}
