// The driver-server channel: connecting, one exchange in each direction, time-outs and the
// server mutex, with the server's side run in a thread of the test.
#include "zeliolib/channel.h"
#include "zeliolib/channel_server.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Runs client and server of the channel in one process: the test body sends commands through a
// ZelChannel while a thread started by Serve waits for requests on the server objects and answers
// them. Both sides meet in named shared objects, and the name carries a session taken from the
// environment. A test normally creates the server objects, then starts serving, then opens the
// channel. Time-out tests leave out the thread, delay its answer or hold the mutex, and then check
// that the next exchange starts clean.
long long MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// One drive's server objects in this process, and a thread that answers with `handler`.
class ChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the session keeps test programs running at the same time away from
        // each other's objects.
        std::string session = "zct" + std::to_string(getpid());
        setenv("ZELIOLIB_SESSION", session.c_str(), 1);
        // Short enough for the time-out tests to finish quickly; tests that sleep or measure rely
        // on these 300 ms.
        setenv("ZELIOLIB_WAIT_MS", "300", 1);
    }
    void TearDown() override {
        // The thread works on the server objects, so it has to be joined before they are
        // destroyed.
        StopServing();
        ZelServerDestroy(&server);
        unsetenv("ZELIOLIB_SESSION");
        unsetenv("ZELIOLIB_WAIT_MS");
    }
    // Starts the answering thread, which keeps its own copy of the handler. Call StopServing
    // before a second Serve: assigning to a thread that is still joinable ends the program.
    void Serve(std::function<void(const ZEL_SERVER_REQUEST&)> handler) {
        stop = false;
        thread = std::thread([this, handler] {
            while (!stop) {
                ZEL_SERVER_REQUEST request;
                // Waiting in steps of 20 ms lets the loop notice stop soon after it is set, even
                // when no request comes.
                if (ZelServerWaitRequest(&server, 20, &request)) handler(request);
            }
        });
    }
    void StopServing() {
        stop = true;
        // The check allows a second call, as when a test stops the thread itself and TearDown
        // follows.
        if (thread.joinable()) thread.join();
    }
    ZEL_SERVER_OBJECTS server;
    std::atomic<bool> stop{false};
    std::thread thread;
};

}  // namespace

TEST_F(ChannelTest, NoServerMeansNoChannelAndNoWait) {
    // With waits of ten seconds, a create that waited at all would break the one-second limit
    // below.
    setenv("ZELIOLIB_WAIT_MS", "10000", 1);
    Clock::time_point start = Clock::now();
    EXPECT_EQ(ZelChannelCreate("E:"), nullptr);
    EXPECT_LT(MillisecondsSince(start), 1000);

    // Every object but the mutex: still no channel, still no wait.
    ASSERT_TRUE(ZelServerCreate('E', &server));
    // Removes the mutex's name and leaves the other objects, so the channel has to notice that the
    // set is incomplete.
    ZelUnlinkSharedMemory(ZelChannelObjectName("Mutex", 'E'));
    start = Clock::now();
    EXPECT_EQ(ZelChannelCreate("e:"), nullptr);
    EXPECT_LT(MillisecondsSince(start), 1000);
}

// Each name ends with its user's id: another user's server of the drive never takes it.
TEST_F(ChannelTest, ObjectsAreNamedByWordAndUpperCaseDriveLetter) {
    // The effective user id is what counts, the same one the names are built from.
    const std::string uid = "." + std::to_string(geteuid());
    EXPECT_EQ(ZelChannelObjectName("Mutex", 'e'), "/zct" + std::to_string(getpid()) + ".ZELWizardDriver_MutexE" + uid);
    // Without a session the names start directly with the fixed prefix.
    unsetenv("ZELIOLIB_SESSION");
    EXPECT_EQ(ZelChannelObjectName("PacketDataOK", 'f'), "/ZELWizardDriver_PacketDataOKF" + uid);
    EXPECT_EQ(ZelChannelObjectName("CommandPacket", 'G'), "/ZELWizardDriver_CommandPacketG" + uid);
    EXPECT_EQ(ZelChannelObjectName("CommandEvent", 'g'), "/ZELWizardDriver_CommandEventG" + uid);
}

TEST_F(ChannelTest, WaitsAreTenSecondsUnlessConfigured) {
    unsetenv("ZELIOLIB_WAIT_MS");
    EXPECT_EQ(ZelChannelWaitMs(), 10000);
    setenv("ZELIOLIB_WAIT_MS", "250", 1);
    EXPECT_EQ(ZelChannelWaitMs(), 250);
    // A value that is not a number falls back to the default instead of becoming a wait of 0.
    setenv("ZELIOLIB_WAIT_MS", "soon", 1);
    EXPECT_EQ(ZelChannelWaitMs(), 10000);
}

TEST_F(ChannelTest, InCommandCarriesTheWrapperAndDeliversOnlyTheAnsweredBytes) {
    ASSERT_TRUE(ZelServerCreate('E', &server));
    std::vector<uint8_t> seen_packet;
    Serve([&](const ZEL_SERVER_REQUEST&) {
        // The request is copied before the answer goes out, because the answer uses the same
        // packet.
        seen_packet.assign(server.packet.view, server.packet.view + kPacketData);
        const uint8_t answer[3] = {0xA1, 0xA2, 0xA3};
        ZelServerAnswer(&server, 3, 2, answer, sizeof answer);
    });
    ZelChannel* channel = ZelChannelCreate("E:\\REC.DAT");
    ASSERT_NE(channel, nullptr);
    // Stale bytes of an earlier exchange lie behind the answer in the packet.
    std::memset(channel->packet.view + kPacketData, 0xEE, 16);

    ZEL_CBW wrapper;
    ZelMakeReadCommand(&wrapper, 5, 8);
    ZEL_STATUS status;
    uint8_t buffer[8];
    // Bytes that still read 0x55 after the call were not touched by it.
    std::memset(buffer, 0x55, sizeof buffer);
    EXPECT_EQ(SendInCommand(channel, &wrapper, &status, buffer, sizeof buffer), 3u);
    EXPECT_EQ(status.status, 2);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 8),
              (std::vector<uint8_t>{0xA1, 0xA2, 0xA3, 0x55, 0x55, 0x55, 0x55, 0x55}));

    ASSERT_EQ(seen_packet.size(), static_cast<size_t>(kPacketData));
    EXPECT_EQ(ZelGetU32(seen_packet.data() + kPacketDirection), kDirectionFromDevice);
    EXPECT_EQ(ZelGetU32(seen_packet.data() + kPacketDataLength), 8u);
    ZEL_CBW sent;
    ZelDecodeWrapper(seen_packet.data() + kPacketWrapper, &sent);
    EXPECT_EQ(sent.signature, 0x43425355u);
    EXPECT_EQ(sent.tag, 2u);
    EXPECT_EQ(sent.transfer_length, 8u);
    // Commands that fetch data go out with flags of 0, those that send data with 0x80, as the next
    // test shows.
    EXPECT_EQ(sent.flags, 0);
    EXPECT_EQ(sent.lun, 0);
    EXPECT_EQ(sent.command_length, 31);
    EXPECT_EQ(sent.block[0], kCommandRead);
    ZelChannelDestroy(channel);
}

TEST_F(ChannelTest, OutCommandCopiesTheDataBehindTheHead) {
    ASSERT_TRUE(ZelServerCreate('E', &server));
    ZEL_SERVER_REQUEST seen;
    std::string seen_data;
    Serve([&](const ZEL_SERVER_REQUEST& request) {
        seen = request;
        // The data is copied inside the handler, since the packet can be reused once the answer is
        // given.
        seen_data.assign(reinterpret_cast<const char*>(request.data), request.data_length);
        ZelServerAnswer(&server, request.data_length, 0, nullptr, 0);
    });
    ZelChannel* channel = ZelChannelCreate("E:");
    ASSERT_NE(channel, nullptr);
    ZEL_CBW wrapper;
    ZelMakeWriteCommand(&wrapper, 1, 5);
    ZEL_STATUS status;
    EXPECT_EQ(SendOutCommand(channel, &wrapper, &status, "hello", 5), 5u);
    EXPECT_EQ(status.status, 0);
    // Joining the thread first makes sure the handler is done with seen and seen_data before they
    // are compared.
    StopServing();
    EXPECT_EQ(seen.direction, kDirectionToDevice);
    EXPECT_EQ(seen.wrapper.flags, 0x80);
    EXPECT_EQ(seen.wrapper.transfer_length, 5u);
    EXPECT_EQ(seen_data, "hello");
    ZelChannelDestroy(channel);
}

TEST_F(ChannelTest, SilentServerTimesOutWithStatusFourAndFreesTheMutex) {
    ASSERT_TRUE(ZelServerCreate('E', &server));
    ZelChannel* channel = ZelChannelCreate("E:");
    ASSERT_NE(channel, nullptr);
    ZEL_CBW wrapper;
    ZelMakeTellCommand(&wrapper, 1);
    ZEL_STATUS status;
    uint8_t answer[4];
    Clock::time_point start = Clock::now();
    EXPECT_EQ(SendInCommand(channel, &wrapper, &status, answer, 4), 0u);
    // The wait is 300 ms; the lower limit of 250 leaves some room for timer differences.
    EXPECT_GE(MillisecondsSince(start), 250);
    EXPECT_EQ(status.status, kStatusTimeout);
    EXPECT_EQ(channel->last_message, "SendInCommand: PacketDataOK timeout");

    // The mutex is free again and the command event was taken back.
    EXPECT_EQ(ZelNamedMutexLock(&server.mutex, 0), 0);
    ZelNamedMutexUnlock(&server.mutex);
    // An event left pending would make a server that starts later serve a command its client has
    // given up.
    EXPECT_FALSE(ZelNamedEventWait(&server.command_event, 0));

    // A server that answers now is heard at once.
    Serve([&](const ZEL_SERVER_REQUEST&) {
        // Low byte first: 0x2710 is 10,000.
        const uint8_t position[4] = {0x10, 0x27, 0, 0};
        ZelServerAnswer(&server, 4, 0, position, 4);
    });
    EXPECT_EQ(SendInCommand(channel, &wrapper, &status, answer, 4), 4u);
    EXPECT_EQ(status.status, 0);
    EXPECT_EQ(ZelGetU32(answer), 10000u);
    ZelChannelDestroy(channel);
}

TEST_F(ChannelTest, AnAnswerThatCameTooLateIsNotTakenForTheNextOne) {
    ASSERT_TRUE(ZelServerCreate('E', &server));
    std::atomic<int> served{0};
    Serve([&](const ZEL_SERVER_REQUEST&) {
        int number = ++served;
        if (number == 1) std::this_thread::sleep_for(std::chrono::milliseconds(450));  // past the 300 ms wait
        // The answer carries the number of its request, so the client can tell which one it
        // received.
        const uint8_t value[4] = {static_cast<uint8_t>(number), 0, 0, 0};
        ZelServerAnswer(&server, 4, 0, value, 4);
    });
    ZelChannel* channel = ZelChannelCreate("E:");
    ASSERT_NE(channel, nullptr);
    ZEL_CBW wrapper;
    ZelMakeTellCommand(&wrapper, 1);
    ZEL_STATUS status;
    uint8_t answer[4] = {};
    EXPECT_EQ(SendInCommand(channel, &wrapper, &status, answer, 4), 0u);
    EXPECT_EQ(status.status, kStatusTimeout);
    while (served < 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The client gave up after 300 ms and 250 more pass here, which is beyond the 450 the handler
    // sleeps.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));  // the late answer is in by now

    EXPECT_EQ(SendInCommand(channel, &wrapper, &status, answer, 4), 4u);
    EXPECT_EQ(status.status, 0);
    EXPECT_EQ(ZelGetU32(answer), 2u) << "the first command's late answer was taken for the second's";
    ZelChannelDestroy(channel);
}

TEST_F(ChannelTest, BusyMutexTimesOutWithoutTouchingThePacket) {
    ASSERT_TRUE(ZelServerCreate('E', &server));
    ZelChannel* channel = ZelChannelCreate("E:");
    ASSERT_NE(channel, nullptr);
    std::atomic<bool> held{false}, release{false};
    std::thread holder([&] {
        // The holder opens the mutex by name through a handle of its own, as another client would.
        ZEL_NAMED_MUTEX other;
        ASSERT_TRUE(ZelNamedMutexOpen(ZelChannelObjectName("Mutex", 'E'), &other));
        ASSERT_EQ(ZelNamedMutexLock(&other, 1000), 0);
        held = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ZelNamedMutexUnlock(&other);
        ZelNamedMutexClose(&other);
    });
    while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // A send that went ahead without the mutex would overwrite this mark with its own length of 5.
    ZelPutU32(server.packet.view + kPacketDataLength, 0xDEADBEEF);
    ZEL_CBW wrapper;
    ZelMakeWriteCommand(&wrapper, 1, 5);
    ZEL_STATUS status;
    EXPECT_EQ(SendOutCommand(channel, &wrapper, &status, "hello", 5), 0u);
    EXPECT_EQ(status.status, kStatusTimeout);
    EXPECT_EQ(channel->last_message, "SendOutCommand: ServerMutex timeout");
    EXPECT_EQ(ZelGetU32(server.packet.view + kPacketDataLength), 0xDEADBEEFu);
    EXPECT_FALSE(ZelNamedEventWait(&server.command_event, 0));
    // The holder loops until release is set, so joining it first would never return.
    release = true;
    holder.join();
    ZelChannelDestroy(channel);
}

TEST_F(ChannelTest, AClientThatDiedHoldingTheMutexDoesNotBlockTheNext) {
    ASSERT_TRUE(ZelServerCreate('E', &server));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ZEL_NAMED_MUTEX mutex;
        if (!ZelNamedMutexOpen(ZelChannelObjectName("Mutex", 'E'), &mutex)) _exit(2);
        if (ZelNamedMutexLock(&mutex, 1000) != 0) _exit(3);
        // _exit runs no destructors and no unlock, so the mutex stays locked by a process that no
        // longer exists. The other exit codes tell a failed open from a failed lock.
        _exit(0);  // dies holding it
    }
    int child_status = 0;
    ASSERT_EQ(waitpid(child, &child_status, 0), child);
    ASSERT_TRUE(WIFEXITED(child_status));
    ASSERT_EQ(WEXITSTATUS(child_status), 0);

    Serve([&](const ZEL_SERVER_REQUEST&) { ZelServerAnswer(&server, 0, 0, nullptr, 0); });
    ZelChannel* channel = ZelChannelCreate("E:");
    ASSERT_NE(channel, nullptr);
    ZEL_CBW wrapper;
    ZelMakeCloseCommand(&wrapper, 1);
    ZEL_STATUS status;
    SendInCommand(channel, &wrapper, &status, nullptr, 0);
    // The count of bytes is 0 on success and on a time-out alike, so the status has to decide.
    EXPECT_EQ(status.status, 0) << channel->last_message;
    ZelChannelDestroy(channel);
}

TEST_F(ChannelTest, ObjectsLeftByADeadServerCountAsNoServer) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ZEL_SERVER_OBJECTS leftover;
        // The child inherits the session from the environment, so its objects carry the very names
        // the parent looks for.
        _exit(ZelServerCreate('E', &leftover) ? 0 : 2);  // dies without removing them
    }
    int child_status = 0;
    ASSERT_EQ(waitpid(child, &child_status, 0), child);
    ASSERT_EQ(WEXITSTATUS(child_status), 0);
    // The names exist, but the process behind them is gone, and that must count as no server.
    EXPECT_EQ(ZelChannelCreate("E:"), nullptr);
    // A new server replaces the leftovers and is found.
    ASSERT_TRUE(ZelServerCreate('E', &server));
    ZelChannel* channel = ZelChannelCreate("E:");
    EXPECT_NE(channel, nullptr);
    ZelChannelDestroy(channel);
}
