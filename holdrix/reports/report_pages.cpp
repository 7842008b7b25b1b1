// The page bodies that are not in files of their own: the boxes of the event-strip pages
// and the full-disclosure pages with their rows of signal (the forms are admission_form.cpp
// and diary_form.cpp).
//   DrawStripPageBoxes, FullDisclosurePrintSetup, DrawFullDisclosurePrintPage
#include "holdrix/reports/report_pages.h"

#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/page_primitives.h"
#include "holdrix/reports/page_header.h"
#include "holdrix/reports/report_page_parts.h"
#include "holdrix/review/draw_pane.h"
#include "holdrix/review/full_disclosure.h"
#include "holdrix/review/panel_geometry.h"
#include "platform/gdi/dc.h"

namespace {

enum StringId {
    kStrSelectedEvents = 24,
};

// The rows of a full-disclosure page (page units): the rectangle the painter fills, and the
// frame the signal stays inside.
constexpr int kRowsLeft = 3700, kRowsTop = 3200, kRowsRight = 18700, kRowsBottom = 25700;
constexpr int kFrameLeft = 14, kFrameTop = 29, kFrameRight = 194, kFrameBottom = 257;
constexpr int kTraceWidth = kRowsRight - kRowsLeft;  // 150 mm a row
// The base line of the scale text "1 mm/mV  2.5 mm/sec": its letters (1.8 mm) in the middle of
// the 3 mm between the frame and the footer's box (260 mm).
constexpr int kScaleBaseline = 25930;
// Page units between the columns the painter draws on paper, and the panel geometry it is
// handed. A column every 0.32 mm (80 an inch) holds the smallest and largest sample of its
// stretch, so no beat is lost; a finer step only makes a day's pages slower to print (each
// point costs the printer file its coordinates).
constexpr int kPaperColumnStep = 32;
constexpr int kPaperTextHeight = 1400, kPaperTick = 300, kPaperChannelStep = 80;

// The first pane's full-disclosure fields and shown position, put back after the page.
class BorrowedDisclosure {
public:
    explicit BorrowedDisclosure(DRAW_WIN_TYPE* pane) : pane_(pane), page_(pane->page), shown_(pane->shownPos) {}
    ~BorrowedDisclosure() {
        pane_->page = page_;
        pane_->shownPos = shown_;
    }
    BorrowedDisclosure(const BorrowedDisclosure&) = delete;
    BorrowedDisclosure& operator=(const BorrowedDisclosure&) = delete;

private:
    DRAW_WIN_TYPE* pane_;
    FULL_DISCLOSURE_PAGE page_;
    int shown_;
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

bool FullDisclosurePrintSetup(const RECORD_DOC_TYPE* doc, const PRINT_PAGE_ENTRY& entry, FULL_DISCLOSURE_PAGE* page) {
    *page = FULL_DISCLOSURE_PAGE{};
    if (!doc || entry.rows == 0 || entry.minutes == 0 || doc->sampleRate <= 0 || doc->amplitudeRange == 0 ||
        doc->amplitudeScale == 0)
        return false;
    page->rows = entry.rows;
    page->minutes = entry.minutes;
    page->scale = entry.gain;
    page->samplesPerPage = static_cast<int>(doc->sampleRate) * 60 * entry.minutes;
    page->pixelSpan = kTraceWidth * entry.rows;
    page->gain = static_cast<int>(entry.gain * doc->calibration * 1000 / doc->amplitudeRange / doc->amplitudeScale *
                                  102400);
    if (page->gain <= 0) return false;
    page->baseline = static_cast<int>(doc->amplitudeRange / 2) - ((257 / entry.rows / 2) * 1024) / page->gain;
    page->xStep = kPaperColumnStep;
    return true;
}

void DrawFullDisclosurePrintPage(PRINT_PAGE_TYPE* page, plat::HDC dc, const REPORT_PAGE_PLAN& plan) {
    DrawBodyHeader(page, dc);
    TitleBoxText(dc, 20, "Full Disclosure");
    DrawFrameRect(dc, kFrameLeft, kFrameTop, kFrameRight, kFrameBottom);
    if (plat::HFONT font = GetFontById(kFontPrnDd)) plat::SelectObject(dc, font);
    // The scale stands under the frame, between it and the footer's box: inside the frame the
    // last row's trace ran through it.
    DrawBoxTextFUnits(dc, 19200, kScaleBaseline, 19200, kScaleBaseline, kRightBaseline, "%d mm/mV  %2.1f mm/sec",
                      plan.entry.gain, static_cast<double>(plan.entry.speed));
    RECORD_DOC_TYPE* doc = RecordDoc;
    FULL_DISCLOSURE_PAGE rows;
    if (!FullDisclosurePrintSetup(doc, plan.entry, &rows)) return;
    DRAW_WIN_TYPE* pane = ReportPane();
    BorrowedDisclosure keep(pane);
    pane->page = rows;
    pane->shownPos = static_cast<int>(plan.entry.firstSample);
    PanelGeom.leftMargin = PanelGeom.topMargin = 0;
    PanelGeom.textHeight = kPaperTextHeight;
    PanelGeom.tickLength = kPaperTick;
    PanelGeom.pointStep = kPaperChannelStep;
    PanelGeom.colour1 = ReportColor(75);
    PanelGeom.colour2 = ReportColor(76);
    SelectPoolFont(dc, kFontPrnHead1);
    // The large beats of a row reach into the rows beside it, as on paper, but never out of
    // the page's frame into its title or footer.
    BoxClip clip(dc, kFrameLeft * kPageUnitsPerMm, kFrameTop * kPageUnitsPerMm, kFrameRight * kPageUnitsPerMm,
                 kFrameBottom * kPageUnitsPerMm);
    DrawFullDisclosurePage(pane, 0, dc, kRowsLeft, kRowsTop, kRowsRight, kRowsBottom, plan.entry.channel[0],
                           plan.entry.channel[1], plan.entry.channel[2]);
}
