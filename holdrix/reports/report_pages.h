// The report's page bodies, each under its own name, and the pieces of them that the tests
// reach: every body draws the page header, its title box, frames, captions and tables, and
// hands its charts and strips to the review screens' painters.
//   DrawSummaryPage / DrawTrendPage / DrawExtremesPage / DrawStPage / DrawHrvTimePage /
//   DrawHrvFrequencyPage / DrawPacemakerTrendPage / DrawTurbulencePage / DrawEmptyPage
//   DrawExtremeItem / DrawEventStripItem   one extreme strip / one stored strip of the
//                          event pages, into its box; StripItemScales their scales
//   StPageRange / HistogramScale / AwakeAsleepBounds / HourCellWindow   figures of the pages
//   DrawStripPageBoxes     an event-strip page: section title, kind captions, strip boxes
//   DrawFullDisclosurePrintPage  a full-disclosure page: title, frame, scale line and the
//                          rows of signal of its entry (FullDisclosurePrintSetup their fields)
//   DrawAdmissionForm / DrawDiaryForm   the single-page forms under the logo block
//                       (admission_form.cpp, diary_form.cpp)
#pragma once

#include <cstdint>

#include "holdrix/recordings/record_doc.h"
#include "holdrix/reports/print_page.h"
#include "holdrix/reports/report_layout.h"
#include "holdrix/review/draw_pane.h"
#include "platform/gdi/gdi_types.h"
#include "platform/ui/ui_types.h"

int DrawSummaryPage(PRINT_PAGE_TYPE* page, plat::HWND window, plat::HDC dc);
void DrawTrendPage(PRINT_PAGE_TYPE* page, plat::HWND window, plat::HDC dc);
void DrawPacemakerTrendPage(PRINT_PAGE_TYPE* page, plat::HWND window, plat::HDC dc);
int DrawExtremesPage(PRINT_PAGE_TYPE* page, plat::HWND window, plat::HDC dc, int requestedPage);
int DrawStPage(PRINT_PAGE_TYPE* page, plat::HWND window, plat::HDC dc, int lead);
int DrawHrvTimePage(PRINT_PAGE_TYPE* page, plat::HWND window, plat::HDC dc);
int DrawHrvFrequencyPage(PRINT_PAGE_TYPE* page, plat::HWND window, plat::HDC dc);
int DrawTurbulencePage(PRINT_PAGE_TYPE* page, plat::HWND window, plat::HDC dc);
int DrawEmptyPage(plat::HWND window, plat::HDC dc);

// One extreme strip (item 0..12) into its box (page units).
void DrawExtremeItem(plat::HDC dc, int x1, int y1, int x2, int y2, int item);
// What a printed strip is drawn with: speed (mm/s) and gain (mm/mV) of its kind, the
// horizontal step h (0.01 mm a sample, x 1024), the vertical scale v and the zero offset
// for a box `height` page units high; v and the offset 0 when the calibration gives none.
struct STRIP_ITEM_SCALES {
    double speed = 0, gain = 0;
    int h = 0, v = 0, base = 0;
};
STRIP_ITEM_SCALES StripItemScales(const RECORD_DOC_TYPE* doc, bool extreme, int height);
// The HRV-T histograms' full scale: the next multiple of 200 above the largest of the 250
// bins (u32 each; a bin with every bit set counts as none).
int HistogramScale(const std::uint8_t* bins);
// The HRV-F windows: the times (1/7,500 minute from the start) of the next 06:00 and 22:00.
void AwakeAsleepBounds(int startHour, int startMinute, int* a6, int* a22);
// The window of hour cell n of the HRV-F grid.
void HourCellWindow(int startMinute, int cell, int* start, int* end);

void DrawEventStripItem(plat::HDC dc, int x1, int y1, int x2, int y2, int eventIndex);
void DrawStripPageBoxes(PRINT_PAGE_TYPE* page, plat::HDC dc, const REPORT_PAGE_PLAN& plan);
void DrawFullDisclosurePrintPage(PRINT_PAGE_TYPE* page, plat::HDC dc, const REPORT_PAGE_PLAN& plan);
// The painter's page fields for a page entry on paper: rows, minutes, samples per page, trace
// length (150 mm a row), vertical scale and baseline; false when the document's calibration
// gives no vertical scale (the page keeps its frame only).
bool FullDisclosurePrintSetup(const RECORD_DOC_TYPE* doc, const PRINT_PAGE_ENTRY& entry, FULL_DISCLOSURE_PAGE* page);

int DrawAdmissionForm(PRINT_PAGE_TYPE* page, plat::HWND window, plat::HDC dc, int loadFlag);
int DrawDiaryForm(plat::HWND window, plat::HDC dc, int flag);

// The ST page's vertical range of the ST panels from the calibration (G, D) and the lead's
// largest deviation: 200 + 200 k within 400..1400; 400 without a scale factor.
int StPageRange(double gain, double scale, std::int32_t deviation);
