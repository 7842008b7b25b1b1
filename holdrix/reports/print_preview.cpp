// The print-preview host's place; no report page is drawn yet, so a click or repaint has no
// page to show.
//   PrintJob, PreviewWindow, PaintIdleScreen, PreviewRect, MovePreviewPane,
//   PreviewClick, UpdatePrintPreview
#include "holdrix/reports/print_preview.h"

#include "platform/gdi/gdi.h"
#include "platform/ui/window.h"

PRINT_JOB PrintJob;
plat::HWND PreviewWindow = nullptr;
plat::RECT PreviewRect;

// The title page: the product word centred on the window's background.
void PaintIdleScreen(plat::HWND window, plat::HDC dc) {
    if (!dc) return;
    plat::RECT client;
    plat::GetClientRect(window, &client);
    plat::SetBkMode(dc, plat::TRANSPARENT);
    plat::SetTextAlign(dc, plat::TA_CENTER | plat::TA_TOP);
    static const char kTitle[] = "Corventa";
    plat::TextOut(dc, (client.left + client.right) / 2, (client.top + client.bottom) / 3, kTitle, sizeof kTitle - 1);
}

void MovePreviewPane(int left, int top, int right, int bottom) {
    PreviewRect = {left, top, right, bottom};
    if (PreviewWindow && plat::IsWindowVisible(PreviewWindow))
        plat::MoveWindow(PreviewWindow, left, top, right - left, bottom - top, true);
}

void PreviewClick(plat::HWND, int, int, plat::UINT) {}

void UpdatePrintPreview(int, int) {}
