// The page bodies that are not in files of their own: the boxes of the event-strip pages
// and the frame of the full-disclosure pages (the forms are admission_form.cpp and
// diary_form.cpp).
//   DrawStripPageBoxes, DrawFullDisclosurePrintPage
#include "holdrix/reports/report_pages.h"

#include "holdrix/frame/gdi_pool.h"
#include "holdrix/reports/page_header.h"
#include "holdrix/reports/page_primitives.h"
#include "holdrix/reports/report_page_parts.h"
#include "platform/gdi/dc.h"

namespace {

enum StringId {
    kStrSelectedEvents = 24,
};

void TitleBoxText(plat::HDC dc, int top, const char* text) {
    DrawFrameRect(dc, 14, top, 194, top + 6);
    if (plat::HFONT font = GetFontById(kFontPrnDim)) plat::SelectObject(dc, font);
    DrawBoxText(dc, 14, top + 2, 194, top + 6, kCentreBaseline, text);
}

}  // namespace

void DrawStripPageBoxes(PRINT_PAGE_TYPE* page, plat::HDC dc, const REPORT_PAGE_PLAN& plan) {
    DrawBodyHeader(page, dc);
    for (const REPORT_BOX& box : plan.boxes) {
        switch (box.kind) {
            case kBoxSectionTitle:
                DrawTitleBox(dc, box.top, kStrSelectedEvents);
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
    DrawBodyHeader(page, dc);
    TitleBoxText(dc, 20, "Full Disclosure");
    DrawFrameRect(dc, 14, 29, 194, 257);
    if (plat::HFONT font = GetFontById(kFontPrnDd)) plat::SelectObject(dc, font);
    DrawBoxTextFUnits(dc, 19200, 25650, 19200, 25650, kRightBaseline, "%d mm/mV  %2.1f mm/sec", plan.entry.gain,
                      static_cast<double>(plan.entry.speed));
}
