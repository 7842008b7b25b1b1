// The archive transfer's roads on the test server, in a runtime tree configured for it: the
// idle pass and the archive manager's check of a recording, the holding days, the recordings
// that never go, the busy word, a send again of a database copy, the trouble folder, the
// examination key of a recording that has none, two stations on one server, and the connect
// with its watchdog.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "exam_fixture.h"
#include "foreign_lock.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/settings.h"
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
    const std::vector<std::string> notices = TakeTransferNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("failed (code 20001): it was moved to"), std::string::npos) << notices[0];
    // The server away: the recording stays in the data folder for the next pass.
    const std::string next = Put("REC00002.X00", spec);
    ARCHIVE_SETTINGS s = ReadArchiveSettings("../params/archive.ini");
    s.port = 1;
    ASSERT_TRUE(WriteArchiveSettings("../params/archive.ini", s));
    EXPECT_EQ(Send(next, 0), kCheckStarted);
    EXPECT_EQ(LastTransferResult(), kDbNotReachable);
    EXPECT_EQ(Files("data"), (std::vector<std::string>{"REC00002.Q00", "REC00002.X00", "REC00002.Y00"}));
    EXPECT_TRUE(TakeTransferNotices().empty());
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
// code when it is a number, else the station's next serial; the station of the settings.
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
    // No number that fits: the station's first serial.
    EXPECT_EQ(Rows("SELECT DB_P_CODE, DB_T_CODE, DB_S_CODE FROM hx_private7.HIDDEN ORDER BY DB_T_CODE"),
              (std::vector<std::string>{"12345|2026-03-01 14:15:00|7", "1|2026-03-01 14:16:00|7"}));
    EXPECT_EQ(ReadWholeFile(dir.path() / "params" / "archive.serial"), "1\n");
    // The safety copy carries the key the recording was given.
    const std::string saved = ReadWholeFile(dir.path() / "cvr_db_save" / "REC0000A.X00");
    EXPECT_EQ(saved[1264 + 181], 1);
    EXPECT_EQ(saved.substr(1264 + 182, 4), std::string("\x39\x30\x00\x00", 4));
}

// Two patients recorded in the same minute at one station, neither with a typed code: each
// gets its own serial, both are stored, and each is fetched back as the anonymous copy of its
// own recording, byte for byte. A third, already keyed the old way (patient code = start
// minute), keeps its key and is stored beside them.
TEST_F(ArchiveRoadsTest, TwoPatientsRecordedInTheSameMinuteAreBothArchivedAndFetchedBack) {
    EXAM_SPEC a = spec;
    a.keyFlag = 0;
    a.name = "Kovacs Janos";
    a.birthYear = a.birthMonth = a.birthDay = "";
    EXAM_SPEC b = a;
    b.name = "Abel Eva";
    b.length = 260000;  // another recording, not a copy
    b.birthYear = "1950", b.birthMonth = "4", b.birthDay = "17";
    EXAM_SPEC old = spec;
    old.patientCode = 2603011415u;
    old.name = "Nagy Ilona";
    old.birthYear = "1948", old.birthMonth = old.birthDay = "";
    const std::string pathA = Put("REC00001.X00", a), pathB = Put("REC00002.X00", b), pathOld = Put("REC00003.X00", old);
    plat::TakeShownMessageBoxes();
    for (const std::string& path : {pathA, pathB, pathOld}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Send(path, 0), kCheckStarted);
        EXPECT_EQ(LastTransferResult(), 0);
    }
    EXPECT_TRUE(TakeTransferNotices().empty());
    EXPECT_EQ(Files("data"), std::vector<std::string>{});
    EXPECT_EQ(Files("cvr_db_trouble"), std::vector<std::string>{});
    EXPECT_EQ(Rows("SELECT DB_P_CODE, DB_T_CODE, DB_S_CODE FROM hx_private7.HIDDEN ORDER BY DB_P_CODE"),
              (std::vector<std::string>{"1|2026-03-01 14:15:00|7", "2|2026-03-01 14:15:00|7",
                                        "2603011415|2026-03-01 14:15:00|7"}));

    ARCH_FILTER_TYPE filter{};
    ASSERT_EQ(GetArchRecord(&filter), 0);
    ASSERT_EQ(filter.found, 3);
    // The list by name; a date of birth not given leaves its column blank.
    std::vector<std::string> lines;
    for (int i = 0; i < filter.found; ++i) lines.push_back(ArchiveListLine(filter.records[i]));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Abel Eva               1950.04.17   Budapest, Fo utca 1.               2026.03.01 ",
                         "Kovacs Janos                        Budapest, Fo utca 1.               2026.03.01 ",
                         "Nagy Ilona             1948         Budapest, Fo utca 1.               2026.03.01 "}));
    const fs::path fetched = dir.path() / "fetched";
    fs::create_directories(fetched);
    std::vector<std::string> names;
    for (int i = 0; i < filter.found; ++i) {
        char name[81];
        std::atomic<std::int16_t> percent{0};
        std::atomic<int> cancel{0};
        ASSERT_EQ(GetArchXFile(filter.records[i].key, (fetched.string() + "/").c_str(), name, sizeof name, &percent,
                               &cancel),
                  0);
        names.push_back(name);
        // What was stored: the recording as it was sent (its safety copy), made anonymous.
        const std::string fileName = std::string(name).substr(0, 8) + ".X00";
        const fs::path expected = dir.path() / ("expected-" + fileName);
        fs::copy_file(dir.path() / "cvr_db_save" / fileName, expected);
        ASSERT_EQ(AnonymiseRecordingCopy(expected.string().c_str(), nullptr), 1);
        const std::string got = ReadWholeFile(fetched / name);
        EXPECT_TRUE(got == ReadWholeFile(expected)) << name;
        EXPECT_EQ(got.size(), fileName == "REC00002.X00" ? 260000u : 250000u);
    }
    FreeArchFilter(&filter);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"REC00001-0007.X00", "REC00002-0007.X00", "REC00003-0007.X00"}));
}

// An upload that goes to the trouble folder is told to the operator on each road: the worker
// leaves a notice (the main window's timer shows it, the tools print it) that names the
// recording, the result and where it went; a recording the serial could not be had for is
// refused with words, on the idle pass once.
TEST_F(ArchiveRoadsTest, EveryRoadTellsOfAnUploadThatWentToTheTroubleFolder) {
    // Two patients who were typed the same code, recorded in the same minute: the second is
    // refused by the database as stored already.
    EXAM_SPEC a = spec;
    a.keyFlag = 0;
    a.typedCode = "555";
    EXAM_SPEC b = a;
    b.name = "Abel Eva";
    b.length = 260000;
    TakeTransferNotices();
    EXPECT_EQ(Send(Put("REC00001.X00", a), 0), kCheckStarted);
    EXPECT_EQ(LastTransferResult(), 0);
    Put("REC00002.X00", b);
    // The idle pass.
    EXPECT_EQ(CheckAndSendToDB(nullptr), 1);
    WaitDBTransferEnd();
    EXPECT_EQ(LastTransferResult(), kDbAlreadyStored);
    EXPECT_EQ(Files("cvr_db_trouble"), (std::vector<std::string>{"REC00002.Q00", "REC00002.X00", "REC00002.Y00"}));
    std::vector<std::string> notices = TakeTransferNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("REC00002.X00\" to the archive database failed (code 10001: another examination with "
                              "the same key (patient 555, station 7) is stored already): it was moved to "),
              std::string::npos)
        << notices[0];
    EXPECT_NE(notices[0].find("cvr_db_trouble\\REC00002.X00"), std::string::npos) << notices[0];
    EXPECT_TRUE(TakeTransferNotices().empty());

    // A serial file that holds no number: the recording is refused and stays; the operator's
    // send says so in a box, the idle pass leaves one notice however often it runs.
    std::string why;
    ASSERT_EQ(NextArchivePatientSerial(0, &why), 1u);
    WriteWholeFile((dir.path() / "params" / "archive.serial").string(), "twelve\n");
    EXAM_SPEC c = spec;
    c.keyFlag = 0;
    c.startMinute = 20;
    const std::string pathC = Put("REC00003.X00", c);
    plat::TakeShownMessageBoxes();
    EXPECT_EQ(Send(pathC, 0), kCheckFailed);
    int told = 0;
    for (const auto& box : plat::TakeShownMessageBoxes())
        told += box.text.find("holds no serial number (\"twelve\")") != std::string::npos;
    EXPECT_EQ(told, 1);
    for (int pass = 0; pass < 2; ++pass) EXPECT_EQ(CheckAndSendToDB(nullptr), 0);
    notices = TakeTransferNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("REC00003.X00\" was not sent to the archive: the station's patient serial"),
              std::string::npos)
        << notices[0];
    EXPECT_EQ(Files("data"), (std::vector<std::string>{"REC00003.Q00", "REC00003.X00", "REC00003.Y00"}));
    EXPECT_EQ(ReadWholeFile(dir.path() / "data" / "REC00003.X00")[1264 + 181], 0);
}

// The station's serial goes on from the file, is written back through a temporary file and
// skips nothing but the code it must avoid.
TEST_F(ArchiveRoadsTest, TheStationSerialGoesOnFromItsFile) {
    std::string why;
    EXPECT_EQ(NextArchivePatientSerial(0, &why), 1u);
    EXPECT_EQ(NextArchivePatientSerial(0, &why), 2u);
    EXPECT_EQ(NextArchivePatientSerial(3, &why), 4u);
    EXPECT_EQ(ReadWholeFile(dir.path() / "params" / "archive.serial"), "4\n");
    EXPECT_FALSE(fs::exists(dir.path() / "params" / "archive.serial.tmp"));
    WriteWholeFile((dir.path() / "params" / "archive.serial").string(), "99999999\n");
    EXPECT_EQ(NextArchivePatientSerial(0, &why), 0u);
    EXPECT_NE(why.find("are used up"), std::string::npos) << why;
    EXPECT_EQ(ReadWholeFile(dir.path() / "params" / "archive.serial"), "99999999\n");
    // A file longer than any serial is refused whole: its first 64 zeros once read as serial 0.
    const std::string padded = std::string(64, '0') + "41\n";
    WriteWholeFile((dir.path() / "params" / "archive.serial").string(), padded);
    why.clear();
    EXPECT_EQ(NextArchivePatientSerial(0, &why), 0u);
    EXPECT_NE(why.find("holds no serial number"), std::string::npos) << why;
    EXPECT_EQ(ReadWholeFile(dir.path() / "params" / "archive.serial"), padded);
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
        testsupport::FOREIGN_LOCK other(testsupport::StandingLock((dir.path() / "cvr_dbo").string(), "folder"));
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
        hiba += box.caption == "ERROR!" && box.text == "Database connection error!";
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

namespace {

// A damaged params/archive.ini is named with its fault: the idle pass sends nothing and tells
// it once, the connect command shows it in its box and does not try the defaults, and the
// recording stays with its files.
TEST_F(ArchiveRoadsTest, ADamagedArchiveIniIsNamedAndNothingIsSent) {
    const std::string good = ReadWholeFile(dir.path() / "params" / "archive.ini");
    std::string noise;
    unsigned state = 12345;
    for (int i = 0; i < 300; ++i) noise += static_cast<char>((state = state * 1103515245u + 12345u) >> 16);
    std::string badPort = good;
    badPort.replace(badPort.find("Port="), badPort.find('\n', badPort.find("Port=")) - badPort.find("Port="),
                    "Port=abc");
    const struct {
        const char* what;
        std::string text;
        const char* fault;
    } cases[] = {
        {"empty", "", "the file is empty"},
        {"random bytes", noise, "it holds bytes that are not text"},
        {"a port that is no number", badPort, "Port=abc is not a number from 1 to 65535"},
        {"no section", "Station=7\nPort=3306\n", "it holds no setting of section [ArchiveDB]"},
        {"a line that is no setting", "[ArchiveDB]\nStation 7\nPort=3306\n", "line 2 (\"Station 7\") is no setting"},
        {"a password not stored", "[ArchiveDB]\nStation=7\nPasswordBase=secret\n", "PasswordBase is not a stored password"},
    };
    const std::string path = Put("REC00001.X00", spec);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteWholeFile((dir.path() / "params" / "archive.ini").string(), c.text);
        const std::string named = std::string("The archive settings \"..\\params\\archive.ini\" are damaged: ") + c.fault;
        EXPECT_EQ(ArchiveSettingsDamage(ArchiveIniPath()), named + ".");
        EXPECT_EQ(CheckAndSendToDB(nullptr), 0);
        EXPECT_EQ(CheckAndSendToDB(nullptr), 0);
        const std::vector<std::string> notices = TakeTransferNotices();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].rfind(named, 0), 0u) << notices[0];
        EXPECT_EQ(Files("data"), (std::vector<std::string>{"REC00001.Q00", "REC00001.X00", "REC00001.Y00"}));
        EXPECT_EQ(ConnectArchiveDB(), kDbNotReachable);
        const std::vector<plat::ShownMessageBox> boxes = plat::TakeShownMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text.rfind(named, 0), 0u) << boxes[0].text;
    }
    // Mended, the recording is sent.
    WriteWholeFile((dir.path() / "params" / "archive.ini").string(), good);
    EXPECT_EQ(ArchiveSettingsDamage(ArchiveIniPath()), "");
    EXPECT_EQ(Send(path, 0), kCheckStarted);
    EXPECT_EQ(LastTransferResult(), 0);
}

}  // namespace
