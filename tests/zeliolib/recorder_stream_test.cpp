// Streams on a recorder drive served by the simulated driver server (hx-zelserver).
#include "zeliolib/include/zeliolib.h"

#include <gtest/gtest.h>

#include <semaphore.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "scratch_dir.h"
#include "sim_server.h"
#include "wavrec/include/wavrec.h"

namespace fs = std::filesystem;
using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

namespace {

using Clock = std::chrono::steady_clock;

// Test bytes that tell blocks apart. i * 7 alone repeats every 256 bytes, so all blocks of 4096
// would be equal. The i / 251 term shifts them: with seed 3, byte 0 is 3 and byte 4096 is 19, as
// 4096 / 251 is 16.
std::string Pattern(size_t length, int seed) {
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 7 + seed + i / 251) & 0xFF);
    return bytes;
}

// Sets up a recorder in two folders: device holds the recorder's own files, and view is the folder
// drive E maps to, where the shadow files lie. Tests start the server themselves, call the library
// with drive paths, and then compare the server's log with both folders. Drive F is mapped but
// gets no server here.
class RecorderStream : public ::testing::Test {
protected:
    void SetUp() override {
        device = dir.path() / "device";
        view = dir.path() / "drive-e";
        fs::create_directories(device);
        fs::create_directories(view);
        fs::create_directories(dir.path() / "drive-f");
        WriteWholeFile(dir.path() / "drives.map",
                       "E = " + view.string() + "\nF = " + (dir.path() / "drive-f").string() + "\n");
        setenv("ZELIOLIB_DRIVE_MAP", (dir.path() / "drives.map").c_str(), 1);
        // The process id keeps test runs at the same time from meeting in the same shared memory
        // and semaphore names.
        session = "zrt" + std::to_string(getpid());
        setenv("ZELIOLIB_SESSION", session.c_str(), 1);
        // Shortens the wait for an answer to half a second; the test with the silent server
        // measures against this value.
        setenv("ZELIOLIB_WAIT_MS", "500", 1);
        // 10000 bytes make two full blocks of 4096 and a last one of 1808, the lengths the logs
        // are checked for.
        recording = Pattern(10000, 3);
        WriteWholeFile(device / "REC.DAT", recording);
    }
    void TearDown() override {
        // The server is stopped before its names are removed, so none is taken away from under a
        // running one. Unlinking a name that is already gone just fails, and the result is
        // ignored.
        server.Stop();
        // A server killed on purpose leaves its objects behind; they are this test's alone.
        for (const char* word : {"Mutex", "CommandPacket"})
            shm_unlink(("/" + session + ".ZELWizardDriver_" + word + "E." + std::to_string(geteuid())).c_str());
        for (const char* word : {"CommandEvent", "PacketDataOK"})
            sem_unlink(("/" + session + ".ZELWizardDriver_" + word + "E." + std::to_string(geteuid())).c_str());
        // These two names carry no drive letter, unlike the four above, which end in E before the
        // user id.
        for (const char* name : {"ZELOperationSuccess", "ZELOperationFailed"})
            sem_unlink(("/" + session + "." + name + "." + std::to_string(geteuid())).c_str());
        unsetenv("ZELIOLIB_DRIVE_MAP");
        unsetenv("ZELIOLIB_SESSION");
        unsetenv("ZELIOLIB_WAIT_MS");
    }
    // Returns void because ASSERT_TRUE needs that. Extra options come after the session, and the
    // session must match the variable set in SetUp for the library to find this server.
    void StartServer(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> options = {"--session", session};
        options.insert(options.end(), extra.begin(), extra.end());
        ASSERT_TRUE(server.Start('E', device, view, dir.path() / "server.log", options)) << server.error;
    }
    // Command lines of the log (without the server's own state lines).
    std::vector<std::string> Commands() const {
        std::vector<std::string> out;
        // rfind with position 0 can only match at the start of the line, so a command that merely
        // contains one of these words is kept.
        for (const std::string& line : server.LogLines())
            if (line.rfind("serving", 0) != 0 && line.rfind("state", 0) != 0) out.push_back(line);
        return out;
    }

    testsupport::ScratchDir dir;
    fs::path device, view;
    std::string session;
    std::string recording;
    // Declared after dir, so it is destroyed first, while the folders it serves still exist.
    SimServer server;
};

}  // namespace

TEST_F(RecorderStream, OpenReadTellSeekAndCloseGoThroughTheServer) {
    StartServer();
    // The server shows the recorder's file on the drive with its size, as the shadow to fill.
    ASSERT_EQ(fs::file_size(view / "REC.DAT"), recording.size());

    ZelStream* s = zelfopen("E:\\REC.DAT", "rb");
    ASSERT_NE(s, nullptr);
    std::string bytes(recording.size(), '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        // Pieces of 3000 do not line up with the blocks of 4096. The log must still show whole
        // blocks, each fetched once.
        size_t n = zelfread(bytes.data() + got, 1, std::min<size_t>(3000, bytes.size() - got), s);
        ASSERT_GT(n, 0u);
        got += n;
    }
    EXPECT_EQ(bytes, recording);
    EXPECT_EQ(zelftell(s), 10000);
    // Position 9984 lies in the third block, which is already in the shadow, so neither this seek
    // nor the read after it adds a command.
    EXPECT_EQ(zelfseek(s, -16, 2), 0);
    char tail[16];
    EXPECT_EQ(zelfread(tail, 4, 4, s), 4u);
    EXPECT_EQ(std::string(tail, 16), recording.substr(10000 - 16));
    EXPECT_EQ(zelferror(s), 0);
    EXPECT_EQ(zelfclose(s), 0);

    // Each fetch is a seek to a multiple of 4096 and a read of a full block, the last returning
    // 10000 - 8192 = 1808. The origin counts from 1 here, so 1 is the start of the file. The
    // caller's own tell and seek leave no line.
    const std::vector<std::string> expected = {
        "open mode=1 name=REC.DAT status=0 handle=1",
        "seek handle=1 offset=0 origin=1 status=0",    "read handle=1 length=4096 status=0 result=4096",
        "seek handle=1 offset=4096 origin=1 status=0", "read handle=1 length=4096 status=0 result=4096",
        "seek handle=1 offset=8192 origin=1 status=0", "read handle=1 length=4096 status=0 result=1808",
        "close handle=1 status=0"};
    EXPECT_EQ(Commands(), expected);
}

TEST_F(RecorderStream, ReadAcrossABlockEdgeFetchesEachBlockOnceAndAtTheEndNothing) {
    StartServer();
    ZelStream* s = zelfopen("E:\\REC.DAT", "rb");
    ASSERT_NE(s, nullptr);
    // Taken after the open, so its own line is left out of the comparison below.
    size_t commands_after_open = Commands().size();

    char ten[10];
    // From 4091, ten bytes take five from block 0 and five from block 1, so both must be fetched.
    ASSERT_EQ(zelfseek(s, 4091, 0), 0);
    ASSERT_EQ(zelfread(ten, 1, 10, s), 10u);
    EXPECT_EQ(std::string(ten, 10), recording.substr(4091, 10));
    std::vector<std::string> commands = Commands();
    std::vector<std::string> fetch(commands.begin() + commands_after_open, commands.end());
    const std::vector<std::string> expected = {
        "seek handle=1 offset=0 origin=1 status=0", "read handle=1 length=4096 status=0 result=4096",
        "seek handle=1 offset=4096 origin=1 status=0", "read handle=1 length=4096 status=0 result=4096"};
    EXPECT_EQ(fetch, expected);

    // The same bytes again: the shadow holds them, nothing is sent.
    ASSERT_EQ(zelfseek(s, 4091, 0), 0);
    ASSERT_EQ(zelfread(ten, 1, 10, s), 10u);
    EXPECT_EQ(std::string(ten, 10), recording.substr(4091, 10));
    // At the end of the file: 0 and no command.
    ASSERT_EQ(zelfseek(s, 0, 2), 0);
    EXPECT_EQ(zelfread(ten, 1, 10, s), 0u);
    // Still the same number of commands: neither the repeated read nor the one at the end reached
    // the server.
    EXPECT_EQ(Commands().size(), commands_after_open + expected.size());
    EXPECT_EQ(zelferror(s), 0);
    zelfclose(s);
}

TEST_F(RecorderStream, WriteSeekAndTellGoThroughTheServerAndTheShadowFollows) {
    StartServer();
    ZelStream* s = zelfopen("E:\\NEW.DAT", "wb");
    ASSERT_NE(s, nullptr);
    std::string data = Pattern(10000, 9);
    // The items do not shape the commands: 100 times 100 bytes go out as writes of 4096, 4096 and
    // 1808.
    EXPECT_EQ(zelfwrite(data.data(), 100, 100, s), 100u);
    EXPECT_EQ(zelftell(s), 10000);
    EXPECT_EQ(zelfseek(s, 100, 0), 0);
    EXPECT_EQ(zelfwrite("ABC", 1, 3, s), 3u);
    EXPECT_EQ(zelftell(s), 103);
    // Three before the end is 9997. The log shows the offset as unsigned 32 bits, so -3 appears as
    // 4294967293, with origin 3 for the end.
    EXPECT_EQ(zelfseek(s, -3, 2), 0);
    EXPECT_EQ(zelfwrite("xyz", 3, 1, s), 1u);
    // A seek the device refuses is a failure, not a success.
    EXPECT_NE(zelfseek(s, -20000, 1), 0);
    EXPECT_EQ(zelferror(s), 1);
    // The flush returns 0 although the refused seek has just left status 1 in the stream.
    EXPECT_EQ(zelfflush(s), 0);
    EXPECT_EQ(zelfclose(s), 0);

    std::string expected = data;
    expected.replace(100, 3, "ABC");
    expected.replace(9997, 3, "xyz");
    EXPECT_EQ(ReadWholeFile(device / "NEW.DAT"), expected);
    EXPECT_EQ(ReadWholeFile(view / "NEW.DAT"), expected);

    std::vector<std::string> commands = Commands();
    // For a write stream the seeks and tells do go to the device, unlike those of a read stream.
    // Only this opening part is compared line by line, then the last line for the close.
    const std::vector<std::string> head = {
        "open mode=2 name=NEW.DAT status=0 handle=1", "write handle=1 length=4096 status=0",
        "write handle=1 length=4096 status=0",        "write handle=1 length=1808 status=0",
        "tell handle=1 status=0 position=10000",      "seek handle=1 offset=100 origin=1 status=0",
        "write handle=1 length=3 status=0",           "tell handle=1 status=0 position=103",
        "seek handle=1 offset=4294967293 origin=3 status=0"};
    ASSERT_GE(commands.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(commands.begin(), commands.begin() + head.size()), head);
    EXPECT_EQ(commands.back(), "close handle=1 status=0");
}

TEST_F(RecorderStream, StreamsOfTwoThreadsShareTheServerOneExchangeAtATime) {
    // Another seed and length, so an answer handed to the wrong thread would show in the bytes.
    std::string other = Pattern(20000, 77);
    WriteWholeFile(device / "OTHER.DAT", other);
    StartServer();
    auto read_all = [](const char* path, std::string* out) {
        ZelStream* s = zelfopen(path, "rb");
        // A failed open leaves the string empty, and the comparison after the joins reports it
        // from the main thread.
        if (!s) return;
        // 700 does not divide 4096, so some reads cross a block edge and need two blocks, while
        // the other thread wants the server as well.
        char piece[700];
        for (size_t n; (n = zelfread(piece, 1, sizeof piece, s)) > 0;) out->append(piece, n);
        zelfclose(s);
    };
    std::string first, second;
    std::thread a(read_all, "E:\\REC.DAT", &first);
    std::thread b(read_all, "E:\\OTHER.DAT", &second);
    a.join();
    b.join();
    EXPECT_EQ(first, recording);
    EXPECT_EQ(second, other);
}

TEST_F(RecorderStream, AShadowOfItsOwnKeepsTheFetchedBlocks) {
    StartServer();
    fs::path cache = dir.path() / "cache.dat";
    // Made beforehand at the full size and filled with zeros, so a block that was not fetched can
    // be recognised afterwards.
    WriteWholeFile(cache, std::string(recording.size(), '\0'));
    // The third argument names the file that serves as shadow in place of the one on the drive.
    ZelStream* s = __zelfopen_internal("E:\\REC.DAT", "rb", cache.c_str());
    ASSERT_NE(s, nullptr);
    // 5000 lies in block 1, from 4096 to 8191, and the 100 bytes stay inside it, so just that
    // block is fetched.
    ASSERT_EQ(zelfseek(s, 5000, 0), 0);
    char bytes[100];
    ASSERT_EQ(zelfread(bytes, 10, 10, s), 10u);
    EXPECT_EQ(std::string(bytes, 100), recording.substr(5000, 100));
    EXPECT_EQ(zelfclose(s), 0);
    std::string cached = ReadWholeFile(cache);
    EXPECT_EQ(cached.substr(4096, 4096), recording.substr(4096, 4096));
    EXPECT_EQ(cached.substr(0, 4096), std::string(4096, '\0'));  // block 0 was never asked for
    EXPECT_EQ(ReadWholeFile(view / "REC.DAT"), std::string(recording.size(), '\0'));
}

TEST_F(RecorderStream, ModesOtherThanReadAndWriteAndOverlongNamesAreRefused) {
    StartServer();
    WriteWholeFile(view / "ABCDEFGHIJ.DAT", "keep me");
    errno = 0;
    EXPECT_EQ(zelfopen("E:\\REC.DAT", "a"), nullptr);
    EXPECT_EQ(zelfopen("E:\\REC.DAT", "ab"), nullptr);
    EXPECT_EQ(zelfopen("E:\\ABCDEFGHIJ.DAT", "wb"), nullptr);  // 14 characters
    EXPECT_EQ(errno, ENAMETOOLONG);
    // The refusal has to come before the file is opened for writing, which would have emptied it.
    EXPECT_EQ(ReadWholeFile(view / "ABCDEFGHIJ.DAT"), "keep me");
    EXPECT_EQ(zelfopen("E:\\NOSUCH.DAT", "rb"), nullptr);  // no shadow: nothing sent
    // All four opens were turned down on the library's side, before any command went out.
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(fs::file_size(view / "REC.DAT"), recording.size());
}

// The open's bad status is kept in the stream, which is returned: zelferror tells it, reads
// deliver nothing, and the close returns 0. The record library refuses such a stream.
TEST_F(RecorderStream, ADeviceThatRefusesTheOpenGivesAStreamWithItsStatus) {
    StartServer();
    WriteWholeFile(view / "GHOST.DAT", std::string(100, 'g'));  // shown on the drive, not on the recorder
    ZelStream* s = zelfopen("E:\\GHOST.DAT", "rb");
    ASSERT_NE(s, nullptr);
    // The same number as the status in the server's log line for the open.
    EXPECT_EQ(zelferror(s), 1);
    char ten[10];
    EXPECT_EQ(zelfread(ten, 1, 10, s), 0u);
    EXPECT_EQ(zelferror(s), 1);
    EXPECT_EQ(zelfclose(s), 0);
    std::vector<std::string> commands = Commands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands[0], "open mode=1 name=GHOST.DAT status=1 no such file");

    // Marks where the log stands, so that the line at this index is the first one the record
    // library caused.
    const std::size_t before = Commands().size();
    EXPECT_EQ(WAVREC_RecordOpen("E:\\GHOST.DAT", WAVREC_READ), nullptr);
    EXPECT_EQ(WAVREC_GetLastError(), WAVREC_ERROR_OPEN);
    EXPECT_EQ(WAVREC_RecordRepair("E:\\GHOST.DAT", nullptr, 0), WAVREC_ERROR_OPEN);
    commands = Commands();
    ASSERT_GT(commands.size(), before);
    EXPECT_EQ(commands[before], "open mode=1 name=GHOST.DAT status=1 no such file");
    // The file on the drive is unchanged by the reads, the refused record open and the refused
    // repair.
    EXPECT_EQ(ReadWholeFile(view / "GHOST.DAT"), std::string(100, 'g'));
}

// zelfclose returns 0 for a stream whatever its road and its last status.
TEST_F(RecorderStream, CloseReturnsZeroAfterAFailedWrite) {
    StartServer({"--max-file-bytes", "100"});
    ZelStream* s = zelfopen("E:\\FULL.DAT", "wb");
    ASSERT_NE(s, nullptr);
    std::string data = Pattern(5000, 2);
    // The data is far beyond the limit of 100 bytes, so the count must fall short. As the close
    // returns 0 all the same, a caller has to look at the count or at zelferror before closing.
    EXPECT_LT(zelfwrite(data.data(), 1, data.size(), s), data.size());
    EXPECT_NE(zelferror(s), 0);
    EXPECT_EQ(zelfclose(s), 0);
}

TEST_F(RecorderStream, ASilentServerGivesTheTimeOutStatusAndLeavesTheMutexFree) {
    StartServer();
    ZelStream* s = zelfopen("E:\\REC.DAT", "rb");
    ASSERT_NE(s, nullptr);
    server.Signal(SIGUSR1);
    // A signal takes effect at some later moment. Waiting for the log line makes sure the server
    // is silent before the read is timed.
    ASSERT_TRUE(server.WaitForLogLine("state silent"));

    char ten[10];
    Clock::time_point start = Clock::now();
    EXPECT_EQ(zelfread(ten, 1, 10, s), 0u);
    // The wait is set to 500 ms; 450 leaves some room for rounding and timers.
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 450);
    // A missing answer gives 4, which sets it apart from the 1 of a device that refuses.
    EXPECT_EQ(zelferror(s), 4);
    // The seek of the fetch was the last command seen: once it went unanswered, no read was sent
    // after it.
    EXPECT_EQ(Commands().back(), "seek handle=1 offset=0 origin=1 no-answer");

    // Answering again: the next exchange takes the mutex at once and fetches the block.
    server.Signal(SIGUSR2);
    ASSERT_TRUE(server.WaitForLogLine("state answering"));
    // The failed read did not move the position, so the same stream now delivers the bytes from 0
    // on.
    EXPECT_EQ(zelfread(ten, 1, 10, s), 10u);
    EXPECT_EQ(std::string(ten, 10), recording.substr(0, 10));
    EXPECT_EQ(zelfclose(s), 0);
}

TEST_F(RecorderStream, AFailedFetchDeliversNoUnfetchedBytes) {
    StartServer();
    ZelStream* s = zelfopen("E:\\REC.DAT", "rb");
    ASSERT_NE(s, nullptr);
    char first[10];
    // This read has to come before the file is removed, because block 0 must be in the shadow for
    // the rest of the test.
    ASSERT_EQ(zelfread(first, 1, 10, s), 10u);  // block 0 is in the shadow now
    fs::remove(device / "REC.DAT");               // the recorder loses the file

    char ten[10];
    // A filler that shows which bytes of the buffer the read left alone.
    std::fill(ten, ten + 10, '#');
    ASSERT_EQ(zelfseek(s, 4090, 0), 0);
    // Bytes 4090 to 4095 come from block 0 in the shadow. The other four would need block 1, whose
    // fetch fails, so the count is 6.
    EXPECT_EQ(zelfread(ten, 1, 10, s), 6u);
    EXPECT_EQ(std::string(ten, 6), recording.substr(4090, 6));
    EXPECT_EQ(std::string(ten + 6, 4), "####");
    // The position stops right after the delivered bytes, at the edge of the missing block.
    EXPECT_EQ(zelftell(s), 4096);
    EXPECT_EQ(zelferror(s), 1);
    // Whole items only: a 4-byte item across the missing block is not delivered.
    ASSERT_EQ(zelfseek(s, 4090, 0), 0);
    // The first item covers 4090 to 4093 and is whole; the second would need 4096 and 4097.
    EXPECT_EQ(zelfread(ten, 4, 2, s), 1u);
    zelfclose(s);
}

TEST_F(RecorderStream, AFailedDeviceWriteGivesAShortCountAndTheShadowMatchesTheDevice) {
    StartServer({"--max-file-bytes", "6000"});
    ZelStream* s = zelfopen("E:\\FULL.DAT", "wb");
    ASSERT_NE(s, nullptr);
    std::string data = Pattern(10000, 1);
    // The first block fits under the limit of 6000. The second would reach 8192 and is refused as
    // a whole, so the count is 4096 and not 6000.
    EXPECT_EQ(zelfwrite(data.data(), 1, data.size(), s), 4096u);
    EXPECT_EQ(zelferror(s), 1);
    zelfclose(s);
    EXPECT_EQ(ReadWholeFile(device / "FULL.DAT"), data.substr(0, 4096));
    // The shadow must not run ahead of the device: bytes of the refused block may not appear in
    // it.
    EXPECT_EQ(ReadWholeFile(view / "FULL.DAT"), data.substr(0, 4096));
}

TEST_F(RecorderStream, NoServerMeansAPlainFileAndNoWait) {
    unsetenv("ZELIOLIB_WAIT_MS");  // the full ten seconds, were anything waited for
    Clock::time_point start = Clock::now();
    // Mode a is refused on a drive with a server but works here. The folder sub does not exist, so
    // its name must be cancelled in the text of the path before the file is opened.
    ZelStream* s = zelfopen("F:\\sub\\..\\PLAIN.DAT", "a");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(zelfwrite("plain", 1, 5, s), 5u);
    EXPECT_EQ(zelfclose(s), 0);
    // Well below the ten seconds a wait would take, yet generous enough for a slow machine.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 3000);
    EXPECT_EQ(ReadWholeFile(dir.path() / "drive-f" / "PLAIN.DAT"), "plain");
}

TEST_F(RecorderStream, AServerThatDiedLeavesAPlainDrive) {
    StartServer();
    server.KillHard();  // its objects stay behind
    unsetenv("ZELIOLIB_WAIT_MS");
    Clock::time_point start = Clock::now();
    ZelStream* s = zelfopen("E:\\REC.DAT", "rb");
    // Names left behind by a dead server do not count as a server, so the open succeeds on the
    // drive's own file.
    ASSERT_NE(s, nullptr);
    char bytes[8];
    // The plain road reads the drive's file as it stands (the server's placeholder).
    EXPECT_EQ(zelfread(bytes, 1, 8, s), 8u);
    EXPECT_EQ(std::string(bytes, 8), std::string(8, '\0'));
    EXPECT_EQ(zelferror(s), 0);
    zelfclose(s);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 3000);
}

// Another account (uid 65534) serves drive E under this session's name. This user's reads of
// the drive neither reach that server nor take the drive's file in its place: they fail,
// the refusal is said once, and this user's file on the drive stays as it was. That server,
// made first, does not stop this user's own, nor this user's the other's.
TEST_F(RecorderStream, AnotherAccountsServerInTheSessionAnswersNoneOfThisUsersCallsAndStopsNoneOfItsServers) {
    if (geteuid() != 0) GTEST_SKIP() << "another account's server needs a run as root";
    if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "another account's server needs setpriv";
    const std::vector<std::string> asOther = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    int code = -1;
    // Tries as the other user whether the server program can be run at all, since a closed build
    // folder would make the start fail for a reason this test is not about.
    testsupport::RunCommand("cd / && setpriv --reuid=65534 --regid=65534 --clear-groups test -x '" +
                                std::string(HOLDRIX_BINARY_DIR) + "/bin/hx-zelserver'",
                            &code);
    if (code != 0) GTEST_SKIP() << "the build folder is closed to other users";
    // The other account must be able to pass through the scratch folder to reach its own; it gets
    // no right to write here.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    const fs::path theirs = dir.path() / "theirs";
    fs::create_directories(theirs / "device");
    fs::create_directories(theirs / "view");
    WriteWholeFile(theirs / "device" / "A.TXT", "the other account's file");
    // The same file name with different text on both sides, so that a read from the wrong place
    // could be told by its content.
    WriteWholeFile(view / "A.TXT", "this user's file");
    ASSERT_EQ(system(("chown -R 65534:65534 '" + theirs.string() + "'").c_str()), 0);

    SimServer other;
    // Must be set before Start, which then runs the server under the other user id.
    other.runAs = asOther;
    ASSERT_TRUE(other.Start('E', theirs / "device", theirs / "view", theirs / "server.log", {"--session", session}))
        << other.error;
    testing::internal::CaptureStderr();
    errno = 0;
    ZelStream* first = zelfopen("E:\\A.TXT", "rb");
    // Saved at once, because the second open may change errno.
    const int firstError = errno;
    // Opened twice to show that every open fails while the message is printed a single time.
    ZelStream* second = zelfopen("E:\\A.TXT", "rb");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(firstError, EPERM);
    EXPECT_EQ(second, nullptr);
    if (first) zelfclose(first);
    if (second) zelfclose(second);
    EXPECT_EQ(said, "zeliolib: Error: the driver server of drive E in this session is user 65534's, not this "
                    "user's: it is not used; the drive's calls fail\n");
    EXPECT_EQ(ReadWholeFile(view / "A.TXT"), "this user's file");
    // No command line after the first one: the calls were refused before anything was sent to the
    // other server.
    EXPECT_EQ(other.LogLines(), (std::vector<std::string>{"serving drive E"}));

    // This user's own server starts beside it and serves this user's reads.
    StartServer();
    ZelStream* own = zelfopen("E:\\REC.DAT", "rb");
    ASSERT_NE(own, nullptr);
    std::string bytes(recording.size(), '\0');
    EXPECT_EQ(zelfread(bytes.data(), 1, bytes.size(), own), bytes.size());
    EXPECT_EQ(bytes, recording);
    zelfclose(own);
    EXPECT_EQ(other.LogLines(), (std::vector<std::string>{"serving drive E"}));

    // A name of this user's that the other account made first, open to all, is not taken
    // either: said once, by its owner and mode, and left as it is.
    const std::string squatted = "/" + session + ".ZELWizardDriver_MutexF." + std::to_string(geteuid());
    // Plants a 4096-byte object under the name this user's server for drive F would use. With
    // umask 0 its mode becomes 0666, as the message below reports. Drive F is taken because the
    // names of E now belong to the server started above.
    ASSERT_EQ(system(("cd / && setpriv --reuid=65534 --regid=65534 --clear-groups sh -c 'umask 0; head -c 4096 "
                      "/dev/zero > /dev/shm" + squatted + "'").c_str()),
              0);
    testing::internal::CaptureStderr();
    errno = 0;
    EXPECT_EQ(zelfopen("F:\\A.TXT", "rb"), nullptr);
    EXPECT_EQ(errno, EPERM);
    EXPECT_EQ(zelfopen("F:\\A.TXT", "rb"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "zeliolib: Error: the driver server object /dev/shm" + squatted +
                  " of drive F is user 65534's, not this user's (mode 0666): it is not used and is left as it is; the "
                  "drive's calls fail\n");
    // The size is as it was made, so the library neither removed nor resized the foreign object.
    EXPECT_EQ(fs::file_size("/dev/shm" + squatted), 4096u);
    // Removed here by hand, as TearDown clears only the names of drive E.
    shm_unlink(squatted.c_str());

    // The other account's server, started after this user's, starts all the same.
    other.Stop();
    // The old log goes first, so no line of the earlier run is left in it.
    fs::remove(theirs / "server.log");
    EXPECT_TRUE(other.Start('E', theirs / "device", theirs / "view", theirs / "server.log", {"--session", session}))
        << other.error;
    // TearDown stops only the fixture's own server.
    other.Stop();
}
