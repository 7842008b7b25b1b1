// The entry of the archive-database interface: the connection values, the connect check and
// the set-up of a fresh server (accounts, the private and the public database, their tables
// and the code table filled from the code-list texts).
//   DB_CONN_SETTINGS, DbSettings   the process-wide connection values FirstOfAll sets
//   DbConnection                   the connection slot every top-level operation uses
//   SetDBPort                      the server's TCP port (3306 unless the settings say otherwise)
//   TakeConnSettings               the values alone
//   FirstOfAll                     takes the values, starts the journal, then the connect check
//                                  (set-up flag 0) or the server set-up: 0, 20000 or the set-up's result
//   DBConnectCheck                 0 when the private database opens, else 20000
//   PrepareDatabase                accounts, database and privileges on one server as administrator
//   CreatePrivateTables, CreatePublicTables
//   LoadAllCodeLists, LoadCodeListFile, SetCodeListDir
// In the set-up the first failing step decides the result.
#pragma once

#include <cstdint>
#include <string>

#include <mysql.h>

constexpr int kDbNotReachable = 20000;
constexpr const char* kDbInterfaceVersion = "1.1.8";
// "The local machine": TCP on the loopback address ("localhost" would take the system's socket).
constexpr const char* kLocalMachine = "127.0.0.1";
constexpr int kDefaultDbPort = 3306;
constexpr std::int32_t kDefaultChunkSize = 100000;

struct DB_CONN_SETTINGS {
    char stationCode[20] = "";
    char privateHost[255] = "127.0.0.1";
    char publicHost[255] = "127.0.0.1";
    char userBase[20] = "";
    char passwordBase[20] = "";
    char adminUser[20] = "";
    char adminPassword[20] = "";
    char privateBase[20] = "";
    char publicDatabase[20] = "";
    char workingDir[255] = "";
    std::int32_t chunkSize = kDefaultChunkSize;
    int port = kDefaultDbPort;
    std::string user;             // user base + station code
    std::string password;         // password base + station code
    std::string privateDatabase;  // private base + station code
};

extern DB_CONN_SETTINGS DbSettings;
extern MYSQL* DbConnection;

void SetDBPort(int port);
// Working directory + "\..\ih_lst\".
void SetCodeListDir(const char* workingDir);
std::string CodeListDir();

// The values FirstOfAll takes (and the journal's name), without the connect check.
void TakeConnSettings(const char* stationCode, const char* privateHost, const char* publicHost, const char* userBase,
                      const char* passwordBase, const char* adminUser, const char* adminPassword,
                      const char* privateBase, const char* publicDatabase, const char* workingDir,
                      std::int32_t chunkSize);
int FirstOfAll(const char* stationCode, const char* privateHost, const char* publicHost, const char* userBase,
               const char* passwordBase, const char* adminUser, const char* adminPassword, const char* privateBase,
               const char* publicDatabase, const char* workingDir, std::int32_t chunkSize, int setupFlag);
int DBConnectCheck();
int PrepareDatabase(const char* host, const char* database);
int CreatePrivateTables();
int CreatePublicTables();
int LoadAllCodeLists();
int LoadCodeListFile(const char* path, const char* type);
