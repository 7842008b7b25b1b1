// The report's sections as the menu sees them and the layout of the open record's report.
//   ReportSections, ReportSlots, PreviewPage, CurrentReportLayout, TakeReportSections
#include "holdrix/reports/report_services.h"

#include <algorithm>
#include <iterator>

#include "holdrix/recordings/record_doc.h"

REPORT_SECTION ReportSections[kSectionCount];
REPORT_SLOT ReportSlots[kReportSlots];
int PreviewPage = 0;

namespace {

// The menu's sections from the slots: ST is the three channel slots.
void TakeSections(const REPORT_SLOT (&slots)[kReportSlots]) {
    const int order[kSectionCount] = {kSlotSummary, kSlotTrends,    kSlotExtremes, kSlotSt1,            kSlotHrvT,
                                      kSlotHrvF,    kSlotPacemaker, kSlotEvents,   kSlotFullDisclosure, kSlotTurbulence};
    for (int s = 0; s < kSectionCount; ++s) {
        REPORT_SLOT slot = slots[order[s]];
        if (s == kSectionSt) {
            for (int c = kSlotSt2; c <= kSlotSt3; ++c) slot.pages += slots[c].pages;
        }
        ReportSections[s] = {slot.pages, slot.firstPage};
    }
}

}  // namespace

REPORT_LAYOUT CurrentReportLayout() {
    REPORT_INPUT in;
    in.set = &CurrentPrintOptionSet();
    if (RecordDoc) {
        in.dForm = IsDForm(RecordDoc);
        in.channels = RecordDoc->channels;
        in.events = &RecordDoc->events;
    }
    return LayoutReport(in);
}

void TakeReportSections(const REPORT_SLOT (&slots)[kReportSlots]) {
    std::copy(std::begin(slots), std::end(slots), std::begin(ReportSlots));
    TakeSections(slots);
}
