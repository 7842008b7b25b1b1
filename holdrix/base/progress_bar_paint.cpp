// The painters of the owner-drawn percentage bars.
//   DrawPercentBar, DrawCopyBar
#include "holdrix/base/progress_bars.h"

#include "holdrix/base/copy_progress.h"
#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/settings.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/gdi/gdi.h"

namespace {

int ItemWidth(const plat::DRAWITEMSTRUCT* item) { return item->rcItem.right - item->rcItem.left; }

// The bar from the item's left edge to `width` in settings colour 63 (no DC: nothing drawn).
void FillBar(const plat::DRAWITEMSTRUCT* item, int width) {
    auto dc = static_cast<plat::HDC>(item->hDC);
    if (!dc) return;
    plat::RECT bar = item->rcItem;
    bar.right = bar.left + width;
    plat::FillRect(dc, &bar, GetBrushByColor(SettingsColor(kBarColorId)));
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
