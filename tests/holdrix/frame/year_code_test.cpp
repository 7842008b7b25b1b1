/*
 * Runs YearCodeToText over format and code pairs; the format decides, so 'A' gives "2008" under 10
 * but "____" under 24.
 */
#include "holdrix/base/year_code.h"

#include <gtest/gtest.h>

TEST(YearCodeToText, Cases) {
    struct Case {
        int format;
        char code;
        const char* year;
    };
    const Case cases[] = {
        {10, 'c', "2010"}, {10, 'A', "2008"}, {10, 'M', "2020"}, {10, '8', "1998"}, {10, '9', "1999"},
        {10, 'Z', "2000"}, {23, 'n', "2000"}, {24, 'A', "____"}, {31, '8', "____"}, {32, '8', "2008"},
        {32, 'a', "2008"}, {32, 'B', "2009"}, {32, '9', "2009"}, {32, 'c', "2010"}, {32, 'M', "2020"},
        {32, 'N', "2000"}, {33, 'A', "____"},
    };
    for (const Case& c : cases) {
        // Filled with x so that a missing terminator shows: "2010xxx" would fail the comparison.
        char out[8] = "xxxxxxx";
        YearCodeToText(c.format, c.code, out);
        EXPECT_STREQ(out, c.year) << c.format << " '" << c.code << "'";
    }
}
