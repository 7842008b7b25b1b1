// The page object, the printer and the recording of one page.
//   PRINT_PAGE_TYPE      one recording of a page: zoom, origin, page number, print time,
//                        resolutions, the printer DC, the metafile, the job's document name
//   REPORT_JOB           a whole-report print: one job, one PDF page per report page
//   BeginReportJob / EndReportJob   open that job on the default printer; end it (kept) or
//                        abort it (nothing left in the print folder)
//   ReadDefaultPrinter   "device" of [windows] in the platform profile: name, driver, folder
//   OpenPrinterDC / ClosePrinterDC  the printer DC of a page (of its report job when it has
//                        one), its job and page; the print dot size of the document
//   DrawReportPage       counts the report into the page object, then draws its page
//   RecordPage / RecordReportPage   records a page (any drawer; the report's page) into a
//                        metafile and plays it on the printer or into the preview window
//   DrawPreviewPaper     the sheet and its shadow as the preview shows them
#pragma once

#include <ctime>
#include <string>

#include "platform/gdi/gdi_types.h"
#include "platform/ui/ui_types.h"

constexpr int kPaperWidthMm = 210;
constexpr int kPaperHeightMm = 295;
constexpr int kPreviewDpi = 96;

struct REPORT_JOB {
    plat::HDC dc = nullptr;
    int dpiX = 0, dpiY = 0;
    int pagesPrinted = 0;
    std::string file;  // the finished PDF
};

struct PRINT_PAGE_TYPE {
    int zoom = 100;                 // percent
    int originX = 0, originY = 0;   // the preview's window origin, page units
    int page = 0;                   // the page to draw, from 0
    std::time_t printTime = 0;      // the header's print date
    int previewDpiX = kPreviewDpi, previewDpiY = kPreviewDpi;
    int printerDpiX = 0, printerDpiY = 0;
    plat::HDC printerDc = nullptr;
    plat::HDC metaDc = nullptr;
    plat::HMETAFILE metafile = nullptr;
    char docName[64] = {};
    int bodyField = 0;              // the turbulence page sets 28
    int pageCount = 0;              // set by every recording
    REPORT_JOB* job = nullptr;      // the whole-report job this page goes into, if any
};

struct DEFAULT_PRINTER {
    std::string device, driver, port;  // port: the folder the PDFs go to
    int dotsPerInch = 600;
};

// False when the profile names no printer (no device line, or a part of it missing).
bool ReadDefaultPrinter(DEFAULT_PRINTER* out);

// name: the job's document name (the recording's). 1, or 0: after "Printer DC" when the
// profile names no printer, silently when the printer's folder would not take the job.
int BeginReportJob(REPORT_JOB* job, const char* name);
// keep: end the job and keep its PDF; else abort it. Returns 1 when a PDF was kept.
int EndReportJob(REPORT_JOB* job, bool keep);

int OpenPrinterDC(PRINT_PAGE_TYPE* page, int startJob);
// 0 when the page was a job of its own that could not be ended (its PDF not written), else 1.
int ClosePrinterDC(PRINT_PAGE_TYPE* page, int endJob);

int DrawReportPage(PRINT_PAGE_TYPE* page, plat::HWND window, plat::HDC dc);
// Draws one page into the DC (a metafile being recorded); 0 when nothing was drawn.
using PAGE_DRAWER = int (*)(PRINT_PAGE_TYPE* page, plat::HWND window, plat::HDC dc);
int RecordPage(PRINT_PAGE_TYPE* page, plat::HWND preview, int print, int zoom, PAGE_DRAWER draw);
int RecordReportPage(PRINT_PAGE_TYPE* page, plat::HWND preview, int print, int zoom);
void DrawPreviewPaper(plat::HDC dc);
