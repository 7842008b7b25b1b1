/*
 * Turns a recording's year character into text. The format picks the reading: '8' is 1998 below
 * format 24 but 2008 in format 32, while 'C' is 2010 in both.
 */
#include "holdrix/base/year_code.h"

#include <cctype>
#include <cstdio>
#include <cstring>

void YearCodeToText(int format, char code, char* out) {
    char text[5] = "____";
    int upper = std::toupper(static_cast<unsigned char>(code));
    int year = 0;
    if (format < 24) {
        if (code == '8')
            year = 1998;
        else if (code == '9')
            year = 1999;
        else if (upper >= 'A' && upper <= 'M')
            year = 2008 + (upper - 'A');
        else
            year = 2000;
    } else if (format == 32) {
        if (code == '8' || upper == 'A')
            year = 2008;
        else if (code == '9' || upper == 'B')
            year = 2009;
        else if (upper >= 'C' && upper <= 'M')
            year = 2010 + (upper - 'C');
        else
            year = 2000;
    }
    // Year 0 means neither format branch ran, so the underscores stay.
    if (year) std::snprintf(text, sizeof text, "%04d", year);
    std::memcpy(out, text, sizeof text);
}
