// The connect check: 0 with a reachable private database, 20000 within the connect time-out
// when the server was stopped, the password is wrong, the port is closed or nothing answers.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "holdrix/patients/db_access.h"
#include "holdrix/patients/db_journal.h"
#include "holdrix/patients/db_setup.h"
#include "scratch_dir.h"
#include "test_server.h"

namespace {

using Clock = std::chrono::steady_clock;

// Namespace-scope because the message-box hook is a plain function pointer and can carry no state;
// SetUp puts it back to 0 for each test.
int g_boxes = 0;
int CountBox(const char*, const char*) {
    ++g_boxes;
    return 1;
}

// A loopback socket bound to a port; listening or not.
struct LoopbackSocket {
    // The port is left at 0 in the zeroed address, so bind picks a free one and getsockname reads
    // it back. Without listen a connect is refused at once; with it the kernel completes the
    // connect, but no one accepts or sends a greeting, so the client waits.
    explicit LoopbackSocket(bool listening) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        if (listening) ::listen(fd, 4);
    }
    // The port stays bound until here, so no other process can take it while a test runs.
    ~LoopbackSocket() { ::close(fd); }
    int fd = -1;
    int port = 0;
};

class ArchiveDbConnectTest : public ::testing::Test {
protected:
    void SetUp() override {
        workDir = testsupport::InstallRuntimeTree(dir.path()).string();
        SetDbMessageBox(CountBox);
        g_boxes = 0;
    }
    void TearDown() override { SetDbMessageBox(nullptr); }
    // FirstOfAll has no port parameter, so the port is set first. The last argument 0 asks for the
    // check alone; 1 prepares the accounts and databases.
    int Check(int port, const char* password = "pw") {
        SetDBPort(port);
        return FirstOfAll("3", "127.0.0.1", "127.0.0.1", "arc", password, "hxadmin", "adminpw", "hx_private",
                          "hx_public", workDir.c_str(), 0, 0);
    }
    static double Seconds(Clock::time_point since) {
        return std::chrono::duration<double>(Clock::now() - since).count();
    }
    testsupport::ScratchDir dir;
    std::string workDir;
};

TEST_F(ArchiveDbConnectTest, ReachableWrongPasswordAndClosedPort) {
    REQUIRE_TEST_SERVER();
    MYSQL* root = testsupport::RootConnect();
    ASSERT_NE(root, nullptr);
    testsupport::ResetTestServer(root);
    mysql_close(root);
    const int port = testsupport::TestServerPort();
    SetDBPort(port);
    // This must come first: it creates the station's account and databases, which the checks below
    // log in to.
    ASSERT_EQ(FirstOfAll("3", "127.0.0.1", "127.0.0.1", "arc", "pw", "hxadmin", "adminpw", "hx_private", "hx_public",
                         workDir.c_str(), 0, 1),
              0);
    EXPECT_EQ(Check(port), 0);
    // Takes no arguments and works from the settings the last FirstOfAll left.
    EXPECT_EQ(DBConnectCheck(), 0);
    EXPECT_EQ(g_boxes, 0);

    auto start = Clock::now();
    EXPECT_EQ(Check(port, "wrong"), kDbNotReachable);
    LoopbackSocket closed(false);
    EXPECT_EQ(Check(closed.port), kDbNotReachable);
    // Both failures together must fit in one time-out, so neither may wait for it.
    EXPECT_LT(Seconds(start), kDbConnectTimeoutSeconds);
    EXPECT_EQ(g_boxes, 2);  // the failed connects are shown
}

TEST_F(ArchiveDbConnectTest, ServerThatNeverAnswersErrsWithinTheTimeOut) {
    LoopbackSocket silent(true);
    auto start = Clock::now();
    EXPECT_EQ(Check(silent.port), kDbNotReachable);
    double seconds = Seconds(start);
    // The lower bound proves the client really waited instead of being refused; the upper one
    // allows two full time-outs and 2 seconds more.
    EXPECT_GE(seconds, kDbConnectTimeoutSeconds - 1);
    EXPECT_LT(seconds, 2 * kDbConnectTimeoutSeconds + 2);
}

TEST_F(ArchiveDbConnectTest, FirstOfAllTakesItsValuesAndKeepsThoseNotGiven) {
    LoopbackSocket closed(false);
    SetDBPort(closed.port);
    EXPECT_EQ(FirstOfAll("07", "127.0.0.1", "127.0.0.1", "arc", "pw", "adm", "admpw", "priv", "pub", workDir.c_str(),
                         0, 0),
              kDbNotReachable);
    // The station number is appended as text, so "07" keeps its zero: arc07, not arc7.
    EXPECT_EQ(DbSettings.user, "arc07");
    EXPECT_EQ(DbSettings.password, "pw07");
    EXPECT_EQ(DbSettings.privateDatabase, "priv07");
    EXPECT_EQ(DbSettings.chunkSize, 100000);
    FirstOfAll(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 50000, 0);
    // Null keeps the stored name and must not append the number again, which would give priv0707.
    EXPECT_EQ(DbSettings.privateDatabase, "priv07");
    EXPECT_STREQ(DbSettings.publicDatabase, "pub");
    EXPECT_EQ(DbSettings.chunkSize, 50000);
    FirstOfAll(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, -1, 0);
    // A negative size is not taken over; 50000 stays.
    EXPECT_EQ(DbSettings.chunkSize, 50000);
    // The journal of host and station, in the tree's journal folder.
    std::string journal;
    for (const auto& e : std::filesystem::directory_iterator(dir.path() / "journal"))
        journal += testsupport::ReadWholeFile(e.path());
    EXPECT_NE(journal.find("-!- cvrdb_version    : --- 1.1.8 "), std::string::npos) << journal;
    EXPECT_NE(journal.find("-!- XFILE_burst_size : --- 50000 "), std::string::npos);
    EXPECT_NE(journal.find("-!- db connect check : --- 127.0.0.1 "), std::string::npos);
    EXPECT_NE(journal.find("--- result:20000 ---  "), std::string::npos);
    // One box for each of the three FirstOfAll calls, as each tries the closed port.
    EXPECT_EQ(g_boxes, 3);
}

TEST_F(ArchiveDbConnectTest, StoppedServer) {
    const std::string testdb = std::string(HOLDRIX_SOURCE_DIR) + "/scripts/testdb";
    const std::string serverDir = dir.str() + "/server";
    // A server of its own, so that stopping it leaves the shared test server running.
    ASSERT_EQ(std::system((testdb + " start " + serverDir + " > /dev/null").c_str()), 0);
    std::string env = testsupport::ReadWholeFile(serverDir + "/env");
    std::size_t at = env.find("HOLDRIX_DB_PORT=");
    ASSERT_NE(at, std::string::npos);
    // 16 is the length of "HOLDRIX_DB_PORT="; atoi stops at the first character after the digits.
    const int port = std::atoi(env.c_str() + at + 16);
    SetDBPort(port);
    int setUp = FirstOfAll("3", "127.0.0.1", "127.0.0.1", "arc", "pw", "hxadmin", "adminpw", "hx_private",
                           "hx_public", workDir.c_str(), 0, 1);
    int running = Check(port);
    // The results above are only judged after the stop, so a failed set-up can't leave the server
    // running.
    ASSERT_EQ(std::system((testdb + " stop " + serverDir).c_str()), 0);
    EXPECT_EQ(setUp, 0);
    EXPECT_EQ(running, 0);
    auto start = Clock::now();
    EXPECT_EQ(Check(port), kDbNotReachable);
    EXPECT_LT(Seconds(start), kDbConnectTimeoutSeconds);
}

}  // namespace
