// The synthetic server of synthetic_db.h: the client calls, defined here so that the
// executable's own definitions answer the program's calls.
#include "synthetic_db.h"

#include <mysql.h>

#include <cstring>
#include <deque>
#include <memory>

namespace hxfuzz {
namespace {

// Stands behind the MYSQL_RES pointer the program holds: mysql_store_result creates it and
// mysql_free_result deletes it. The pointers in row lead into the strings of set, so cell text
// lives until the result is freed, while the arrays row and lengths are refilled by each
// successful fetch.
struct SERVED_RESULT {
    SYNTHETIC_RESULT set;
    // Index of the row the next fetch delivers. Zero also means that nothing was fetched yet,
    // which mysql_fetch_lengths relies on.
    std::size_t next = 0;
    std::vector<char*> row;
    std::vector<unsigned long> lengths;
};

// Sets not yet asked for, oldest first. Running a statement takes none of them; mysql_store_result
// removes one from the front.
std::deque<SYNTHETIC_RESULT> g_pending;
std::vector<std::string> g_statements;

// Undoes the cast made in mysql_store_result, so it is valid only for pointers that came from
// there.
SERVED_RESULT* Served(MYSQL_RES* result) { return reinterpret_cast<SERVED_RESULT*>(result); }

}  // namespace

// Each read is preceded by a check that its bytes exist, and at stands on the next unread byte.
// The bytes 01 01 02 00 41 42 give one set of one column and one row holding "AB".
std::vector<SYNTHETIC_RESULT> ParseSyntheticResults(const std::uint8_t* data, std::size_t size) {
    std::vector<SYNTHETIC_RESULT> sets;
    std::size_t at = 0;
    while (at + 2 <= size) {
        SYNTHETIC_RESULT set;
        set.columns = data[at];
        const unsigned rows = data[at + 1];
        at += 2;
        // Set when the input ends inside a row: that row is dropped, the set is still kept with
        // its earlier rows, and no further set is read.
        bool cut = false;
        for (unsigned r = 0; r < rows && !cut; ++r) {
            std::vector<std::optional<std::string>> row;
            for (unsigned c = 0; c < set.columns; ++c) {
                if (at + 2 > size) {
                    cut = true;
                    break;
                }
                const unsigned length = data[at] | data[at + 1] << 8;
                at += 2;
                // Tested before the bounds check because a NULL cell has no bytes behind it. The
                // longest real cell is therefore 65534 bytes.
                if (length == 0xFFFF) {
                    row.emplace_back(std::nullopt);
                    continue;
                }
                if (at + length > size) {
                    cut = true;
                    break;
                }
                row.emplace_back(std::string(reinterpret_cast<const char*>(data + at), length));
                at += length;
            }
            if (!cut) set.rows.push_back(std::move(row));
        }
        sets.push_back(std::move(set));
        if (cut) break;
    }
    return sets;
}

// Inverse of ParseSyntheticResults. Both counts are written as one byte, so a set may have at most
// 255 columns and 255 rows, and each row must hold exactly set.columns cells for the form to read
// back.
std::string EncodeSyntheticResults(const std::vector<SYNTHETIC_RESULT>& sets) {
    std::string out;
    for (const SYNTHETIC_RESULT& set : sets) {
        out.push_back(static_cast<char>(set.columns));
        out.push_back(static_cast<char>(set.rows.size()));
        for (const auto& row : set.rows)
            for (const auto& cell : row) {
                // The low byte goes first: a cell of 300 bytes (0x012C) is preceded by 2C 01.
                const std::size_t length = cell ? cell->size() : 0xFFFF;
                out.push_back(static_cast<char>(length & 0xFF));
                out.push_back(static_cast<char>(length >> 8));
                if (cell) out += *cell;
            }
    }
    return out;
}

// Replaces sets left over from the input before and clears the statement log, so that one input
// cannot influence the next.
void ServeSyntheticResults(std::vector<SYNTHETIC_RESULT> sets) {
    g_pending.assign(sets.begin(), sets.end());
    g_statements.clear();
}

const std::vector<std::string>& SyntheticStatements() { return g_statements; }

}  // namespace hxfuzz

using hxfuzz::Served;

extern "C" {

int STDCALL mysql_server_init(int, char**, char**) { return 0; }
// A handle made here comes from calloc because mysql_close releases it with free.
MYSQL* STDCALL mysql_init(MYSQL* mysql) {
    if (mysql) return mysql;
    return static_cast<MYSQL*>(std::calloc(1, sizeof(MYSQL)));
}
int STDCALL mysql_options(MYSQL*, enum mysql_option, const void*) { return 0; }
MYSQL* STDCALL mysql_real_connect(MYSQL* mysql, const char*, const char*, const char*, const char*, unsigned int,
                                  const char*, unsigned long) {
    return mysql;
}
void STDCALL mysql_close(MYSQL* mysql) { std::free(mysql); }
int STDCALL mysql_select_db(MYSQL*, const char*) { return 0; }
int STDCALL mysql_set_character_set(MYSQL*, const char*) { return 0; }
unsigned int STDCALL mysql_errno(MYSQL*) { return 0; }
const char* STDCALL mysql_error(MYSQL*) { return ""; }
my_ulonglong STDCALL mysql_affected_rows(MYSQL*) { return 1; }
// The statement is kept by its given length, so zero bytes inside it survive in the log.
int STDCALL mysql_real_query(MYSQL*, const char* q, unsigned long length) {
    hxfuzz::g_statements.emplace_back(q, length);
    return 0;
}
int STDCALL mysql_query(MYSQL* mysql, const char* q) { return mysql_real_query(mysql, q, std::strlen(q)); }
// Needs room for 2 * length + 1 bytes in to, since each character may double and a zero follows.
// The text a'b becomes a\'b and the result is 4, the terminator not counted.
unsigned long STDCALL mysql_real_escape_string(MYSQL*, char* to, const char* from, unsigned long length) {
    unsigned long n = 0;
    for (unsigned long i = 0; i < length; ++i) {
        const char c = from[i];
        if (c == '\'' || c == '"' || c == '\\' || c == '\0' || c == '\n' || c == '\r' || c == '\x1a') {
            to[n++] = '\\';
            to[n++] = c == '\0' ? '0' : c == '\n' ? 'n' : c == '\r' ? 'r' : c == '\x1a' ? 'Z' : c;
        } else {
            to[n++] = c;
        }
    }
    to[n] = 0;
    return n;
}
// Null together with mysql_errno giving 0 is how the client library reports a statement without a
// result set, so an exhausted queue does not look like an error.
MYSQL_RES* STDCALL mysql_store_result(MYSQL*) {
    if (hxfuzz::g_pending.empty()) return nullptr;
    auto* served = new hxfuzz::SERVED_RESULT;
    served->set = std::move(hxfuzz::g_pending.front());
    hxfuzz::g_pending.pop_front();
    return reinterpret_cast<MYSQL_RES*>(served);
}
MYSQL_RES* STDCALL mysql_list_tables(MYSQL* mysql, const char*) { return mysql_store_result(mysql); }
my_ulonglong STDCALL mysql_num_rows(MYSQL_RES* result) { return Served(result)->set.rows.size(); }
unsigned int STDCALL mysql_num_fields(MYSQL_RES* result) { return Served(result)->set.columns; }
// Hands out pointers to the stored strings without copying them. A NULL cell stays a null pointer
// of length 0, whereas an empty cell has a valid pointer and length 0.
MYSQL_ROW STDCALL mysql_fetch_row(MYSQL_RES* result) {
    hxfuzz::SERVED_RESULT* s = Served(result);
    if (s->next >= s->set.rows.size()) return nullptr;
    auto& row = s->set.rows[s->next++];
    // Exactly the row's cells, so that a read past the last column is caught.
    s->row.assign(row.size(), nullptr);
    s->lengths.assign(row.size(), 0);
    for (std::size_t c = 0; c < row.size(); ++c) {
        if (!row[c]) continue;
        s->row[c] = row[c]->data();
        s->lengths[c] = static_cast<unsigned long>(row[c]->size());
    }
    return s->row.data();
}
// Null before the first fetch; after that, the lengths stored by the last fetch that delivered a
// row.
unsigned long* STDCALL mysql_fetch_lengths(MYSQL_RES* result) {
    hxfuzz::SERVED_RESULT* s = Served(result);
    return s->next > 0 ? s->lengths.data() : nullptr;
}
void STDCALL mysql_free_result(MYSQL_RES* result) { delete Served(result); }

}  // extern "C"
