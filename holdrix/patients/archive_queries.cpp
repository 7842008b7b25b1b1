// Archive queries (see archive_queries.h).
#include "holdrix/patients/archive_queries.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "holdrix/patients/archive_upload.h"
#include "holdrix/patients/db_access.h"
#include "holdrix/patients/db_journal.h"
#include "holdrix/patients/db_setup.h"
#include "holdrix/patients/db_text.h"
#include "holdrix/patients/sql_literal.h"
#include "holdrix/patients/table_desc.h"
#include "platform/kernel/paths.h"

namespace {

// Reads the archive database: the list of examinations, the admission table of one row, and a
// recording put together from its chunks. Each of the three queries opens its own connection,
// builds its SQL, has SelectRec return an allocated record array and closes the connection again,
// with START and STOP banners in the journal around it. GetArchRecord skips the large admission
// column, and GetArchIhTab fetches it later by the row's key. Those two use the private database
// through OpenHidden, while GetArchXFile goes to the public one. The list belongs to the filter
// until FreeArchFilter releases it.
constexpr const char* kIhTabColumn = "DB_IH_TAB";

void JournalBanner(const char* title, const char* mark) {
    Journal("--- -----------------", "", 0);
    Journal(title, mark, 0);
    Journal("--- -----------------", "", 0);
}

// Closes the journal block that a START banner opened, with the result code on a line of its own.
void JournalStop(const char* title, int result) {
    JournalBanner(title, "<STOP>");
    std::string line = "--- result:" + std::to_string(result);
    Journal(line.c_str(), "", 0);
    Journal("--- -----------------", "", 0);
}

// The private database of this station and the description of its HIDDEN table; false
// (journalled under `title`) when the server is not reached.
bool OpenHidden(const char* title, MYSQL** connection, TABLE_DESC_TYPE* desc) {
    const DB_CONN_SETTINGS& s = DbSettings;
    if (DBOpenLogged(connection, s.privateHost, s.user.c_str(), s.password.c_str(), s.privateDatabase.c_str(),
                     s.port) != 0) {
        // The STOP entry is written here, so callers return at once and must not journal a second
        // one.
        JournalStop(title, kDbNotReachable);
        return false;
    }
    ReadTableDesc("HIDDEN", desc);
    return true;
}

void SetPercent(std::atomic<std::int16_t>* percent, int value) {
    if (percent) percent->store(value);
}

}  // namespace

// Fields count as in a calendar (month 1 to 12, full year). mktime carries impossible days over,
// so 31 April becomes 1 May. A failure or a time before 1970 gives 0, which BuildTimeWhere takes
// as an open end.
std::uint32_t LocalSecondsOf(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // A negative value leaves it to the library to find out whether daylight saving applied on
    // that date.
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    return t < 0 ? 0 : static_cast<std::uint32_t>(t);
}

// Gives 14 digits in local time: 5 March 2024, 07:08:09 becomes 20240305070809. The digits run
// from year to second, so comparing stamps as numbers also compares the times.
void LocalStamp(std::uint32_t seconds, char* out) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[80];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    CopyN(out, text, 14);
}

// Zero stands for an open end, and two zeros give no time condition. The column and the extra
// condition go into the SQL as they are, so values inside them must already be quoted.
int BuildTimeWhere(const char* column, std::uint32_t timeFrom, std::uint32_t timeTo, const char* extra,
                   std::string* out) {
    char from[16], to[16];
    LocalStamp(timeFrom, from);
    LocalStamp(timeTo, to);
    const std::string c = column;
    std::string condition;
    // The one-sided cases have to be tested first. With timeTo at 0, the later test timeFrom >
    // timeTo would also hold and build a BETWEEN reaching down to the 1970 stamp. A reversed range
    // is turned round, since BETWEEN needs the lower bound first.
    if (timeFrom && !timeTo) condition = c + " >= " + from;
    else if (!timeFrom && timeTo) condition = c + " <= " + to;
    else if (timeFrom && timeFrom == timeTo) condition = c + " = " + from;
    else if (timeFrom > timeTo) condition = "(" + c + " BETWEEN " + to + " AND " + from + ")";
    else if (timeFrom < timeTo) condition = "(" + c + " BETWEEN " + from + " AND " + to + ")";
    const std::string more = extra ? extra : "";
    *out = (!condition.empty() || !more.empty()) ? " WHERE " : "";
    *out += condition;
    if (!condition.empty() && !more.empty()) *out += " AND ";
    *out += more;
    // The length is 0 exactly when there is neither a time condition nor an extra one.
    return static_cast<int>(out->size());
}

// Only the list and its count are reset; the search fields stay. Clearing the pointer makes a
// second call harmless.
void FreeArchFilter(ARCH_FILTER_TYPE* filter) {
    if (filter->records) FreeRecArray(filter->records, filter->found);
    filter->records = nullptr;
    filter->found = 0;
}

int GetArchRecord(ARCH_FILTER_TYPE* filter) {
    JournalOpenDay();
    JournalBanner("--- GetArchRecord ---", "<START>");
    const DB_CONN_SETTINGS& s = DbSettings;
    MYSQL* connection = nullptr;
    int result = 0;
    // An earlier list is not released here, so a filter used before must go through FreeArchFilter
    // first.
    filter->records = nullptr;
    filter->found = 0;
    TABLE_DESC_TYPE desc;
    if (!OpenHidden("--- GetArchRecord ---", &connection, &desc)) return kDbNotReachable;
    // The list leaves out the admission table (6,103 bytes a row, read back by
    // GetArchIhTab for the one row chosen); the columns keep the description's order.
    TABLE_DESC_TYPE listDesc{};
    std::string columns;
    for (int i = 0; i < desc.count; ++i) {
        if (std::strcmp(desc.fields[i].name, kIhTabColumn) == 0) continue;
        // The same pass fills listDesc and the column text, so entry n of the description matches
        // column n of the answer that SelectRec reads.
        listDesc.fields[listDesc.count++] = desc.fields[i];
        if (!columns.empty()) columns += ',';
        columns += SqlName(desc.fields[i].name);
    }
    if (columns.empty()) columns = "*";
    const char* order = filter->byTime ? "ORDER BY DB_T_CODE DESC" : "ORDER BY DB_ID_NAME2 ASC";
    // The limit applies after sorting, so byTime also decides which rows survive: the newest ones,
    // or the first by name.
    std::string limit = filter->mostRows > 0 ? "LIMIT " + std::to_string(filter->mostRows) : "";
    std::string condition = "DB_S_CODE=" + SqlQuote(connection, s.stationCode);
    char prefix[41];
    CopyN(prefix, filter->namePrefix, 40);
    if (prefix[0]) {
        // Converted before quoting, so that the escaping works on the bytes that are really sent.
        std::string text = DBUseUtf8 ? AnsiToUtf8(prefix) : std::string(prefix);
        // A position of 1 means that the name begins with the prefix. Unlike LIKE, this takes %
        // and _ in the typed text as plain characters, and UPPER on both sides ignores case.
        condition += " AND INSTR(UPPER(DB_ID_NAME2),UPPER(" + SqlQuote(connection, text) + "))=1";
    }
    std::string where;
    BuildTimeWhere("DB_T_CODE", filter->timeFrom, filter->timeTo, condition.c_str(), &where);
    std::string query = "SELECT ";
    query += columns + " FROM HIDDEN " + where + " " + order + " " + limit;
    int count = 0;
    HIDDEN_REC_TYPE* records = nullptr;
    if (SelectRec(connection, query.c_str(), &records, &listDesc, filter->mostRows, &count) != 0 || !records) {
        if (records) FreeRecArray(records, count);
        result = kDbReadFailed;
    } else {
        // Ownership of the array passes to the filter.
        filter->records = records;
        filter->found = count;
    }
    DBCloseLogged(connection);
    JournalStop("--- GetArchRecord ---", result);
    return result;
}

int GetArchIhTab(HIDDEN_REC_TYPE* row) {
    JournalOpenDay();
    JournalBanner("--- GetArchIhTab ---", "<START>");
    // The old blob goes first, so every failure below leaves the row with an empty one rather than
    // a stale one.
    std::free(row->DB_IH_TAB.bytes);
    row->DB_IH_TAB = DB_BLOB_TYPE{};
    MYSQL* connection = nullptr;
    TABLE_DESC_TYPE desc;
    if (!OpenHidden("--- GetArchIhTab ---", &connection, &desc)) return kDbNotReachable;
    TABLE_DESC_TYPE blobDesc{};
    int index = 0;
    int result = kDbReadFailed;
    // The result starts as a failure, so a description without this column needs no branch of its
    // own.
    if (FindDescField(&desc, kIhTabColumn, &index)) {
        blobDesc.fields[blobDesc.count++] = desc.fields[index];
        std::string p, t, sc;
        KeyLiterals(connection, &desc, row->key, &p, &t, &sc);
        std::string query = "SELECT ";
        query += SqlName(kIhTabColumn);
        query += " FROM HIDDEN WHERE DB_P_CODE=" + p + " AND DB_T_CODE=" + t + " AND DB_S_CODE=" + sc;
        HIDDEN_REC_TYPE* found = nullptr;
        int count = 0;
        if (SelectRec(connection, query.c_str(), &found, &blobDesc, 1, &count) == 0 && found && count == 1) {
            // The bytes move to the row. The source is emptied so that freeing the found array
            // cannot release what the row now owns.
            row->DB_IH_TAB = found[0].DB_IH_TAB;
            found[0].DB_IH_TAB = DB_BLOB_TYPE{};
            result = 0;
        }
        if (found) FreeRecArray(found, count);
    }
    DBCloseLogged(connection);
    JournalStop("--- GetArchIhTab ---", result);
    return result;
}

int GetArchXFile(const DB_KEY_HEAD& key, const char* folder, char* nameOut, std::size_t nameSize,
                 std::atomic<std::int16_t>* percent, const std::atomic<int>* cancel) {
    // Cleared before connecting, so an early failure leaves an empty name.
    if (nameOut && nameSize) nameOut[0] = 0;
    JournalOpenDay();
    JournalBanner("--- GetArchXFile ----", "<START>");
    const DB_CONN_SETTINGS& s = DbSettings;
    MYSQL* connection = nullptr;
    if (DBOpenLogged(&connection, s.publicHost, s.user.c_str(), s.password.c_str(), s.publicDatabase, s.port) != 0) {
        JournalStop("--- GetArchXFile ----", kDbNotReachable);
        return kDbNotReachable;
    }
    TABLE_DESC_TYPE desc;
    ReadTableDesc("XFILE", &desc);
    std::string p, t, sc;
    KeyLiterals(connection, &desc, key, &p, &t, &sc);
    // The statement ends open; each request appends the byte offset wanted. The first asks for 0
    // and, after a chunk of 65536 bytes, the next asks for 65536.
    const std::string select = "SELECT * FROM XFILE WHERE DB_P_CODE=" + p + " AND DB_T_CODE=" + t +
                               " AND DB_S_CODE=" + sc + " AND DB_X_SEEK=";
    SetPercent(percent, 0);

    int result = kDbReadFailed;
    XFILE_REC_TYPE* rows = nullptr;
    int count = 0;
    std::string target, temporary;
    std::FILE* file = nullptr;
    long long written = 0, length = 0;
    // The chunk at offset 0 also supplies the file name and the total length for the whole
    // transfer.
    if (SelectRec(connection, (select + "0").c_str(), &rows, &desc, 1, &count) == 0 && rows && count == 1) {
        length = rows[0].DB_X_FLENGTH;
        // Only the name: a stored name never leads out of the target folder.
        std::string name = rows[0].DB_X_FNAME;
        std::size_t slash = name.find_last_of("\\/:");
        if (slash != std::string::npos) name = name.substr(slash + 1);
        if (name.empty() || name == "." || name == "..") name = "archive.x00";
        // The name is handed out before anything is written, so callers must judge success by the
        // return value, not by the name.
        if (nameOut && nameSize) CopyN(nameOut, name.c_str(), nameSize - 1);
        std::string dir = folder ? folder : "";
        if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '\\';
        target = dir + name;
        temporary = target + ".part";
        long long firstLength = rows[0].DB_X_LENGTH;
        // The step count is estimated from the first chunk. For 1,000,000 bytes in chunks of
        // 300,000 it is 3, so each step is 33.3 percent; the fourth chunk would reach 133, and the
        // display is held at 100.
        long long steps = firstLength > 0 ? length / firstLength : 0;
        double step = 100.0 / static_cast<double>(steps > 0 ? steps : 1);
        Journal("... GetArchXFile ", ("file length: " + std::to_string(length)).c_str(), 0);
        file = std::fopen(plat::NativePath(temporary).c_str(), "wb");
        if (!file) {
            Journal("*** GetArchXFile error", ("File open error: " + target).c_str(), 1);
        } else {
            double progress = 0;
            bool failed = false;
            while (rows && count == 1) {
                // This refers into the fetched array and must not be used once FreeRecArray has
                // run below.
                const XFILE_REC_TYPE& row = rows[0];
                // Each chunk must start where the last one ended and carry its bytes.
                if (row.DB_X_SEEK != written || row.DB_X_LENGTH <= 0 ||
                    row.DB_X_FILE.count != static_cast<std::uint32_t>(row.DB_X_LENGTH) || !row.DB_X_FILE.bytes ||
                    std::fwrite(row.DB_X_FILE.bytes, 1, row.DB_X_FILE.count, file) != row.DB_X_FILE.count) {
                    failed = true;
                    break;
                }
                // Lengths of zero or less were refused above, so the offset grows with each pass
                // and the loop cannot ask for the same chunk forever.
                written += row.DB_X_LENGTH;
                char detail[80];
                std::snprintf(detail, sizeof detail, "read: %lld (%d%%)", written, static_cast<int>(progress));
                Journal("... GetArchXFile ", detail, 0);
                progress += step;
                SetPercent(percent, progress > 100 ? 100 : static_cast<int>(progress));
                FreeRecArray(rows, count);
                // Cleared so that the release after the loop does not free the same array twice.
                rows = nullptr;
                count = 0;
                // Cancelling takes effect between chunks; a query already running is waited for.
                if (written >= length || (cancel && cancel->load())) break;
                // An offset without a row is no error here: the loop ends with count 0, and the
                // comparison of lengths below turns it into a failure.
                if (SelectRec(connection, (select + std::to_string(written)).c_str(), &rows, &desc, 1, &count) != 0) {
                    failed = true;
                    break;
                }
            }
            // Closing flushes the buffered bytes, so a full disk may show only here. It also has
            // to come before the rename, because Windows does not rename a file held open this
            // way.
            if (std::fclose(file) != 0) failed = true;
            file = nullptr;
            if (!failed && !(cancel && cancel->load()) && written == length) {
                // The final name appears only once all bytes are in place.
                if (std::rename(plat::NativePath(temporary).c_str(), plat::NativePath(target).c_str()) == 0)
                    result = 0;
            } else if (written != length) {
                Journal("*** GetArchXFile error",
                        ("written " + std::to_string(written) + " of " + std::to_string(length) + " bytes").c_str(), 0);
            }
            if (result != 0) std::remove(plat::NativePath(temporary).c_str());
        }
    }
    // Leaving the loop on a refused chunk still holds its array.
    if (rows) FreeRecArray(rows, count);
    DBCloseLogged(connection);
    JournalStop("--- GetArchXFile ----", result);
    return result;
}
