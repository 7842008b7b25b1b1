// What the command dispatcher reaches of the report: the sections of the menu, the page
// sequencer, printing and the preview's pages and zoom.
//   REPORT_SECTION / ReportSections   page count and first page of each report section
//   kSection...                       the sections in the order of the menu
//   RenderReportPage / ReportSlots / TakeReportSections / CurrentReportLayout (report_sequencer.cpp)
//   PrintReport (print_worker.cpp)
//   HidePrintPreview / PreviewZoom / PreviewGotoPage / PreviewNextPage / PreviewPrevPage /
//   PreviewPage                       the preview's pages and zoom (print_preview.cpp)
//   the print dialogs are in print_dialogs.h
#pragma once

#include "holdrix/recordings/print_page_list.h"
#include "holdrix/reports/print_options.h"
#include "holdrix/reports/report_layout.h"
#include "platform/gdi/gdi_types.h"
#include "platform/ui/ui_types.h"

enum ReportSectionIndex {
    kSectionSummary = 0,
    kSectionTrend,
    kSectionExtreme,
    kSectionSt,
    kSectionHrvT,
    kSectionHrvF,
    kSectionPacemaker,
    kSectionEvent,
    kSectionFullDisclosure,
    kSectionTurbulence,
    kSectionCount,
};

struct REPORT_SECTION {
    int pages = 0;
    int firstPage = 0;
};

extern REPORT_SECTION ReportSections[kSectionCount];
extern int PreviewPage;  // the page the preview shows, from 0

struct PRINT_PAGE_TYPE;

// all = 1: the whole report by the print worker; all = 0: the preview's current page.
int PrintReport(int all);
// Walks the report with the current option set, the open record and the current page list:
// fills ReportSlots and ReportSections and returns the page count; with a DC it draws the
// page numbered `page` into it (the window is the preview's, handed to the bodies).
int RenderReportPage(PRINT_PAGE_TYPE* pageObject, plat::HDC dc, int page, plat::HWND window = nullptr);
extern REPORT_SLOT ReportSlots[kReportSlots];
// Keeps a walk's slots and the menu's sections made from them.
void TakeReportSections(const REPORT_SLOT (&slots)[kReportSlots]);
REPORT_LAYOUT CurrentReportLayout();
void HidePrintPreview();
void PreviewZoom(int command);
void PreviewGotoPage(int page);
void PreviewNextPage();
void PreviewPrevPage();
