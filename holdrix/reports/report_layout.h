// The report's page sequence: which page holds which section, where every box of the event
// strip pages lies, and which stretch each full-disclosure page shows. Counting the pages
// and drawing one page both read this one layout, so they always agree.
//   ReportSlot / kReportSlots   the 16 section slots (11, 13, 14 and 15 unused)
//   REPORT_SLOT                 {pages, first page} of a slot; {0, 0} when the section is off
//   REPORT_BOX                  a box of a strip page: the section title, a kind caption or a
//                               strip (its event index item), with its top in mm
//   REPORT_PAGE_PLAN            one page: its slot, its boxes, its full-disclosure entry
//   REPORT_INPUT / LayoutReport the layout from an option set, the recording's form and
//                               channels, its event index and the current page list
//   kEventKindNames / ReportSlotName   the texts of kind captions and of the page lines
#pragma once

#include <cstdint>
#include <vector>

#include "holdrix/recordings/print_page_list.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/reports/print_options.h"

enum ReportSlot {
    kSlotSummary = 0,
    kSlotTrends = 1,
    kSlotExtremes = 2,
    kSlotSt1 = 3,
    kSlotSt2 = 4,
    kSlotSt3 = 5,
    kSlotHrvT = 6,
    kSlotHrvF = 7,
    kSlotPacemaker = 8,
    kSlotEvents = 9,
    kSlotFullDisclosure = 10,
    kSlotTurbulence = 12,
    kReportSlots = 16,
};

// Strip page geometry, mm from the top of the paper.
constexpr int kStripTitleTop = 20;     // "S e l e c t e d   e v e n t s", 6 mm high
constexpr int kStripFirstRow = 29;     // below the title, and below the header on later pages
constexpr int kStripHeaderEnd = 20;    // the page header's height
constexpr int kStripCaptionStep = 9;   // caption box 6 mm and its gap
constexpr int kStripHeight = 50;
constexpr int kStripStep = 53;         // strip box and its gap
constexpr int kStripPageEnd = 207;     // a strip row ending here closes the page
constexpr int kStripBottom = 257;      // the footer begins below

struct REPORT_SLOT {
    std::int32_t pages = 0;
    std::int32_t firstPage = 0;
};

enum ReportBoxKind { kBoxSectionTitle, kBoxKindCaption, kBoxStrip };

struct REPORT_BOX {
    ReportBoxKind kind;
    int eventKind;   // caption and strip
    int top;         // mm
    int eventIndex;  // strip: its item of the event index
};

struct REPORT_PAGE_PLAN {
    int slot = 0;
    bool header = true;               // strip pages: the header was drawn at the top
    std::vector<REPORT_BOX> boxes;    // strip pages
    PRINT_PAGE_ENTRY entry;           // full-disclosure pages
};

struct REPORT_INPUT {
    const PRINT_OPTION_SET* set = nullptr;
    bool dForm = false;    // a D-form record prints its strips only
    int channels = 2;
    const std::vector<EVENT_ITEM>* events = nullptr;
};

struct REPORT_LAYOUT {
    std::vector<REPORT_PAGE_PLAN> pages;
    REPORT_SLOT slots[kReportSlots];
};

extern const char* const kEventKindNames[kOptEventKinds];

// The event kind of a stored strip of the event index (the kind held in byte 7 when byte 10
// says 219), or -1 when the item is no stored strip.
int StoredStripKind(const EVENT_ITEM& item);
REPORT_LAYOUT LayoutReport(const REPORT_INPUT& input);
const char* ReportSlotName(int slot);
