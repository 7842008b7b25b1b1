// The page-list fields of the full-disclosure dialogs, without the dialog: clock times at
// the recording's start and the ten scale presets.
//   PAGE_PRESET / kPagePresets   the "View:" presets (gain, minutes and rows per page, speed)
//   ParseClockTime               "H:M" to a sample position from the recording's start
//   FormatClockTime              a sample position as "%02d:%02d"
//   PAGE_ENTRY_FIELDS / ReadPageEntryFields   the fields checked into an entry
//   StretchSamples               how far a stretch of the open recording may reach
#pragma once

#include <cstdint>
#include <string>

#include "holdrix/recordings/print_page_list.h"

struct RECORD_DOC_TYPE;

struct PAGE_PRESET {
    const char* text;
    std::uint16_t gain;
    std::uint16_t minutes;
    std::uint16_t rows;
    float speed;
};
constexpr int kPagePresetCount = 10;
constexpr int kPagePresetNone = 6;  // what no selection reads as
extern const PAGE_PRESET kPagePresets[kPagePresetCount];

// The recording's start on the clock.
struct CLOCK_START {
    int hour = 0;
    int minute = 0;
};

// 1 and the position; 0 when the text is not two numbers "H:M". An hour before the start
// hour is the next day; a time before the start reads as 0.
int ParseClockTime(const char* text, CLOCK_START start, std::uint32_t* samples);
std::string FormatClockTime(std::uint32_t samples, CLOCK_START start);

struct PAGE_ENTRY_FIELDS {
    bool channel[3] = {true, false, false};
    int preset = -1;  // index into kPagePresets; outside 0..9 reads as 6
    std::string start;
    std::string end;
};

enum PageEntryCheck {
    kPageEntryValid = 1,
    kPageEntryOutOfRange = 0,  // "out of range": the fields go back to the last shown entry
    kPageEntryBadStart = -1,   // a time that is not "H:M": the focus goes to that field
    kPageEntryBadEnd = -2,
};

// The fields as an entry: valid when 0 <= start <= end <= recordingSamples; a stretch shorter
// than one page is lengthened to one page, a longer one takes its pages rounded up; the end
// text is rewritten to the entry's end.
PageEntryCheck ReadPageEntryFields(PAGE_ENTRY_FIELDS* fields, std::uint32_t recordingSamples, CLOCK_START start,
                                   PRINT_PAGE_ENTRY* out);

// The samples a stretch of the recording may reach: to the end of its recorded signal, a
// last minute without signal (and so without beats) too; up to its last beat when the
// recording's signal cannot be read. 0 without a recording.
std::uint32_t StretchSamples(const RECORD_DOC_TYPE* doc);
