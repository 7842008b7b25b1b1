// SQL text and value conversion (see sql_literal.h).
#include "holdrix/patients/sql_literal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "holdrix/patients/db_journal.h"
#include "holdrix/patients/db_text.h"

// Turns field values into SQL literals and result columns back into field values, led by the type
// letter of a FIELD_DESC_TYPE. ValueToSqlLiteral goes one way through TextOf, NumberText and
// Escape, and DBToObject goes the other. Both look at DBUseUtf8: when it is not 0, 'S' texts are
// converted between ANSI and UTF-8, so it has to suit the table in use. DBUtf8Table finds out what
// a table holds but does not set the flag.
std::atomic<int> DBUseUtf8{0};

int TypeLetterToFieldType(char letter) {
    switch (letter) {
    case 'C': return 254;
    case 'S': return 253;
    case 'N': return 0;
    case 'L': return 250;
    case 'D': return 10;
    case 'T': return 7;
    default: return -1;
    }
}

std::string FieldTypeToSql(int fieldType, int width, int decimals) {
    char text[64];
    switch (fieldType) {
    case 254: return "CHAR(1)";
    case 253: std::snprintf(text, sizeof text, "VARCHAR(%d)", width); return text;
    case 0:
        // Width 8 with 2 decimals gives DEC(8,2), with 0 decimals DEC(8).
        if (decimals)
            std::snprintf(text, sizeof text, "DEC(%d,%d)", width, decimals);
        else
            std::snprintf(text, sizeof text, "DEC(%d)", width);
        return text;
    case 250: return "MEDIUMBLOB";
    case 10: return "DATETIME";
    case 7: return "TIMESTAMP";
    default: return "???";
    }
}

namespace {

// The client library's escaping for the connection's character set; with no connection
// (a statement only built, never sent) the same escapes byte by byte.
std::string Escape(MYSQL* connection, const char* bytes, std::size_t length) {
    // At worst each byte becomes two, and mysql_real_escape_string writes a zero behind them: 3
    // bytes need room for 7.
    std::string escaped(2 * length + 1, '\0');
    if (connection) {
        // The returned length leaves out that zero, so the resize cuts the string to the escaped
        // text alone.
        escaped.resize(mysql_real_escape_string(connection, escaped.data(), bytes, length));
        return escaped;
    }
    escaped.clear();
    for (std::size_t i = 0; i < length; ++i) {
        switch (bytes[i]) {
        case '\0': escaped += "\\0"; break;
        case '\n': escaped += "\\n"; break;
        case '\r': escaped += "\\r"; break;
        case '\032': escaped += "\\Z"; break;
        case '\\':
        case '\'':
        case '"': escaped += '\\'; escaped += bytes[i]; break;
        default: escaped += bytes[i]; break;
        }
    }
    return escaped;
}

std::string TextOf(const DbFieldRef& value) {
    const char* text = static_cast<const char*>(value.data);
    // With a size given, the text may fill its field without a terminator. Size 0 means no known
    // limit, and then the terminator is required.
    std::size_t length = value.size ? strnlen(text, value.size) : std::strlen(text);
    std::string s(text, length);
    return DBUseUtf8 ? AnsiToUtf8(s) : s;
}

std::string NumberText(const FIELD_DESC_TYPE* field, const DbFieldRef& value) {
    char format[32];
    char text[400];
    // The decimals decide how the data is read: none means a 32-bit integer, otherwise a double.
    // DBToObject writes by the same rule, so the field description must match the variable behind
    // it.
    if (field->decimals == 0) {
        // The printf format is itself built first: width 5 and signed gives "%5i", which turns 42
        // into three spaces and "42".
        std::snprintf(format, sizeof format, "%s%d%s", "%", field->width, value.isUnsigned ? "u" : "i");
        if (value.isUnsigned)
            std::snprintf(text, sizeof text, format, *static_cast<const std::uint32_t*>(value.data));
        else
            std::snprintf(text, sizeof text, format, *static_cast<const std::int32_t*>(value.data));
    } else {
        std::snprintf(format, sizeof format, "%s%d.%d%s", "%", field->width, field->decimals, "f");
        std::snprintf(text, sizeof text, format, *static_cast<const double*>(value.data));
    }
    return text;
}

}  // namespace

std::string SqlQuote(MYSQL* connection, const std::string& text) {
    // The quotes are added outside the escaped text, so a quote inside it cannot end the literal:
    // it's becomes 'it\'s'.
    std::string quoted(1, '\'');
    quoted.append(Escape(connection, text.data(), text.size())).append(1, '\'');
    return quoted;
}

std::string SqlName(const std::string& name) {
    std::string quoted = "`";
    for (char c : name) {
        quoted += c;
        // A backtick inside the name is doubled, so that it stands for itself and does not close
        // the name.
        if (c == '`') quoted += '`';
    }
    return quoted + "`";
}

// With out null, nothing is written and the result is an upper bound for the literal's length: a
// 10-byte text gives 2 * 10 + 2 = 22. With out set, the literal is appended to what is there and
// its exact length is returned. Null data gives NULL without quotes, length 4 either way.
std::size_t ValueToSqlLiteral(MYSQL* connection, std::string* out, const FIELD_DESC_TYPE* field,
                              const DbFieldRef& value) {
    std::string body;
    std::size_t bound = 0;
    if (!value.data) {
        if (out) *out += "NULL";
        return 4;
    }
    switch (field->type) {
    case 'C':
        // Escaped as a text: a zero character must not travel raw.
        bound = 2;
        if (out) body = Escape(connection, static_cast<const char*>(value.data), 1);
        break;
    case 'S': {
        std::string text = TextOf(value);
        // Counted after the conversion, since a character can take more bytes in UTF-8 than in
        // ANSI.
        bound = 2 * text.size();
        if (out) body = Escape(connection, text.data(), text.size());
        break;
    }
    case 'N':
        // Formatted even when only the bound is wanted, because the length is not known before;
        // the bound is then exact.
        body = NumberText(field, value);
        bound = body.size();
        break;
    case 'D':
    case 'T': {
        char stamp[32];
        TmToStamp(static_cast<const DATE_TIME_REC*>(value.data), stamp);
        body = stamp;
        bound = body.size();
        break;
    }
    case 'L': {
        const auto* blob = static_cast<const DB_BLOB_TYPE*>(value.data);
        // A count without bytes is written as NULL, while a count of 0 goes on and gives an empty
        // quoted literal.
        if (blob->count > 0 && !blob->bytes) {
            if (out) *out += "NULL";
            return 4;
        }
        bound = 2 * static_cast<std::size_t>(blob->count);
        if (out) body = Escape(connection, reinterpret_cast<const char*>(blob->bytes), blob->count);
        break;
    }
    default:
        bound = 0;
        break;
    }
    if (!out) return bound + 2;
    *out += '\'';
    *out += body;
    *out += '\'';
    return body.size() + 2;
}

void DBToObject(const char* value, unsigned long length, const FIELD_DESC_TYPE* field, const DbFieldRef& destination) {
    // A NULL column leaves the destination untouched, so a caller that reuses a variable must
    // preset it.
    if (!value || !destination.data) return;
    // Copied by length, which gives the number and date parsers below a terminated text.
    std::string text(value, length);
    switch (field->type) {
    case 'C': {
        char* out = static_cast<char*>(destination.data);
        out[0] = length ? value[0] : '\0';
        // A destination of one byte is a bare character with no room for a terminator.
        if (destination.size > 1) out[1] = '\0';
        break;
    }
    case 'S': {
        std::string ansi = DBUseUtf8 ? Utf8ToAnsi(text) : text;
        // One byte of the destination is held back for the terminating zero.
        std::size_t capacity = destination.size ? destination.size - 1 : 0;
        CopyN(static_cast<char*>(destination.data), ansi.c_str(), capacity);
        break;
    }
    case 'N':
        if (field->decimals)
            *static_cast<double*>(destination.data) = std::strtod(text.c_str(), nullptr);
        else if (destination.isUnsigned)
            *static_cast<std::uint32_t*>(destination.data) =
                static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
        else
            *static_cast<std::int32_t*>(destination.data) =
                static_cast<std::int32_t>(std::strtol(text.c_str(), nullptr, 10));
        break;
    case 'D': DateTextToTm(text.c_str(), static_cast<DATE_TIME_REC*>(destination.data)); break;
    case 'T': StampToTm(text.c_str(), static_cast<DATE_TIME_REC*>(destination.data)); break;
    case 'L': {
        auto* blob = static_cast<DB_BLOB_TYPE*>(destination.data);
        blob->count = static_cast<std::uint32_t>(length);
        // Asks for at least one byte, because malloc(0) may return null and would look like a lack
        // of memory. The block passes to the destination's owner, who releases it with free.
        blob->bytes = static_cast<unsigned char*>(std::malloc(length ? length : 1));
        if (!blob->bytes) {
            // The blob is left with its count but null bytes, which ValueToSqlLiteral writes as
            // NULL if the length was not 0.
            Journal("*** DBToObject error", "not enough memory", 1);
            return;
        }
        std::memcpy(blob->bytes, value, length);
        break;
    }
    default: break;
    }
}


// Returns 1 when the table's collation contains "utf8", which takes in utf8mb4 too. A failed query
// or a table not found also gives 0; only the journal tells these apart from a table in another
// character set.
int DBUtf8Table(MYSQL* connection, const char* database, const char* table) {
    std::string pattern;
    for (const char* p = table; *p; ++p) {
        // LIKE takes _ and % as wildcards, so a_1 would also find ab1. The backslash makes them
        // plain characters, and SqlQuote escapes it in turn so that it survives the string
        // literal.
        if (*p == '_' || *p == '%') pattern += '\\';
        pattern += *p;
    }
    std::string query = "SHOW TABLE STATUS FROM " + SqlName(database) + " LIKE " + SqlQuote(connection, pattern);
    if (mysql_real_query(connection, query.data(), query.size()) != 0) {
        char number[32];
        std::snprintf(number, sizeof number, "*** DBUtf8Table error(%u)", mysql_errno(connection));
        Journal(number, mysql_error(connection), 0);
        return 0;
    }
    MYSQL_RES* result = mysql_store_result(connection);
    if (!result) {
        Journal("    DBUtf8Table - OK but nothing found", "", 0);
        return 0;
    }
    int answer = 0;
    // The collation is column 14 counted from 0, so at least 15 columns must be there before it is
    // read.
    if (mysql_num_rows(result) > 0 && mysql_num_fields(result) > 14) {
        MYSQL_ROW row = mysql_fetch_row(result);
        answer = row && row[14] && std::strstr(row[14], "utf8") ? 1 : 0;
    } else {
        Journal("    DBUtf8Table - OK but empty", "", 0);
    }
    mysql_free_result(result);
    return answer;
}
