// The per-table InsertRec / SelectRec family (see archive_tables.h). One engine serves every
// table: a table is its name and the list of the record's columns (name, place, form); the
// description file decides which of them go into a statement, and in what order.
#include "holdrix/patients/archive_tables.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "holdrix/patients/db_journal.h"

namespace {

// How a record holds a column: C one character, S text, I int32, U uint32, R double,
// D date-time record, L blob.
struct RecColumn {
    // Compared letter by letter with the field names of the description.
    const char* name;
    // Counted from the start of the whole record, also for the members nested in its key.
    std::size_t offset;
    // The member's full size in bytes, so for a text its whole array.
    std::size_t size;
    char form;
};

// Points at a column list without owning it; the lists here are static, so a TableInfo can be
// built for one call and dropped.
struct TableInfo {
    const char* name;
    const RecColumn* columns;
    std::size_t count;
};

// The four columns shared by the records that have a key member. CODE_REC_TYPE is listed without
// this macro, as its DB_UPD lies directly in the record.
#define KEY_COLUMNS(Rec)                                                                          \
    {"DB_UPD", offsetof(Rec, key.DB_UPD), sizeof(DATE_TIME_REC), 'D'},                            \
        {"DB_P_CODE", offsetof(Rec, key.DB_P_CODE), sizeof(std::uint32_t), 'U'},                  \
        {"DB_T_CODE", offsetof(Rec, key.DB_T_CODE), sizeof(DATE_TIME_REC), 'D'},                  \
        {"DB_S_CODE", offsetof(Rec, key.DB_S_CODE), sizeof(std::int32_t), 'I'}
// The column name is the member's own name turned into text, so renaming a member breaks its match
// with the description. Offset and size follow the declaration; the form letter is kept by hand
// and must agree with the member's type.
#define COLUMN(Rec, field, form) {#field, offsetof(Rec, field), sizeof(Rec::field), form}

// The order within these lists has no effect on a statement, since columns are looked up by name
// and the description sets the order.
const RecColumn kHiddenColumns[] = {KEY_COLUMNS(HIDDEN_REC_TYPE),
                                    COLUMN(HIDDEN_REC_TYPE, DB_ID_NAME2, 'S'),
                                    COLUMN(HIDDEN_REC_TYPE, DB_ID_ADDR2, 'S'),
                                    COLUMN(HIDDEN_REC_TYPE, DB_ID_PHONE2, 'S'),
                                    COLUMN(HIDDEN_REC_TYPE, DB_ID_PLACE_OFB, 'S'),
                                    COLUMN(HIDDEN_REC_TYPE, DB_ID_DATE_OFB, 'D'),
                                    COLUMN(HIDDEN_REC_TYPE, DB_IH_TAB, 'L')};
const RecColumn kXfileColumns[] = {KEY_COLUMNS(XFILE_REC_TYPE),
                                   COLUMN(XFILE_REC_TYPE, DB_X_SEEK, 'I'),
                                   COLUMN(XFILE_REC_TYPE, DB_X_LENGTH, 'I'),
                                   COLUMN(XFILE_REC_TYPE, DB_X_FNAME, 'S'),
                                   COLUMN(XFILE_REC_TYPE, DB_X_FDATE, 'D'),
                                   COLUMN(XFILE_REC_TYPE, DB_X_FLENGTH, 'I'),
                                   COLUMN(XFILE_REC_TYPE, DB_X_FILE, 'L')};
// A column missing from such a list is written as NULL on insert, so a new record member needs its
// line here before it is stored.
const RecColumn kTabColumns[] = {KEY_COLUMNS(TAB_REC_TYPE),
                                 COLUMN(TAB_REC_TYPE, DB_YOFB, 'D'),
                                 COLUMN(TAB_REC_TYPE, DB_SEX, 'C'),
                                 COLUMN(TAB_REC_TYPE, DB_WEIGHT, 'R'),
                                 COLUMN(TAB_REC_TYPE, DB_HEIGHT, 'R'),
                                 COLUMN(TAB_REC_TYPE, DB_RACE, 'S'),
                                 COLUMN(TAB_REC_TYPE, DB_COLL_ID, 'S'),
                                 COLUMN(TAB_REC_TYPE, DB_S_COND, 'S'),
                                 COLUMN(TAB_REC_TYPE, DB_GROUP, 'S'),
                                 COLUMN(TAB_REC_TYPE, DB_DEATH_DATE, 'D'),
                                 COLUMN(TAB_REC_TYPE, DB_DEATH_CAUSE, 'S'),
                                 COLUMN(TAB_REC_TYPE, DB_VEF, 'S'),
                                 COLUMN(TAB_REC_TYPE, DB_PM_TYPE, 'S'),
                                 COLUMN(TAB_REC_TYPE, DB_BLPRESS_D, 'R'),
                                 COLUMN(TAB_REC_TYPE, DB_BLPRESS_S, 'R'),
                                 COLUMN(TAB_REC_TYPE, DB_ELPOS, 'S')};
const RecColumn kTabCodeColumns[] = {KEY_COLUMNS(TAB_CODE_REC_TYPE),
                                     COLUMN(TAB_CODE_REC_TYPE, DB_FLD_TYPE, 'S'),
                                     COLUMN(TAB_CODE_REC_TYPE, DB_CODE_TYPE, 'S'),
                                     COLUMN(TAB_CODE_REC_TYPE, DB_CODE, 'S'),
                                     COLUMN(TAB_CODE_REC_TYPE, DB_DAT, 'D')};
const RecColumn kEventColumns[] = {KEY_COLUMNS(EVENT_REC_TYPE),
                                   COLUMN(EVENT_REC_TYPE, DB_TYPE, 'S'),
                                   COLUMN(EVENT_REC_TYPE, DB_MINEVE, 'L')};
const RecColumn kTrendColumns[] = {KEY_COLUMNS(TREND_REC_TYPE),
                                   COLUMN(TREND_REC_TYPE, DB_TYPE, 'S'),
                                   COLUMN(TREND_REC_TYPE, DB_ARTEF_CODE, 'I'),
                                   COLUMN(TREND_REC_TYPE, DB_MINTRE, 'L')};
const RecColumn kRrbuffColumns[] = {KEY_COLUMNS(RRBUFF_REC_TYPE),
                                    COLUMN(RRBUFF_REC_TYPE, DB_TYPE, 'S'),
                                    COLUMN(RRBUFF_REC_TYPE, DB_DATA, 'L')};
const RecColumn kRrMinColumns[] = {KEY_COLUMNS(RR_MIN_REC_TYPE),
                                   COLUMN(RR_MIN_REC_TYPE, DB_MIN_HI, 'L'),
                                   COLUMN(RR_MIN_REC_TYPE, DB_MIN_LO, 'L')};
const RecColumn kMinRrColumns[] = {KEY_COLUMNS(MIN_RR_REC_TYPE),
                                   COLUMN(MIN_RR_REC_TYPE, DB_RR_HI, 'L'),
                                   COLUMN(MIN_RR_REC_TYPE, DB_RR_MI, 'L'),
                                   COLUMN(MIN_RR_REC_TYPE, DB_RR_LO, 'L')};
// The one list without the key columns.
const RecColumn kCodeColumns[] = {{"DB_UPD", offsetof(CODE_REC_TYPE, DB_UPD), sizeof(DATE_TIME_REC), 'D'},
                                  COLUMN(CODE_REC_TYPE, DB_TYPE, 'S'),
                                  COLUMN(CODE_REC_TYPE, DB_CODE, 'S'),
                                  COLUMN(CODE_REC_TYPE, DB_NAME, 'S')};

#undef KEY_COLUMNS
#undef COLUMN

// Takes the array by reference so that the compiler supplies the count, which then can't drift
// from the list.
template <std::size_t N>
constexpr TableInfo Table(const char* name, const RecColumn (&columns)[N]) {
    return {name, columns, N};
}

// Null for an unknown name is an expected answer: an insert writes NULL for that column and a
// select skips it.
const RecColumn* FindColumn(const TableInfo& table, const char* name) {
    for (std::size_t i = 0; i < table.count; ++i)
        if (std::strcmp(table.columns[i].name, name) == 0) return &table.columns[i];
    return nullptr;
}

// Whether the description's type letter is the form the record holds the column in.
bool FitsForm(const FIELD_DESC_TYPE& field, char form) {
    switch (field.type) {
    case 'C': return form == 'C';
    case 'S': return form == 'S';
    // The number of decimals decides: N with 2 decimals needs a double, N with 0 decimals a 32-bit
    // integer, signed or unsigned.
    case 'N': return field.decimals ? form == 'R' : (form == 'I' || form == 'U');
    case 'D':
    case 'T': return form == 'D';
    case 'L': return form == 'L';
    default: return false;
    }
}

// One reference type serves both directions, so const is cast away here: an insert passes a const
// record, while a select has its array filled through the reference.
DbFieldRef RefOf(const RecColumn& column, const void* record) {
    DbFieldRef ref;
    ref.data = const_cast<char*>(static_cast<const char*>(record) + column.offset);
    ref.size = column.size;
    ref.isUnsigned = column.form == 'U';
    return ref;
}

// The format must take the table name first and then, if it uses it, the number as %lld. Text
// beyond 199 characters is cut off.
std::string Format(const char* format, const char* table, long long number) {
    char text[200];
    std::snprintf(text, sizeof text, format, table, number);
    return text;
}

// Builds the statement in two passes over the description, one to check and measure, one to write.
// Returns 0, the server's or client's error number, or kDbStatementNotBuilt when nothing was sent;
// each outcome is journaled.
int InsertRecord(MYSQL* connection, const TableInfo& table, const void* record, const TABLE_DESC_TYPE* desc) {
    // Journals the reason and yields the code, so a refusal is a single return statement.
    auto refuse = [&](const std::string& why) {
        Journal(Format("*** %s InsertRec error(%lld)", table.name, kDbStatementNotBuilt).c_str(), why.c_str(), 0);
        return kDbStatementNotBuilt;
    };
    // Without fields the statement would have an empty value list, so the description has to be
    // loaded before the first insert.
    if (desc->count <= 0) return refuse(std::string("no description of ") + table.name);

    // No column names are given, so the server assigns values by position: the description must
    // list the table's columns completely and in the table's order.
    const std::string head = "INSERT INTO " + SqlName(table.name) + " values(";
    // Size pass: every literal's worst-case length, so the statement is built in one buffer.
    std::size_t size = head.size() + 100;
    // The null output asks for the length alone. Types are checked in this pass too, so a misfit
    // is refused before any text is built.
    for (int i = 0; i < desc->count; ++i) {
        const FIELD_DESC_TYPE& field = desc->fields[i];
        const RecColumn* column = FindColumn(table, field.name);
        if (column && !FitsForm(field, column->form))
            return refuse(std::string("column ") + field.name + " of type " + field.type +
                          " does not fit the record");
        // The extra 100 bytes in the starting size leave room for the commas and the closing
        // bracket. The sum only goes into reserve, so a low estimate costs a reallocation, not
        // data.
        size += ValueToSqlLiteral(connection, nullptr, &field, column ? RefOf(*column, record) : DbFieldRef{});
    }
    std::string statement;
    statement.reserve(size);
    statement = head;
    // Must look up columns just as the first pass did, or the measured size and the checks no
    // longer apply to what is written.
    for (int i = 0; i < desc->count; ++i) {
        const FIELD_DESC_TYPE& field = desc->fields[i];
        const RecColumn* column = FindColumn(table, field.name);
        if (i > 0) statement += ',';
        // A column the record does not know gets NULL.
        ValueToSqlLiteral(connection, &statement, &field, column ? RefOf(*column, record) : DbFieldRef{});
    }
    statement += ')';

    // The length is passed along, so the statement may contain zero bytes, which a terminated
    // string could not carry.
    if (mysql_real_query(connection, statement.data(), statement.size()) != 0) {
        unsigned int number = mysql_errno(connection);
        Journal(Format("*** %s InsertRec error(%lld)", table.name, number).c_str(), mysql_error(connection), 0);
        return static_cast<int>(number);
    }
    // The count is the length of the statement, with its SQL text and escapes, not of the record's
    // data.
    Journal(Format("    %s Insert Rec - OK - stored %lld bytes", table.name,
                   static_cast<long long>(statement.size())).c_str(), "", 0);
    return 0;
}

// On success with a result set the caller gets an array to be released with FreeRecArray. On an
// error, or for a statement without a result set, *records is not written and *count stays 0, so
// callers should start with a null pointer.
template <typename Rec>
int SelectRecords(MYSQL* connection, const TableInfo& table, const char* query, Rec** records,
                  const TABLE_DESC_TYPE* desc, int mostRows, int* count) {
    *count = 0;
    if (mysql_real_query(connection, query, std::strlen(query)) != 0) {
        unsigned int number = mysql_errno(connection);
        Journal(Format("*** %s SelectRec error(%lld)", table.name, number).c_str(), mysql_error(connection), 0);
        return static_cast<int>(number);
    }
    // Fetches the whole result to the client, which makes the row count known before the array is
    // allocated.
    MYSQL_RES* result = mysql_store_result(connection);
    // A null result is ambiguous; the error number tells a failed read from a statement that
    // returns no rows.
    if (!result) {
        // No result set: a statement without one, or a result that could not be read.
        if (unsigned int number = mysql_errno(connection)) {
            Journal(Format("*** %s SelectRec error(%lld)", table.name, number).c_str(), mysql_error(connection),
                    0);
            return static_cast<int>(number);
        }
        // This format has no place for the number, so the 0 is ignored; the query is journaled to
        // show what found nothing.
        Journal(Format("    %s Select Rec - OK but nothing found", table.name, 0).c_str(), query, 0);
        return 0;
    }
    unsigned int columns = mysql_num_fields(result);
    my_ulonglong rows = mysql_num_rows(result);
    // Zero or a negative mostRows means no limit. With 1000, a result of 1500 rows gives 1000
    // records, and the rest is dropped with the result.
    if (mostRows > 0 && rows > static_cast<my_ulonglong>(mostRows)) rows = static_cast<my_ulonglong>(mostRows);
    // The parentheses value-initialise the records, so columns that are skipped below stay blank.
    // With no rows there is still one element, so the pointer is not null while the count is 0.
    Rec* array = new Rec[rows ? rows : 1]();
    bool misfit = false;
    for (my_ulonglong r = 0; r < rows; ++r) {
        MYSQL_ROW row = mysql_fetch_row(result);
        unsigned long* lengths = mysql_fetch_lengths(result);
        if (!row || !lengths) break;
        // Stops at the shorter of the two lists, so a query may ask for just the leading columns
        // of the description.
        for (unsigned int i = 0; i < columns && static_cast<int>(i) < desc->count; ++i) {
            // Result columns match the description's fields by position.
            const FIELD_DESC_TYPE& field = desc->fields[i];
            const RecColumn* column = FindColumn(table, field.name);
            if (!column) continue;
            // Unlike an insert, a select goes on after a misfit: the member stays blank, the
            // journal gets one line for the whole result and the call still returns 0.
            if (!FitsForm(field, column->form)) {
                misfit = true;
                continue;
            }
            // The length comes from the client library because a blob may contain zero bytes;
            // row[i] is null for an SQL NULL.
            DBToObject(row[i], lengths[i], &field, RefOf(*column, &array[r]));
        }
    }
    // The row pointers end with the result, so the conversion has to be finished for all rows by
    // now.
    mysql_free_result(result);
    if (misfit)
        Journal(Format("*** %s SelectRec error(%lld)", table.name, kDbStatementNotBuilt).c_str(),
                "a column of the description does not fit the record: left empty", 0);
    *records = array;
    *count = static_cast<int>(rows);
    // Reports the count after the limit, which may be lower than what the query matched.
    Journal(Format("    %s Select Rec - OK - found %lld record(s)", table.name, static_cast<long long>(rows)).c_str(),
            "", 0);
    return 0;
}

// HIDDEN and XFILE are used by both insert and select, so their tables are named once here; the
// others are only inserted and are built in their overloads.
const TableInfo kHidden = Table("HIDDEN", kHiddenColumns);
const TableInfo kXfile = Table("XFILE", kXfileColumns);

}  // namespace

// The record's type picks the overload and with it the table; the description passed in must be
// that of the same table.
int InsertRec(MYSQL* c, const HIDDEN_REC_TYPE* r, const TABLE_DESC_TYPE* d) { return InsertRecord(c, kHidden, r, d); }
int InsertRec(MYSQL* c, const XFILE_REC_TYPE* r, const TABLE_DESC_TYPE* d) { return InsertRecord(c, kXfile, r, d); }
int InsertRec(MYSQL* c, const TAB_REC_TYPE* r, const TABLE_DESC_TYPE* d) {
    return InsertRecord(c, Table("TAB", kTabColumns), r, d);
}
int InsertRec(MYSQL* c, const TAB_CODE_REC_TYPE* r, const TABLE_DESC_TYPE* d) {
    return InsertRecord(c, Table("TAB_CODE", kTabCodeColumns), r, d);
}
int InsertRec(MYSQL* c, const EVENT_REC_TYPE* r, const TABLE_DESC_TYPE* d) {
    return InsertRecord(c, Table("EVENT", kEventColumns), r, d);
}
int InsertRec(MYSQL* c, const TREND_REC_TYPE* r, const TABLE_DESC_TYPE* d) {
    return InsertRecord(c, Table("TREND", kTrendColumns), r, d);
}
int InsertRec(MYSQL* c, const RRBUFF_REC_TYPE* r, const TABLE_DESC_TYPE* d) {
    return InsertRecord(c, Table("RRBUFF", kRrbuffColumns), r, d);
}
int InsertRec(MYSQL* c, const RR_MIN_REC_TYPE* r, const TABLE_DESC_TYPE* d) {
    return InsertRecord(c, Table("RR_MIN", kRrMinColumns), r, d);
}
int InsertRec(MYSQL* c, const MIN_RR_REC_TYPE* r, const TABLE_DESC_TYPE* d) {
    return InsertRecord(c, Table("MIN_RR", kMinRrColumns), r, d);
}
int InsertRec(MYSQL* c, const CODE_REC_TYPE* r, const TABLE_DESC_TYPE* d) {
    return InsertRecord(c, Table("CODE", kCodeColumns), r, d);
}

// The query's columns must come in the description's order, since values are assigned by position
// and names in the result are not compared.
int SelectRec(MYSQL* connection, const char* query, HIDDEN_REC_TYPE** records, const TABLE_DESC_TYPE* desc,
              int mostRows, int* count) {
    return SelectRecords(connection, kHidden, query, records, desc, mostRows, count);
}

int SelectRec(MYSQL* connection, const char* query, XFILE_REC_TYPE** records, const TABLE_DESC_TYPE* desc,
              int mostRows, int* count) {
    return SelectRecords(connection, kXfile, query, records, desc, mostRows, count);
}

// Pass the count that SelectRec returned: each record's blob is released with free and the array
// with delete[], so neither a plain free nor a plain delete[] is enough. An array of count 0 still
// has to come here.
void FreeRecArray(HIDDEN_REC_TYPE* records, int count) {
    if (!records) return;
    for (int i = 0; i < count; ++i) std::free(records[i].DB_IH_TAB.bytes);
    delete[] records;
}

// Each fetched record has its own blob buffer, so one that is still needed must be copied, or
// taken out and its pointer set to null, before this call.
void FreeRecArray(XFILE_REC_TYPE* records, int count) {
    if (!records) return;
    for (int i = 0; i < count; ++i) std::free(records[i].DB_X_FILE.bytes);
    delete[] records;
}
