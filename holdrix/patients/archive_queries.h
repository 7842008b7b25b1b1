// The read side of the archive database.
//   ARCH_FILTER_TYPE   the filter and answer block of GetArchRecord
//   GetArchRecord      this station's examinations from HIDDEN, by time range and name prefix,
//                      without their admission tables
//   GetArchIhTab       the admission table of one listed examination, read when it is chosen
//   BuildTimeWhere     the WHERE clause of a time range (local time, as the examination code is)
//   GetArchXFile       a recording rebuilt from its XFILE chunks in a folder: 0 only when every
//                      byte of the stored length was written; else 20000 / 20003 and no file
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "holdrix/patients/archive_tables.h"

struct ARCH_FILTER_TYPE {
    char namePrefix[41];
    std::uint32_t timeFrom;   // seconds since 1970 of a local date-time; 0 = open
    std::uint32_t timeTo;
    std::uint32_t byTime;     // nonzero: newest examination first; 0: by name
    HIDDEN_REC_TYPE* records; // out, FreeRecArray
    std::int32_t mostRows;    // 0 or less: no limit
    std::int32_t found;       // out
};

int GetArchRecord(ARCH_FILTER_TYPE* filter);
// The row's DB_IH_TAB (empty before) from the database by the row's key: 0, or
// kDbNotReachable / kDbReadFailed with the blob left empty.
int GetArchIhTab(HIDDEN_REC_TYPE* row);
// Frees the found list and clears the block.
void FreeArchFilter(ARCH_FILTER_TYPE* filter);

// Seconds since 1970 of a local date-time and back ("%04d%02d%02d%02d%02d%02d").
std::uint32_t LocalSecondsOf(int year, int month, int day, int hour, int minute, int second);
void LocalStamp(std::uint32_t seconds, char* out);

int BuildTimeWhere(const char* column, std::uint32_t timeFrom, std::uint32_t timeTo, const char* extra,
                   std::string* out);

// `nameOut` receives the stored file name (its folders dropped), at most `nameSize` - 1 characters.
int GetArchXFile(const DB_KEY_HEAD& key, const char* folder, char* nameOut, std::size_t nameSize,
                 std::atomic<std::int16_t>* percent, const std::atomic<int>* cancel);
