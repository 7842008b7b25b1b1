// The archive database on the test server: the station's set-up, InsertRec / SelectRec of
// every table (zero records, a 100,000-byte blob of every byte value, a quote and Hungarian
// letters stored as UTF-8), duplicates, row limits and the small selects.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "holdrix/patients/archive_tables.h"
#include "holdrix/patients/db_access.h"
#include "holdrix/patients/db_journal.h"
#include "holdrix/patients/db_setup.h"
#include "holdrix/patients/sql_literal.h"
#include "holdrix/patients/table_desc.h"
#include "scratch_dir.h"
#include "test_server.h"

namespace {

using namespace std::string_literals;
using testsupport::ReadWholeFile;

// The tables expected in the shared public database. HIDDEN is left out because it lives in the
// station's private one and is added separately where the tables are compared.
const char* const kPublicTables[] = {"XFILE", "CODE", "TAB", "TAB_CODE", "EVENT", "TREND", "RRBUFF", "RR_MIN", "MIN_RR"};
// "O'Brien Árvíztűrő" in Windows-1250 and in UTF-8.
const std::string kAnsiName = "O'Brien \xC1rv\xEDzt\xFBr\xF5";
// Each of the four accented letters is one byte in the ANSI form and two here, for example F5
// becomes C5 91, so a text stored unconverted also differs in length. The escapes end where they
// should because r and z are not hex digits; a letter from a to f straight after one would be
// swallowed by it.
const std::string kUtf8Name = "O'Brien \xC3\x81rv\xC3\xADzt\xC5\xB1r\xC5\x91";

// Upper-case digits, to compare equal with the server's HEX(). The loop variable must be unsigned:
// with a signed char a byte such as C3 would be negative and index before the table.
std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// 100,000 bytes holding every byte value, in an order that shows a shifted or dropped byte.
std::string EveryByteBlob(std::size_t size = 100000) {
    std::string bytes(size, '\0');
    // 131 is odd, so each full run of 256 positions holds every byte value once: 0, 131, 6 and so
    // on. Adding i >> 8 moves each run on by one, so position 256 gives 1 where position 0 gave 0,
    // and a block lost or repeated at a multiple of 256 shows up. Sizes from 256 up hold every
    // value.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + (i >> 8)) & 0xFF);
    return bytes;
}

// Copies nothing: the record points into the string, which must outlive the insert and keep its
// size meanwhile. The non-const reference also keeps a temporary from being passed.
DB_BLOB_TYPE Blob(std::string& bytes) {
    return {static_cast<std::uint32_t>(bytes.size()), reinterpret_cast<unsigned char*>(bytes.data())};
}

int g_boxes = 0;
int CountBox(const char*, const char*) {
    ++g_boxes;
    return 1;
}

// Every test starts from a reset server and a runtime tree of its own. The root connection looks
// at the stored data independently of the code under test, which connects as the station's user.
class ArchiveDbServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_TEST_SERVER();
        root = testsupport::RootConnect();
        ASSERT_NE(root, nullptr);
        testsupport::ResetTestServer(root);
        workDir = testsupport::InstallRuntimeTree(dir.path()).string();
        SetDbMessageBox(CountBox);
        g_boxes = 0;
        // The switch is global and changes during the tests, so the value left by one test would
        // otherwise reach the next.
        DBUseUtf8 = 0;
        SetDBPort(testsupport::TestServerPort());
    }
    void TearDown() override {
        // TearDown also runs when SetUp failed, and then root may still be null.
        if (root) mysql_close(root);
        SetDbMessageBox(nullptr);
    }
    // Station 7 gives the user arc7, the password p'w7 and the database hx_private7; hx_public
    // gets no number. The quotes in both passwords make the set-up fail if one reaches an SQL
    // statement unescaped. Flag 1 prepares the server, 0 only checks the connection.
    int StationSetUp(int flag = 1, const char* adminPassword = "adm'in pw") {
        return FirstOfAll("7", "127.0.0.1", "127.0.0.1", "arc", "p'w", "hxadmin", adminPassword, "hx_private",
                          "hx_public", workDir.c_str(), 0, flag);
    }
    // Reads each file in the folder, so the tests need not know how journal files are named. The
    // text covers everything since the test began, not just the last call.
    std::string JournalText() {
        std::string all;
        for (const auto& e : std::filesystem::directory_iterator(dir.path() / "journal")) all += ReadWholeFile(e.path());
        return all;
    }
    // Logs in with the names the set-up derived, so StationSetUp must have succeeded first. A
    // failed open is recorded here and returns null, which is why the callers assert on the
    // result. The final 1 turns the journal on, and the caller closes the connection.
    MYSQL* OpenAsStation(const char* database) {
        MYSQL* connection = nullptr;
        EXPECT_EQ(DBOpen(&connection, "127.0.0.1", "arc7", "p'w7", database, testsupport::TestServerPort(), 1), 0);
        return connection;
    }
    // For queries that must give exactly one row, whose columns come back joined by '|'. Another
    // number of rows gives a text such as "<0 rows>", so the failed comparison itself tells what
    // happened.
    std::string One(const std::string& sql) {
        auto rows = testsupport::RootRows(root, sql);
        return rows.size() == 1 ? rows[0] : "<" + std::to_string(rows.size()) + " rows>";
    }
    // What a repeated set-up could disturb: accounts, rights, the tables of both databases and the
    // content of CODE. The account and rights queries are ordered so that two snapshots can be
    // compared row by row.
    std::vector<std::string> Snapshot() {
        std::vector<std::string> state;
        for (const char* q : {"SELECT user, host FROM mysql.user ORDER BY user, host",
                              "SELECT * FROM mysql.db ORDER BY user, host, db", "SHOW TABLES FROM hx_private7",
                              "SHOW TABLES FROM hx_public", "CHECKSUM TABLE hx_public.CODE"})
            for (const std::string& row : testsupport::RootRows(root, q)) state.push_back(row);
        return state;
    }

    testsupport::ScratchDir dir;
    std::string workDir;
    MYSQL* root = nullptr;
};

// The usable lines of a code-list file: a code and a name on either side of '#'.
int UsableLines(const std::string& file) {
    // Binary mode leaves the '\r' on the line, so it has to be skipped when looking for a name.
    std::ifstream in(file, std::ios::binary);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        std::size_t hash = line.find('#');
        // A '#' at position 0 means there is no code. After the separator something other than '#'
        // or '\r' must follow: "X3#\r" doesn't count, "X2##Two\r" does.
        if (hash != std::string::npos && hash > 0 && line.find_first_not_of("#\r", hash) != std::string::npos) ++n;
    }
    return n;
}

// Gives the type as information_schema spells it, so an S of width 60 becomes varchar(60). An
// unknown letter gives "?", which matches no column and makes the comparison fail.
std::string ColumnType(const FIELD_DESC_TYPE& f) {
    switch (f.type) {
    case 'C': return "char(1)";
    case 'S': return "varchar(" + std::to_string(f.width) + ")";
    case 'N': return "decimal(" + std::to_string(f.width) + "," + std::to_string(f.decimals) + ")";
    case 'L': return "mediumblob";
    case 'D': return "datetime";
    default: return "?";
    }
}

TEST_F(ArchiveDbServerTest, FreshSetUpBuildsAccountsDatabasesTablesAndCodes) {
    ASSERT_EQ(StationSetUp(), 0) << JournalText();
    const std::string firstJournal = JournalText();
    // Error lines in the journal start with "***", so a clean set-up may hold none.
    EXPECT_EQ(firstJournal.find("***"), std::string::npos) << firstJournal;
    EXPECT_NE(firstJournal.find("-!- new administrator account on the local machine : --- hxadmin"),
              std::string::npos);

    // The station's user holds exactly the seven privileges on both databases.
    for (const char* db : {"hx_private7", "hx_public"}) {
        // The three N at the end belong to Grant, Index and Execute: the station may change tables
        // but can't pass its rights on.
        EXPECT_EQ(One(std::string("SELECT Select_priv, Insert_priv, Update_priv, Delete_priv, Create_priv, "
                                  "Drop_priv, Alter_priv, Grant_priv, Index_priv, Execute_priv FROM mysql.db "
                                  "WHERE user='arc7' AND host='%' AND db='") + db + "'"),
                  "Y|Y|Y|Y|Y|Y|Y|N|N|N")
            << db;
    }
    // Root of the loopback address became the administrator; no anonymous account is left.
    EXPECT_EQ(One("SELECT COUNT(*) FROM mysql.user WHERE user='hxadmin' AND host='127.0.0.1'"), "1");
    EXPECT_EQ(One("SELECT COUNT(*) FROM mysql.user WHERE user='root' AND host='127.0.0.1'"), "0");
    EXPECT_EQ(One("SELECT COUNT(*) FROM mysql.user WHERE user=''"), "0");

    // Nine public tables and the private one, each with its description's columns and keys.
    EXPECT_EQ(testsupport::RootRows(root, "SHOW TABLES FROM hx_public").size(), 9u);
    std::vector<std::pair<std::string, std::string>> tables = {{"hx_private7", "HIDDEN"}};
    for (const char* t : kPublicTables) tables.emplace_back("hx_public", t);
    for (const auto& [db, table] : tables) {
        TABLE_DESC_TYPE desc;
        // desc is filled anew from the table's description for each pass, and a result of 0 or
        // less stops the test before an empty list could be compared.
        ASSERT_GT(ReadTableDesc(table.c_str(), &desc), 0) << table;
        std::vector<std::string> expected;
        for (int i = 0; i < desc.count; ++i) {
            const FIELD_DESC_TYPE& f = desc.fields[i];
            // Built in the shape RootRows gives, name|type|key. A column outside the primary key
            // keeps its last '|' with nothing after it.
            expected.push_back(std::string(f.name) + "|" + ColumnType(f) + "|" +
                               (std::strcmp(f.key, "PRIMARY") == 0 ? "PRI" : ""));
        }
        // Ordered by position, so a column in the wrong place fails as well as a missing one.
        EXPECT_EQ(testsupport::RootRows(root, "SELECT COLUMN_NAME, COLUMN_TYPE, COLUMN_KEY FROM "
                                              "information_schema.COLUMNS WHERE TABLE_SCHEMA='" + db +
                                                  "' AND TABLE_NAME='" + table + "' ORDER BY ORDINAL_POSITION"),
                  expected)
            << db << "." << table;
    }

    // CODE holds every usable line; both ICD files went into the one type.
    const std::string lists = dir.str() + "/ih_lst/";
    // The expected number is counted from the list files themselves, so the lists can grow without
    // a change here.
    int all = 0;
    for (const char* f : {"race.txt", "pass.txt", "coll.txt", "pm.txt", "atc.txt", "s_cond.txt", "e_pos.txt",
                          "sex.txt", "icd_c.txt", "icd_o.txt"})
        all += UsableLines(lists + f);
    // An unreadable file counts as 0 lines; without this check, missing lists and an empty CODE
    // table would agree at 0.
    EXPECT_GT(all, 100);
    EXPECT_EQ(One("SELECT COUNT(*) FROM hx_public.CODE"), std::to_string(all));
    EXPECT_EQ(One("SELECT COUNT(*) FROM hx_public.CODE WHERE DB_TYPE='ICD'"),
              std::to_string(UsableLines(lists + "icd_c.txt") + UsableLines(lists + "icd_o.txt")));
    EXPECT_EQ(One("SELECT DB_NAME FROM hx_public.CODE WHERE DB_TYPE='ICD' AND DB_CODE='I48'"),
              "Atrial fibrillation and flutter");
    EXPECT_EQ(One("SELECT DB_NAME FROM hx_public.CODE WHERE DB_TYPE='ICD' AND DB_CODE='R55'"), "Syncope and collapse");
    EXPECT_EQ(One("SELECT DB_NAME FROM hx_public.CODE WHERE DB_TYPE='SEX' AND DB_CODE='F'"), "Female");
    EXPECT_EQ(g_boxes, 0);

    // A second set-up changes nothing.
    std::vector<std::string> before = Snapshot();
    // Runs against accounts, rights and tables that already exist, so each step has to cope with
    // finding its work done.
    EXPECT_EQ(StationSetUp(), 0) << JournalText();
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(StationSetUp(0), 0);  // the connect check
    std::string journal = JournalText();
    EXPECT_NE(journal.find("--- FirstOfAll ------ --- <START>"), std::string::npos);
    EXPECT_NE(journal.find("-!- db_w8_user       : --- arc7"), std::string::npos);
    EXPECT_NE(journal.find("    DBOpen - OK --- ( 127.0.0.1/" + std::to_string(testsupport::TestServerPort()) +
                           ", hx_private7/arc7, <UTF8>)"),
              std::string::npos)
        << journal;
    // The administrator's password must not reach the journal, whichever set-up wrote it.
    EXPECT_EQ(journal.find("adm'in pw"), std::string::npos);

    // An existing code table is left as it is.
    const std::string codes = One("CHECKSUM TABLE hx_public.CODE");
    // Called directly and without arguments, so it depends on the settings the set-up left behind.
    EXPECT_EQ(CreatePublicTables(), 0);
    EXPECT_EQ(One("CHECKSUM TABLE hx_public.CODE"), codes);
}

TEST_F(ArchiveDbServerTest, CodeListFileGivesOneRowPerUsableLine) {
    ASSERT_EQ(StationSetUp(), 0) << JournalText();
    const auto file = dir.path() / "codes.txt";
    // Only X1, X2 and X4 are expected in the table. X2 shows that a second '#' is skipped while
    // the inner blanks stay, and X4 that a name of 70 characters is cut to 60. X5, whose name has
    // 400 characters, and X6 after it are not among the expected rows, though the load still
    // returns 0.
    testsupport::WriteWholeFile(file,
                                "X1#Name one\r\n"
                                "a line without a separator\r\n"
                                "#Only a name\r\n"
                                "X2##Two  blanks kept\r\n"
                                "X3#\r\n"
                                "X4#" + std::string(70, 'n') + "\r\n"
                                "X5#" + std::string(400, 'l') + "\r\n"
                                "X6#After the long line\r\n");
    // LoadCodeListFile takes no connection: it writes through the global DbConnection, which
    // therefore has to be open on hx_public.
    ASSERT_EQ(DBOpen(&DbConnection, "127.0.0.1", "arc7", "p'w7", "hx_public", testsupport::TestServerPort(), 0), 0);
    EXPECT_EQ(LoadCodeListFile(file.c_str(), "TEST"), 0);
    EXPECT_EQ(LoadCodeListFile((dir.str() + "/absent.txt").c_str(), "TEST"), 1);
    DBClose(DbConnection, 0);
    // The global must not keep pointing at the closed connection for whoever uses it next.
    DbConnection = nullptr;
    EXPECT_EQ(testsupport::RootRows(root, "SELECT DB_CODE, DB_NAME FROM hx_public.CODE WHERE DB_TYPE='TEST' "
                                          "ORDER BY DB_CODE"),
              (std::vector<std::string>{"X1|Name one", "X2|Two  blanks kept", "X4|" + std::string(60, 'n')}));
    EXPECT_NE(JournalText().find("*** Can't open code-file:  --- "), std::string::npos);
}

TEST_F(ArchiveDbServerTest, SetUpResultIsTheFirstFailingStep) {
    // The administrator's password is wrong from the second set-up on: nothing can be prepared.
    ASSERT_EQ(StationSetUp(), 0);
    // The first set-up gave the administrator account its password, so from now on another one
    // can't log in.
    EXPECT_EQ(StationSetUp(1, "wrong"), 1);
    // A missing code-list file is journalled and fails the set-up that loads the codes.
    testsupport::ResetTestServer(root);
    std::filesystem::remove(dir.path() / "ih_lst" / "pm.txt");
    EXPECT_EQ(StationSetUp(), 1);
    EXPECT_NE(JournalText().find("*** Can't open code-file:  --- "), std::string::npos);
    // The missing list doesn't keep the ICD lists out: their rows are loaded even though the
    // set-up as a whole reports 1.
    EXPECT_EQ(One("SELECT COUNT(*) FROM hx_public.CODE WHERE DB_TYPE='ICD'"), "58");
}

// A key for a real-looking recording, where only the station number varies. 4000000001 is above
// 2147483647, the largest signed 32-bit value, so a signed conversion on the way to the table or
// back would change it. The time code reads as year, month, day, hour and minute: 2603011430 is
// 2026-03-01 14:30.
DB_KEY_HEAD Key(std::int32_t station) {
    DB_KEY_HEAD key{};
    NowTm(&key.DB_UPD);
    key.DB_P_CODE = 4000000001u;
    TimeCodeToTm(2603011430u, &key.DB_T_CODE);
    key.DB_S_CODE = station;
    return key;
}

TEST_F(ArchiveDbServerTest, EveryTableStoresAndReturnsItsRecords) {
    ASSERT_EQ(StationSetUp(), 0) << JournalText();
    // Both strings must live until the last insert, because the records only point into them.
    std::string blob = EveryByteBlob();
    std::string ihTab = EveryByteBlob(6103);

    // The private table: texts travel as UTF-8 (HIDDEN is a UTF-8 table).
    MYSQL* priv = OpenAsStation("hx_private7");
    ASSERT_NE(priv, nullptr);
    EXPECT_EQ(DBUseUtf8, 1);
    TABLE_DESC_TYPE desc;
    ASSERT_GT(ReadTableDesc("HIDDEN", &desc), 0);
    HIDDEN_REC_TYPE zero{};
    // An all-zero record has empty texts, an empty blob and zero dates, and still has to make a
    // valid statement.
    EXPECT_EQ(InsertRec(priv, &zero, &desc), 0);
    HIDDEN_REC_TYPE hidden{};
    hidden.key = Key(7);
    // Records hold Windows-1250 text; the conversion to UTF-8 happens on the way to the server, as
    // the HEX query below proves.
    std::strcpy(hidden.DB_ID_NAME2, kAnsiName.c_str());
    std::strcpy(hidden.DB_ID_ADDR2, "Budapest, F\xF5 utca 1.");
    std::strcpy(hidden.DB_ID_PHONE2, "+36 1 234 5678");
    std::strcpy(hidden.DB_ID_PLACE_OFB, "Gy\xF5r");
    YmdToTm("1950", "7", "31", &hidden.DB_ID_DATE_OFB);
    hidden.DB_IH_TAB = Blob(ihTab);
    EXPECT_EQ(InsertRec(priv, &hidden, &desc), 0);
    EXPECT_EQ(One("SELECT HEX(DB_ID_NAME2), DB_P_CODE, DB_T_CODE, DB_ID_DATE_OFB FROM hx_private7.HIDDEN "
                  "WHERE DB_S_CODE=7"),
              Hex(kUtf8Name) + "|4000000001|2026-03-01 14:30:00|1950-07-31 00:00:00");

    HIDDEN_REC_TYPE* rows = nullptr;
    int count = -1;
    // The order puts the zero record, station 0, before station 7. A row limit of 0 means no
    // limit.
    ASSERT_EQ(SelectRec(priv, "SELECT * FROM HIDDEN ORDER BY DB_S_CODE", &rows, &desc, 0, &count), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(rows[0].key.DB_P_CODE, 0u);
    // The zero date survives the round trip: a zeroed tm is stored as 1900-01-00 and read back
    // with day 0.
    EXPECT_EQ(rows[0].key.DB_T_CODE.tm_mday, 0);
    EXPECT_STREQ(rows[0].DB_ID_NAME2, "");
    EXPECT_EQ(rows[0].DB_IH_TAB.count, 0u);
    EXPECT_STREQ(rows[1].DB_ID_NAME2, kAnsiName.c_str());
    EXPECT_STREQ(rows[1].DB_ID_ADDR2, hidden.DB_ID_ADDR2);
    EXPECT_STREQ(rows[1].DB_ID_PLACE_OFB, hidden.DB_ID_PLACE_OFB);
    EXPECT_EQ(rows[1].key.DB_P_CODE, 4000000001u);
    // tm counts years from 1900 and months from 0, so 2026 is 126, and July is 6 in the date of
    // birth below.
    EXPECT_EQ(rows[1].key.DB_T_CODE.tm_year, 126);
    EXPECT_EQ(rows[1].key.DB_T_CODE.tm_hour, 14);
    EXPECT_EQ(rows[1].DB_ID_DATE_OFB.tm_mon, 6);
    ASSERT_EQ(rows[1].DB_IH_TAB.count, ihTab.size());
    // The length is given explicitly because the blob holds zero bytes, at which a C string would
    // end.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(rows[1].DB_IH_TAB.bytes), ihTab.size()), ihTab);
    // The array belongs to the caller, and freeing it takes the record count SelectRec returned.
    FreeRecArray(rows, count);
    DBClose(priv, 1);

    // The public tables, once with UTF-8 and once with ANSI texts on the connection.
    for (int utf8 : {1, 0}) {
        SCOPED_TRACE(utf8 ? "UTF-8 connection" : "ANSI connection");
        // Set before the open, since the private connection above left it at 1 and this loop needs
        // both values.
        DBUseUtf8 = utf8;
        MYSQL* pub = OpenAsStation("hx_public");
        ASSERT_NE(pub, nullptr);
        // Station 21 for the UTF-8 pass and 20 for the ANSI pass, so both can write to the same
        // tables without duplicate keys and each query sees only its own pass.
        const std::int32_t station = 20 + utf8;
        const std::string where = " WHERE DB_S_CODE=" + std::to_string(station);

        ASSERT_GT(ReadTableDesc("XFILE", &desc), 0);
        XFILE_REC_TYPE xzero{};
        xzero.key.DB_S_CODE = station;
        EXPECT_EQ(InsertRec(pub, &xzero, &desc), 0);
        XFILE_REC_TYPE x{};
        x.key = Key(station);
        // Differs from the 0 in the zero record, so the select below can pick this row by it.
        x.DB_X_SEEK = 100000;
        x.DB_X_LENGTH = static_cast<std::int32_t>(blob.size());
        std::strcpy(x.DB_X_FNAME, kAnsiName.c_str());
        DateTextToTm("2026.03.01 14:30:05", &x.DB_X_FDATE);
        x.DB_X_FLENGTH = 250000;
        x.DB_X_FILE = Blob(blob);
        EXPECT_EQ(InsertRec(pub, &x, &desc), 0);
        XFILE_REC_TYPE* xs = nullptr;
        std::string query = "SELECT * FROM XFILE" + where + " AND DB_X_SEEK=100000";
        ASSERT_EQ(SelectRec(pub, query.c_str(), &xs, &desc, 1, &count), 0);
        ASSERT_EQ(count, 1);
        EXPECT_EQ(xs[0].DB_X_LENGTH, 100000);
        EXPECT_EQ(xs[0].DB_X_FLENGTH, 250000);
        EXPECT_STREQ(xs[0].DB_X_FNAME, kAnsiName.c_str());
        EXPECT_EQ(xs[0].DB_X_FDATE.tm_sec, 5);
        ASSERT_EQ(xs[0].DB_X_FILE.count, blob.size());
        EXPECT_EQ(std::memcmp(xs[0].DB_X_FILE.bytes, blob.data(), blob.size()), 0);
        FreeRecArray(xs, count);
        // The same bytes are expected in both passes: the setting changes how text travels, not
        // how it is stored.
        EXPECT_EQ(One("SELECT HEX(DB_X_FNAME) FROM hx_public.XFILE" + where + " AND DB_X_SEEK=100000"),
                  Hex(kUtf8Name));

        ASSERT_GT(ReadTableDesc("TAB", &desc), 0);
        TAB_REC_TYPE tzero{};
        tzero.key.DB_S_CODE = station;
        EXPECT_EQ(InsertRec(pub, &tzero, &desc), 0);
        TAB_REC_TYPE tab{};
        tab.key = Key(station);
        // Only the year of birth is known. Month and day stay 0, and the server has to accept
        // 1950-00-00.
        YmdToTm("1950", "0", "0", &tab.DB_YOFB);
        tab.DB_SEX = 'F';
        tab.DB_WEIGHT = 72.5;
        tab.DB_HEIGHT = 168;
        std::strcpy(tab.DB_RACE, "CAU");
        // Accented letters and a closing quote in one field, so both conversion and escaping are
        // needed: FC becomes C3 BC and F6 becomes C3 B6.
        std::strcpy(tab.DB_COLL_ID, "T\xFCk\xF6r'");
        std::strcpy(tab.DB_PM_TYPE, "DDDR");
        tab.DB_BLPRESS_D = 85;
        tab.DB_BLPRESS_S = 140.5;
        EXPECT_EQ(InsertRec(pub, &tab, &desc), 0);
        // Columns never set come back as their zero values: the date of death as 1900-01-00, the
        // last column as an empty text. The height of 168 returns as 168.0 because the column
        // keeps one decimal.
        EXPECT_EQ(One("SELECT DB_YOFB, DB_SEX, DB_WEIGHT, DB_HEIGHT, HEX(DB_COLL_ID), DB_PM_TYPE, DB_BLPRESS_S, "
                      "DB_DEATH_DATE, DB_VEF FROM hx_public.TAB" + where + " AND DB_P_CODE<>0"),
                  "1950-00-00 00:00:00|F|72.5|168.0|" + Hex("T\xC3\xBCk\xC3\xB6r'") +
                      "|DDDR|140.5|1900-01-00 00:00:00|");
        // An unset DB_SEX is stored as one zero byte, not as an empty text, hence the "00" from
        // HEX.
        EXPECT_EQ(One("SELECT DB_T_CODE, HEX(DB_SEX), DB_WEIGHT, DB_RACE FROM hx_public.TAB" + where +
                      " AND DB_P_CODE=0"),
                  "1900-01-00 00:00:00|00|0.0|");

        // A zero record of every other table stores.
        {
            TAB_CODE_REC_TYPE z1{};
            EVENT_REC_TYPE z2{};
            TREND_REC_TYPE z3{};
            RRBUFF_REC_TYPE z4{};
            RR_MIN_REC_TYPE z5{};
            MIN_RR_REC_TYPE z6{};
            // The station number keeps these rows apart from the other pass, and the patient code
            // of 0 keeps them apart from the full records stored below.
            z1.key.DB_S_CODE = z2.key.DB_S_CODE = z3.key.DB_S_CODE = z4.key.DB_S_CODE = z5.key.DB_S_CODE =
                z6.key.DB_S_CODE = station;
            // desc is shared by all the inserts, so it has to be read again before the record type
            // changes; a description that doesn't fit the record is refused.
            ASSERT_GT(ReadTableDesc("TAB_CODE", &desc), 0);
            EXPECT_EQ(InsertRec(pub, &z1, &desc), 0);
            ASSERT_GT(ReadTableDesc("EVENT", &desc), 0);
            EXPECT_EQ(InsertRec(pub, &z2, &desc), 0);
            ASSERT_GT(ReadTableDesc("TREND", &desc), 0);
            EXPECT_EQ(InsertRec(pub, &z3, &desc), 0);
            ASSERT_GT(ReadTableDesc("RRBUFF", &desc), 0);
            EXPECT_EQ(InsertRec(pub, &z4, &desc), 0);
            ASSERT_GT(ReadTableDesc("RR_MIN", &desc), 0);
            EXPECT_EQ(InsertRec(pub, &z5, &desc), 0);
            ASSERT_GT(ReadTableDesc("MIN_RR", &desc), 0);
            EXPECT_EQ(InsertRec(pub, &z6, &desc), 0);
            for (const char* table : {"TAB_CODE", "EVENT", "TREND", "RRBUFF", "RR_MIN", "MIN_RR"})
                EXPECT_EQ(One(std::string("SELECT COUNT(*) FROM hx_public.") + table + where + " AND DB_P_CODE=0"),
                          "1")
                    << table;
        }

        ASSERT_GT(ReadTableDesc("TAB_CODE", &desc), 0);
        TAB_CODE_REC_TYPE code{};
        code.key = Key(station);
        std::strcpy(code.DB_FLD_TYPE, "AMI");
        std::strcpy(code.DB_CODE_TYPE, "ICD");
        std::strcpy(code.DB_CODE, "I21");
        DateTextToTm("2025.11.02", &code.DB_DAT);
        EXPECT_EQ(InsertRec(pub, &code, &desc), 0);
        EXPECT_EQ(InsertRec(pub, &code, &desc), 0);  // no key: two items may hold one code
        EXPECT_EQ(One("SELECT COUNT(*), MAX(DB_DAT) FROM hx_public.TAB_CODE" + where + " AND DB_P_CODE<>0"),
                  "2|2025-11-02 00:00:00");

        ASSERT_GT(ReadTableDesc("EVENT", &desc), 0);
        // One character for each position. The mark at index 3 is found by LOCATE at 4, because
        // SQL counts from 1.
        std::string minutes(1500, '0');
        minutes[3] = '1';
        // The three records have the same patient, time and station and differ in DB_TYPE, so each
        // slot must get a row of its own. MED1 is also the beginning of MED10, and the two must
        // stay distinct.
        for (const char* slot : {"MED1", "MED10", "PALP"}) {
            EVENT_REC_TYPE event{};
            event.key = Key(station);
            std::strcpy(event.DB_TYPE, slot);
            event.DB_MINEVE = Blob(minutes);
            EXPECT_EQ(InsertRec(pub, &event, &desc), 0) << slot;
        }
        EXPECT_EQ(testsupport::RootRows(root, "SELECT DB_TYPE, LENGTH(DB_MINEVE), LOCATE('1', DB_MINEVE) FROM "
                                              "hx_public.EVENT" + where + " AND DB_P_CODE<>0 ORDER BY DB_TYPE"),
                  (std::vector<std::string>{"MED1|1500|4", "MED10|1500|4", "PALP|1500|4"}));

        ASSERT_GT(ReadTableDesc("TREND", &desc), 0);
        TREND_REC_TYPE trend{};
        trend.key = Key(station);
        std::strcpy(trend.DB_TYPE, "HR_X");
        // Must come back as 255 and not as -1.
        trend.DB_ARTEF_CODE = 255;
        std::string trendBytes = EveryByteBlob(1500);
        trend.DB_MINTRE = Blob(trendBytes);
        EXPECT_EQ(InsertRec(pub, &trend, &desc), 0);
        EXPECT_EQ(One("SELECT DB_ARTEF_CODE, HEX(DB_MINTRE) FROM hx_public.TREND" + where + " AND DB_P_CODE<>0"),
                  "255|" + Hex(trendBytes));

        ASSERT_GT(ReadTableDesc("RRBUFF", &desc), 0);
        RRBUFF_REC_TYPE rr{};
        rr.key = Key(station);
        std::strcpy(rr.DB_TYPE, "FMRR");
        rr.DB_DATA = Blob(blob);
        EXPECT_EQ(InsertRec(pub, &rr, &desc), 0);
        // The server does the comparison and returns 1 or 0, so a mismatch doesn't print the
        // 200,000 hex digits of the blob.
        EXPECT_EQ(One("SELECT DB_TYPE, HEX(DB_DATA) = '" + Hex(blob) + "' FROM hx_public.RRBUFF" + where +
                      " AND DB_P_CODE<>0"),
                  "FMRR|1");

        ASSERT_GT(ReadTableDesc("RR_MIN", &desc), 0);
        RR_MIN_REC_TYPE rrMin{};
        rrMin.key = Key(station);
        // The s suffix keeps the leading zero byte; without it the string would be empty. The four
        // bytes 00 01 27 5C are a zero, a control character, a quote and a backslash, which can
        // each break a statement if not escaped.
        std::string hi = EveryByteBlob(3000), lo = "\0\x01'\\"s;
        rrMin.DB_MIN_HI = Blob(hi);
        rrMin.DB_MIN_LO = Blob(lo);
        EXPECT_EQ(InsertRec(pub, &rrMin, &desc), 0);
        EXPECT_EQ(One("SELECT HEX(DB_MIN_HI) = '" + Hex(hi) + "', HEX(DB_MIN_LO) FROM hx_public.RR_MIN" + where +
                      " AND DB_P_CODE<>0"),
                  "1|" + Hex(lo));

        ASSERT_GT(ReadTableDesc("MIN_RR", &desc), 0);
        MIN_RR_REC_TYPE minRr{};
        minRr.key = Key(station);
        minRr.DB_RR_HI = Blob(hi);
        minRr.DB_RR_MI = Blob(blob);
        EXPECT_EQ(InsertRec(pub, &minRr, &desc), 0);
        // The blob that was never set has length 0, so it is stored as empty and not as NULL,
        // whose LENGTH would be NULL.
        EXPECT_EQ(One("SELECT LENGTH(DB_RR_HI), HEX(DB_RR_MI) = '" + Hex(blob) + "', LENGTH(DB_RR_LO) FROM "
                      "hx_public.MIN_RR" + where + " AND DB_P_CODE<>0"),
                  "3000|1|0");
        DBClose(pub, 1);
    }
    EXPECT_EQ(g_boxes, 0);
}

TEST_F(ArchiveDbServerTest, DuplicatesRowLimitsAndSmallSelects) {
    ASSERT_EQ(StationSetUp(), 0) << JournalText();
    MYSQL* pub = OpenAsStation("hx_public");
    ASSERT_NE(pub, nullptr);
    TABLE_DESC_TYPE desc;
    ASSERT_GT(ReadTableDesc("XFILE", &desc), 0);
    int value = -1;
    // MAX over an empty table is one row holding NULL: found, 0.
    EXPECT_EQ(DBSelectInt(pub, "SELECT MAX(DB_X_SEEK) FROM XFILE", &value), 1);
    EXPECT_EQ(value, 0);
    // The return value tells whether a row was found, so a caller can tell a missing row from a
    // stored 0.
    EXPECT_EQ(DBSelectInt(pub, "SELECT DB_X_SEEK FROM XFILE WHERE 1=0", &value), 0);

    std::string chunk = "chunk";
    // The rows share patient, time and station and differ in DB_X_SEEK, so a long file can be kept
    // as several chunks.
    for (int seek : {0, 100000, 200000}) {
        XFILE_REC_TYPE x{};
        x.key = Key(7);
        x.DB_X_SEEK = seek;
        x.DB_X_FILE = Blob(chunk);
        EXPECT_EQ(InsertRec(pub, &x, &desc), 0);
    }
    XFILE_REC_TYPE again{};
    again.key = Key(7);
    // DB_X_SEEK is 0 here, as in the first chunk, so the key is taken and the server's own error
    // number, 1062, is returned.
    EXPECT_EQ(InsertRec(pub, &again, &desc), 1062);

    XFILE_REC_TYPE* rows = nullptr;
    int count = -1;
    // Three rows match, but the limit of 1 returns just the first in the given order.
    EXPECT_EQ(SelectRec(pub, "SELECT * FROM XFILE ORDER BY DB_X_SEEK", &rows, &desc, 1, &count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(rows[0].DB_X_SEEK, 0);
    FreeRecArray(rows, count);
    rows = nullptr;
    EXPECT_EQ(SelectRec(pub, "SELECT * FROM XFILE WHERE DB_X_SEEK=5", &rows, &desc, 0, &count), 0);
    EXPECT_EQ(count, 0);
    // Finding nothing is a success with an allocated array, which still has to be freed.
    EXPECT_NE(rows, nullptr);
    FreeRecArray(rows, count);
    rows = nullptr;
    EXPECT_EQ(SelectRec(pub, "SELECT * FROM NO_SUCH_TABLE", &rows, &desc, 0, &count), 1146);
    // After a failed query there is no array and the count is 0, so the caller has nothing to
    // free.
    EXPECT_EQ(rows, nullptr);
    EXPECT_EQ(count, 0);

    EXPECT_EQ(DBSelectInt(pub, "SELECT MAX(DB_X_SEEK) FROM XFILE", &value), 1);
    EXPECT_EQ(value, 200000);
    EXPECT_EQ(DBSelectNr(pub, "SELECT * FROM XFILE"), 3);
    // An UPDATE gives no result set, so the answer is 0 even though three rows match.
    EXPECT_EQ(DBSelectNr(pub, "UPDATE XFILE SET DB_X_LENGTH=1"), 0);
    int deleted = -1;
    EXPECT_EQ(DBDeleteWhere(pub, "XFILE", "DB_X_SEEK=7", &deleted), 0);
    // Matching nothing is not an error; only the count tells. The next call removes the rows at
    // 100000 and 200000 and leaves the one at 0.
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(DBDeleteWhere(pub, "XFILE", "DB_X_SEEK>=100000", &deleted), 0);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(DBTableExists(pub, "XFILE"), 1);
    EXPECT_EQ(DBTableExists(pub, "NOPE"), 0);

    // A description column whose type does not fit the record is refused, unsent.
    TABLE_DESC_TYPE misfit = desc;
    int seek = -1;
    ASSERT_EQ(FindDescField(&misfit, "DB_X_SEEK", &seek), 1);
    // Declares the numeric column as text, so description and record member no longer agree.
    misfit.fields[seek].type = 'S';
    XFILE_REC_TYPE fresh{};
    // A station not used before, so a duplicate key can't be the reason for the refusal.
    fresh.key = Key(8);
    EXPECT_EQ(InsertRec(pub, &fresh, &misfit), kDbStatementNotBuilt);
    EXPECT_EQ(One("SELECT COUNT(*) FROM hx_public.XFILE WHERE DB_S_CODE=8"), "0");

    // A missing description sends nothing.
    TABLE_DESC_TYPE none{};
    // This record would give 1062 if it reached the server, so the other result shows that nothing
    // was sent.
    EXPECT_EQ(InsertRec(pub, &again, &none), kDbStatementNotBuilt);
    EXPECT_EQ(DBCreateTable(pub, "EMPTY", &none), 1);
    EXPECT_EQ(DBTableExists(pub, "EMPTY"), 0);
    DBClose(pub, 1);

    std::string journal = JournalText();
    // Failures start with "***" and successes with four blanks, so the searches below check the
    // outcome as well as the text.
    EXPECT_NE(journal.find("*** XFILE InsertRec error(1062) --- Duplicate entry"), std::string::npos) << journal;
    EXPECT_NE(journal.find("    XFILE Select Rec - OK - found 1 record(s) ---  "), std::string::npos);
    EXPECT_NE(journal.find("    XFILE Select Rec - OK - found 0 record(s)"), std::string::npos);
    EXPECT_NE(journal.find("*** XFILE SelectRec error(1146)"), std::string::npos);
    // Comes from the MAX over the empty table, whose NULL counts as a found 0; the select without
    // a row has its own wording, checked next.
    EXPECT_NE(journal.find("    DBSelectInt - OK - found  --- int: 0"), std::string::npos);
    EXPECT_NE(journal.find("    DBSelectInt - OK but nothing found --- SELECT DB_X_SEEK FROM XFILE WHERE 1=0"),
              std::string::npos);
    EXPECT_NE(journal.find("    DBDelete... - OK - deleted  --- 0 record(s) from XFILE"), std::string::npos);
    EXPECT_NE(journal.find("    DBDelete... - OK - deleted  --- 2 record(s) from XFILE"), std::string::npos);
    // The UPDATE passed to DBSelectNr must not be journalled as a count of 0.
    EXPECT_EQ(journal.find("DBSelectNr - OK - found  --- 0"), std::string::npos);
    // 1065 is MySQL's number for an empty query, used here for a statement that was never built.
    EXPECT_NE(journal.find("*** XFILE InsertRec error(1065) --- no description of XFILE"), std::string::npos);
    EXPECT_NE(journal.find("*** DBCreateTable error --- no description of EMPTY"), std::string::npos);
    EXPECT_NE(journal.find("*** XFILE InsertRec error(1065) --- column DB_X_SEEK of type S does not fit the record"),
              std::string::npos);

    // With the journal switch off a failed open writes no line and shows no box.
    std::size_t lines = journal.size();
    // Starts as a non-null dummy so that the null afterwards proves DBOpen itself clears the
    // pointer on failure. It must never be used or closed.
    MYSQL* failed = reinterpret_cast<MYSQL*>(1);
    EXPECT_EQ(DBOpen(&failed, "127.0.0.1", "arc7", "wrong", "hx_public", testsupport::TestServerPort(), 0), 1);
    EXPECT_EQ(failed, nullptr);
    // JournalText joins all the files, so a line added to any of them would change the size.
    EXPECT_EQ(JournalText().size(), lines);
    // Covers the whole test: the duplicate, the unknown table and the refused statements are
    // journalled without a box too.
    EXPECT_EQ(g_boxes, 0);
}

}  // namespace
