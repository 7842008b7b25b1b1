// The print preview: its window, its fitted and zoomed views, its pages and its clicks.
//   PrintJob, PreviewWindow, PreviewRect, PreviewView, PreviewPageCount, CreatePrintPage,
//   UpdatePrintPreview, PreviewClick, MovePreviewPane, PreviewZoom, HidePrintPreview,
//   PreviewGotoPage, PreviewNextPage, PreviewPrevPage
#include "holdrix/reports/print_preview.h"

#include <ctime>

#include "holdrix/base/command_ids.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/reports/print_page.h"
#include "holdrix/reports/report_services.h"
#include "holdrix/review/painter_lock.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"

// Holds the preview's zoom, origin and page, and redraws the preview when a click, a zoom command,
// a page step or a new layout changes them. The handlers alter this state and then send or post
// kCmdPrintPreview to the main window instead of drawing themselves. UpdatePrintPreview does the
// drawing: CreatePrintPage copies the state into a page object, and RecordReportPage plays that
// page into the window. RecordDoc->previewState is 0 while the preview is hidden, and page steps
// are then ignored.
PRINT_JOB PrintJob;
plat::HWND PreviewWindow = nullptr;
plat::RECT PreviewRect;
PREVIEW_VIEW PreviewView;
int PreviewPageCount = 0;

namespace {

constexpr int kWaitCursorId = 167;
constexpr int kUnitsPerInch = 2540;
// Percent. PreviewZoom indexes this with commands 4030 to 4034 and steps through it with 4039, so
// its length is tied to both.
constexpr int kZoomSteps[] = {40, 100, 240, 400, 600};

// 0 by 0 without a window, which still gives Fit usable numbers.
plat::SIZE ClientSize() {
    plat::RECT client{};
    if (PreviewWindow) plat::GetClientRect(PreviewWindow, &client);
    return {client.right - client.left, client.bottom - client.top};
}

// The fitted view: the sheet's centre (140, 215 at 96 dpi and the fitted zoom) in the
// window's middle.
void Fit() {
    const plat::SIZE size = ClientSize();
    PreviewView.fittedZoom = 40;
    PreviewView.currentZoom = PreviewView.fittedZoom;
    // In a window 800 wide this gives (140 - 400) * 2540 / 40 = -16510: a negative origin moves
    // the sheet right, here by 260 pixels. currentZoom is the divisor, so it must be set first.
    PreviewView.originX = (140 - size.cx / 2) * kUnitsPerInch / PreviewView.currentZoom;
    PreviewView.originY = (215 - size.cy / 2) * kUnitsPerInch / PreviewView.currentZoom;
    plat::SetCursor(plat::LoadCursor(plat::GetModuleHandle(nullptr), kWaitCursorId));
    PreviewView.zoomState = kZoomFitted;
}

void Redraw() {
    if (MainWindow) plat::SendMessage(MainWindow, plat::WM_COMMAND, kCmdPrintPreview, 0);
}

}  // namespace

// The first preview use fits the view, since no origin has been worked out yet. When not for the
// preview, the page keeps its own zoom of 100 and origin of 0. The page count of 1 is a
// placeholder until DrawReportPage counts.
void CreatePrintPage(PRINT_PAGE_TYPE* page, int forPreview) {
    if (forPreview && PreviewView.zoomState == kZoomNeverShown) {
        Fit();
        PreviewView.clickZoom = 240;
    }
    if (forPreview) {
        page->zoom = PreviewView.currentZoom;
        page->originX = PreviewView.originX;
        page->originY = PreviewView.originY;
    }
    page->page = PreviewPage;
    page->pageCount = 1;
    page->printTime = std::time(nullptr);
}

int UpdatePrintPreview(int draw, int recount) {
    if (recount) {
        // Back to the first page, since the new count may be smaller than the page last shown.
        PreviewPage = 0;
        PreviewView.currentZoom = PreviewView.fittedZoom;
        Fit();
        PRINT_PAGE_TYPE page;
        CreatePrintPage(&page, 1);
        PreviewPageCount = RenderReportPage(&page, nullptr, -1);
    }
    if (draw) {
        if (!RecordDoc || !PreviewWindow) return 1;
        PRINT_PAGE_TYPE page;
        CreatePrintPage(&page, 1);
        RecordDoc->previewState = 3;
        {
            // PrintReportPages takes the same lock around its counting and drawing, so the preview
            // and a running print do not render at the same time.
            std::lock_guard<std::recursive_mutex> lock(PainterLock());
            RecordReportPage(&page, PreviewWindow, 0, PreviewView.currentZoom);
        }
        RecordDoc->previewState = 1;
    } else if (PreviewWindow) {
        plat::ShowWindow(PreviewWindow, plat::SW_SHOW);
        // A bottom of 0 means that MovePreviewPane has stored no rectangle yet; the window then
        // stays where it is.
        if (PreviewRect.bottom != 0)
            plat::MoveWindow(PreviewWindow, PreviewRect.left, PreviewRect.top, PreviewRect.right - PreviewRect.left,
                             PreviewRect.bottom - PreviewRect.top, true);
    }
    return 1;
}

int PreviewClick(plat::HWND, int x, int y, plat::UINT message) {
    if (message != plat::WM_LBUTTONDOWN) return 0;
    const plat::SIZE size = ClientSize();
    const int cx = size.cx / 2, cy = size.cy / 2;
    const int z1 = PreviewView.fittedZoom, z2 = PreviewView.clickZoom;
    if (PreviewView.zoomState != kZoomZoomed) {
        PreviewView.currentZoom = z2;
        PreviewView.zoomState = kZoomZoomed;
        // Centres the sheet at the new zoom, then adds the click's distance from the window's
        // middle, measured at the fitted zoom. In a window 800 wide, a click at x = 500 with zooms
        // 40 and 240 gives 4656 + 6350 = 11006, which brings the clicked point to the middle.
        PreviewView.originX = ((z2 * 280 / z1) / 2 - cx) * kUnitsPerInch / z2 + (x - cx) * kUnitsPerInch / z1;
        PreviewView.originY = ((z2 * 430 / z1) / 2 - cy) * kUnitsPerInch / z2 + (y - cy) * kUnitsPerInch / z1;
    } else {
        PreviewView.currentZoom = z1;
        PreviewView.zoomState = kZoomFitted;
        PreviewView.originX = (140 - cx) * kUnitsPerInch / z1;
        PreviewView.originY = (215 - size.cy / 2) * kUnitsPerInch / z1;
    }
    Redraw();
    return 1;
}

int MovePreviewPane(int left, int top, int right, int bottom) {
    // Stored even without a window, for UpdatePrintPreview to apply when it shows one.
    PreviewRect = {left, top, right, bottom};
    if (PreviewWindow) plat::MoveWindow(PreviewWindow, left, top, right - left, bottom - top, true);
    if (RecordDoc && RecordDoc->previewState != 0) Redraw();
    return 1;
}

void PreviewZoom(int command) {
    if (command >= 4030 && command <= 4034) {
        PreviewView.clickZoom = kZoomSteps[command - 4030];
    } else if (command == 4039) {
        int next = kZoomSteps[0];
        // The loop stops before the last step, so 240 leads to 400, while 600 finds no match and
        // wraps to 40.
        for (int i = 0; i + 1 < 5; ++i)
            if (kZoomSteps[i] == PreviewView.clickZoom) next = kZoomSteps[i + 1];
        PreviewView.clickZoom = next;
    }
    // The view goes back to the fitted zoom; the new step takes effect at the next click.
    Fit();
    if (MainWindow) plat::PostMessage(MainWindow, plat::WM_COMMAND, kCmdPrintPreview, 0);
}

void HidePrintPreview() {
    if (PreviewWindow) plat::ShowWindow(PreviewWindow, plat::SW_HIDE);
    if (RecordDoc) RecordDoc->previewState = 0;
}

void PreviewGotoPage(int page) {
    if (!RecordDoc || RecordDoc->previewState == 0) return;
    // PreviewNextPage and PreviewPrevPage rely on this check: a step past either end changes
    // nothing.
    if (page < 0 || page >= PreviewPageCount) return;
    PreviewPage = page;
    Redraw();
}
void PreviewNextPage() { PreviewGotoPage(PreviewPage + 1); }
void PreviewPrevPage() { PreviewGotoPage(PreviewPage - 1); }
