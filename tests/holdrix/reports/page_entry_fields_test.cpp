// Clock times from the recording's start and the page-list fields read into an entry.
#include "holdrix/reports/page_entry_fields.h"

#include <gtest/gtest.h>

namespace {

// A start off the full hour, so that the conversions have to borrow and carry minutes. Sample
// counts below are at 125 a second, 7500 a minute.
constexpr CLOCK_START kStart{10, 30};

// An hour below the start's belongs to the next day: 01:00 is 15 hours less 30 minutes after
// 10:30, 870 minutes. A time within the start's own hour but before its minute gives 0 instead of
// wrapping to almost a day.
TEST(ClockTime, ParseCountsFromTheRecordingStart) {
    struct Case {
        const char* text;
        int ok;
        std::uint32_t samples;
    } cases[] = {
        {"11:15", 1, 337500},                 // 45 minutes
        {"10:30", 1, 0},
        {"10:15", 1, 0},                      // before the start: 0
        {"01:00", 1, (14 * 60 + 30) * 7500},  // the next day
        {"10:29", 1, 0},                      // a minute before the start borrows an hour: -1 minute
        {"12:05", 1, 95 * 7500},
        {"12", 0, 0},
        {"ab:cd", 0, 0},
        {"", 0, 0},
        {"99999999:99999999", 1, 0xFFFFFFFFu},  // far beyond any recording, not wrapped
    };
    for (const Case& c : cases) {
        std::uint32_t samples = 0;
        EXPECT_EQ(ParseClockTime(c.text, kStart, &samples), c.ok) << c.text;
        // The sample count is compared only for texts that parse; nothing is asked of it after a
        // refusal.
        if (c.ok) {
            EXPECT_EQ(samples, c.samples) << c.text;
        }
    }
}

// Part minutes are dropped, so 7499 samples past 11:15 still print 11:15. 810 minutes after 10:30
// is 24:00, printed as 00:00.
TEST(ClockTime, FormatWrapsAtMidnight) {
    struct Case {
        std::uint32_t samples;
        const char* text;
    } cases[] = {
        {0, "10:30"},
        {337500, "11:15"},
        {337500 + 7499, "11:15"},
        {(13 * 60 + 30) * 7500, "00:00"},
        {(14 * 60 + 30) * 7500, "01:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatClockTime(c.samples, kStart), c.text) << c.samples;
}

TEST(PagePresets, TenScalesInTheirOrder) {
    EXPECT_STREQ(kPagePresets[0].text, "1 min 5 row (5mm/mV 12.5mm/sec)");
    EXPECT_STREQ(kPagePresets[9].text, "60 min 60 row (2mm/mV 2.5mm/sec)");
    const int minutes[10] = {1, 1, 5, 5, 15, 15, 30, 30, 60, 60};
    const int gains[10] = {5, 10, 3, 5, 1, 2, 1, 2, 1, 2};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(kPagePresets[i].minutes, minutes[i]);
        // The 1-minute presets have 5 rows, the 5-minute ones 10, and from 15 minutes on a row
        // holds one minute. The row length in the two texts above agrees: 12 s at 12.5 mm/s and 60
        // s at 2.5 mm/s are both 150 mm.
        EXPECT_EQ(kPagePresets[i].rows, i < 2 ? 5 : minutes[i] == 5 ? 10 : minutes[i]);
        EXPECT_EQ(kPagePresets[i].gain, gains[i]);
    }
}

TEST(PageEntryFields, ReadIntoAnEntry) {
    const std::uint32_t recording = 24 * 3600 * 125;  // 24 hours
    // An end that leaves less than one page is moved to a full page and written back to the field:
    // 10:32 becomes 10:35 with 5-minute pages. Longer spans keep their end and round the page
    // count up, so 11 minutes take 3 pages. A refused entry keeps its end text as typed.
    struct Case {
        int preset;
        const char* start;
        const char* end;
        PageEntryCheck result;
        std::uint32_t first, last;
        int pages;
        const char* endText;
    } cases[] = {
        {2, "10:30", "10:32", kPageEntryValid, 0, 5 * 7500, 1, "10:35"},    // shorter than a page
        {2, "10:30", "10:41", kPageEntryValid, 0, 11 * 7500, 3, "10:41"},   // 11 minutes in 5-minute pages
        {2, "10:30", "10:35", kPageEntryValid, 0, 5 * 7500, 1, "10:35"},
        {-1, "11:00", "12:00", kPageEntryValid, 30 * 7500, 90 * 7500, 2, "12:00"},  // no preset: 30 minutes
        {2, "10:41", "10:30", kPageEntryOutOfRange, 0, 0, 0, "10:30"},      // end before start
        {2, "10:30", "10:31", kPageEntryValid, 0, 5 * 7500, 1, "10:35"},
        {8, "10:30", "10:29", kPageEntryValid, 0, 60 * 7500, 1, "11:30"},   // 10:29 reads as 0
        {2, "10:30", "11:30", kPageEntryOutOfRange, 0, 0, 0, "11:30"},      // past a shorter recording
        {2, "x", "10:40", kPageEntryBadStart, 0, 0, 0, "10:40"},
        {2, "10:30", "10-40", kPageEntryBadEnd, 0, 0, 0, "10-40"},
    };
    for (const Case& c : cases) {
        PAGE_ENTRY_FIELDS f;
        f.channel[0] = true;
        f.channel[2] = true;
        f.preset = c.preset;
        f.start = c.start;
        f.end = c.end;
        PRINT_PAGE_ENTRY e;
        // A mark that no valid case produces, so a refused read that wrote to the entry would
        // show.
        e.pages = 99;
        // Only the 5-minute case ending at 11:30 gets a 50-minute recording, which its 60 minutes
        // overrun. The other cases have the full day.
        std::uint32_t length = std::string(c.end) == "11:30" && c.preset == 2 ? 50 * 7500 : recording;
        EXPECT_EQ(ReadPageEntryFields(&f, length, kStart, &e), c.result) << c.start << "-" << c.end;
        EXPECT_EQ(f.end, c.endText) << c.start << "-" << c.end;
        if (c.result != kPageEntryValid) {
            EXPECT_EQ(e.pages, 99);  // untouched
            continue;
        }
        EXPECT_EQ(e.firstSample, c.first) << c.start;
        EXPECT_EQ(e.lastSample, c.last) << c.end;
        EXPECT_EQ(e.pages, c.pages) << c.end;
        EXPECT_EQ(e.channel[0], 1);
        EXPECT_EQ(e.channel[1], 0);
        EXPECT_EQ(e.channel[2], 1);
        // Without a chosen preset (-1) the entry takes preset 6, 30 minutes in 30 rows, so 11:00
        // to 12:00 makes 2 pages.
        const PAGE_PRESET& p = kPagePresets[c.preset < 0 ? 6 : c.preset];
        EXPECT_EQ(e.minutes, p.minutes);
        EXPECT_EQ(e.gain, p.gain);
        EXPECT_EQ(e.rows, p.rows);
        EXPECT_EQ(e.speed, p.speed);
    }
}

}  // namespace
