// The percentage bars and the print-progress dialog 272.
//   SharedPercent, PercentBarLastWidth, PercentBarCleared, CopyBarLastWidth, DrawPercentBar,
//   DrawCopyBar, ProgressDialogColors, PrintProgressDlgProc
#include "holdrix/base/progress_bars.h"

#include <cstdio>

#include "holdrix/base/copy_progress.h"
#include "holdrix/base/dialog_common.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/message_box.h"
#include "holdrix/base/settings.h"
#include "holdrix/reports/print_preview.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

std::atomic<std::int16_t> SharedPercent{0};
int PercentBarLastWidth = 0;
bool PercentBarCleared = false;
int CopyBarLastWidth = 0;

namespace {

constexpr int kStrPrint = 73;
constexpr int kStrPrintingPage = 76;
constexpr int kStrPageReady = 183;

int ItemWidth(const plat::DRAWITEMSTRUCT* item) { return item->rcItem.right - item->rcItem.left; }

// The bar from the item's left edge to `width` in settings colour 63 (no DC: nothing drawn).
void FillBar(const plat::DRAWITEMSTRUCT* item, int width) {
    auto dc = static_cast<plat::HDC>(item->hDC);
    if (!dc) return;
    plat::RECT bar = item->rcItem;
    bar.right = bar.left + width;
    plat::FillRect(dc, &bar, GetBrushByColor(SettingsColor(kBarColorId)));
}

void SetFormattedItem(plat::HWND dialog, int id, int stringId, int page) {
    char text[200];
    std::snprintf(text, sizeof text, LoadLangString(stringId), page);
    plat::SetDlgItemText(dialog, id, text);
}

}  // namespace

void DrawPercentBar(plat::HWND, int controlId, const plat::DRAWITEMSTRUCT* item) {
    if (controlId != IDC_PERCENT_BAR || !item) return;
    int width = ItemWidth(item) * SharedPercent / 100;
    // A bar that shrank is cleared in the background colour before the bar is drawn.
    PercentBarCleared = width < PercentBarLastWidth;
    if (auto dc = static_cast<plat::HDC>(item->hDC); dc && PercentBarCleared) {
        COLORREF back = SettingsColor(kBarBackgroundColorId);
        plat::HGDIOBJ oldPen = plat::SelectObject(dc, GetPenByColor(back));
        plat::HGDIOBJ oldBrush = plat::SelectObject(dc, GetBrushByColor(back));
        plat::Rectangle(dc, item->rcItem.left, item->rcItem.top, item->rcItem.right, item->rcItem.bottom);
        plat::SelectObject(dc, oldPen);
        plat::SelectObject(dc, oldBrush);
    }
    FillBar(item, width);
    PercentBarLastWidth = width;
}

void DrawCopyBar(plat::HWND, int controlId, const plat::DRAWITEMSTRUCT* item) {
    if (controlId != IDC_COPY_BAR || !item) return;
    CopyBarLastWidth = CopyBarWidth(ItemWidth(item));
    FillBar(item, CopyBarLastWidth);
}

plat::INT_PTR ProgressDialogColors(plat::UINT message, plat::WPARAM wParam) {
    return DialogColorAnswer(message, wParam, kBarBackgroundColorId);
}

plat::INT_PTR PrintProgressDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    using namespace plat;
    switch (message) {
    case WM_INITDIALOG:
        PercentBarLastWidth = 0;
        PrintJob.dialog = dialog;
        PrintJob.dialogUp = 1;
        plat::WakeWaiters();
        SetDlgItemText(dialog, IDC_HEADING, LoadLangString(kStrPrint));
        SetDlgItemText(dialog, IDCANCEL, LoadLangString(IDS_CANCEL));
        // The worker fills in the pages as it prints; it starts at the first.
        SetFormattedItem(dialog, IDC_PRINT_TEXT_1, kStrPrintingPage, 1);
        SetFormattedItem(dialog, IDC_PRINT_TEXT_2, kStrPageReady, 0);
        // A worker that finished before its dialog came up has nobody left to close it.
        if (PrintJob.state == 2) PostMessage(dialog, WM_COMMAND, IDOK, 0);
        return 1;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            if (PrintJob.state != 2) return 1;  // the print is not finished
            PrintJob.dialog = nullptr;
            PrintJob.dialogUp = 0;
            EndDialog(dialog, 1);
            return 1;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            PrintJob.dialog = nullptr;
            PrintJob.dialogUp = 0;
            EndDialog(dialog, 0);
            return 1;
        }
        return 0;
    default:
        return DialogTail(dialog, message, wParam, lParam, {kBarBackgroundColorId, IDCANCEL, DrawPercentBar});
    }
}
