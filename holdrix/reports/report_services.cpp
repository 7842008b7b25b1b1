// The report side before the report pages are drawn: the pages counted from the layout, a
// preview that keeps its page and zoom, and print calls that count themselves.
//   ReportSections, ReportSlots, CurrentReportLayout, PreviewZoomValue, PreviewPage,
//   ReportCalls, and every call of report_services.h
#include "holdrix/reports/report_services.h"

#include <algorithm>
#include <iterator>

#include "holdrix/frame/plain_dialog.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/reports/print_preview.h"
#include "platform/ui/window.h"

REPORT_SECTION ReportSections[kSectionCount];
int PreviewZoomValue = 40;
int PreviewPage = 0;
std::map<std::string, int> ReportCalls;

namespace {
constexpr int kZoomValues[] = {40, 100, 240, 400, 600};

int PageCount() {
    int count = 0;
    for (const REPORT_SECTION& s : ReportSections) count += s.pages;
    return count;
}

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

REPORT_SLOT ReportSlots[kReportSlots];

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

void PrintReport(int recount) { ++ReportCalls[recount ? "PrintReport(1)" : "PrintReport(0)"]; }

void TakeReportSections(const REPORT_SLOT (&slots)[kReportSlots]) {
    std::copy(std::begin(slots), std::end(slots), std::begin(ReportSlots));
    TakeSections(slots);
}

void HidePrintPreview() {
    ++ReportCalls["HidePrintPreview"];
    if (PreviewWindow) plat::ShowWindow(PreviewWindow, plat::SW_HIDE);
}

void PreviewZoom(int command) {
    if (command >= 4030 && command <= 4034) {
        PreviewZoomValue = kZoomValues[command - 4030];
    } else if (command == 4039) {
        int next = 0;
        for (int i = 0; i < 5; ++i)
            if (kZoomValues[i] == PreviewZoomValue) next = (i + 1) % 5;
        PreviewZoomValue = kZoomValues[next];
    }
}

void PreviewGotoPage(int page) {
    if (page < 0 || page >= PageCount()) return;
    PreviewPage = page;
}
void PreviewNextPage() { PreviewGotoPage(PreviewPage + 1); }
void PreviewPrevPage() { PreviewGotoPage(PreviewPage - 1); }

plat::INT_PTR PrintSelectionDlgProc(plat::HWND d, plat::UINT m, plat::WPARAM w, plat::LPARAM l) {
    return PlainDialogProc(d, m, w, l);
}
plat::INT_PTR FullDisclosurePagesDlgProc(plat::HWND d, plat::UINT m, plat::WPARAM w, plat::LPARAM l) {
    return PlainDialogProc(d, m, w, l);
}
