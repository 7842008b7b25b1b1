// Text, number and date-time helpers of the archive-database layer (see db_text.h).
#include "holdrix/patients/db_text.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/kernel/clock.h"

// Splits texts into tokens, copies strings with a bound and converts dates between seconds,
// 14-digit stamps, other texts and DATE_TIME_REC. The token readers all end in GetToken, and
// DATE_TIME_REC is the common form of the dates, with years counted from 1900 and months from 0.
// The clock and file dates pass through TimeToTm, which gives universal time. The functions keep
// no state between calls.
void ReplaceChar(char a, char b, char* text) {
    for (; *text; ++text)
        if (*text == a) *text = b;
}

// An empty text counts as blank; a tab or line feed does not.
int IsBlank(const char* text) {
    for (; *text; ++text)
        if (*text != ' ') return 0;
    return 1;
}

namespace {

bool IsSeparatorBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Token n of a text whose blanks have been normalised; the token's characters as they stand.
bool FindToken(const std::string& text, int n, std::string* token) {
    // Tokens are counted from 1.
    if (n < 1) return false;
    std::size_t i = 0;
    int index = 0;
    while (i < text.size()) {
        while (i < text.size() && IsSeparatorBlank(text[i])) ++i;
        if (i >= text.size()) break;
        std::size_t start = i;
        while (i < text.size() && !IsSeparatorBlank(text[i])) ++i;
        if (++index == n) {
            *token = text.substr(start, i - start);
            return true;
        }
    }
    return false;
}

bool OnlyBlanks(const char* p) {
    for (; *p; ++p)
        if (*p != ' ') return false;
    return true;
}

}  // namespace

// A '^' in the text stands for a blank inside a token: token 1 of "a^b c" is "a b". When there is
// no token n, the result is 0 and out is left untouched; a token too long for out is cut and still
// returns 1.
int GetToken(const char* text, int n, char* out, std::size_t outSize) {
    std::string token;
    if (!FindToken(text, n, &token)) return 0;
    for (char& c : token)
        if (c == '^') c = ' ';
    if (outSize > 0) CopyN(out, token.c_str(), outSize - 1);
    return 1;
}

// Turns the separators into blanks and hides the real blanks as '^', which GetToken turns back.
// With '#', "12#left arm" becomes "12 left^arm" and field 2 is "left arm". Neighbouring separators
// act as one, so field 2 of "a##b" is "b".
int GetField(const char* text, int n, char* out, std::size_t outSize, char separator) {
    std::string copy(text);
    for (char& c : copy) {
        if (c == ' ')
            c = '^';
        else if (c == separator)
            c = ' ';
    }
    return GetToken(copy.c_str(), n, out, outSize);
}

int GetTokenReal(const char* text, int n, double* out) {
    char token[256];
    if (!GetToken(text, n, token, sizeof token)) return 0;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old value would
    // look like a failure.
    errno = 0;
    double value = std::strtod(token, &end);
    // The whole token must be a number: "1.5x" is refused, while blanks after the number, written
    // as '^', are accepted. On refusal out keeps its value.
    if (end == token || errno == ERANGE || !OnlyBlanks(end)) return 0;
    *out = value;
    return 1;
}

int GetTokenInt(const char* text, int n, std::int32_t* out) {
    char token[256];
    if (!GetToken(text, n, token, sizeof token)) return 0;
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(token, &end, 10);
    // long may be wider than 32 bits, so the limits are tested before the cast: 3000000000 is
    // refused rather than wrapped.
    if (end == token || errno == ERANGE || value < INT32_MIN || value > INT32_MAX || !OnlyBlanks(end)) return 0;
    *out = static_cast<std::int32_t>(value);
    return 1;
}

// Returns the place of the terminator, so the next call can append there without searching for the
// end. The destination must have room for the text and its terminator.
char* CopyToEnd(char* destination, const char* text) {
    std::size_t length = std::strlen(text);
    std::memcpy(destination, text, length + 1);
    return destination + length;
}

// Copies at most n characters and then a terminator, so the destination needs n + 1 bytes. strnlen
// does not read past n characters, so a longer text need not be terminated within them.
char* CopyN(char* destination, const char* text, std::size_t n) {
    std::size_t length = strnlen(text, n);
    std::memcpy(destination, text, length);
    destination[length] = '\0';
    return destination;
}

std::int64_t DbNowSeconds() {
    if (plat::IsTestClock()) {
        // The test clock holds its time without a zone: read it back as universal time.
        plat::LocalTime t = plat::GetLocalTime();
        // timegm is the inverse of gmtime_r, so TimeToTm gives back the same clock fields.
        std::tm tm{};
        tm.tm_year = t.year - 1900;
        tm.tm_mon = t.month - 1;
        tm.tm_mday = t.day;
        tm.tm_hour = t.hour;
        tm.tm_min = t.minute;
        tm.tm_sec = t.second;
        return static_cast<std::int64_t>(timegm(&tm));
    }
    return static_cast<std::int64_t>(std::time(nullptr));
}

void TimeToTm(std::int64_t seconds, DATE_TIME_REC* out) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    out->tm_sec = tm.tm_sec;
    out->tm_min = tm.tm_min;
    out->tm_hour = tm.tm_hour;
    out->tm_mday = tm.tm_mday;
    out->tm_mon = tm.tm_mon;
    out->tm_year = tm.tm_year;
    out->tm_wday = tm.tm_wday;
    out->tm_yday = tm.tm_yday;
    out->tm_isdst = 0;
}

void NowTm(DATE_TIME_REC* out) { TimeToTm(DbNowSeconds(), out); }

// out needs 15 bytes. Year 124, month 2, day 5 and 07:08:09 give "20240305070809".
void TmToStamp(const DATE_TIME_REC* tm, char* out) {
    // Fields out of their ranges would make it longer: the text keeps its 14 characters.
    char text[80];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", tm->tm_year + 1900, tm->tm_mon + 1, tm->tm_mday,
                  tm->tm_hour, tm->tm_min, tm->tm_sec);
    CopyN(out, text, 14);
}

void TimeToStamp(std::int64_t seconds, char* out) {
    DATE_TIME_REC tm;
    TimeToTm(seconds, &tm);
    TmToStamp(&tm, out);
}

namespace {

// The decimal value of `count` characters of `text` from `from` (a non-digit or the end
// stops early).
int Digits(const char* text, std::size_t from, std::size_t count) {
    std::size_t length = std::strlen(text);
    int value = 0;
    // Stopping at the text's end lets StampToTm read a short stamp: the parts it lacks come out as
    // 0.
    for (std::size_t i = from; i < from + count && i < length; ++i) {
        if (text[i] < '0' || text[i] > '9') break;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

// "20240305" gives year 124, month 2, day 5 and a time of 00:00:00. Ranges are not checked, and
// the weekday and day of the year are not worked out.
void StampToTm(const char* stamp, DATE_TIME_REC* out) {
    *out = DATE_TIME_REC{};
    out->tm_year = Digits(stamp, 0, 4) - 1900;
    out->tm_mon = Digits(stamp, 4, 2) - 1;
    out->tm_mday = Digits(stamp, 6, 2);
    out->tm_hour = Digits(stamp, 8, 2);
    out->tm_min = Digits(stamp, 10, 2);
    out->tm_sec = Digits(stamp, 12, 2);
}

void YmdToTm(const char* year, const char* month, const char* day, DATE_TIME_REC* out) {
    *out = DATE_TIME_REC{};
    out->tm_year = std::atoi(year) - 1900;
    out->tm_mon = std::atoi(month) - 1;
    out->tm_mday = std::atoi(day);
}

// Reads year, month, day, hour, minute and second in this order, whichever of the four marks or
// blanks divide them. "2024-03-05 07:08" gives 124, 2, 5, 7, 8, and the absent second stays 0.
void DateTextToTm(const char* text, DATE_TIME_REC* out) {
    *out = DATE_TIME_REC{};
    std::string copy(text);
    for (char& c : copy)
        if (c == '.' || c == '/' || c == ':' || c == '-') c = ' ';
    std::int32_t parts[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 6; ++i) {
        char token[64];
        if (GetToken(copy.c_str(), i + 1, token, sizeof token)) parts[i] = std::atoi(token);
    }
    out->tm_year = parts[0] - 1900;
    out->tm_mon = parts[1] - 1;
    out->tm_mday = parts[2];
    out->tm_hour = parts[3];
    out->tm_min = parts[4];
    out->tm_sec = parts[5];
}

// The code holds two decimal digits each for year, month, day, hour and minute, with years from
// 2000. 2403050708 gives minute 8, hour 7, day 5, month 2 and year 124.
void TimeCodeToTm(std::uint32_t code, DATE_TIME_REC* out) {
    *out = DATE_TIME_REC{};
    out->tm_min = static_cast<std::int32_t>(code % 100);
    out->tm_hour = static_cast<std::int32_t>(code / 100 % 100);
    out->tm_mday = static_cast<std::int32_t>(code / 10000 % 100);
    out->tm_mon = static_cast<std::int32_t>(code / 1000000 % 100) - 1;
    out->tm_year = static_cast<std::int32_t>(code / 100000000 % 100) + 100;
}

// Leaves the file at its start, whatever its position was before.
std::int64_t FileLength(std::FILE* file) {
    std::fseek(file, 0, SEEK_END);
    std::int64_t length = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    return length;
}

// Gives the time of the last change, or returns 0 with out untouched when the file's data cannot
// be read.
int FileDateTm(std::FILE* file, DATE_TIME_REC* out) {
    struct stat info {};
    if (fstat(fileno(file), &info) != 0) return 0;
    // Kept as the file system keeps it: universal time.
    TimeToTm(static_cast<std::int64_t>(info.st_mtime), out);
    return 1;
}
