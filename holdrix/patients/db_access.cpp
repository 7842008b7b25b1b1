// The database access layer (see db_access.h).
//
// The account statements use CREATE USER, RENAME USER, ALTER USER and DROP USER: the
// server's user table is a view that refuses direct changes.
#include "holdrix/patients/db_access.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "holdrix/patients/db_journal.h"
#include "holdrix/patients/sql_literal.h"

namespace {

// Carries out the station's database work as single MySQL statements and writes the outcomes to
// the journal. DBOpen makes the connection that the other functions take as their first argument,
// and DBClose ends it. The functions build their statement with the quoting helpers and mostly
// pass it to Send; account changes go on through AccountStatement, which also reloads the
// privileges. Results differ in sense: operations that change something mostly return 0 for
// success, while tests and selects return 0 for no or nothing found.
std::string Account(MYSQL* connection, const char* user, const char* host) {
    return SqlQuote(connection, user) + "@" + SqlQuote(connection, host);
}

// The length is passed along, so the statement need not end at a zero byte. The result is 0 on
// success.
int Send(MYSQL* connection, const std::string& statement) {
    return mysql_real_query(connection, statement.data(), statement.size());
}

// An account change: on success FLUSH PRIVILEGES (its answer is not looked at) and the
// success line; on failure the error line.
int AccountStatement(MYSQL* connection, const std::string& statement, const char* errorText, const char* okText,
                     const char* okDetail) {
    // The error text belongs to the last call on the connection, so it is journalled before
    // anything else is sent.
    if (Send(connection, statement) != 0) {
        Journal(errorText, mysql_error(connection), 0);
        return 1;
    }
    Send(connection, "FLUSH PRIVILEGES");
    Journal(okText, okDetail, 0);
    return 0;
}

// 1 when the query succeeds with at least one row.
int HasRows(MYSQL* connection, const std::string& query) {
    // A failed query also gives 0 and is not journalled, so a caller cannot tell it from an empty
    // answer.
    if (Send(connection, query) != 0) return 0;
    // Storing the whole result makes the row count exact at once and leaves the connection free
    // for the next statement after the result is freed.
    MYSQL_RES* result = mysql_store_result(connection);
    if (!result) return 0;
    my_ulonglong rows = mysql_num_rows(result);
    mysql_free_result(result);
    return rows ? 1 : 0;
}

// The match is exact, including case: "PRIMARY" counts, "primary" does not.
bool KeyIs(const FIELD_DESC_TYPE& field, const char* key) { return std::strcmp(field.key, key) == 0; }

}  // namespace

// Returns 0 when connected, 1 when there is no connection and 2 when the database cannot be
// selected. The journal flag silences only the journal lines; the steps and the result stay the
// same.
int DBOpen(MYSQL** slot, const char* host, const char* user, const char* password, const char* database, int port,
           int journal) {
    // The client library's set-up is not safe to run from two threads at once.
    static std::once_flag libraryReady;
    std::call_once(libraryReady, [] { mysql_library_init(0, nullptr, nullptr); });
    MYSQL* connection = mysql_init(nullptr);
    *slot = connection;
    if (!connection) {
        if (journal) Journal("*** DBOpen error", "Error: out of memory", 1);
        return 1;
    }
    // The time-outs must be set between mysql_init and mysql_real_connect, because the connecting
    // itself is subject to them.
    unsigned int connectTimeout = kDbConnectTimeoutSeconds;
    unsigned int readWriteTimeout = kDbReadWriteTimeoutSeconds;
    mysql_options(connection, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
    mysql_options(connection, MYSQL_OPT_READ_TIMEOUT, &readWriteTimeout);
    mysql_options(connection, MYSQL_OPT_WRITE_TIMEOUT, &readWriteTimeout);
    if (!mysql_real_connect(connection, host, user, password, database, static_cast<unsigned int>(port), nullptr, 0)) {
        if (journal) {
            // The message is copied before mysql_close, which frees the object that holds it.
            std::string detail = std::string("Error: ") + mysql_error(connection);
            Journal("*** DBOpen error", detail.c_str(), 1);
        }
        // The failed connection's object is freed: the callers never close it.
        mysql_close(connection);
        *slot = nullptr;
        return 1;
    }
    if (mysql_select_db(connection, database) != 0) {
        if (journal) {
            std::string detail = std::string("Can't select the ") + database + " database !";
            Journal("*** DBOpen error", detail.c_str(), 1);
        }
        // The slot is cleared after the close, so the caller is not left with a pointer to a freed
        // connection.
        mysql_close(connection);
        *slot = nullptr;
        return 2;
    }
    // This must come before the character set is chosen. A name without "private" leaves DBUseUtf8
    // alone, so once a private database has been found to store UTF-8, a later connection to
    // another database uses utf8mb4 as well.
    if (std::strstr(database, "private")) DBUseUtf8 = DBUtf8Table(connection, database, "HIDDEN");
    // Texts travel as UTF-8 while the private database stores UTF-8, else in the ANSI code page.
    mysql_set_character_set(connection, DBUseUtf8 ? "utf8mb4" : "cp1250");
    if (journal) {
        char detail[600];
        std::snprintf(detail, sizeof detail, DBUseUtf8 ? "( %s/%d, %s/%s, <UTF8>)" : "( %s/%d, %s/%s, <ANSI>)", host,
                      port, database, user);
        Journal("    DBOpen - OK", detail, 0);
    }
    return 0;
}

int DBOpenLogged(MYSQL** slot, const char* host, const char* user, const char* password, const char* database,
                 int port) {
    return DBOpen(slot, host, user, password, database, port, 1);
}

// Accepts the null that a failed DBOpen leaves in the slot, and journals the close even then. The
// pointer comes by value, so the caller's own copy is not cleared and must not be used again.
int DBClose(MYSQL* connection, int journal) {
    if (connection) mysql_close(connection);
    if (journal) Journal("    DBClose - OK", "", 0);
    return 0;
}

int DBCloseLogged(MYSQL* connection) { return DBClose(connection, 1); }

// Collects the columns and the two key lists in one pass and adds the keys at the end. With fields
// A and B both marked "PRIMARY" the text ends in PRIMARY KEY(`A`, `B`), one key over both columns.
// Several "UNIQUE" fields are joined in the same way: their combination must be unique, not each
// one alone.
std::string DBCreateTableSql(const char* table, const TABLE_DESC_TYPE* desc) {
    if (desc->count <= 0) return "";
    std::string columns, primary, unique;
    for (int i = 0; i < desc->count; ++i) {
        const FIELD_DESC_TYPE& field = desc->fields[i];
        if (!columns.empty()) columns += ", ";
        columns += SqlName(field.name) + " " +
                   FieldTypeToSql(TypeLetterToFieldType(field.type), field.width, field.decimals);
        if (KeyIs(field, "PRIMARY")) {
            // Key columns must not hold NULL, so the statement says so for each of them.
            columns += " NOT NULL";
            if (!primary.empty()) primary += ", ";
            primary += SqlName(field.name);
        }
        if (KeyIs(field, "UNIQUE")) {
            if (!unique.empty()) unique += ", ";
            unique += SqlName(field.name);
        }
    }
    std::string statement = "CREATE TABLE IF NOT EXISTS " + SqlName(table) + " (" + columns;
    if (!primary.empty()) statement += ", PRIMARY KEY(" + primary + ")";
    if (!unique.empty()) statement += ", UNIQUE(" + unique + ")";
    return statement + ")";
}

// A table that already exists counts as success and keeps its present columns, even where the
// description differs.
int DBCreateTable(MYSQL* connection, const char* table, const TABLE_DESC_TYPE* desc) {
    std::string statement = DBCreateTableSql(table, desc);
    if (statement.empty()) {
        // Nothing useful could be created: the statement is not sent.
        Journal("*** DBCreateTable error", (std::string("no description of ") + table).c_str(), 0);
        return 1;
    }
    if (Send(connection, statement) != 0) {
        Journal("*** DBCreateTable error", mysql_error(connection), 0);
        return 1;
    }
    Journal("    DBCreateTable - OK", table, 0);
    return 0;
}

int DBTableExists(MYSQL* connection, const char* table) {
    MYSQL_RES* result = mysql_list_tables(connection, table);
    if (!result) return 0;
    my_ulonglong rows = mysql_num_rows(result);
    mysql_free_result(result);
    return rows ? 1 : 0;
}

int DBCreateDatabase(MYSQL* connection, const char* database) {
    std::string statement = "CREATE DATABASE IF NOT EXISTS " + SqlName(database) + " ";
    if (Send(connection, statement) != 0) {
        Journal("*** DBCreateDatabase error", mysql_error(connection), 0);
        return 1;
    }
    Journal("    DBCreateDatabase - OK", database, 0);
    return 0;
}

// Returns 1 on success and 0 on failure, the reverse of DBCreateDatabase.
int DBUseDatabase(MYSQL* connection, const char* database) { return mysql_select_db(connection, database) == 0; }

// Creates the account without any grant; rights on a database come from DBPrivileges.
int DBCreateUser(MYSQL* connection, const char* host, const char* user, const char* password) {
    std::string statement =
        "CREATE USER " + Account(connection, user, host) + " IDENTIFIED BY " + SqlQuote(connection, password);
    return AccountStatement(connection, statement, "*** DBCreateUser error", "    DBCreateUser - OK", user);
}

// Two statements are needed, as RENAME USER cannot set a password. ALTER USER names the account by
// its new user and host because the rename has already taken effect. The success line carries the
// old user name.
int DBNewID(MYSQL* connection, const char* oldUser, const char* oldHost, const char* newUser,
            const char* newPassword, const char* newHost) {
    std::string rename =
        "RENAME USER " + Account(connection, oldUser, oldHost) + " TO " + Account(connection, newUser, newHost);
    if (Send(connection, rename) != 0) {
        Journal("*** DBNewID error", mysql_error(connection), 0);
        return 1;
    }
    std::string alter =
        "ALTER USER " + Account(connection, newUser, newHost) + " IDENTIFIED BY " + SqlQuote(connection, newPassword);
    return AccountStatement(connection, alter, "*** DBNewID error", "    DBNewID - OK", oldUser);
}

int DBDeleteUser(MYSQL* connection, const char* user, const char* host) {
    // Like a delete of no row, an account that is not there is no failure.
    std::string statement = "DROP USER IF EXISTS " + Account(connection, user, host);
    return AccountStatement(connection, statement, "*** DBDeleteUser error", "    DBDeleteUser - OK", user);
}

// An account is a pair of user and host, so one user name may stand for several accounts. The
// hosts are looked up first and each pair is dropped by itself. A user with no account at all
// gives 0, as there is nothing to drop.
int DBDeleteUserAllHosts(MYSQL* connection, const char* user) {
    std::string query = "SELECT host FROM mysql.user WHERE user=" + SqlQuote(connection, user);
    if (Send(connection, query) != 0) {
        Journal("*** DBDeleteUser error", mysql_error(connection), 0);
        return 1;
    }
    // The hosts are copied out and the result freed before the first DROP, since the row pointers
    // do not outlive the result.
    std::vector<std::string> hosts;
    if (MYSQL_RES* result = mysql_store_result(connection)) {
        while (MYSQL_ROW row = mysql_fetch_row(result)) {
            unsigned long* lengths = mysql_fetch_lengths(result);
            hosts.emplace_back(row[0] ? std::string(row[0], lengths[0]) : std::string());
        }
        mysql_free_result(result);
    }
    // The first refused DROP ends the work with 1; accounts dropped before it stay dropped.
    for (const std::string& host : hosts) {
        if (Send(connection, "DROP USER " + Account(connection, user, host.c_str())) != 0) {
            Journal("*** DBDeleteUser error", mysql_error(connection), 0);
            return 1;
        }
    }
    Send(connection, "FLUSH PRIVILEGES");
    Journal("    DBDeleteUser - OK", user, 0);
    return 0;
}

int DBUserExists(MYSQL* connection, const char* user, const char* host) {
    return HasRows(connection, "SELECT user FROM mysql.user WHERE user=" + SqlQuote(connection, user) +
                                   " AND host=" + SqlQuote(connection, host));
}

// The privileges go into the statement as they stand, since they are SQL keywords and not a value.
// The text must therefore be a valid list such as kStandardPrivileges. The grant covers every
// table of the one database.
int DBPrivileges(MYSQL* connection, const char* host, const char* database, const char* user,
                 const char* privileges) {
    std::string statement = std::string("GRANT ") + privileges + " ON " + SqlName(database) + ".* TO " +
                            Account(connection, user, host);
    return AccountStatement(connection, statement, "*** DBPrivileges error", "    DBPrivileges - OK", user);
}

int DBStandardPrivileges(MYSQL* connection, const char* host, const char* database, const char* user) {
    return DBPrivileges(connection, host, database, user, kStandardPrivileges);
}

// Both sides are put in upper case, so "Private" and "PRIVATE" count as the same database name.
// User and host are compared without this step.
int DBUserHasDatabase(MYSQL* connection, const char* user, const char* host, const char* database) {
    return HasRows(connection, "SELECT user FROM mysql.db WHERE user=" + SqlQuote(connection, user) +
                                   " AND host=" + SqlQuote(connection, host) +
                                   " AND upper(db)=upper(" + SqlQuote(connection, database) + ")");
}

// The caller's condition is placed behind WHERE unchanged, so values in it must already be quoted.
// The count is set to 0 first and stays so when the statement fails.
int DBDeleteWhere(MYSQL* connection, const char* table, const char* condition, int* count) {
    *count = 0;
    std::string statement = "DELETE FROM " + SqlName(table) + " WHERE " + condition;
    int result = Send(connection, statement);
    if (result != 0) {
        Journal("*** DBDeleteWhere error", mysql_error(connection), 0);
        return result;
    }
    *count = static_cast<int>(static_cast<unsigned int>(mysql_affected_rows(connection)));
    char detail[300];
    std::snprintf(detail, sizeof detail, "%d record(s) from %s", *count, table);
    Journal("    DBDelete... - OK - deleted ", detail, 0);
    return 0;
}

// Returns 1 when a row was read and 0 otherwise. On 0 the value is left untouched, so the caller
// must check the result or set a default beforehand.
int DBSelectInt(MYSQL* connection, const char* query, int* value) {
    if (mysql_real_query(connection, query, std::strlen(query)) != 0) {
        Journal("*** DBSelectInt error", mysql_error(connection), 0);
        return 0;
    }
    MYSQL_RES* result = mysql_store_result(connection);
    // Only the first column of the first row is used; further rows are ignored.
    MYSQL_ROW row = result ? mysql_fetch_row(result) : nullptr;
    if (!row) {
        if (result) mysql_free_result(result);
        Journal("    DBSelectInt - OK but nothing found", query, 0);
        return 0;
    }
    unsigned long* lengths = mysql_fetch_lengths(result);
    // An SQL NULL (MAX over an empty table) counts as 0.
    std::string text = row[0] ? std::string(row[0], lengths[0]) : std::string();
    *value = static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
    // The row's text was copied and converted above, because freeing the result also frees the
    // row.
    mysql_free_result(result);
    char detail[64];
    std::snprintf(detail, sizeof detail, "int: %d", *value);
    Journal("    DBSelectInt - OK - found ", detail, 0);
    return 1;
}

// Counts the rows the query returns and does not read their contents. A SELECT COUNT(*) therefore
// gives 1 whatever the count is; DBSelectInt is the one that reads the number.
int DBSelectNr(MYSQL* connection, const char* query) {
    if (mysql_real_query(connection, query, std::strlen(query)) != 0) {
        Journal("*** DBSelectInt error", mysql_error(connection), 0);
        return 0;
    }
    MYSQL_RES* result = mysql_store_result(connection);
    // A statement that yields no result set ends here with 0 and without a journal line.
    if (!result) return 0;
    int rows = static_cast<int>(static_cast<unsigned int>(mysql_num_rows(result)));
    mysql_free_result(result);
    char detail[32];
    std::snprintf(detail, sizeof detail, "%d", rows);
    Journal("    DBSelectNr - OK - found ", detail, 0);
    return rows;
}
