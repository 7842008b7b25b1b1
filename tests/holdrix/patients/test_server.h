// The test database server that scripts/testdb started (scripts/test starts one around
// ctest): its port and socket from HOLDRIX_DB_PORT / HOLDRIX_DB_SOCKET, a root connection
// over the socket for looking behind the program's back, and a reset to a fresh server.
//   TestServerPort, TestServerSocket, RootConnect, RootQuery, RootRows, ResetTestServer
#pragma once

#include <gtest/gtest.h>
#include <mysql.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace testsupport {

// 0 when no server was given: the caller fails the test (database tests never skip).
inline int TestServerPort() {
    const char* port = std::getenv("HOLDRIX_DB_PORT");
    return port ? std::atoi(port) : 0;
}

inline std::string TestServerSocket() {
    const char* socket = std::getenv("HOLDRIX_DB_SOCKET");
    return socket ? socket : "";
}

#define REQUIRE_TEST_SERVER()                                                                      \
    ASSERT_NE(testsupport::TestServerPort(), 0)                                                    \
        << "no test database server: run scripts/test, or scripts/testdb start DIR and source DIR/env"

// Root over the server's socket: the set-up renames root of the loopback address, not this one.
inline MYSQL* RootConnect() {
    MYSQL* root = mysql_init(nullptr);
    if (!mysql_real_connect(root, "localhost", "root", "", nullptr, 0, TestServerSocket().c_str(), 0)) {
        ADD_FAILURE() << "root connection: " << mysql_error(root);
        mysql_close(root);
        return nullptr;
    }
    mysql_set_character_set(root, "utf8mb4");
    return root;
}

inline bool RootQuery(MYSQL* root, const std::string& sql) {
    if (mysql_query(root, sql.c_str()) != 0) {
        ADD_FAILURE() << sql << ": " << mysql_error(root);
        return false;
    }
    return true;
}

// Every row of a query, its columns joined by '|' (NULL as "NULL").
inline std::vector<std::string> RootRows(MYSQL* root, const std::string& sql) {
    std::vector<std::string> rows;
    if (!RootQuery(root, sql)) return rows;
    MYSQL_RES* result = mysql_store_result(root);
    if (!result) return rows;
    unsigned int columns = mysql_num_fields(result);
    while (MYSQL_ROW row = mysql_fetch_row(result)) {
        unsigned long* lengths = mysql_fetch_lengths(result);
        std::string line;
        for (unsigned int i = 0; i < columns; ++i) {
            if (i) line += '|';
            line += row[i] ? std::string(row[i], lengths[i]) : "NULL";
        }
        rows.push_back(line);
    }
    mysql_free_result(result);
    return rows;
}

// Back to a fresh server: no database or account of a test, and a password-less root on the
// loopback address, as scripts/testdb leaves it.
inline void ResetTestServer(MYSQL* root) {
    for (const std::string& db : RootRows(root, "SHOW DATABASES"))
        if (db != "mysql" && db != "information_schema" && db != "performance_schema" && db != "sys")
            RootQuery(root, "DROP DATABASE `" + db + "`");
    for (const std::string& account :
         RootRows(root, "SELECT CONCAT('''', user, '''@''', host, '''') FROM mysql.user "
                        "WHERE NOT (user IN ('root', 'mariadb.sys') AND host = 'localhost')"))
        RootQuery(root, "DROP USER " + account);
    RootQuery(root, "CREATE USER 'root'@'127.0.0.1'");
    RootQuery(root, "GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION");
    RootQuery(root, "FLUSH PRIVILEGES");
}

}  // namespace testsupport
