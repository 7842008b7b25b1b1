// What the command dispatcher reaches of the report pages, the print worker and the
// preview, until they are built.
//   REPORT_SECTION / ReportSections   page count and first page of each report section
//   kSection...                       the sections in the order of the menu
//   PrintReport / RenderReportPage / HidePrintPreview / PreviewZoom / PreviewZoomValue /
//   PreviewGotoPage / PreviewNextPage / PreviewPrevPage / PreviewPage
//   PrintListSelectDefault / PrintListSelectEdited / ClearPrintListEdited / PrintListEdited /
//   PrintOptionsUseDefaultList / PrintSelectionDlgProc / FullDisclosurePagesDlgProc
//   ReportCalls                       how often each service ran (the dispatcher's tests)
#pragma once

#include <map>
#include <string>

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
extern int PreviewZoomValue;
extern int PreviewPage;
extern int PrintListEdited;
extern std::map<std::string, int> ReportCalls;

void PrintReport(int recount);
int RenderReportPage(void* context, int page, int mode);
void HidePrintPreview();
void PreviewZoom(int command);
void PreviewGotoPage(int page);
void PreviewNextPage();
void PreviewPrevPage();
void PrintListSelectDefault();
void PrintListSelectEdited();
void ClearPrintListEdited();
int PrintOptionsUseDefaultList();
plat::INT_PTR PrintSelectionDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
plat::INT_PTR FullDisclosurePagesDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
