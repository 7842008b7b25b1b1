// hx-db: the archive database's settings and set-up from the command line.
//   hx-db [--runtime DIR] config [--password-file FILE] KEY=VALUE...
//                                               sets keys of params/archive.ini ([ArchiveDB]);
//                                               a password "-" is read from standard input
//   hx-db [--runtime DIR] setup                 FirstOfAll with set-up flag 1, prints result=N
//   hx-db [--runtime DIR] check                 FirstOfAll with set-up flag 0, prints result=N
//   hx-db [--runtime DIR] tables                the tables of both databases and their rows
//   hx-db [--runtime DIR] dump TABLE            the rows of a table (blobs as length and CRC-32)
// DIR is the runtime tree (the program's working folder is DIR/RELEASE); without it the
// current folder is the working folder. Message boxes are answered OK and echoed on stderr.
#include <zlib.h>

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "holdrix/patients/archive_settings.h"
#include "holdrix/patients/db_access.h"
#include "holdrix/patients/db_journal.h"
#include "holdrix/patients/db_setup.h"
#include "holdrix/patients/sql_literal.h"
#include "tools/tool_exit.h"
#include "tools/tool_options.h"

namespace {

// This one object is printed by Usage() and also handed to RunTool in main, so a new command or
// key has to be added to this text as well as to ToolMain.
const ToolUsage kUsage = {"usage: hx-db [--runtime DIR] config [--password-file FILE] KEY=VALUE... | setup | check | tables"
                          " | dump TABLE\n"
                          "keys: Station PrivateHost PublicHost Port UserBase PasswordBase AdminUser AdminPassword\n"
                          "      PrivateDB PublicDB ChunkSize\n"
                          "A command line is visible to every account on this machine (and kept in the shell's\n"
                          "history): give a password as PasswordBase=- or AdminPassword=- to read it from standard\n"
                          "input (one line each, in the order given), or in FILE with --password-file (lines\n"
                          "PasswordBase=... and AdminPassword=...), never on the command line itself.",
                          "Sets the archive database's settings, sets it up, checks it and dumps its tables."};

int Usage() {
    return UsageError(kUsage);
}

// 1 is the value of IDOK on Windows, so a caller goes on as if a person had pressed OK. The text
// goes to stderr to keep result=N and the table output on stdout free of it.
int EchoBox(const char* text, const char* caption) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    return 1;
}

// The format and the arguments are matched by position only, and station is a long (%ld) while
// port and chunkSize are int (%d). A new field needs its place in both lists.
void PrintSettings(const ARCHIVE_SETTINGS& s) {
    // Shows only whether a password is there. It returns string literals, so the pointers stay
    // valid for the printf after the lambda has returned.
    auto secret = [](const std::string& p) { return p.empty() ? "(empty)" : "(set)"; };
    std::printf("Station=%ld\nPrivateHost=%s\nPublicHost=%s\nPort=%d\nUserBase=%s\nPasswordBase=%s\nAdminUser=%s\n"
                "AdminPassword=%s\nPrivateDB=%s\nPublicDB=%s\nChunkSize=%d\n",
                s.station, s.privateHost.c_str(), s.publicHost.c_str(), s.port, s.userBase.c_str(),
                secret(s.passwordBase), s.adminUser.c_str(), secret(s.adminPassword), s.privateDB.c_str(),
                s.publicDB.c_str(), s.chunkSize);
}

// Opens one of the two databases as the station's user, texts as UTF-8 for the terminal.
MYSQL* OpenDatabase(bool isPrivate) {
    // The connection data come from the global DbSettings and not from the ARCHIVE_SETTINGS that
    // ToolMain reads. ToolMain therefore calls ArchiveFirstOfAll before Tables or Dump, and
    // nothing in this program file fills DbSettings itself.
    const DB_CONN_SETTINGS& s = DbSettings;
    MYSQL* connection = nullptr;
    const char* host = isPrivate ? s.privateHost : s.publicHost;
    const char* database = isPrivate ? s.privateDatabase.c_str() : s.publicDatabase;
    // A result other than 0 means no connection; the callers test for nullptr and end with exit
    // code 1. A connection that is returned belongs to the caller, who closes it with
    // DBCloseLogged.
    if (DBOpenLogged(&connection, host, s.user.c_str(), s.password.c_str(), database, s.port) != 0) return nullptr;
    mysql_set_character_set(connection, "utf8mb4");
    return connection;
}

// Collects the first column of each row as text, an SQL NULL as the word NULL. A failed query
// gives an empty list, the same as a query without rows, so a caller can tell the two apart only
// where a row is certain, as with COUNT(*).
std::vector<std::string> Column(MYSQL* connection, const std::string& query) {
    std::vector<std::string> values;
    if (mysql_query(connection, query.c_str()) != 0) return values;
    // Fetches the whole result to the client and frees it before returning, which leaves the
    // connection ready for the next query. Tables depends on this when it counts rows on the
    // connection that listed the tables.
    if (MYSQL_RES* result = mysql_store_result(connection)) {
        while (MYSQL_ROW row = mysql_fetch_row(result)) values.emplace_back(row[0] ? row[0] : "NULL");
        mysql_free_result(result);
    }
    return values;
}

// Lists the private database first, then the public one, with one connection open at a time. If
// either can't be opened the command ends with 1, and lines already printed for the first one
// stay.
int Tables() {
    for (bool isPrivate : {true, false}) {
        MYSQL* connection = OpenDatabase(isPrivate);
        if (!connection) return 1;
        const std::string database = isPrivate ? DbSettings.privateDatabase : DbSettings.publicDatabase;
        for (const std::string& table : Column(connection, "SHOW TABLES")) {
            std::vector<std::string> rows = Column(connection, "SELECT COUNT(*) FROM " + SqlName(table));
            // COUNT(*) gives exactly one row when it succeeds, so an empty list means that the
            // query failed. That table is shown with "?" and the listing goes on.
            std::printf("%s.%s %s\n", database.c_str(), table.c_str(), rows.empty() ? "?" : rows[0].c_str());
        }
        DBCloseLogged(connection);
    }
    return 0;
}

// MySQL reports TEXT columns with the same type codes as BLOB columns; only character set 63
// (binary) tells them apart. Without that test long texts would be shown as a length and a
// checksum.
bool IsBlob(const MYSQL_FIELD& field) {
    return field.charsetnr == 63 && (field.type == MYSQL_TYPE_BLOB || field.type == MYSQL_TYPE_MEDIUM_BLOB ||
                                     field.type == MYSQL_TYPE_LONG_BLOB || field.type == MYSQL_TYPE_TINY_BLOB);
}

// Only the exact name HIDDEN, in capitals, selects the private database; each other name is looked
// up in the public one. Every return after a successful open has to close the connection.
int Dump(const std::string& table) {
    MYSQL* connection = OpenDatabase(table == "HIDDEN");
    if (!connection) return 1;
    std::string query = "SELECT * FROM " + SqlName(table);
    // A table that doesn't exist is noticed here. The error text is read from the connection, so
    // it must be printed before the connection is closed.
    if (mysql_real_query(connection, query.data(), query.size()) != 0) {
        std::fprintf(stderr, "hx-db: %s\n", mysql_error(connection));
        DBCloseLogged(connection);
        return 1;
    }
    MYSQL_RES* result = mysql_store_result(connection);
    // A SELECT has a result set even when the table is empty, so a null result here is a failed
    // transfer and not a table without rows.
    if (!result) {
        std::fprintf(stderr, "hx-db: %s\n", mysql_error(connection));
        DBCloseLogged(connection);
        return 1;
    }
    unsigned int columns = mysql_num_fields(result);
    MYSQL_FIELD* fields = mysql_fetch_fields(result);
    for (unsigned int i = 0; i < columns; ++i) std::printf("%s%s", i ? "\t" : "", fields[i].name);
    std::printf("\n");
    unsigned long long rows = 0;
    while (MYSQL_ROW row = mysql_fetch_row(result)) {
        // The lengths hold for the row fetched last and must be asked for again after each fetch.
        // They are needed because a value may contain zero bytes, where strlen would stop early.
        unsigned long* lengths = mysql_fetch_lengths(result);
        for (unsigned int i = 0; i < columns; ++i) {
            if (i) std::printf("\t");
            // Tested before anything reads the value: an SQL NULL arrives as a null pointer, and
            // its length of 0 would look like that of an empty string.
            if (!row[i]) {
                std::printf("NULL");
            } else if (IsBlob(fields[i])) {
                // 0 is the starting value zlib expects for a new checksum, so equal blobs give
                // equal numbers in any dump. An empty blob prints as 0 bytes crc32=00000000.
                unsigned long crc = crc32(0L, reinterpret_cast<const Bytef*>(row[i]), static_cast<uInt>(lengths[i]));
                std::printf("%lu bytes crc32=%08lx", lengths[i], crc);
            } else {
                // Written by length and unchanged, so a tab or line break inside a text also
                // appears in the output as it is.
                std::fwrite(row[i], 1, lengths[i], stdout);
            }
        }
        std::printf("\n");
        ++rows;
    }
    mysql_free_result(result);
    DBCloseLogged(connection);
    std::printf("%llu row(s)\n", rows);
    return 0;
}

// The position of the first control character of a value (a line break would start a second
// setting in the file), or npos.
std::size_t ControlCharacterAt(const std::string& value) {
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Where plain char is signed, bytes from 0x80 up would be negative and so below 0x20;
        // without the conversion each UTF-8 letter beyond ASCII would count as a control
        // character.
        const auto c = static_cast<unsigned char>(value[i]);
        if (c < 0x20 || c == 0x7F) return i;
    }
    return std::string::npos;
}

// A setting as it can be shown on the terminal: control characters as \xNN, a password's
// value not at all.
std::string Printable(const std::string& pair) {
    // Without a "=" find gives npos and the whole text is the key, so a bare PasswordBase also
    // comes out as "PasswordBase=...".
    std::string key = pair.substr(0, pair.find('='));
    if (strcasecmp(key.c_str(), "PasswordBase") == 0 || strcasecmp(key.c_str(), "AdminPassword") == 0)
        return key + "=...";
    std::string out;
    for (const char c : pair) {
        // The longest result is four characters and the ending zero; a line feed, for example,
        // becomes \x0A.
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
        out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? std::string(hex) : std::string(1, c);
    }
    return out;
}

// One line of standard input (without its line end) for `key`; false after a message when
// there is none.
bool ReadSecretLine(const std::string& key, std::string* value) {
    value->clear();
    // An int and not a char, so that EOF stays different from the byte 0xFF.
    int c = 0;
    while ((c = std::getchar()) != EOF && c != '\n') value->push_back(static_cast<char>(c));
    // Only an end of input before the first character is refused. An empty line gives an empty
    // password and true, and a last line without a line end is accepted.
    if (c == EOF && value->empty()) {
        std::fprintf(stderr, "hx-db: %s=- reads the password from standard input, which gave no line; nothing was written\n",
                     key.c_str());
        return false;
    }
    // Input with CR LF line ends would otherwise leave a carriage return in the password, which
    // ToolMain then refuses as a control character.
    if (!value->empty() && value->back() == '\r') value->pop_back();
    return true;
}

// The password settings of FILE: lines PasswordBase=... and AdminPassword=... (empty lines
// and a last line end left out); false after a message.
bool PasswordFileSettings(const std::string& file, std::vector<std::string>* pairs) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) {
        std::fprintf(stderr, "hx-db: the password file %s can't be read: %s; nothing was written\n", file.c_str(),
                     std::strerror(errno));
        return false;
    }
    std::string text;
    char block[4096];
    // Reads blocks of 4096 bytes until the end of the file or until 1 MiB is held, which is 256
    // full blocks.
    std::size_t n = 0;
    while (text.size() < (1u << 20) && (n = std::fread(block, 1, sizeof block, in)) > 0) text.append(block, n);
    std::fclose(in);
    std::size_t at = 0;
    while (at < text.size()) {
        // A last line without a line end runs to the end of the text. For "A=1\n" end is 3 and at
        // becomes 4, the size, so the loop stops without an extra empty line.
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const std::string key = line.substr(0, line.find('='));
        if (line.find('=') == std::string::npos ||
            (strcasecmp(key.c_str(), "PasswordBase") != 0 && strcasecmp(key.c_str(), "AdminPassword") != 0)) {
            std::fprintf(stderr, "hx-db: the password file %s holds \"%s\", not PasswordBase=... or AdminPassword=...; "
                                 "nothing was written\n", file.c_str(), Printable(key).c_str());
            return false;
        }
        // The line is kept whole and goes through the same checks in ToolMain as a pair from the
        // command line. A value of "-" in the file is thus also read from standard input.
        pairs->push_back(line);
    }
    return true;
}

}  // namespace

static int ToolMain(int argc, char** argv) {
    SetDbMessageBox(EchoBox);
    int arg = 1;
    std::string workingDir = ".";
    // Accepted only as the first argument. It moves arg to 3, and the messages below take arg == 1
    // as the sign that no folder was given.
    if (arg + 1 < argc && std::strcmp(argv[arg], "--runtime") == 0) {
        workingDir = std::string(argv[arg + 1]) + "/RELEASE";
        arg += 2;
    }
    if (arg >= argc) return Usage();
    // Without its tree every command would work on defaults and fail for another reason.
    std::string missing = workingDir, why = "is missing";
    for (const std::string& folder : {workingDir, workingDir + "/../params"}) {
        std::error_code error;
        missing = folder;
        // This overload reports through the error code and doesn't throw. The loop leaves at the
        // first folder that fails, with its name in missing; an empty missing means that both were
        // found.
        if (std::filesystem::is_directory(folder, error)) missing.clear();
        else if (error && error != std::errc::no_such_file_or_directory) why = "can't be read (" + error.message() + ")";
        if (!missing.empty()) break;
    }
    if (!missing.empty()) {
        if (arg == 1)
            std::fprintf(stderr, "hx-db: the current folder is no runtime tree's RELEASE folder: %s %s (or give --runtime DIR)\n",
                         missing.c_str(), why.c_str());
        else
            std::fprintf(stderr, "hx-db: %s is no runtime tree: %s %s\n", argv[2], missing.c_str(), why.c_str());
        return 1;
    }
    const std::string command = argv[arg++];
    const std::string ini = workingDir + "/../params/archive.ini";
    // Read before the command is looked at: config changes these values and writes them all back,
    // so keys that aren't named keep what they had.
    ARCHIVE_SETTINGS settings = ReadArchiveSettings(ini);

    if (command == "config") {
        std::vector<std::string> pairs;
        if (arg + 1 < argc && std::strcmp(argv[arg], "--password-file") == 0) {
            if (!PasswordFileSettings(argv[arg + 1], &pairs)) return 2;
            arg += 2;
        }
        // Pairs of the password file come first, then those of the command line. All are checked
        // and set in memory, and the file is written once after the last, so one bad pair leaves
        // it untouched.
        for (; arg < argc; ++arg) pairs.push_back(argv[arg]);
        if (pairs.empty()) return Usage();
        std::vector<std::string> given;
        for (std::string pair : pairs) {
            const std::size_t eq = pair.find('=');
            if (eq == std::string::npos) {
                std::fprintf(stderr, "hx-db: bad setting \"%s\"\n", Printable(pair).c_str());
                return 2;
            }
            std::string key = pair.substr(0, eq), value = pair.substr(eq + 1);
            for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // The key is in lower case by now, so Port and port count as the same. This also
            // catches a password given both in the file and on the command line.
            if (std::find(given.begin(), given.end(), key) != given.end()) {
                std::fprintf(stderr, "hx-db: %s is given twice; nothing was written\n", pair.substr(0, eq).c_str());
                return 2;
            }
            // Noted before a "-" is resolved, so a repeated key is refused before it takes a
            // second line from standard input.
            given.push_back(key);
            // A password read from standard input, never shown on the command line.
            if (value == "-" && (key == "passwordbase" || key == "adminpassword") && !ReadSecretLine(pair.substr(0, eq), &value))
                return 2;
            // Comes after the reading from standard input, so passwords are checked too. The
            // message names only the character's code, U+0009 for a tab, and not the value.
            if (const std::size_t bad = ControlCharacterAt(value); bad != std::string::npos) {
                std::fprintf(stderr, "hx-db: the value of %s holds a control character (U+%04X); nothing was written\n",
                             pair.substr(0, eq).c_str(), static_cast<unsigned>(static_cast<unsigned char>(value[bad])));
                return 2;
            }
            if (!SetArchiveSetting(&settings, pair.substr(0, eq), value)) {
                std::fprintf(stderr, "hx-db: bad setting \"%s\"\n", Printable(pair).c_str());
                return 2;
            }
        }
        if (!WriteArchiveSettings(ini, settings)) {
            std::fprintf(stderr, "hx-db: can't write %s\n", ini.c_str());
            return 1;
        }
        PrintSettings(settings);
        return 0;
    }
    // Only config writes a file that is missing or damaged; the rest would work on defaults.
    if (const std::string damage = access(ini.c_str(), F_OK) == 0 ? ArchiveSettingsDamage(ini) : std::string();
        !damage.empty()) {
        // Only a file that exists is examined; an absent one leaves damage empty and the command
        // goes on with the settings as read.
        std::fprintf(stderr, "hx-db: %s\n", damage.c_str());
        return 1;
    }
    if (command == "setup" || command == "check") {
        if (arg != argc) return Usage();
        int result = ArchiveFirstOfAll(settings, workingDir, command == "setup" ? 1 : 0);
        std::printf("result=%d\n", result);
        // Any result other than 0 becomes exit code 1; the number itself is seen only in the
        // result= line.
        return result == 0 ? 0 : 1;
    }
    if (command == "tables" || command == "dump") {
        if (command == "tables" ? arg != argc : arg + 1 != argc) return Usage();
        // Flag 0 is the same call that check makes. Tables and Dump open their connections only
        // after it has returned 0.
        int result = ArchiveFirstOfAll(settings, workingDir, 0);
        if (result != 0) {
            std::printf("result=%d\n", result);
            return 1;
        }
        return command == "tables" ? Tables() : Dump(argv[arg]);
    }
    // An unknown command ends here, but only after the folder and settings file checks, whose
    // messages come first.
    return Usage();
}

int main(int argc, char** argv) { return ToolExitCode(RunTool(argc, argv, kUsage, ToolMain)); }
