// The database access layer: one statement per operation, one journal line, an int result.
// Every name goes into the statement in backticks and every account name, password and
// value quoted and escaped; statements have no length limit.
//   DBOpen / DBOpenLogged      connect (connect time-out 5 s, read and write 60 s), select the
//                              database, test a "private" database for UTF-8 (DBUseUtf8) and set
//                              the connection's character set: 0, 1 no connection, 2 no database
//   DBClose / DBCloseLogged
//   DBCreateTable              CREATE TABLE IF NOT EXISTS from a table description: 0 or 1
//   DBCreateTableSql           the statement DBCreateTable sends
//   DBTableExists, DBCreateDatabase, DBUseDatabase
//   DBCreateUser, DBNewID, DBDeleteUser, DBDeleteUserAllHosts, DBUserExists
//   DBPrivileges, DBStandardPrivileges, DBUserHasDatabase
//   DBDeleteWhere, DBSelectInt, DBSelectNr
#pragma once

#include <string>

#include <mysql.h>

#include "holdrix/patients/table_desc.h"

constexpr int kDbConnectTimeoutSeconds = 5;
constexpr int kDbReadWriteTimeoutSeconds = 60;
constexpr const char* kStandardPrivileges = "SELECT,INSERT,UPDATE,DELETE,CREATE,DROP,ALTER";

// On failure the slot is left null (the failed connection's object is freed).
int DBOpen(MYSQL** slot, const char* host, const char* user, const char* password, const char* database, int port,
           int journal);
int DBOpenLogged(MYSQL** slot, const char* host, const char* user, const char* password, const char* database,
                 int port);
int DBClose(MYSQL* connection, int journal);
int DBCloseLogged(MYSQL* connection);

// The statement, or an empty text when the description has no field.
std::string DBCreateTableSql(const char* table, const TABLE_DESC_TYPE* desc);
int DBCreateTable(MYSQL* connection, const char* table, const TABLE_DESC_TYPE* desc);
int DBTableExists(MYSQL* connection, const char* table);
int DBCreateDatabase(MYSQL* connection, const char* database);
int DBUseDatabase(MYSQL* connection, const char* database);

int DBCreateUser(MYSQL* connection, const char* host, const char* user, const char* password);
int DBNewID(MYSQL* connection, const char* oldUser, const char* oldHost, const char* newUser,
            const char* newPassword, const char* newHost);
int DBDeleteUser(MYSQL* connection, const char* user, const char* host);
int DBDeleteUserAllHosts(MYSQL* connection, const char* user);
int DBUserExists(MYSQL* connection, const char* user, const char* host);
int DBPrivileges(MYSQL* connection, const char* host, const char* database, const char* user,
                 const char* privileges);
int DBStandardPrivileges(MYSQL* connection, const char* host, const char* database, const char* user);
int DBUserHasDatabase(MYSQL* connection, const char* user, const char* host, const char* database);

// `condition` is the caller's SQL text.
int DBDeleteWhere(MYSQL* connection, const char* table, const char* condition, int* count);
int DBSelectInt(MYSQL* connection, const char* query, int* value);
int DBSelectNr(MYSQL* connection, const char* query);
