// The archive transfer on the test server: a synthetic examination's rows in every table, the
// chunks of its recording, a break and its resume, a second send, a refused insert rolled back,
// the removal, the list and the read-back.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "exam_fixture.h"
#include "holdrix/patients/archive_queries.h"
#include "holdrix/patients/archive_transfer.h"
#include "holdrix/patients/archive_upload.h"
#include "holdrix/patients/db_journal.h"
#include "holdrix/patients/db_setup.h"
#include "holdrix/patients/sql_literal.h"
#include "scratch_dir.h"
#include "test_server.h"

namespace {

using testsupport::EXAM_SPEC;
using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

int g_boxes = 0;
int CountBox(const char*, const char*) {
    ++g_boxes;
    return 1;
}

const char* const kExamTables[] = {"XFILE", "TAB", "TAB_CODE", "EVENT", "TREND", "RRBUFF", "RR_MIN", "MIN_RR"};

class ArchiveTransferServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_TEST_SERVER();
        root = testsupport::RootConnect();
        ASSERT_NE(root, nullptr);
        testsupport::ResetTestServer(root);
        workDir = testsupport::InstallRuntimeTree(dir.path()).string();
        SetDbMessageBox(CountBox);
        g_boxes = 0;
        DBUseUtf8 = 0;
        SetDBPort(testsupport::TestServerPort());
        ASSERT_EQ(FirstOfAll("7", "127.0.0.1", "127.0.0.1", "arc", "pw", "hxadmin", "adm", "hx_private", "hx_public",
                             workDir.c_str(), 0, 1),
                  0);
        spec.rrBlocks = testsupport::SteadyRrBlocks(200);
        recording = testsupport::MakeExamRecording(spec);
    }
    void TearDown() override {
        if (root) mysql_close(root);
        SetDbMessageBox(nullptr);
    }
    // The two files the transfer leaves in cvr_dbo for an upload; the identity file's path.
    std::string Stage(const std::string& name = "REC00001-0007.X00") {
        std::filesystem::create_directories(dir.path() / "cvr_dbo");
        const auto x = dir.path() / "cvr_dbo" / name;
        std::string i = x.string();
        i[i.size() - 3] = 'I';
        WriteWholeFile(x, recording);
        WriteWholeFile(i, testsupport::MakeIdentFile(recording, spec));
        return i;
    }
    std::vector<std::string> Rows(const std::string& sql) { return testsupport::RootRows(root, sql); }
    std::string One(const std::string& sql) {
        auto rows = Rows(sql);
        return rows.size() == 1 ? rows[0] : "<" + std::to_string(rows.size()) + " rows>";
    }
    // The data folder's files but the folder's keeping mark.
    std::vector<std::string> DataFiles() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path() / "data"))
            if (e.path().filename() != ".keep") names.push_back(e.path().filename().string());
        return names;
    }
    int ExamRows() {
        int n = 0;
        for (const char* table : kExamTables) n += std::stoi(One(std::string("SELECT COUNT(*) FROM hx_public.") + table));
        return n + std::stoi(One("SELECT COUNT(*) FROM hx_private7.HIDDEN"));
    }

    testsupport::ScratchDir dir;
    std::string workDir;
    MYSQL* root = nullptr;
    EXAM_SPEC spec;
    std::string recording;
    std::atomic<std::int16_t> percent{0};
    std::atomic<int> cancel{0};
};

TEST_F(ArchiveTransferServerTest, AnExaminationFillsEveryTable) {
    const std::string ident = Stage();
    ASSERT_EQ(FillToCvrDB(ident.c_str(), &percent, &cancel), 0);
    EXPECT_EQ(percent, 100);
    EXPECT_FALSE(std::filesystem::exists(ident));
    EXPECT_FALSE(std::filesystem::exists(RecordingPathOfIdent(ident.c_str())));

    // 250,000 bytes in chunks of 100,000.
    EXPECT_EQ(Rows("SELECT DB_P_CODE, DB_T_CODE, DB_S_CODE, DB_X_SEEK, DB_X_LENGTH, DB_X_FNAME, DB_X_FLENGTH, "
                   "LENGTH(DB_X_FILE) FROM hx_public.XFILE ORDER BY DB_X_SEEK"),
              (std::vector<std::string>{"4711|2026-03-01 14:15:00|7|0|100000|REC00001-0007.X00|250000|100000",
                                        "4711|2026-03-01 14:15:00|7|100000|100000|REC00001-0007.X00|250000|100000",
                                        "4711|2026-03-01 14:15:00|7|200000|50000|REC00001-0007.X00|250000|50000"}));
    std::string stored;
    for (const std::string& chunk : Rows("SELECT DB_X_FILE FROM hx_public.XFILE ORDER BY DB_X_SEEK")) stored += chunk;
    EXPECT_TRUE(stored == recording);

    EXPECT_EQ(One("SELECT DB_YOFB, DB_SEX, DB_WEIGHT, DB_HEIGHT, DB_RACE, DB_GROUP, DB_PM_TYPE, DB_BLPRESS_D, "
                  "DB_BLPRESS_S, DB_COLL_ID FROM hx_public.TAB"),
              "1950-01-00 00:00:00|M|82.5|178.0|EUR|GRP1|-|80.0|130.0|");
    EXPECT_EQ(Rows("SELECT DB_FLD_TYPE, DB_CODE_TYPE, DB_CODE, DB_DAT FROM hx_public.TAB_CODE ORDER BY DB_FLD_TYPE, DB_CODE"),
              (std::vector<std::string>{"AMI|ICD|I21|2024-05-06 00:00:00", "CADI|ICD|I25.1|1900-01-00 00:00:00",
                                        "CADI|ICD|I48|1900-01-00 00:00:00", "MEDC|ATC|C07AB02|1900-01-00 00:00:00"}));
    // The diary from 14:15 (index 435): minutes 0 and 2 of the examination marked; 4 minutes.
    EXPECT_EQ(Rows("SELECT DB_TYPE, DB_MINEVE FROM hx_public.EVENT ORDER BY DB_TYPE"),
              (std::vector<std::string>{"COF|0000", "MED1|1010"}));
    // Trends from the minute of the hour (15), rows present only.
    auto trends = Rows("SELECT DB_TYPE, DB_ARTEF_CODE, HEX(DB_MINTRE) FROM hx_public.TREND ORDER BY DB_TYPE");
    EXPECT_EQ(trends, (std::vector<std::string>{"EL_1|238|191A1B1C", "HR_X|238|0F101112"}));
    EXPECT_EQ(Rows("SELECT DB_TYPE, LENGTH(DB_DATA), HEX(SUBSTRING(DB_DATA, 1, 10)) FROM hx_public.RRBUFF ORDER BY DB_TYPE"),
              (std::vector<std::string>{"FMRR|200|20202020202020202020", "PM|200|00010203040506000102",
                                        "QRS|200|01010101010101010182"}));
    EXPECT_EQ(One("SELECT LENGTH(DB_MIN_HI), HEX(SUBSTRING(DB_MIN_LO, 58, 4)) FROM hx_public.RR_MIN"), "200|00010101");
    EXPECT_EQ(One("SELECT HEX(DB_RR_HI), HEX(DB_RR_MI), HEX(DB_RR_LO) FROM hx_public.MIN_RR"),
              "00000000|00000000|003A75AF");
    EXPECT_EQ(One("SELECT DB_P_CODE, DB_S_CODE, DB_ID_NAME2, DB_ID_ADDR2, DB_ID_DATE_OFB, LENGTH(DB_IH_TAB) "
                  "FROM hx_private7.HIDDEN"),
              "4711|7|Kovacs Janos|Budapest, Fo utca 1.|1950-04-17 00:00:00|6103");
    EXPECT_EQ(g_boxes, 0);
}

// The same examination sent again is found stored whole: the send is done (0) and writes
// nothing.
TEST_F(ArchiveTransferServerTest, ASecondSendIsAlreadyStoredAndWritesNothing) {
    ASSERT_EQ(FillToCvrDB(Stage().c_str(), &percent, &cancel), 0);
    const int rows = ExamRows();
    const std::string checksum = One("CHECKSUM TABLE hx_public.TAB");
    bool whole = false;
    EXPECT_EQ(FillToCvrDB(Stage().c_str(), &percent, &cancel, &whole), 0);
    EXPECT_TRUE(whole);
    EXPECT_EQ(ExamRows(), rows);
    EXPECT_EQ(One("CHECKSUM TABLE hx_public.TAB"), checksum);
}

// A run killed between the commit of the examination's tables and its hidden row left it
// out of every list: the next send of the same copy reads it back, adds the row and is done;
// a different recording under the same key is still refused.
TEST_F(ArchiveTransferServerTest, ASendKilledBeforeTheHiddenRowIsFinishedByTheNext) {
    bool whole = false;
    ASSERT_EQ(FillToCvrDB(Stage().c_str(), &percent, &cancel, &whole), 0);
    EXPECT_TRUE(whole);
    ASSERT_TRUE(testsupport::RootQuery(root, "DELETE FROM hx_private7.HIDDEN"));
    const int rows = ExamRows();  // without the hidden row
    EXPECT_EQ(FillToCvrDB(Stage().c_str(), &percent, &cancel, &whole), 0);
    EXPECT_TRUE(whole);
    EXPECT_EQ(ExamRows(), rows + 1);
    EXPECT_EQ(One("SELECT DB_P_CODE, DB_ID_NAME2 FROM hx_private7.HIDDEN"), "4711|Kovacs Janos");
    // Killed after the hidden row, before the recording went: stored whole, nothing written,
    // and the send is done.
    EXPECT_EQ(FillToCvrDB(Stage().c_str(), &percent, &cancel, &whole), 0);
    EXPECT_TRUE(whole);
    EXPECT_EQ(ExamRows(), rows + 1);
    ASSERT_TRUE(testsupport::RootQuery(root, "DELETE FROM hx_private7.HIDDEN"));
    const std::string ident = Stage();
    const std::string copy = RecordingPathOfIdent(ident.c_str());
    {
        std::fstream other(copy, std::ios::in | std::ios::out | std::ios::binary);
        other.seekp(-1, std::ios::end);
        other.put('\x5A');  // another signal under the same key
    }
    EXPECT_EQ(FillToCvrDB(ident.c_str(), &percent, &cancel, &whole), kDbAlreadyStored);
    EXPECT_FALSE(whole);
    EXPECT_EQ(One("SELECT COUNT(*) FROM hx_private7.HIDDEN"), "0");
    EXPECT_EQ(ExamRows(), rows);
}

// A break after the second chunk keeps the two chunks; the next send writes only the third.
TEST_F(ArchiveTransferServerTest, ABreakKeepsTheChunksAndTheNextSendResumes) {
    // Root holds the second chunk's key: the upload's insert of it waits for root's transaction.
    MYSQL* blocker = testsupport::RootConnect();
    ASSERT_NE(blocker, nullptr);
    ASSERT_TRUE(testsupport::RootQuery(blocker, "START TRANSACTION"));
    ASSERT_TRUE(testsupport::RootQuery(
        blocker, "INSERT INTO hx_public.XFILE (DB_P_CODE, DB_T_CODE, DB_S_CODE, DB_X_SEEK, DB_X_LENGTH) "
                 "VALUES (4711, '2026-03-01 14:15:00', 7, 100000, 1)"));
    int result = -1;
    std::thread upload([&] { result = FillToCvrDB(Stage().c_str(), &percent, &cancel); });
    // The second chunk's insert (its offset and length literals) has been sent and waits.
    bool waiting = false;
    for (int i = 0; i < 400 && !waiting; ++i) {
        waiting = One("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE 'INSERT INTO `XFILE`%' "
                      "AND LOCATE('''    100000'',''    100000''', LEFT(INFO, 200)) > 0") == "1";
        if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    cancel = 1;
    testsupport::RootQuery(blocker, "ROLLBACK");
    upload.join();
    mysql_close(blocker);
    EXPECT_EQ(result, kDbUploadBroken);
    EXPECT_EQ(Rows("SELECT DB_X_SEEK FROM hx_public.XFILE ORDER BY DB_X_SEEK"),
              (std::vector<std::string>{"0", "100000"}));
    EXPECT_EQ(One("SELECT COUNT(*) FROM hx_public.TAB"), "0");

    cancel = 0;
    const std::string before = One("SELECT GROUP_CONCAT(DB_UPD ORDER BY DB_X_SEEK) FROM hx_public.XFILE");
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    ASSERT_EQ(FillToCvrDB(Stage().c_str(), &percent, &cancel), 0);
    auto chunks = Rows("SELECT DB_X_SEEK, DB_X_LENGTH, DB_UPD FROM hx_public.XFILE ORDER BY DB_X_SEEK");
    ASSERT_EQ(chunks.size(), 3u);
    // The first two chunks are the ones of the first send.
    EXPECT_EQ(One("SELECT GROUP_CONCAT(DB_UPD ORDER BY DB_X_SEEK) FROM hx_public.XFILE WHERE DB_X_SEEK < 200000"),
              before);
    EXPECT_EQ(chunks[2].substr(0, 13), "200000|50000|");
    std::string stored;
    for (const std::string& chunk : Rows("SELECT DB_X_FILE FROM hx_public.XFILE ORDER BY DB_X_SEEK")) stored += chunk;
    EXPECT_TRUE(stored == recording);
    EXPECT_EQ(One("SELECT COUNT(*) FROM hx_public.TAB"), "1");
}

// An insert the server refuses half-way rolls back the examination's tables and removes its
// chunks: nothing of it is left to look stored.
TEST_F(ArchiveTransferServerTest, ARefusedInsertLeavesNoRow) {
    ASSERT_TRUE(testsupport::RootQuery(root, "REVOKE INSERT ON hx_public.* FROM 'arc7'@'%'"));
    for (const char* table : {"XFILE", "TAB", "TAB_CODE", "EVENT", "RRBUFF", "RR_MIN", "MIN_RR", "CODE"})
        ASSERT_TRUE(testsupport::RootQuery(root, std::string("GRANT INSERT ON hx_public.") + table + " TO 'arc7'@'%'"));
    EXPECT_EQ(FillToCvrDB(Stage().c_str(), &percent, &cancel), kDbStepFailed);
    EXPECT_EQ(ExamRows(), 0);
}

TEST_F(ArchiveTransferServerTest, RemovalResults) {
    ASSERT_EQ(FillToCvrDB(Stage().c_str(), &percent, &cancel), 0);
    ASSERT_GT(ExamRows(), 0);
    EXPECT_EQ(RemoveFromCvrDB(4711, 2603011415u, 7, &percent), 0);
    EXPECT_EQ(ExamRows(), 0);
    EXPECT_EQ(percent, 100);

    ASSERT_EQ(FillToCvrDB(Stage().c_str(), &percent, &cancel), 0);
    ASSERT_TRUE(testsupport::RootQuery(root, "REVOKE DELETE ON hx_public.* FROM 'arc7'@'%'"));
    EXPECT_EQ(RemoveFromCvrDB(4711, 2603011415u, 7, &percent), kDbDeleteFailed);
    // The private database was still cleared.
    EXPECT_EQ(One("SELECT COUNT(*) FROM hx_private7.HIDDEN"), "0");

    SetDBPort(1);  // nothing listens there
    EXPECT_EQ(RemoveFromCvrDB(4711, 2603011415u, 7, &percent), kDbNotReachable);
    EXPECT_EQ(FillToCvrDB(Stage().c_str(), &percent, &cancel), kDbNotReachable);
}

TEST_F(ArchiveTransferServerTest, AnUnreadableExaminationWritesAndRemovesNothing) {
    const std::string ident = Stage();
    // A recording cut inside its info block.
    WriteWholeFile(RecordingPathOfIdent(ident.c_str()), recording.substr(0, 5000));
    EXPECT_EQ(FillToCvrDB(ident.c_str(), &percent, &cancel), kDbReadFailed);
    EXPECT_TRUE(std::filesystem::exists(ident));
    EXPECT_TRUE(std::filesystem::exists(RecordingPathOfIdent(ident.c_str())));
    EXPECT_EQ(ExamRows(), 0);
    // A missing identity file.
    std::filesystem::remove(ident);
    EXPECT_EQ(FillToCvrDB(ident.c_str(), &percent, &cancel), kDbReadFailed);
    EXPECT_EQ(ExamRows(), 0);
}

TEST_F(ArchiveTransferServerTest, ListAndReadBack) {
    ASSERT_EQ(FillToCvrDB(Stage().c_str(), &percent, &cancel), 0);
    spec.examinationCode = 2603021000u;
    spec.name = "Abel O'Neil";
    recording = testsupport::MakeExamRecording(spec);
    ASSERT_EQ(FillToCvrDB(Stage("REC00002-0007.X00").c_str(), &percent, &cancel), 0);

    ARCH_FILTER_TYPE filter{};
    EXPECT_EQ(GetArchRecord(&filter), 0);
    ASSERT_EQ(filter.found, 2);
    EXPECT_STREQ(filter.records[0].DB_ID_NAME2, "Abel O'Neil");
    FreeArchFilter(&filter);
    filter = ARCH_FILTER_TYPE{};
    filter.byTime = 1;
    std::strcpy(filter.namePrefix, "kov");
    EXPECT_EQ(GetArchRecord(&filter), 0);
    ASSERT_EQ(filter.found, 1);
    EXPECT_STREQ(filter.records[0].DB_ID_NAME2, "Kovacs Janos");
    FreeArchFilter(&filter);
    // The list carries no admission table; the chosen row's is read by its key, byte for byte
    // the stored one, and a row gone from the table reads none.
    filter = ARCH_FILTER_TYPE{};
    ASSERT_EQ(GetArchRecord(&filter), 0);
    ASSERT_EQ(filter.found, 2);
    for (int i = 0; i < filter.found; ++i) EXPECT_EQ(filter.records[i].DB_IH_TAB.bytes, nullptr);
    for (int i = 0; i < filter.found; ++i) {
        HIDDEN_REC_TYPE& listed = filter.records[i];
        ASSERT_EQ(GetArchIhTab(&listed), 0);
        ASSERT_NE(listed.DB_IH_TAB.bytes, nullptr);
        std::string hex;
        char two[3];
        for (std::uint32_t k = 0; k < listed.DB_IH_TAB.count; ++k) {
            std::snprintf(two, sizeof two, "%02X", listed.DB_IH_TAB.bytes[k]);
            hex += two;
        }
        EXPECT_EQ(hex, One(std::string("SELECT HEX(DB_IH_TAB) FROM hx_private7.HIDDEN WHERE DB_ID_NAME2 = '") +
                           (i == 0 ? "Abel O''Neil" : "Kovacs Janos") + "'"));
        EXPECT_EQ(listed.DB_IH_TAB.count, 6103u);
    }
    HIDDEN_REC_TYPE gone = filter.records[1];
    gone.DB_IH_TAB = DB_BLOB_TYPE{};
    gone.key.DB_P_CODE += 1000;
    EXPECT_EQ(GetArchIhTab(&gone), kDbReadFailed);
    EXPECT_EQ(gone.DB_IH_TAB.bytes, nullptr);
    EXPECT_EQ(gone.DB_IH_TAB.count, 0u);
    FreeArchFilter(&filter);

    // A quote in the prefix is a letter, not the end of the text.
    filter = ARCH_FILTER_TYPE{};
    std::strcpy(filter.namePrefix, "Abel O'");
    EXPECT_EQ(GetArchRecord(&filter), 0);
    EXPECT_EQ(filter.found, 1);
    const HIDDEN_REC_TYPE row = filter.records[0];
    char name[81];
    const std::string target = (dir.path() / "data").string();
    EXPECT_EQ(GetArchXFile(row.key, target.c_str(), name, sizeof name, &percent, &cancel), 0);
    EXPECT_STREQ(name, "REC00002-0007.X00");
    EXPECT_TRUE(ReadWholeFile(dir.path() / "data" / name) == recording);
    EXPECT_EQ(percent, 100);
    FreeArchFilter(&filter);

    // A lost middle chunk: no file.
    std::filesystem::remove(dir.path() / "data" / name);
    ASSERT_TRUE(testsupport::RootQuery(root, "DELETE FROM hx_public.XFILE WHERE DB_X_SEEK = 100000"));
    EXPECT_EQ(GetArchXFile(row.key, target.c_str(), name, sizeof name, &percent, &cancel), kDbReadFailed);
    EXPECT_EQ(DataFiles(), std::vector<std::string>{});
    // A broken read-back: no file either.
    cancel = 1;
    filter = ARCH_FILTER_TYPE{};
    std::strcpy(filter.namePrefix, "Kov");
    ASSERT_EQ(GetArchRecord(&filter), 0);
    ASSERT_EQ(filter.found, 1);
    EXPECT_EQ(GetArchXFile(filter.records[0].key, target.c_str(), name, sizeof name, &percent, &cancel), kDbReadFailed);
    EXPECT_EQ(DataFiles(), std::vector<std::string>{});
    FreeArchFilter(&filter);
}

}  // namespace
