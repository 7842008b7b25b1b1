// The print preview and the print job, as the main window and the progress dialog reach them.
//   PRINT_JOB / PrintJob     the print worker's block: dialog window, dialog-up flag, state
//                            (0 idle, 1 running, 2 finished), cancel request, what it printed
//   PreviewWindow / PreviewRect   the preview host ("PrintClass") and its stored rectangle
//   PREVIEW_VIEW / PreviewView    zoom state (0 never shown, 2 fitted, 1 zoomed), fitted, click
//                            and current zoom in percent, window origin in page units
//   PreviewPageCount         the report's pages when the preview counted them
//   CreatePrintPage          a page object of the current preview page (the preview's zoom and
//                            origin when it is for the preview)
//   UpdatePrintPreview       recount: fit and count; draw: record the current page into the
//                            window; neither: show the window at its rectangle
//   PreviewClick / MovePreviewPane   a click zooms in about its point or fits again; the
//                            main window's layout moves the preview
//   PaintIdleScreen          the main window's title page while no record is open
#pragma once

#include <atomic>
#include <string>

#include "holdrix/recordings/print_page_list.h"
#include "platform/gdi/gdi_types.h"
#include "platform/ui/ui_types.h"

struct PRINT_PAGE_TYPE;

struct PRINT_JOB {
    std::atomic<plat::HWND> dialog{nullptr};
    std::atomic<int> dialogUp{0};
    std::atomic<int> state{0};
    std::atomic<int> cancel{0};
    int pagesPrinted = 0;  // of a finished run: the pages of the PDF kept
    std::string file;      // that PDF
};

enum PreviewZoomState { kZoomNeverShown = 0, kZoomZoomed = 1, kZoomFitted = 2 };

struct PREVIEW_VIEW {
    int zoomState = kZoomNeverShown;
    int fittedZoom = 40;
    int clickZoom = 240;
    int currentZoom = 40;
    int originX = 0, originY = 0;
};

extern PRINT_JOB PrintJob;
extern plat::HWND PreviewWindow;  // the print-preview host (made at start-up, hidden)
extern plat::RECT PreviewRect;
extern PREVIEW_VIEW PreviewView;
extern int PreviewPageCount;

// The main window's title page while no record is open.
void PaintIdleScreen(plat::HWND window, plat::HDC dc);
void CreatePrintPage(PRINT_PAGE_TYPE* page, int forPreview);
int UpdatePrintPreview(int draw, int recount);
int PreviewClick(plat::HWND window, int x, int y, plat::UINT message);
int MovePreviewPane(int left, int top, int right, int bottom);
