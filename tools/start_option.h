// The --start HH:MM option of the recording tools: the clock time a recording begins.
//   ParseStartOption
#pragma once

#include <cstdio>

// True with hour 0..23 and minute 0..59 from "HH:MM".
inline bool ParseStartOption(const char* text, int* hour, int* minute) {
    int h = -1, m = -1;
    char end = 0;
    if (std::sscanf(text, "%d:%d%c", &h, &m, &end) != 2 || h < 0 || h > 23 || m < 0 || m > 59) return false;
    *hour = h;
    *minute = m;
    return true;
}
