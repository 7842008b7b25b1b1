// The archive transfer's roads on the test server, in a runtime tree configured for it: the
// idle pass and the archive manager's check of a recording, the holding days, the recordings
// that never go, the busy word, a send again of a database copy, the trouble folder, the
// examination key of a recording that has none, two stations on one server, and the connect
// with its watchdog.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "exam_fixture.h"
#include "foreign_lock.h"
#include "holdrix/frame/lang_strings.h"
#include "holdrix/frame/settings.h"
#include "holdrix/patients/archive_queries.h"
#include "holdrix/patients/archive_readback.h"
#include "holdrix/patients/archive_settings.h"
#include "holdrix/patients/archive_transfer.h"
#include "holdrix/patients/archive_upload.h"
#include "holdrix/patients/db_connect.h"
#include "holdrix/patients/db_journal.h"
#include "holdrix/patients/db_setup.h"
#include "holdrix/patients/sql_literal.h"
#include "holdrix/resources/program_resources.h"
#include "platform/kernel/clock.h"
#include "platform/ui/automation.h"
#include "platform/ui/resources.h"
#include "platform/ui/messages.h"
#include "platform/ui/system_message_box.h"
#include "headless_ui.h"
#include "scratch_dir.h"
#include "test_server.h"

namespace {

namespace fs = std::filesystem;
using testsupport::EXAM_SPEC;
using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

int SilentBox(const char*, const char*) { return 1; }

plat::LocalTime Noon(int year, int month, int day) {
    plat::LocalTime t;
    t.year = year, t.month = month, t.day = day, t.hour = 12;
    return t;
}

class ArchiveRoadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_TEST_SERVER();
        root = testsupport::RootConnect();
        ASSERT_NE(root, nullptr);
        testsupport::ResetTestServer(root);
        workDir = testsupport::InstallRuntimeTree(dir.path());
        ASSERT_TRUE(getcwd(oldDir, sizeof oldDir));
        ASSERT_EQ(chdir(workDir.c_str()), 0);
        settings = std::make_unique<SETTINGS_TYPE>("..\\params\\Corventa.ini");
        Settings = settings.get();
        SetDbMessageBox(SilentBox);
        plat::SetMessageBoxEcho(false);
        plat::TakeShownMessageBoxes();
        DBUseUtf8 = 0;
        DBTransferBusy = 0;
        ASSERT_TRUE(Configure(7));
        spec.rrBlocks = testsupport::SteadyRrBlocks(200);
        plat::SetTestClock(Noon(2026, 3, 12));
    }
    void TearDown() override {
        WaitDBTransferEnd();
        StopDBWatchdog();
        plat::UseRealClock();
        Settings = nullptr;
        settings.reset();
        SetDbMessageBox(nullptr);
        plat::SetMessageBoxEcho(true);
        if (oldDir[0]) chdir(oldDir);
        if (root) mysql_close(root);
    }
    // params/archive.ini for station `station` on the test server, and the station's set-up.
    bool Configure(long station, bool setUp = true) {
        ARCHIVE_SETTINGS s;
        s.station = station;
        s.port = testsupport::TestServerPort();
        s.passwordBase = "pw";
        s.adminPassword = "adm";
        if (!WriteArchiveSettings("../params/archive.ini", s)) return false;
        return !setUp || ArchiveFirstOfAll(s, workDir.string(), 1) == 0;
    }
    std::string Data(const std::string& name) { return (dir.path() / "data" / name).string(); }
    // A recording in the data folder with its analysis files.
    std::string Put(const std::string& name, const EXAM_SPEC& s) {
        const std::string path = Data(name);
        WriteWholeFile(path, testsupport::MakeExamRecording(s));
        for (char letter : {'Y', 'Q'}) WriteWholeFile(RecordSiblingOf(path, letter), std::string(100, letter));
        return path;
    }
    static std::string RecordSiblingOf(std::string path, char letter) {
        path[path.size() - 3] = letter;
        return path;
    }
    std::vector<std::string> Files(const char* folder) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path() / folder))
            if (e.path().filename() != ".keep") names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> Rows(const std::string& sql) { return testsupport::RootRows(root, sql); }
    int Send(const std::string& path, int byTimer) {
        int check = CheckTheFile(path.c_str(), byTimer, nullptr);
        WaitDBTransferEnd();
        return check;
    }

    testsupport::ScratchDir dir;
    fs::path workDir;
    char oldDir[4096] = "";
    std::unique_ptr<SETTINGS_TYPE> settings;
    MYSQL* root = nullptr;
    EXAM_SPEC spec;
};

// Recorded on 1 March 2026 (day 59 of the year): ten holding days keep it to 11 March.
TEST_F(ArchiveRoadsTest, HoldingDaysThenTheIdlePassSendsAndTheRecordingGoes) {
    const std::string path = Put("REC00001.X00", spec);
    plat::SetTestClock(Noon(2026, 3, 11));
    EXPECT_EQ(CheckTheFile(path.c_str(), 1, nullptr), kCheckNotDue);
    EXPECT_EQ(CheckAndSendToDB(nullptr), 0);
    EXPECT_EQ(Files("data").size(), 3u);
    plat::SetTestClock(Noon(2026, 3, 12));
    EXPECT_EQ(CheckAndSendToDB(nullptr), 1);
    WaitDBTransferEnd();
    EXPECT_EQ(LastTransferResult(), 0);
    EXPECT_EQ(Files("data"), std::vector<std::string>{});
    EXPECT_EQ(Files("cvr_dbo"), std::vector<std::string>{});
    EXPECT_EQ(Files("cvr_db_save"), std::vector<std::string>{"REC00001.X00"});
    EXPECT_EQ(Rows("SELECT DB_X_FNAME FROM hx_public.XFILE WHERE DB_X_SEEK = 0"),
              std::vector<std::string>{"REC00001-0007.X00"});
    EXPECT_EQ(DBTransferBusy, 0);
    EXPECT_EQ(TransferRunning, 0);
    // The next pass finds nothing.
    EXPECT_EQ(CheckAndSendToDB(nullptr), 0);
}

TEST_F(ArchiveRoadsTest, IncompleteNotResearchableOlderAndBusyRecordingsStay) {
    EXAM_SPEC incomplete = spec;
    incomplete.completion = 0;
    EXAM_SPEC refused = spec;
    refused.consent = 1;
    EXAM_SPEC older = spec;
    older.version = 2;
    const std::string a = Put("REC0000A.X00", incomplete), b = Put("REC0000B.X00", refused),
                      c = Put("REC0000C.X00", older);
    for (int road : {0, 1}) {
        EXPECT_EQ(CheckTheFile(a.c_str(), road, nullptr), kCheckNotQualified);
        EXPECT_EQ(CheckTheFile(b.c_str(), road, nullptr), kCheckNotQualified);
        EXPECT_EQ(CheckTheFile(c.c_str(), road, nullptr), kCheckNotDue);
    }
    EXPECT_EQ(CheckAndSendToDB(nullptr), 0);
    EXPECT_EQ(Files("data").size(), 9u);
    EXPECT_EQ(Files("cvr_db_save"), std::vector<std::string>{});
    const std::string d = Put("REC0000D.X00", spec);
    DBTransferBusy = 1;
    EXPECT_EQ(CheckTheFile(d.c_str(), 0, nullptr), kCheckBusy);
    DBTransferBusy = 0;
    EXPECT_EQ(Files("data").size(), 12u);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM hx_public.XFILE"), std::vector<std::string>{"0"});
}

// A failed upload takes the recording and its analysis files to the trouble folder.
TEST_F(ArchiveRoadsTest, AFailedUploadMovesTheRecordingWithItsFilesToTheTroubleFolder) {
    ASSERT_TRUE(testsupport::RootQuery(root, "REVOKE INSERT ON hx_public.* FROM 'hxuser7'@'%'"));
    ASSERT_TRUE(testsupport::RootQuery(root, "GRANT INSERT ON hx_public.XFILE TO 'hxuser7'@'%'"));
    const std::string path = Put("REC00001.X00", spec);
    EXPECT_EQ(Send(path, 0), kCheckStarted);
    EXPECT_EQ(LastTransferResult(), kDbStepFailed);
    EXPECT_EQ(Files("data"), std::vector<std::string>{});
    EXPECT_EQ(Files("cvr_db_trouble"), (std::vector<std::string>{"REC00001.Q00", "REC00001.X00", "REC00001.Y00"}));
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM hx_public.XFILE"), std::vector<std::string>{"0"});
    // The server away: the recording stays in the data folder for the next pass.
    const std::string next = Put("REC00002.X00", spec);
    ARCHIVE_SETTINGS s = ReadArchiveSettings("../params/archive.ini");
    s.port = 1;
    ASSERT_TRUE(WriteArchiveSettings("../params/archive.ini", s));
    EXPECT_EQ(Send(next, 0), kCheckStarted);
    EXPECT_EQ(LastTransferResult(), kDbNotReachable);
    EXPECT_EQ(Files("data"), (std::vector<std::string>{"REC00002.Q00", "REC00002.X00", "REC00002.Y00"}));
}

// A database copy sent again: its rows are removed first and filled anew, with no safety copy
// and no station suffix; declining leaves everything as it was.
TEST_F(ArchiveRoadsTest, SendAgainRemovesFirstWithoutSafetyCopyOrSuffix) {
    EXAM_SPEC copy = spec;
    copy.databaseCopy = 1;
    const std::string path = Put("REC00009.X00", copy);
    plat::QueueMessageBoxAnswer(plat::IDOK);
    plat::QueueMessageBoxAnswer(plat::IDCANCEL);
    EXPECT_EQ(Send(path, 0), kCheckStarted);
    EXPECT_EQ(Files("data").size(), 3u);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM hx_public.XFILE"), std::vector<std::string>{"0"});

    plat::QueueMessageBoxAnswer(plat::IDOK);
    plat::QueueMessageBoxAnswer(plat::IDOK);
    EXPECT_EQ(Send(path, 0), kCheckStarted);
    EXPECT_EQ(LastTransferResult(), 0);
    const std::string first = Rows("SELECT GROUP_CONCAT(DB_X_FNAME) FROM hx_public.XFILE")[0];
    EXPECT_EQ(first, "REC00009.X00,REC00009.X00,REC00009.X00");
    EXPECT_EQ(Files("cvr_db_save"), std::vector<std::string>{});
    // Once more: the three chunks are replaced, not added to.
    Put("REC00009.X00", copy);
    plat::QueueMessageBoxAnswer(plat::IDOK);
    plat::QueueMessageBoxAnswer(plat::IDOK);
    EXPECT_EQ(Send(path, 0), kCheckStarted);
    EXPECT_EQ(LastTransferResult(), 0);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM hx_public.XFILE"), std::vector<std::string>{"3"});
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM hx_private7.HIDDEN"), std::vector<std::string>{"1"});
    // On the timer road a database copy past its holding days is only deleted.
    Put("REC00009.X00", copy);
    EXPECT_EQ(CheckTheFile(path.c_str(), 1, nullptr), kCheckStarted);
    EXPECT_EQ(Files("data"), std::vector<std::string>{});
}

// A recording without the database codes gets them before it is copied: the typed patient
// code when it is a number, else the examination code; the station of the settings.
TEST_F(ArchiveRoadsTest, TheExaminationKeyIsSetOnceFromTheRecording) {
    EXAM_SPEC a = spec;
    a.keyFlag = 0;
    a.typedCode = "0012345";
    EXAM_SPEC b = spec;
    b.keyFlag = 0;
    b.typedCode = "4294967296";  // one more than fits
    b.startMinute = 16;
    EXPECT_EQ(Send(Put("REC0000A.X00", a), 0), kCheckStarted);
    EXPECT_EQ(LastTransferResult(), 0);
    EXPECT_EQ(Send(Put("REC0000B.X00", b), 0), kCheckStarted);
    EXPECT_EQ(LastTransferResult(), 0);
    EXPECT_EQ(Rows("SELECT DB_P_CODE, DB_T_CODE, DB_S_CODE FROM hx_private7.HIDDEN ORDER BY DB_T_CODE"),
              (std::vector<std::string>{"12345|2026-03-01 14:15:00|7", "2603011416|2026-03-01 14:16:00|7"}));
    // The safety copy carries the key the recording was given.
    const std::string saved = ReadWholeFile(dir.path() / "cvr_db_save" / "REC0000A.X00");
    EXPECT_EQ(saved[1264 + 181], 1);
    EXPECT_EQ(saved.substr(1264 + 182, 4), std::string("\x39\x30\x00\x00", 4));
}

// A zero patient or examination code would store the examination where no list finds it:
// the check refuses it, says why (the idle pass only in the journal) and keeps the recording.
TEST_F(ArchiveRoadsTest, AnExaminationUnderAZeroKeyIsRefusedAndStays) {
    const struct {
        const char* what;
        std::uint8_t keyFlag;
        std::uint32_t patient, examination;
        const char* typed;
    } cases[] = {{"stored patient code 0", 1, 0, 2603011415u, ""},
                 {"stored examination code 0", 1, 4711, 0, ""},
                 {"typed patient code 0", 0, 4711, 2603011415u, "0"}};
    for (const auto& c : cases)
        for (int byTimer : {0, 1}) {
            SCOPED_TRACE(std::string(c.what) + (byTimer ? " (idle pass)" : ""));
            EXAM_SPEC zero = spec;
            zero.keyFlag = c.keyFlag;
            zero.patientCode = c.patient;
            zero.examinationCode = c.examination;
            zero.typedCode = c.typed;
            plat::TakeShownMessageBoxes();
            EXPECT_EQ(Send(Put("REC00001.X00", zero), byTimer), kCheckFailed);
            EXPECT_EQ(Files("data"), (std::vector<std::string>{"REC00001.Q00", "REC00001.X00", "REC00001.Y00"}));
            EXPECT_EQ(Files("cvr_dbo"), std::vector<std::string>{});
            EXPECT_EQ(Rows("SELECT COUNT(*) FROM hx_public.XFILE"), std::vector<std::string>{"0"});
            int told = 0;
            for (const auto& b : plat::TakeShownMessageBoxes())
                told += b.text.find("has no examination key (its patient or examination code is 0)") != std::string::npos;
            EXPECT_EQ(told, byTimer ? 0 : 1);
            const std::string journal = ReadWholeFile(dir.path() / "params" / "journal.txt");
            EXPECT_NE(journal.find("has no examination key"), std::string::npos);
        }
}

// While another run (a tool, another program) transfers from the same runtime tree, the
// operator's send is refused with words that say so and the idle pass ends at once; nothing
// is copied, sent or deleted. Once it has ended, both go on.
TEST_F(ArchiveRoadsTest, AnotherRunsTransferRefusesTheSendAndEndsTheIdlePass) {
    const std::string a = Put("REC00001.X00", spec);
    EXAM_SPEC later = spec;
    later.startMinute = 16;
    later.examinationCode = 2603011416u;
    Put("REC00002.X00", later);
    {
        testsupport::FOREIGN_LOCK other((dir.path() / "cvr_dbo").string());
        ASSERT_TRUE(other.held());
        plat::TakeShownMessageBoxes();
        EXPECT_EQ(Send(a, 0), kCheckBusy);
        int told = 0;
        for (const auto& b : plat::TakeShownMessageBoxes())
            told += b.text.find("Another run (an archive transfer) is writing into the folder") != std::string::npos;
        EXPECT_EQ(told, 1);
        EXPECT_EQ(CheckAndSendToDB(nullptr), 0);
        EXPECT_TRUE(plat::TakeShownMessageBoxes().empty());
        EXPECT_EQ(Files("data").size(), 6u);
        EXPECT_EQ(Files("cvr_db_save"), std::vector<std::string>{});
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM hx_public.XFILE"), std::vector<std::string>{"0"});
        const std::string journal = ReadWholeFile(dir.path() / "params" / "journal.txt");
        std::size_t lines = 0;
        for (std::size_t at = journal.find("is writing into the folder"); at != std::string::npos;
             at = journal.find("is writing into the folder", at + 1))
            ++lines;
        EXPECT_EQ(lines, 2u);  // the send's and the idle pass's, one each
    }
    EXPECT_EQ(CheckAndSendToDB(nullptr), 1);
    WaitDBTransferEnd();
    EXPECT_EQ(LastTransferResult(), 0);
    EXPECT_EQ(Send(Data("REC00002.X00"), 0), kCheckStarted);
    EXPECT_EQ(LastTransferResult(), 0);
    EXPECT_EQ(Files("data"), std::vector<std::string>{});
}

// What a transfer killed on its way left in cvr_dbo (an anonymous copy, its identity file, a
// read-back copy) goes with the next check, which then sends as usual.
TEST_F(ArchiveRoadsTest, TheNextCheckRemovesWhatAKilledTransferLeft) {
    fs::create_directories(dir.path() / "cvr_dbo" / "readback");
    for (const char* left : {"cvr_dbo/REC00007-0007.X00", "cvr_dbo/REC00007-0007.I00", "cvr_dbo/readback/REC00007-0007.X00.part"})
        WriteWholeFile(dir.path() / left, "left by a killed run");
    EXPECT_EQ(Send(Put("REC00001.X00", spec), 0), kCheckStarted);
    EXPECT_EQ(LastTransferResult(), 0);
    EXPECT_EQ(Files("cvr_dbo"), std::vector<std::string>{});
    EXPECT_EQ(Files("data"), std::vector<std::string>{});
    const std::string journal = ReadWholeFile(dir.path() / "params" / "journal.txt");
    EXPECT_NE(journal.find("removed what a transfer cut short left in cvr_dbo: <REC00007-0007.X00> "
                           "<REC00007-0007.I00> <readback\\REC00007-0007.X00.part>"),
              std::string::npos)
        << journal;
}

// Two stations on one server each store the same recording under their own key and list only
// their own examinations.
TEST_F(ArchiveRoadsTest, TwoStationsKeepTheirOwn) {
    EXAM_SPEC unkeyed = spec;
    unkeyed.keyFlag = 0;
    EXPECT_EQ(Send(Put("REC00001.X00", unkeyed), 0), kCheckStarted);
    EXPECT_EQ(LastTransferResult(), 0);
    ASSERT_TRUE(Configure(8));
    EXPECT_EQ(Send(Put("REC00001.X00", unkeyed), 0), kCheckStarted);
    EXPECT_EQ(LastTransferResult(), 0);
    EXPECT_EQ(Rows("SELECT DB_S_CODE, COUNT(*) FROM hx_public.XFILE GROUP BY DB_S_CODE"),
              (std::vector<std::string>{"7|3", "8|3"}));
    for (long station : {7L, 8L}) {
        ASSERT_TRUE(Configure(station, false));
        ASSERT_TRUE(TakeArchiveConnection());
        ARCH_FILTER_TYPE filter{};
        ASSERT_EQ(GetArchRecord(&filter), 0);
        ASSERT_EQ(filter.found, 1);
        EXPECT_EQ(filter.records[0].key.DB_S_CODE, station);
        FreeArchFilter(&filter);
    }
}

// The admission road lists the examinations without their admission tables and reads the
// chosen one's table alone.
TEST_F(ArchiveRoadsTest, TheAdmissionTakenFromTheListIsTheChosenExaminations) {
    EXPECT_EQ(Send(Put("REC00001.X00", spec), 0), kCheckStarted);
    ASSERT_EQ(LastTransferResult(), 0);
    testsupport::ResetHeadlessUi();
    InstallProgramResources();
    ProgramInstance = plat::GetModuleHandle(nullptr);
    plat::HWND owner = testsupport::CreateOwnerWindow("AdmissionOwner", plat::DefWindowProc);
    std::string error;
    ASSERT_TRUE(plat::SetAutomationScript("timeout 5000\ndialog 773\nclick 1\ndialog 774\nselect 1748 0\nclick 1\n",
                                          &error))
        << error;
    IH_TAB table{};
    EXPECT_EQ(GetAdmissionFromDB(owner, &table), 1);
    EXPECT_TRUE(plat::AutomationFinished());
    plat::ClearAutomationScript();
    plat::ResetThreadUi();
    ProgramInstance = nullptr;
    EXPECT_STREQ(table.identity.name, spec.name.c_str());
}

TEST_F(ArchiveRoadsTest, WithoutArchiveSettingsNothingIsSentOrConnected) {
    fs::remove(dir.path() / "params" / "archive.ini");
    Put("REC00001.X00", spec);
    EXPECT_FALSE(ArchiveConfigured());
    EXPECT_EQ(CheckAndSendToDB(nullptr), 0);
    EXPECT_EQ(Files("data").size(), 3u);
    EXPECT_EQ(ConnectArchiveDB(), kDbNotReachable);
    EXPECT_TRUE(plat::TakeShownMessageBoxes().empty());
}

TEST_F(ArchiveRoadsTest, AFailedConnectShowsOneBoxAndTheWatchdogSkipsDuringTransfers) {
    ARCHIVE_SETTINGS s = ReadArchiveSettings("../params/archive.ini");
    s.port = 1;
    ASSERT_TRUE(WriteArchiveSettings("../params/archive.ini", s));
    EXPECT_EQ(ConnectArchiveDB(), kDbNotReachable);
    int hiba = 0;
    for (const plat::ShownMessageBox& box : plat::TakeShownMessageBoxes())
        hiba += box.caption == "HIBA!" && box.text == "Adatbázis kapcsolati hiba!";
    EXPECT_EQ(hiba, 1);

    ASSERT_TRUE(Configure(7, false));
    EXPECT_EQ(ConnectArchiveDB(), 0);
    EXPECT_TRUE(plat::TakeShownMessageBoxes().empty());
    DbConnectState = 0;
    StartDBWatchdog();
    const int checks = DBWatchdogChecks();
    TransferRunning = 1;
    plat::AdvanceTestClock(34000);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(DBWatchdogChecks(), checks);
    TransferRunning = 0;
    plat::AdvanceTestClock(34000);
    for (int i = 0; i < 100 && DBWatchdogChecks() == checks; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(DBWatchdogChecks(), checks + 1);
    EXPECT_EQ(DbConnectState, 0);
    // A lost server: the next check sets the state, and the watchdog stops checking.
    ARCHIVE_SETTINGS away = ReadArchiveSettings("../params/archive.ini");
    away.port = 1;
    ArchiveTakeSettings(away, workDir.string());
    plat::AdvanceTestClock(34000);
    for (int i = 0; i < 100 && DbConnectState == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(DbConnectState, kDbNotReachable);
    plat::AdvanceTestClock(34000);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(DBWatchdogChecks(), checks + 2);
    // Stopping wakes the wait at once.
    const auto t0 = std::chrono::steady_clock::now();
    StopDBWatchdog();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    EXPECT_EQ(DBWatchdogRunning(), 0);
}

}  // namespace
