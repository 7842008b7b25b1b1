// A server killed by its pid in the middle of a 24-hour recording's upload: the upload stops
// with the chunks it stored, the recording stays in the data folder, and once the server runs
// again the next idle pass resumes and stores it; the recording read back equals the copy that
// was uploaded, byte for byte. The test runs a server of its own (scripts/testdb), since it
// kills it.
#include <gtest/gtest.h>
#include <mysql.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "holdrix/base/settings.h"
#include "holdrix/patients/archive_queries.h"
#include "holdrix/patients/archive_settings.h"
#include "holdrix/patients/archive_transfer.h"
#include "holdrix/patients/archive_upload.h"
#include "holdrix/patients/db_journal.h"
#include "holdrix/patients/sql_literal.h"
#include "platform/kernel/clock.h"
#include "platform/ui/system_message_box.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadWholeFile;
using testsupport::RunCommand;
using testsupport::WriteWholeFile;

int SilentBox(const char*, const char*) { return 1; }

std::string Testdb(const std::string& action, const fs::path& dir) {
    int code = -1;
    std::string out = RunCommand(std::string(HOLDRIX_SOURCE_DIR) + "/scripts/testdb " + action + " '" + dir.string() + "'",
                                 &code);
    EXPECT_EQ(code, 0) << action << ": " << out;
    return out;
}

std::string EnvValue(const fs::path& env, const std::string& key) {
    const std::string text = ReadWholeFile(env);
    const std::string mark = "export " + key + "=";
    std::size_t at = text.find(mark);
    if (at == std::string::npos) return "";
    std::size_t end = text.find('\n', at);
    return text.substr(at + mark.size(), end - at - mark.size());
}

long long Count(const std::string& socket, const std::string& sql) {
    MYSQL* c = mysql_init(nullptr);
    long long n = -1;
    if (mysql_real_connect(c, "localhost", "root", "", nullptr, 0, socket.c_str(), 0) && mysql_query(c, sql.c_str()) == 0) {
        if (MYSQL_RES* r = mysql_store_result(c)) {
            if (MYSQL_ROW row = mysql_fetch_row(r)) n = row[0] ? std::atoll(row[0]) : 0;
            mysql_free_result(r);
        }
    }
    mysql_close(c);
    return n;
}

// Whatever happens, the server of the test ends with it, and so does a running upload.
struct ServerGuard {
    fs::path dir;
    ~ServerGuard() {
        CancelDBTransfer();
        WaitDBTransferEnd();
        int code = 0;
        RunCommand(std::string(HOLDRIX_SOURCE_DIR) + "/scripts/testdb stop '" + dir.string() + "'", &code);
    }
};

TEST(ArchiveServerLoss, AKilledServerBreaksTheUploadAndTheNextPassResumes) {
    testsupport::ScratchDir dir;
    const fs::path server = dir.path() / "server";
    ServerGuard guard{server};
    Testdb("start", server);
    const int port = std::atoi(EnvValue(server / "env", "HOLDRIX_DB_PORT").c_str());
    const std::string socket = EnvValue(server / "env", "HOLDRIX_DB_SOCKET");
    ASSERT_GT(port, 0);
    // Every commit reaches the disk before it is answered, as a production server keeps it:
    // what the upload was told is stored must survive the kill.
    {
        MYSQL* c = mysql_init(nullptr);
        ASSERT_TRUE(mysql_real_connect(c, "localhost", "root", "", nullptr, 0, socket.c_str(), 0));
        EXPECT_EQ(mysql_query(c, "SET GLOBAL innodb_flush_log_at_trx_commit = 1"), 0);
        mysql_close(c);
    }

    const fs::path work = testsupport::InstallRuntimeTree(dir.path() / "tree");
    char oldDir[4096] = "";
    ASSERT_TRUE(getcwd(oldDir, sizeof oldDir));
    ASSERT_EQ(chdir(work.c_str()), 0);
    auto settings = std::make_unique<SETTINGS_TYPE>("..\\params\\Corventa.ini");
    Settings = settings.get();
    SetDbMessageBox(SilentBox);
    plat::SetMessageBoxEcho(false);
    DBUseUtf8 = 0;
    ARCHIVE_SETTINGS s;
    s.station = 5;
    s.port = port;
    s.passwordBase = "pw";
    s.adminPassword = "adm";
    // Small chunks: the kill lands between many of them.
    s.chunkSize = 200000;
    ASSERT_TRUE(WriteArchiveSettings("../params/archive.ini", s));
    ASSERT_EQ(ArchiveFirstOfAll(s, work.string(), 1), 0);

    // 24 hours on three leads, with an accepted admission.
    int code = -1;
    const fs::path data = dir.path() / "tree" / "data";
    const std::string made = RunCommand(std::string(HOLDRIX_BINARY_DIR) + "/bin/hx-synthrec --minutes 1440 --leads 3 '" +
                                            data.string() + "' LOSS0001",
                                        &code);
    ASSERT_EQ(code, 0) << made;
    const fs::path recording = data / "LOSS0001.X00";
    std::string bytes = ReadWholeFile(recording);
    ASSERT_GT(bytes.size(), 20u * 200000u);
    bytes[1264] = 1;
    bytes.replace(1264 + 5, 12, "Loss Patient");
    WriteWholeFile(recording, bytes);

    // The kill once a few chunks are stored.
    ASSERT_EQ(CheckTheFile(recording.c_str(), 0, nullptr), kCheckStarted);
    long long stored = 0;
    for (int i = 0; i < 600 && stored < 3; ++i) {
        stored = Count(socket, "SELECT COUNT(*) FROM hx_public.XFILE");
        if (stored < 3) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_GE(stored, 3);
    const pid_t pid = static_cast<pid_t>(std::atol(ReadWholeFile(server / "mysqld.pid").c_str()));
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    WaitDBTransferEnd();
    EXPECT_EQ(LastTransferResult(), kDbUploadBroken);
    EXPECT_TRUE(fs::exists(recording));
    for (int i = 0; i < 100 && kill(pid, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));

    Testdb("restart", server);
    const long long kept = Count(socket, "SELECT COUNT(*) FROM hx_public.XFILE");
    EXPECT_GT(kept, 0);
    // The next idle pass (the recording is long past its holding days) resumes.
    plat::LocalTime later;
    later.year = 2027, later.month = 6, later.day = 1, later.hour = 12;
    plat::SetTestClock(later);
    EXPECT_EQ(CheckAndSendToDB(nullptr), 1);
    WaitDBTransferEnd();
    plat::UseRealClock();
    EXPECT_EQ(LastTransferResult(), 0);
    EXPECT_FALSE(fs::exists(recording));
    const long long chunks = Count(socket, "SELECT COUNT(*) FROM hx_public.XFILE");
    EXPECT_EQ(chunks, static_cast<long long>((bytes.size() + 199999) / 200000));

    // Read back: the uploaded copy is the safety copy anonymised.
    const fs::path expected = dir.path() / "expected.X00";
    fs::copy_file(dir.path() / "tree" / "cvr_db_save" / "LOSS0001.X00", expected);
    ASSERT_EQ(AnonymiseRecordingCopy(expected.c_str(), nullptr), 1);
    ARCH_FILTER_TYPE filter{};
    ASSERT_EQ(GetArchRecord(&filter), 0);
    ASSERT_EQ(filter.found, 1);
    char name[81];
    std::atomic<std::int16_t> percent{0};
    std::atomic<int> cancel{0};
    const fs::path back = dir.path() / "back";
    fs::create_directories(back);
    EXPECT_EQ(GetArchXFile(filter.records[0].key, back.c_str(), name, sizeof name, &percent, &cancel), 0);
    FreeArchFilter(&filter);
    EXPECT_EQ(std::string(name), "LOSS0001-0005.X00");
    EXPECT_TRUE(ReadWholeFile(back / name) == ReadWholeFile(expected));

    Settings = nullptr;
    SetDbMessageBox(nullptr);
    plat::SetMessageBoxEcho(true);
    chdir(oldDir);
}

}  // namespace
