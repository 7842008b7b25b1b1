// Table description files (see table_desc.h).
#include "holdrix/patients/table_desc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "holdrix/patients/db_journal.h"
#include "holdrix/patients/db_text.h"
#include "platform/kernel/paths.h"

namespace {

// Turns a table's description file into a TABLE_DESC_TYPE and answers lookups on the result.
// ReadTableDesc finds the file under the shared folder path, splits each line into tags and values
// and stores them in one field record, holding the limits back until the type is known. The lookup
// functions work only on the record passed to them. SetDescDir has to run before the first read,
// and a mutex guards the folder path.
std::mutex g_mutex;
std::string g_descDir;

enum class Tag { None, Name, Label, Type, Min, Max, Letters, Missing, Unit, Key };

Tag TagOf(const char* token) {
    static const struct {
        const char* text;
        Tag tag;
    } kTags[] = {{"<AZON>", Tag::Name},     {"<NEV>", Tag::Label},      {"<TIPUS>", Tag::Type},
                 {"<MIN>", Tag::Min},       {"<MAX>", Tag::Max},        {"<BETUK>", Tag::Letters},
                 {"<NINCS>", Tag::Missing}, {"<EGYSEG>", Tag::Unit},    {"<KULCS>", Tag::Key}};
    for (const auto& t : kTags)
        if (std::strcmp(token, t.text) == 0) return t.tag;
    return Tag::None;
}

// The union member written depends on type and decimals, so a reader must make the same test: for
// N10.2 a limit of 1.5 goes into real, for N3 a limit of 7 goes into integer. Types other than N,
// C and S keep zeroed limits.
void SetLimit(FIELD_DESC_TYPE* field, FIELD_DESC_TYPE::Limit* limit, const char* value) {
    if (field->type == 'N') {
        if (field->decimals == 0)
            limit->integer = static_cast<std::int32_t>(std::strtol(value, nullptr, 10));
        else
            limit->real = std::strtod(value, nullptr);
    } else if (field->type == 'C' || field->type == 'S') {
        CopyN(limit->text, value, sizeof limit->text - 1);
    }
}

// S40 gives type S and width 40. N10.2 becomes "10 2" once the dot is a blank, giving width 10 and
// decimals 2. A lone D leaves both numbers at the zero ReadTableDesc set.
void SetType(FIELD_DESC_TYPE* field, const char* value) {
    field->type = value[0];
    if (!value[0]) return;
    std::string rest(value + 1);
    for (char& c : rest)
        if (c == '.') c = ' ';
    std::int32_t number = 0;
    if (GetTokenInt(rest.c_str(), 1, &number)) field->width = number;
    if (GetTokenInt(rest.c_str(), 2, &number)) field->decimals = number;
}

void SetValue(FIELD_DESC_TYPE* field, Tag tag, const char* value, const char* rawLimit[2]) {
    switch (tag) {
    case Tag::Name: CopyN(field->name, value, sizeof field->name - 1); break;
    case Tag::Label: CopyN(field->label, value, sizeof field->label - 1); break;
    case Tag::Type: SetType(field, value); break;
    // The limits are read once the line is done: their form depends on the type, which
    // may come later on the line.
    case Tag::Min: rawLimit[0] = value; break;
    case Tag::Max: rawLimit[1] = value; break;
    case Tag::Letters: CopyN(field->letters, value, sizeof field->letters - 1); break;
    case Tag::Missing: field->missing = value[0]; break;
    case Tag::Unit: CopyN(field->unit, value, sizeof field->unit - 1); break;
    case Tag::Key: CopyN(field->key, value, sizeof field->key - 1); break;
    case Tag::None: break;
    }
}

}  // namespace

void SetDescDir(const char* workingDir) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_descDir = std::string(workingDir) + "\\..\\desc\\";
}

std::string DescDir() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_descDir;
}

int ReadTableDesc(const char* table, TABLE_DESC_TYPE* desc) {
    std::memset(desc, 0, sizeof *desc);
    std::string path = DescDir() + table + ".desc";
    // Read-only: reading a description never needs to write it.
    std::FILE* file = std::fopen(plat::NativePath(path).c_str(), "rb");
    if (!file) {
        Journal("*** ReadTableDesc error", ("Can't open " + path).c_str(), 0);
        return 0;
    }
    char line[256];
    while (std::fgets(line, sizeof line, file)) {
        std::size_t length = std::strlen(line);
        // A line without its line feed is too long or the file's unfinished last line.
        if (length == 0 || line[length - 1] != '\n' || length - 1 > 252) break;
        // Lines past the fiftieth are still read but dropped, so the fixed array is not overrun.
        if (desc->count < kMaxDescFields) {
            FIELD_DESC_TYPE* field = &desc->fields[desc->count];
            Tag pending = Tag::None;
            const char* rawLimit[2] = {nullptr, nullptr};
            std::string limits[2];
            char token[256];
            for (int n = 1; GetToken(line, n, token, sizeof token); ++n) {
                Tag tag = TagOf(token);
                // A tag waits for the next token as its value. Of two tags in a row the first is
                // dropped: in "<NEV> <TIPUS> S40" the label stays empty. A plain token with no tag
                // waiting is skipped.
                if (tag != Tag::None) {
                    pending = tag;
                } else if (pending != Tag::None) {
                    if (pending == Tag::Min || pending == Tag::Max) {
                        // The value is copied because the next GetToken call reuses the token
                        // buffer, while the limit is read only after the loop.
                        limits[pending == Tag::Min ? 0 : 1] = token;
                        rawLimit[pending == Tag::Min ? 0 : 1] = limits[pending == Tag::Min ? 0 : 1].c_str();
                    } else {
                        SetValue(field, pending, token, rawLimit);
                    }
                    pending = Tag::None;
                }
            }
            if (rawLimit[0]) SetLimit(field, &field->min, rawLimit[0]);
            if (rawLimit[1]) SetLimit(field, &field->max, rawLimit[1]);
            ++desc->count;
        }
    }
    std::fclose(file);
    if (desc->count == 0) Journal("*** ReadTableDesc error", (path + " is empty").c_str(), 0);
    return desc->count;
}

// On a miss *index keeps its old value, so the result must be tested before the index is used.
// With duplicate names the first one wins.
int FindDescField(const TABLE_DESC_TYPE* desc, const char* name, int* index) {
    for (int i = 0; i < desc->count; ++i) {
        if (std::strcmp(desc->fields[i].name, name) == 0) {
            *index = i;
            return 1;
        }
    }
    return 0;
}

int ListDescFields(const TABLE_DESC_TYPE* desc, char (*names)[kDescNameSize], const char* keyWord) {
    int n = 0;
    for (int i = 0; i < desc->count; ++i) {
        if (keyWord && std::strcmp(desc->fields[i].key, keyWord) == 0) continue;
        // Kept names close up, so a slot number can differ from the field index: leaving out a
        // PRIMARY field 0 puts field 1 into names[0].
        CopyN(names[n++], desc->fields[i].name, kDescNameSize - 1);
    }
    return n;
}

int ListAllDescFields(const TABLE_DESC_TYPE* desc, char (*names)[kDescNameSize]) {
    return ListDescFields(desc, names, nullptr);
}
