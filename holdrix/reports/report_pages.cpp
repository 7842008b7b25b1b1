// The page bodies as far as they are built (the summary, trend and ST pages in their own files): header and title box of every page kind, the
// boxes of the event-strip pages and the frame of the full-disclosure pages.
//   DrawExtremesPage,
//   DrawHrvTimePage, DrawHrvFrequencyPage, DrawTurbulencePage, DrawEmptyPage,
//   DrawEventStripItem, DrawStripPageBoxes, DrawFullDisclosurePrintPage,
//   DrawAdmissionForm, DrawDiaryForm
#include "holdrix/reports/report_pages.h"

#include "holdrix/frame/gdi_pool.h"
#include "holdrix/reports/page_header.h"
#include "holdrix/reports/page_primitives.h"
#include "platform/gdi/dc.h"

namespace {

constexpr unsigned kCentreBaseline = plat::TA_CENTER | plat::TA_BASELINE;
constexpr unsigned kRightBaseline = plat::TA_RIGHT | plat::TA_BASELINE;
constexpr int kFontPrnDim = 13;
constexpr int kFontPrnDd = 19;
constexpr int kFontTitle = 21;
constexpr int kTurbulenceTop = 28;

enum StringId {
    kStrExtremes = 23,
    kStrSelectedEvents = 24,
    kStrHrvTime = 167,
    kStrHrvFrequency = 168,
    kStrTurbulence = 235,
    kStrAdmission = 263,
    kStrDiary = 320,
};

void Header(PRINT_PAGE_TYPE* page, plat::HDC dc) { DrawPageHeader(dc, page->printTime, page->page, page->pageCount); }

// The title box (14, top)-(194, top + 6) mm in PrnDim, the caption centred on the baseline
// 4 mm below its top.
void TitleBox(plat::HDC dc, int top, int stringId) {
    DrawFrameRect(dc, 14, top, 194, top + 6);
    if (plat::HFONT font = GetFontById(kFontPrnDim)) plat::SelectObject(dc, font);
    DrawBoxStringId(dc, 14, top + 2, 194, top + 6, kCentreBaseline, stringId);
}

void TitleBoxText(plat::HDC dc, int top, const char* text) {
    DrawFrameRect(dc, 14, top, 194, top + 6);
    if (plat::HFONT font = GetFontById(kFontPrnDim)) plat::SelectObject(dc, font);
    DrawBoxText(dc, 14, top + 2, 194, top + 6, kCentreBaseline, text);
}

}  // namespace

int DrawExtremesPage(PRINT_PAGE_TYPE* page, plat::HWND, plat::HDC dc, int requestedPage) {
    if (page->page != requestedPage) return 1;
    Header(page, dc);
    TitleBox(dc, 20, kStrExtremes);
    return 1;
}

int DrawHrvTimePage(PRINT_PAGE_TYPE* page, plat::HWND, plat::HDC dc) {
    Header(page, dc);
    TitleBox(dc, 19, kStrHrvTime);
    return 1;
}

int DrawHrvFrequencyPage(PRINT_PAGE_TYPE* page, plat::HWND, plat::HDC dc) {
    Header(page, dc);
    TitleBox(dc, 19, kStrHrvFrequency);
    return 1;
}

int DrawTurbulencePage(PRINT_PAGE_TYPE* page, plat::HWND, plat::HDC dc) {
    page->bodyField = kTurbulenceTop;
    Header(page, dc);
    TitleBox(dc, 20, kStrTurbulence);
    return 1;
}

int DrawEmptyPage(plat::HWND, plat::HDC) { return 1; }

// The stored strip itself is drawn by the strip painters of the review screens; until they
// are built the box stays empty.
void DrawEventStripItem(plat::HDC, int, int, int, int, int) {}

void DrawStripPageBoxes(PRINT_PAGE_TYPE* page, plat::HDC dc, const REPORT_PAGE_PLAN& plan) {
    Header(page, dc);
    for (const REPORT_BOX& box : plan.boxes) {
        switch (box.kind) {
            case kBoxSectionTitle:
                TitleBox(dc, box.top, kStrSelectedEvents);
                break;
            case kBoxKindCaption:
                TitleBoxText(dc, box.top, kEventKindNames[box.eventKind]);
                break;
            case kBoxStrip:
                DrawFrameRect(dc, 14, box.top, 194, box.top + kStripHeight);
                DrawEventStripItem(dc, 1400, box.top * kPageUnitsPerMm, 19400, (box.top + kStripHeight) * kPageUnitsPerMm,
                                   box.eventIndex);
                break;
        }
    }
}

void DrawFullDisclosurePrintPage(PRINT_PAGE_TYPE* page, plat::HDC dc, const REPORT_PAGE_PLAN& plan) {
    Header(page, dc);
    TitleBoxText(dc, 20, "Full Disclosure");
    DrawFrameRect(dc, 14, 29, 194, 257);
    if (plat::HFONT font = GetFontById(kFontPrnDd)) plat::SelectObject(dc, font);
    DrawBoxTextFUnits(dc, 19200, 25650, 19200, 25650, kRightBaseline, "%d mm/mV  %2.1f mm/sec", plan.entry.gain,
                      static_cast<double>(plan.entry.speed));
}

int DrawAdmissionForm(PRINT_PAGE_TYPE*, plat::HWND, plat::HDC dc, int) {
    DrawLogoHeader(dc);
    if (plat::HFONT font = GetFontById(kFontTitle)) plat::SelectObject(dc, font);
    DrawBoxStringId(dc, 69, 9, 139, 17, kCentreBaseline, kStrAdmission);
    return 1;
}

int DrawDiaryForm(plat::HWND, plat::HDC dc, int) {
    DrawLogoHeader(dc);
    if (plat::HFONT font = GetFontById(kFontTitle)) plat::SelectObject(dc, font);
    DrawBoxStringId(dc, 69, 9, 139, 17, kCentreBaseline, kStrDiary);
    return 1;
}
