// SQL text and value conversion of the archive database.
//   DBUseUtf8              set while the private database stores UTF-8 text (DBOpen sets it)
//   TypeLetterToFieldType  C 254, S 253, N 0, L 250, D 10, T 7, else -1
//   FieldTypeToSql         CHAR(1), VARCHAR(w), DEC(w) / DEC(w,d), MEDIUMBLOB, DATETIME, TIMESTAMP, ???
//   ValueToSqlLiteral      a record value as a quoted, escaped literal (or NULL); with no
//                          output only its length, an upper bound for sizing a statement
//   DBToObject             a column value of a fetched row into a record field
//   AnsiToUtf8 / Utf8ToAnsi   (ansi_text.h) Windows-1250 <-> UTF-8
//   DBUtf8Table            1 when a table's collation is a UTF-8 one
//   SqlQuote / SqlName     an escaped, quoted text; a name in backticks
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include <mysql.h>

#include "holdrix/base/ansi_text.h"
#include "holdrix/patients/table_desc.h"

extern std::atomic<int> DBUseUtf8;

// The record field behind a column: its bytes and its form where the type letter alone
// does not tell it (the capacity of a text, an unsigned integer).
struct DbFieldRef {
    void* data = nullptr;
    std::size_t size = 0;
    bool isUnsigned = false;
};

// `{u32 byte count, pointer}`: a blob value.
struct DB_BLOB_TYPE {
    std::uint32_t count;
    unsigned char* bytes;
};

int TypeLetterToFieldType(char letter);
std::string FieldTypeToSql(int fieldType, int width, int decimals);

// Appends the literal of the value to `out` (when not null); returns its length. A null
// `value.data` gives NULL.
std::size_t ValueToSqlLiteral(MYSQL* connection, std::string* out, const FIELD_DESC_TYPE* field,
                              const DbFieldRef& value);
// A null `value` changes nothing. Texts are cut to the field's capacity.
void DBToObject(const char* value, unsigned long length, const FIELD_DESC_TYPE* field, const DbFieldRef& destination);


int DBUtf8Table(MYSQL* connection, const char* database, const char* table);

// 'text' escaped for the connection's character set.
std::string SqlQuote(MYSQL* connection, const std::string& text);
// `name` with any backtick doubled.
std::string SqlName(const std::string& name);
