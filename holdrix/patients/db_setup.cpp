// The archive-database interface's entry: settings, connect check and server set-up
// (see db_setup.h).
#include "holdrix/patients/db_setup.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "holdrix/patients/archive_tables.h"
#include "holdrix/patients/db_access.h"
#include "holdrix/patients/db_journal.h"
#include "holdrix/patients/db_text.h"
#include "holdrix/patients/table_desc.h"
#include "platform/kernel/paths.h"

// Holds the connection values, checks that the private database opens and sets up a server.
// FirstOfAll stores the values through TakeConnSettings, opens the day's journal and then runs
// either DBConnectCheck or ServerSetUp. The set-up calls PrepareDatabase for the private and then
// the public database; a newly created one gets its tables, and a new CODE table is filled from
// the code-list files. All steps read DbSettings, and table creation and code loading share the
// one slot DbConnection.
DB_CONN_SETTINGS DbSettings;
MYSQL* DbConnection = nullptr;

namespace {

std::mutex g_dirMutex;
std::string g_codeListDir;

struct CodeListFile {
    const char* file;
    const char* type;
};
// Loaded in this order; both ICD files go into the one type "ICD".
const CodeListFile kCodeListFiles[] = {
    {"race.txt", "RACE"}, {"pass.txt", "PASS"},   {"coll.txt", "COLL"}, {"pm.txt", "PM"},
    {"atc.txt", "ATC"},   {"s_cond.txt", "SCON"}, {"e_pos.txt", "EPOS"}, {"sex.txt", "SEX"},
    {"icd_c.txt", "ICD"}, {"icd_o.txt", "ICD"},
};

// The public tables in the order they are created; CODE only when it does not exist yet.
const char* const kPublicTables[] = {"XFILE", "CODE", "TAB", "TAB_CODE", "EVENT", "TREND", "RRBUFF", "RR_MIN", "MIN_RR"};

// A null argument leaves the earlier value in place. CopyN writes a terminator after the text,
// hence the one less: a field of 20 keeps at most 19 characters.
void Keep(char* value, std::size_t capacity, const char* argument) {
    if (argument) CopyN(value, argument, capacity - 1);
}

// The first failing step decides a result.
void FirstFailure(int* result, int step) {
    if (*result == 0) *result = step;
}

void JournalValue(const char* text, const char* value) { Journal(text, value, 0); }

// Both databases are prepared even when the root login below fails; only the account part is
// skipped then, and that failure does not enter the result.
int ServerSetUp() {
    const DB_CONN_SETTINGS& s = DbSettings;
    // A fresh server: the password-less root of the local machine becomes the administrator.
    MYSQL* root = nullptr;
    if (DBOpen(&root, kLocalMachine, "root", "", "mysql", s.port, 0) == 0) {
        DBDeleteUserAllHosts(root, "");
        DBDeleteUser(root, "root", "%");
        DBNewID(root, "root", kLocalMachine, s.adminUser, s.adminPassword, kLocalMachine);
        DBClose(root, 0);
        Journal("-!- -------------------------", "", 0);
        Journal("-!- new administrator account on the local machine :", s.adminUser, 0);
        Journal("-!- -------------------------", "", 0);
    }
    int result = 0;
    // The step is an argument, so it runs whatever came before: if the private side returns 5 and
    // the public side 7, both have been tried and the result is 5.
    FirstFailure(&result, PrepareDatabase(s.privateHost, s.privateDatabase.c_str()));
    FirstFailure(&result, PrepareDatabase(s.publicHost, s.publicDatabase));
    char line[64];
    std::snprintf(line, sizeof line, "--- result:%d", result);
    Journal(line, "", 0);
    return result;
}

int CreateTableFromDesc(MYSQL* connection, const char* table) {
    TABLE_DESC_TYPE desc;
    ReadTableDesc(table, &desc);
    return DBCreateTable(connection, table, &desc);
}

}  // namespace

// TakeConnSettings does not touch the port, so a value set here before FirstOfAll holds for its
// connections. Zero or a negative number gives the default.
void SetDBPort(int port) { DbSettings.port = port > 0 ? port : kDefaultDbPort; }

void SetCodeListDir(const char* workingDir) {
    std::lock_guard<std::mutex> lock(g_dirMutex);
    // The trailing separator lets LoadAllCodeLists append a bare file name.
    g_codeListDir = std::string(workingDir) + "\\..\\ih_lst\\";
}

std::string CodeListDir() {
    std::lock_guard<std::mutex> lock(g_dirMutex);
    return g_codeListDir;
}

// Writes DbSettings without a lock, so it must not run while another thread is using the values.
// ConnectArchiveDB keeps to this by only checking the link while a transfer is busy.
void TakeConnSettings(const char* stationCode, const char* privateHost, const char* publicHost, const char* userBase,
                      const char* passwordBase, const char* adminUser, const char* adminPassword,
                      const char* privateBase, const char* publicDatabase, const char* workingDir,
                      std::int32_t chunkSize) {
    DB_CONN_SETTINGS& s = DbSettings;
    Keep(s.stationCode, sizeof s.stationCode, stationCode);
    Keep(s.privateHost, sizeof s.privateHost, privateHost);
    Keep(s.publicHost, sizeof s.publicHost, publicHost);
    Keep(s.userBase, sizeof s.userBase, userBase);
    Keep(s.passwordBase, sizeof s.passwordBase, passwordBase);
    Keep(s.adminUser, sizeof s.adminUser, adminUser);
    Keep(s.adminPassword, sizeof s.adminPassword, adminPassword);
    Keep(s.privateBase, sizeof s.privateBase, privateBase);
    Keep(s.publicDatabase, sizeof s.publicDatabase, publicDatabase);
    Keep(s.workingDir, sizeof s.workingDir, workingDir);
    // Zero or a negative size keeps the earlier one.
    if (chunkSize > 0) s.chunkSize = chunkSize;
    // Built from the stored fields, after the copies, so that a shortened base or code is used the
    // same way everywhere. Base "usr" with station code "07" gives "usr07".
    s.user = std::string(s.userBase) + s.stationCode;
    s.password = std::string(s.passwordBase) + s.stationCode;
    s.privateDatabase = std::string(s.privateBase) + s.stationCode;

    SetCodeListDir(s.workingDir);
    SetDescDir(s.workingDir);
    // This only sets the base of the journal's name; lines go to the new file once JournalOpenDay
    // has run.
    std::string name = std::string(s.privateHost) + "_" + s.stationCode;
    JournalSetPath(s.workingDir, name.c_str());
}

int FirstOfAll(const char* stationCode, const char* privateHost, const char* publicHost, const char* userBase,
               const char* passwordBase, const char* adminUser, const char* adminPassword, const char* privateBase,
               const char* publicDatabase, const char* workingDir, std::int32_t chunkSize, int setupFlag) {
    TakeConnSettings(stationCode, privateHost, publicHost, userBase, passwordBase, adminUser, adminPassword,
                     privateBase, publicDatabase, workingDir, chunkSize);
    const DB_CONN_SETTINGS& s = DbSettings;
    // Has to follow TakeConnSettings, which sets the base this path is built from, and come before
    // the first Journal call below.
    JournalOpenDay();

    Journal("--- -----------------", "", 0);
    Journal("--- FirstOfAll ------", "<START>", 0);
    Journal("--- -----------------", "", 0);
    char chunk[32];
    std::snprintf(chunk, sizeof chunk, "%d", s.chunkSize);
    JournalValue("-!- cvrdb_version    :", kDbInterfaceVersion);
    JournalValue("-!- db_s_code        :", s.stationCode);
    JournalValue("-!- db_privatehost   :", s.privateHost);
    JournalValue("-!- db_publichost    :", s.publicHost);
    // The user names are journalled, their passwords are not.
    JournalValue("-!- db_w8_user       :", s.user.c_str());
    JournalValue("-!- db_root_user     :", s.adminUser);
    JournalValue("-!- db_private       :", s.privateDatabase.c_str());
    JournalValue("-!- db_public        :", s.publicDatabase);
    JournalValue("-!- current_dir      :", s.workingDir);
    JournalValue("-!- XFILE_burst_size :", chunk);

    int result = setupFlag ? ServerSetUp() : DBConnectCheck();

    char line[64];
    std::snprintf(line, sizeof line, "--- result:%d", result);
    Journal("--- -----------------", "", 0);
    Journal("--- FirstOfAll ------", "<STOP>", 0);
    Journal(line, "", 0);
    Journal("--- -----------------", "", 0);
    return result;
}

int DBConnectCheck() {
    const DB_CONN_SETTINGS& s = DbSettings;
    Journal("-!- db connect check :", s.privateHost, 0);
    // A connection of its own: the watchdog checks beside the other threads' operations.
    MYSQL* connection = nullptr;
    // Whatever error the open returns, the caller gets kDbNotReachable. DbConnection is left
    // alone, so an operation using that slot is not disturbed.
    if (DBOpenLogged(&connection, s.privateHost, s.user.c_str(), s.password.c_str(), s.privateDatabase.c_str(),
                     s.port) != 0)
        return kDbNotReachable;
    DBCloseLogged(connection);
    return 0;
}

// Works as administrator and creates only what is absent: the user, the database, the user's
// privileges. It can therefore run again on a server that is partly set up, or twice on one server
// when both hosts are the same. A failed open is returned at once, as nothing else can be done
// without the connection.
int PrepareDatabase(const char* host, const char* database) {
    const DB_CONN_SETTINGS& s = DbSettings;
    MYSQL* admin = nullptr;
    int opened = DBOpen(&admin, host, s.adminUser, s.adminPassword, "mysql", s.port, 0);
    if (opened != 0) return opened;
    int result = 0;
    if (!DBUserExists(admin, s.user.c_str(), "%"))
        FirstFailure(&result, DBCreateUser(admin, "%", s.user.c_str(), s.password.c_str()));
    bool isNew = false;
    if (!DBUseDatabase(admin, database)) {
        FirstFailure(&result, DBCreateDatabase(admin, database));
        // Set even when the creation failed; the result is nonzero then, which keeps the table
        // step below from running.
        isNew = true;
    }
    // The table functions log in as this user, not as the administrator, so the privileges must be
    // there before they run.
    if (!DBUserHasDatabase(admin, s.user.c_str(), "%", database))
        FirstFailure(&result, DBStandardPrivileges(admin, "%", database, s.user.c_str()));
    DBClose(admin, 0);
    // Tables are made only in a database created by this call and only if every step succeeded. A
    // database that already existed is left with the tables it has.
    if (result == 0 && isNew)
        result = s.privateDatabase == database ? CreatePrivateTables() : CreatePublicTables();
    return result;
}

// Uses the shared slot DbConnection and sets it back to null after closing, so no closed
// connection stays in it. PrepareDatabase must have created the database and the user first.
int CreatePrivateTables() {
    const DB_CONN_SETTINGS& s = DbSettings;
    int opened = DBOpen(&DbConnection, s.privateHost, s.user.c_str(), s.password.c_str(), s.privateDatabase.c_str(),
                        s.port, 0);
    if (opened != 0) return opened;
    int result = CreateTableFromDesc(DbConnection, "HIDDEN");
    DBClose(DbConnection, 0);
    DbConnection = nullptr;
    return result;
}

int CreatePublicTables() {
    const DB_CONN_SETTINGS& s = DbSettings;
    int opened =
        DBOpen(&DbConnection, s.publicHost, s.user.c_str(), s.password.c_str(), s.publicDatabase, s.port, 0);
    if (opened != 0) return opened;
    int result = 0;
    bool codeCreated = false;
    for (const char* table : kPublicTables) {
        bool isCode = std::strcmp(table, "CODE") == 0;
        // An existing CODE table is passed over, and since codeCreated then stays false, its lists
        // are not loaded a second time.
        if (isCode && DBTableExists(DbConnection, table)) continue;
        int created = CreateTableFromDesc(DbConnection, table);
        // A table that fails does not end the loop; the remaining ones are still tried.
        FirstFailure(&result, created);
        if (isCode && created == 0) codeCreated = true;
    }
    // Must come before the close: LoadCodeListFile inserts through DbConnection.
    if (codeCreated) FirstFailure(&result, LoadAllCodeLists());
    DBClose(DbConnection, 0);
    DbConnection = nullptr;
    return result;
}

// A list that cannot be opened adds 1 as a possible first failure, and the following lists are
// still loaded.
int LoadAllCodeLists() {
    int result = 0;
    for (const CodeListFile& list : kCodeListFiles) {
        std::string path = CodeListDir() + list.file;
        FirstFailure(&result, LoadCodeListFile(path.c_str(), list.type));
    }
    return result;
}

// Needs DbConnection open. Each usable line becomes one CODE record: "A1#First name#" with type
// "RACE" is stored as code "A1" and name "First name".
int LoadCodeListFile(const char* path, const char* type) {
    std::FILE* file = std::fopen(plat::NativePath(path).c_str(), "rb");
    if (!file) {
        Journal("*** Can't open code-file: ", path, 0);
        return 1;
    }
    TABLE_DESC_TYPE desc;
    ReadTableDesc("CODE", &desc);
    int result = 0;
    // Room for the 395 characters allowed, the line feed and the terminator, with spare so that a
    // longer line can be recognised.
    char line[399];
    while (std::fgets(line, sizeof line, file)) {
        std::size_t length = std::strlen(line);
        // A line longer than 395 characters, or a last line without its line feed, ends the file.
        if (length == 0 || line[length - 1] != '\n' || length - 1 > 395) break;
        if (!std::strchr(line, '#')) continue;
        char code[400], name[400];
        // Both fields are needed: "A1#" has no second one and is skipped, without counting as a
        // failure.
        if (!GetField(line, 1, code, sizeof code, '#') || !GetField(line, 2, name, sizeof name, '#')) continue;
        CODE_REC_TYPE record{};
        NowTm(&record.DB_UPD);
        // The sizes less one leave space for CopyN's terminator; longer texts are cut to the
        // record's field.
        CopyN(record.DB_TYPE, type, sizeof record.DB_TYPE - 1);
        CopyN(record.DB_CODE, code, sizeof record.DB_CODE - 1);
        CopyN(record.DB_NAME, name, sizeof record.DB_NAME - 1);
        // A failing line does not stop the file; the first failure is the file's result.
        FirstFailure(&result, InsertRec(DbConnection, &record, &desc));
    }
    std::fclose(file);
    return result;
}
