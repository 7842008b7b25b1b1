// Literals of record values, SQL column types, the CREATE TABLE statement and the code-page
// conversion.
#include "holdrix/patients/sql_literal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "holdrix/patients/db_access.h"
#include "holdrix/patients/db_text.h"

namespace {

// Everything not passed stays zero from the braces, so limits, label and unit are empty. The name
// and key are copied with strcpy and must fit their arrays with the terminator. The default key
// "-" means no key.
FIELD_DESC_TYPE Field(const char* name, char type, int width, int decimals, const char* key = "-") {
    FIELD_DESC_TYPE f{};
    std::strcpy(f.name, name);
    f.type = type;
    f.width = width;
    f.decimals = decimals;
    std::strcpy(f.key, key);
    return f;
}

// Runs ValueToSqlLiteral twice on the same value, once writing and once with no output string, so
// each literal checked through here also checks the returned length and the length-only estimate.
// A null value stands for SQL NULL.
std::string Literal(const FIELD_DESC_TYPE& field, void* value, std::size_t size = 0) {
    DbFieldRef ref;
    ref.data = value;
    ref.size = size;
    std::string out;
    std::size_t length = ValueToSqlLiteral(nullptr, &out, &field, ref);
    EXPECT_EQ(length, out.size());
    // The length-only mode never gives less than the literal takes.
    EXPECT_GE(ValueToSqlLiteral(nullptr, nullptr, &field, ref), out.size()) << out;
    return out;
}

TEST(SqlLiteralTest, LiteralsByType) {
    std::int32_t n = 42;
    // The number is right-aligned to the field's width: four blanks and two digits make six. With
    // no decimals the value is read as a 32-bit integer, with decimals as a double.
    EXPECT_EQ(Literal(Field("N", 'N', 6, 0), &n), "'    42'");
    double r = 3.5;
    EXPECT_EQ(Literal(Field("R", 'N', 6, 2), &r), "'  3.50'");
    DATE_TIME_REC d{};
    // The year counts from 1900 and the month from 0, so 126 and 2 give 2026 and March, written as
    // 202603.
    d.tm_year = 126;
    d.tm_mon = 2;
    d.tm_mday = 1;
    d.tm_hour = 10;
    d.tm_min = 30;
    EXPECT_EQ(Literal(Field("D", 'D', 0, 0), &d), "'20260301103000'");
    EXPECT_EQ(Literal(Field("T", 'T', 0, 0), &d), "'20260301103000'");
    EXPECT_EQ(Literal(Field("S", 'S', 13, 0), nullptr), "NULL");
    char text[14] = "O'Brien";
    // The literal ends at the text's terminator, not at the 14 bytes of the buffer.
    EXPECT_EQ(Literal(Field("S", 'S', 13, 0), text, sizeof text), "'O\\'Brien'");
    char c = 'M';
    EXPECT_EQ(Literal(Field("C", 'C', 1, 0), &c), "'M'");
    c = 0;
    EXPECT_EQ(Literal(Field("C", 'C', 1, 0), &c), "'\\0'");
    // The zero byte in the middle shows that the blob's own length of 5 decides where it ends.
    unsigned char bytes[] = {'a', 0, '\'', '\\', 'z'};
    DB_BLOB_TYPE blob{5, bytes};
    EXPECT_EQ(Literal(Field("L", 'L', 0, 0), &blob), "'a\\0\\'\\\\z'");
    // Above 2147483647, so read as signed it would come out as -294967296. The third member of the
    // reference marks it unsigned; Literal has no parameter for that, hence the direct call.
    std::uint32_t code = 4000000000u;
    DbFieldRef ref{&code, 4, true};
    std::string out;
    FIELD_DESC_TYPE unsignedField = Field("P", 'N', 10, 0);
    ValueToSqlLiteral(nullptr, &out, &unsignedField, ref);
    EXPECT_EQ(out, "'4000000000'");
}

TEST(SqlLiteralTest, TypeLettersAndColumnTypes) {
    struct Case {
        char letter;
        int width, decimals;
        int fieldType;
        const char* sql;
    } cases[] = {
        {'C', 1, 0, 254, "CHAR(1)"},     {'S', 40, 0, 253, "VARCHAR(40)"}, {'N', 10, 0, 0, "DEC(10)"},
        {'N', 10, 2, 0, "DEC(10,2)"},    {'L', 0, 0, 250, "MEDIUMBLOB"},   {'D', 0, 0, 10, "DATETIME"},
        {'T', 0, 0, 7, "TIMESTAMP"},     {'X', 5, 0, -1, "???"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TypeLetterToFieldType(c.letter), c.fieldType) << c.letter;
        EXPECT_EQ(FieldTypeToSql(TypeLetterToFieldType(c.letter), c.width, c.decimals), c.sql) << c.letter;
    }
}

TEST(SqlLiteralTest, CreateTableStatement) {
    TABLE_DESC_TYPE desc{};
    desc.count = 3;
    desc.fields[0] = Field("A", 'S', 20, 0, "PRIMARY");
    desc.fields[1] = Field("B", 'N', 10, 2);
    // A UNIQUE column gets its own clause and, unlike a PRIMARY one, no NOT NULL.
    desc.fields[2] = Field("C", 'D', 0, 0, "UNIQUE");
    EXPECT_EQ(DBCreateTableSql("T", &desc),
              "CREATE TABLE IF NOT EXISTS `T` (`A` VARCHAR(20) NOT NULL, `B` DEC(10,2), `C` DATETIME, "
              "PRIMARY KEY(`A`), UNIQUE(`C`))");

    // Two PRIMARY fields must share one key clause, in field order, as a table can have only one
    // primary key.
    desc.fields[1] = Field("B", 'N', 10, 0, "PRIMARY");
    desc.fields[2] = Field("C", 'D', 0, 0);
    EXPECT_EQ(DBCreateTableSql("T", &desc),
              "CREATE TABLE IF NOT EXISTS `T` (`A` VARCHAR(20) NOT NULL, `B` DEC(10) NOT NULL, `C` DATETIME, "
              "PRIMARY KEY(`A`, `B`))");

    desc.fields[0] = Field("A", 'S', 20, 0);
    // A backtick inside a name is doubled, or it would end the quoted name early.
    desc.fields[1] = Field("B`x", 'N', 10, 0);
    EXPECT_EQ(DBCreateTableSql("T", &desc),
              "CREATE TABLE IF NOT EXISTS `T` (`A` VARCHAR(20), `B``x` DEC(10), `C` DATETIME)");

    // The three fields are still filled in; the count alone decides that there is no statement.
    desc.count = 0;
    EXPECT_EQ(DBCreateTableSql("T", &desc), "");
}

TEST(SqlLiteralTest, Windows1250AndUtf8) {
    // "Árvíztűrő tükörfúrógép" in Windows-1250.
    const std::string ansi = "\xC1rv\xEDzt\xFBr\xF5 t\xFCk\xF6rf\xFAr\xF3g\xE9p";
    // A hex escape swallows every hex digit after it, so a digit or a letter from a to f placed
    // right behind one would need a split literal.
    const std::string utf8 = "\xC3\x81rv\xC3\xADzt\xC5\xB1r\xC5\x91 t\xC3\xBCk\xC3\xB6rf\xC3\xBAr\xC3\xB3g\xC3\xA9p";
    EXPECT_EQ(AnsiToUtf8(ansi), utf8);
    EXPECT_EQ(Utf8ToAnsi(utf8), ansi);
    // Characters the code page cannot hold, and bytes that are no UTF-8, become '?'.
    EXPECT_EQ(Utf8ToAnsi("a\xE2\x82\xACz"), "a\x80z");  // the euro sign is in the code page
    // One character of three bytes gives one '?', not three.
    EXPECT_EQ(Utf8ToAnsi("a\xE6\x97\xA5z"), "a?z");
    EXPECT_EQ(Utf8ToAnsi("a\xFFz"), "a?z");
    EXPECT_EQ(AnsiToUtf8("a\x98z"), "a?z");  // 0x98 is unassigned in Windows-1250
}

TEST(SqlLiteralTest, DBToObjectCopiesAtMostTheFieldsWidth) {
    char small[5] = "zzzz";
    FIELD_DESC_TYPE field = Field("S", 'S', 40, 0);
    // The field allows 40 characters but the buffer holds 5 bytes, so four letters and the
    // terminator are stored.
    DBToObject("ABCDEFGH", 8, &field, DbFieldRef{small, sizeof small, false});
    EXPECT_STREQ(small, "ABCD");
    std::int32_t n = 5;
    FIELD_DESC_TYPE number = Field("N", 'N', 6, 0);
    DBToObject(nullptr, 0, &number, DbFieldRef{&n, 4, false});  // SQL NULL changes nothing
    EXPECT_EQ(n, 5);
    DBToObject("  -17", 5, &number, DbFieldRef{&n, 4, false});
    EXPECT_EQ(n, -17);
    // Left unset on purpose: the zeros checked below can only come from the call.
    DATE_TIME_REC d;
    FIELD_DESC_TYPE date = Field("D", 'D', 0, 0);
    // Year 1900 less 1900, month 1 less 1 and day 0: the text of an all-zero date reads back as
    // zeros.
    DBToObject("1900-01-00 00:00:00", 19, &date, DbFieldRef{&d, sizeof d, false});
    EXPECT_EQ(d.tm_year, 0);
    EXPECT_EQ(d.tm_mon, 0);
    EXPECT_EQ(d.tm_mday, 0);
}

}  // namespace
