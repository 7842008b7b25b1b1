// kPagePresets, ParseClockTime, FormatClockTime, ReadPageEntryFields, StretchSamples
#include "holdrix/reports/page_entry_fields.h"

#include <algorithm>
#include <cstdio>

#include "holdrix/recordings/ecg_samples.h"
#include "holdrix/recordings/record_doc.h"

// Turns the text and choices of a page-list dialog into a checked print entry, with clock times
// converted to sample positions and back relative to the recording's start. Entries are picked by
// index, so their order matters to stored selections and to kPagePresetNone. Minutes, rows and
// speed belong together: in each preset a row comes to 150 mm, as in 5 minutes on 10 rows, 30
// seconds each at 5 mm/sec.
const PAGE_PRESET kPagePresets[kPagePresetCount] = {
    {"1 min 5 row (5mm/mV 12.5mm/sec)", 5, 1, 5, 12.5f},
    {"1 min 5 row (10mm/mV 12.5mm/sec)", 10, 1, 5, 12.5f},
    {"5 min 10 row (3mm/mV 5mm/sec)", 3, 5, 10, 5.0f},
    {"5 min 10 row (5mm/mV 5mm/sec)", 5, 5, 10, 5.0f},
    {"15 min 15 row (1mm/mV 2.5mm/sec)", 1, 15, 15, 2.5f},
    {"15 min 15 row (2mm/mV 2.5mm/sec)", 2, 15, 15, 2.5f},
    {"30 min 30 row (1mm/mV 2.5mm/sec)", 1, 30, 30, 2.5f},
    {"30 min 30 row (2mm/mV 2.5mm/sec)", 2, 30, 30, 2.5f},
    {"60 min 60 row (1mm/mV 2.5mm/sec)", 1, 60, 60, 2.5f},
    {"60 min 60 row (2mm/mV 2.5mm/sec)", 2, 60, 60, 2.5f},
};

int ParseClockTime(const char* text, CLOCK_START start, std::uint32_t* samples) {
    int hour = 0, minute = 0;
    if (!text || std::sscanf(text, "%d:%d", &hour, &minute) != 2) return 0;
    long long h = hour, m = minute;
    // With a start of 22:30, "1:15" becomes 25:15, then 24:75 after the borrow, which is 165
    // minutes. "22:15" has the start's own hour, so it is not moved to the next day; it gives -15
    // minutes and reads as 0.
    if (h < start.hour) h += 24;
    if (m < start.minute) {
        h -= 1;
        m += 60;
    }
    // Numbers far out of the clock give a position past any recording, not a wrapped one.
    long long position = ((h - start.hour) * 60 + m - start.minute) * kSamplesPerMinute;
    *samples = position < 0 ? 0 : static_cast<std::uint32_t>(std::min<long long>(position, UINT32_MAX));
    return 1;
}

std::string FormatClockTime(std::uint32_t samples, CLOCK_START start) {
    // Seconds are dropped: 165 minutes after 22:30 make 1515 minutes, hour 25, shown as "01:15".
    std::uint32_t minutes = samples / kSamplesPerMinute + start.minute + 60 * start.hour;
    std::uint32_t hour = minutes / 60;
    if (hour >= 24) hour -= 24;
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u", hour, minutes % 60);
    return text;
}

// On any failure both out and the fields stay as they were, since the entry is built in a local
// copy.
PageEntryCheck ReadPageEntryFields(PAGE_ENTRY_FIELDS* fields, std::uint32_t recordingSamples, CLOCK_START start,
                                   PRINT_PAGE_ENTRY* out) {
    PRINT_PAGE_ENTRY e;
    for (int c = 0; c < 3; ++c) e.channel[c] = fields->channel[c] ? 1 : 0;
    const PAGE_PRESET& p =
        kPagePresets[fields->preset >= 0 && fields->preset < kPagePresetCount ? fields->preset : kPagePresetNone];
    e.gain = p.gain;
    e.minutes = p.minutes;
    e.rows = p.rows;
    e.speed = p.speed;
    if (!ParseClockTime(fields->start.c_str(), start, &e.firstSample)) return kPageEntryBadStart;
    if (!ParseClockTime(fields->end.c_str(), start, &e.lastSample)) return kPageEntryBadEnd;
    if (e.firstSample > e.lastSample || e.lastSample > recordingSamples) return kPageEntryOutOfRange;
    const std::uint32_t page = e.minutes * kSamplesPerMinute;
    const std::uint32_t length = e.lastSample - e.firstSample;
    e.pages = 1;
    // The range was checked before this, so equal start and end times are valid and give one full
    // page. Otherwise 12 minutes at 5 per page make 3 pages.
    if (length < page)
        e.lastSample = e.firstSample + page;
    else
        e.pages = static_cast<std::uint16_t>((length + page - 1) / page);
    fields->end = FormatClockTime(e.lastSample, start);
    *out = e;
    return kPageEntryValid;
}

std::uint32_t StretchSamples(const RECORD_DOC_TYPE* doc) {
    if (!doc) return 0;
    const std::uint32_t toLastBeat = doc->recordingLength * 125u;
    const long recorded = RecordedSamples(doc->recordingPath);
    return recorded > 0 ? std::max(toLastBeat, static_cast<std::uint32_t>(recorded)) : toLastBeat;
}
