// The page sequencer: every count and every drawn page walks the whole report's layout, so
// the page numbers of the drawing are the numbers of the count.
//   RenderReportPage
#include "holdrix/recordings/record_doc.h"
#include "holdrix/reports/report_pages.h"
#include "holdrix/reports/report_services.h"
#include "holdrix/review/draw_pane.h"

namespace {

constexpr int kOutputPrinter = 3;
constexpr int kOutputPreview = 4;

// The document's first review pane is the pages' drawing context: while a page is drawn its
// shown position is 0, so a printed strip shows its window from the start whatever the
// screen had scrolled to, and its output device is the printer (3) or, while the preview
// draws its page, the preview (4), so the strip grids are dotted for paper. The document's
// screen state stays out of the page: while it is drawn no screen mode is shown, so every
// painter the page calls takes its scales, label steps, channel and colours as for the
// recording alone (as hx-report, which shows no screen, prints it), and the ST span and
// extreme item a page sets for its panels are the screen's again after it. The screen gets
// all of it back after the page.
class PrintOutputMode {
public:
    PrintOutputMode() : doc_(RecordDoc), pane_(RecordDoc ? RecordDoc->panes[0] : nullptr) {
        if (doc_) {
            screenMode_ = doc_->screenMode;
            stValueSpan_ = doc_->stValueSpan;
            extremeIndex_ = doc_->extremeIndex;
            doc_->screenMode = 0;
        }
        if (!pane_) return;
        position_ = pane_->shownPos;
        device_ = pane_->gridStyle;
        pane_->shownPos = 0;
        pane_->gridStyle = RecordDoc->previewState == 3 ? kOutputPreview : kOutputPrinter;
    }
    ~PrintOutputMode() {
        if (doc_) {
            doc_->screenMode = screenMode_;
            doc_->stValueSpan = stValueSpan_;
            doc_->extremeIndex = extremeIndex_;
        }
        if (!pane_) return;
        pane_->shownPos = position_;
        pane_->gridStyle = device_;
    }
    PrintOutputMode(const PrintOutputMode&) = delete;
    PrintOutputMode& operator=(const PrintOutputMode&) = delete;

private:
    RECORD_DOC_TYPE* doc_;
    DRAW_WIN_TYPE* pane_;
    int screenMode_ = 0, stValueSpan_ = 0, extremeIndex_ = 0;
    int position_ = 0, device_ = 0;
};

void DrawPlannedPage(PRINT_PAGE_TYPE* page, plat::HWND window, plat::HDC dc, const REPORT_PAGE_PLAN& plan,
                     int number) {
    switch (plan.slot) {
        case kSlotSummary: DrawSummaryPage(page, window, dc); break;
        case kSlotTrends: DrawTrendPage(page, window, dc); break;
        case kSlotExtremes: DrawExtremesPage(page, window, dc, number); break;
        case kSlotSt1: DrawStPage(page, window, dc, 1); break;
        case kSlotSt2: DrawStPage(page, window, dc, 2); break;
        case kSlotSt3: DrawStPage(page, window, dc, 3); break;
        case kSlotHrvT: DrawHrvTimePage(page, window, dc); break;
        case kSlotHrvF: DrawHrvFrequencyPage(page, window, dc); break;
        case kSlotPacemaker: DrawPacemakerTrendPage(page, window, dc); break;
        case kSlotTurbulence: DrawTurbulencePage(page, window, dc); break;
        case kSlotEvents: DrawStripPageBoxes(page, dc, plan); break;
        case kSlotFullDisclosure: DrawFullDisclosurePrintPage(page, dc, plan); break;
        default: break;
    }
}

}  // namespace

int RenderReportPage(PRINT_PAGE_TYPE* pageObject, plat::HDC dc, int page, plat::HWND window) {
    const REPORT_LAYOUT layout = CurrentReportLayout();
    TakeReportSections(layout.slots);
    const int count = static_cast<int>(layout.pages.size());
    if (dc && pageObject && page >= 0 && page < count) {
        // The bodies number their page from the page object.
        const int asked = pageObject->page;
        pageObject->page = page;
        pageObject->pageCount = count;
        PrintOutputMode outputMode;
        DrawPlannedPage(pageObject, window, dc, layout.pages[static_cast<std::size_t>(page)], page);
        pageObject->page = asked;
    }
    return count;
}
