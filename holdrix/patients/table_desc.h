// Table description files: "<name>.desc" in the description folder ("..\desc\" beside the
// working directory), one line per column in column order, tokens separated by blanks:
//   <AZON> name  <NEV> label  <TIPUS> S40|N10.2|C|D|T|L  <MIN> v  <MAX> v  <BETUK> letters
//   <NINCS> c  <EGYSEG> unit  <KULCS> PRIMARY|UNIQUE|-      ('^' stands for a blank in a value)
//   SetDescDir / DescDir   the description folder
//   ReadTableDesc          reads a description (read-only); 0 fields for a missing or empty file
//   FindDescField          index of a field by its exact name
//   ListDescFields / ListAllDescFields   field names in order, optionally without a key word
#pragma once

#include <cstdint>
#include <string>

constexpr int kMaxDescFields = 50;
constexpr std::size_t kDescNameSize = 20;

// One column. <MIN>/<MAX> hold a text for types C and S, an integer for N without decimals
// and a real number for N with decimals.
struct FIELD_DESC_TYPE {
    char name[20];       // <AZON>
    char label[40];      // <NEV>
    char type;           // <TIPUS> letter
    std::int32_t width;
    std::int32_t decimals;
    union Limit {
        char text[20];
        std::int32_t integer;
        double real;
    } min, max;
    char letters[20];    // <BETUK>
    char missing;        // <NINCS>
    char unit[20];       // <EGYSEG>
    char key[10];        // <KULCS>
};

struct TABLE_DESC_TYPE {
    std::int32_t count;
    FIELD_DESC_TYPE fields[kMaxDescFields];
};

void SetDescDir(const char* workingDir);
std::string DescDir();

// Reads "<DescDir><table>.desc" into desc (zeroed first); the field count. A missing file
// is journalled.
int ReadTableDesc(const char* table, TABLE_DESC_TYPE* desc);
int FindDescField(const TABLE_DESC_TYPE* desc, const char* name, int* index);
// Names into consecutive 20-byte slots of `names` (room for desc->count slots); fields whose
// key word equals `keyWord` are left out when it is not null.
int ListDescFields(const TABLE_DESC_TYPE* desc, char (*names)[kDescNameSize], const char* keyWord);
int ListAllDescFields(const TABLE_DESC_TYPE* desc, char (*names)[kDescNameSize]);
