// Text, number and date-time helpers of the archive-database layer.
//   DATE_TIME_REC           the broken-down date-time of every database value (universal time)
//   ReplaceChar, IsBlank, GetToken, GetField, GetTokenReal, GetTokenInt, CopyToEnd, CopyN
//   DbNowSeconds            seconds since 1970 (the test clock's time when one is set)
//   TimeToTm, NowTm, TmToStamp, TimeToStamp, StampToTm, YmdToTm, DateTextToTm, TimeCodeToTm
//   FileLength, FileDateTm  length and last-write time (universal, as the file system keeps it)
//                           of an open file
#pragma once

#include <cstdint>
#include <cstdio>

// Nine 32-bit fields in the order of the standard broken-down time; only the first six
// are used by the database layer.
struct DATE_TIME_REC {
    std::int32_t tm_sec = 0;
    std::int32_t tm_min = 0;
    std::int32_t tm_hour = 0;
    std::int32_t tm_mday = 0;   // 1-31
    std::int32_t tm_mon = 0;    // 0-11
    std::int32_t tm_year = 0;   // years since 1900
    std::int32_t tm_wday = 0;
    std::int32_t tm_yday = 0;
    std::int32_t tm_isdst = 0;
};
static_assert(sizeof(DATE_TIME_REC) == 36);

void ReplaceChar(char a, char b, char* text);
int IsBlank(const char* text);
// Token n (from 1) of the blank-separated tokens of `text` (tab, CR and LF count as blanks),
// each '^' turned into a blank, into `out` of `outSize` bytes (cut to fit); 0 when fewer.
int GetToken(const char* text, int n, char* out, std::size_t outSize);
// Field n of `text` split at `separator`; blanks inside a field are kept, empty fields skipped.
int GetField(const char* text, int n, char* out, std::size_t outSize, char separator);
int GetTokenReal(const char* text, int n, double* out);
int GetTokenInt(const char* text, int n, std::int32_t* out);
char* CopyToEnd(char* destination, const char* text);
// Copies at most n characters and writes the terminating zero at position n at the latest.
char* CopyN(char* destination, const char* text, std::size_t n);

std::int64_t DbNowSeconds();
void TimeToTm(std::int64_t seconds, DATE_TIME_REC* out);
void NowTm(DATE_TIME_REC* out);
// "%04d%02d%02d%02d%02d%02d" into out (at least 15 bytes).
void TmToStamp(const DATE_TIME_REC* tm, char* out);
void TimeToStamp(std::int64_t seconds, char* out);
void StampToTm(const char* stamp, DATE_TIME_REC* out);
void YmdToTm(const char* year, const char* month, const char* day, DATE_TIME_REC* out);
void DateTextToTm(const char* text, DATE_TIME_REC* out);
void TimeCodeToTm(std::uint32_t code, DATE_TIME_REC* out);

std::int64_t FileLength(std::FILE* file);
int FileDateTm(std::FILE* file, DATE_TIME_REC* out);
