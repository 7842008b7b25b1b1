// The report's page bodies, each under its own name, as far as they are built: every body
// draws the page header and its title box; the panels, tables and strips of the bodies
// come with the report pages themselves.
//   DrawSummaryPage / DrawTrendPage / DrawExtremesPage / DrawStPage / DrawHrvTimePage /
//   DrawHrvFrequencyPage / DrawPacemakerTrendPage / DrawTurbulencePage / DrawEmptyPage
//   DrawEventStripItem     one stored strip of the event pages, into its box
//   DrawStripPageBoxes     an event-strip page: section title, kind captions, strip boxes
//   DrawFullDisclosurePrintPage  a full-disclosure page: title, frame, scale line
//   DrawAdmissionForm / DrawDiaryForm   the single-page forms under the logo block
#pragma once

#include <cstdint>

#include "holdrix/reports/print_page.h"
#include "holdrix/reports/report_layout.h"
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

void DrawEventStripItem(plat::HDC dc, int x1, int y1, int x2, int y2, int eventIndex);
void DrawStripPageBoxes(PRINT_PAGE_TYPE* page, plat::HDC dc, const REPORT_PAGE_PLAN& plan);
void DrawFullDisclosurePrintPage(PRINT_PAGE_TYPE* page, plat::HDC dc, const REPORT_PAGE_PLAN& plan);

int DrawAdmissionForm(PRINT_PAGE_TYPE* page, plat::HWND window, plat::HDC dc, int loadFlag);
int DrawDiaryForm(plat::HWND window, plat::HDC dc, int flag);

// The ST page's vertical range of the ST panels from the calibration (G, D) and the lead's
// largest deviation: 200 + 200 k within 400..1400; 400 without a scale factor.
int StPageRange(double gain, double scale, std::int32_t deviation);
