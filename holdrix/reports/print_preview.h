// The print preview and the print job, as the main window and the progress dialog reach them.
//   PRINT_JOB / PrintJob     the print worker's dialog window, dialog-up flag and state (2 finished)
//   PaintIdleScreen          the main window's title page while no record is open
//   MovePreviewPane          the preview host's rectangle; PreviewRect what it holds now
//   PreviewClick / UpdatePrintPreview   clicks and repaints of the preview host
#pragma once

#include <atomic>

#include "holdrix/reports/print_page_list.h"
#include "platform/gdi/gdi_types.h"
#include "platform/ui/ui_types.h"

struct PRINT_JOB {
    std::atomic<plat::HWND> dialog{nullptr};
    std::atomic<int> dialogUp{0};
    std::atomic<int> state{0};
};

extern PRINT_JOB PrintJob;
extern plat::HWND PreviewWindow;  // the print-preview host (made at start-up, hidden)
extern plat::RECT PreviewRect;

// The main window's title page while no record is open.
void PaintIdleScreen(plat::HWND window, plat::HDC dc);
void MovePreviewPane(int left, int top, int right, int bottom);
void PreviewClick(plat::HWND window, int x, int y, plat::UINT message);
void UpdatePrintPreview(int repaint, int recount);
