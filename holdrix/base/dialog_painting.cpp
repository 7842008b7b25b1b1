// The dialogs' colour answer and the installation of the dialogs' drawing hooks.
//   InstallDialogPainting   (inside: ColorAnswer)
#include "holdrix/base/dialog_painting.h"

#include "holdrix/base/dialog_common.h"
#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/progress_bars.h"
#include "holdrix/base/settings.h"
#include "platform/gdi/gdi.h"

namespace {

plat::INT_PTR ColorAnswer(plat::HDC dc, int colorId) {
    const COLORREF back = SettingsColor(colorId);
    plat::SetBkColor(dc, back);
    return reinterpret_cast<plat::INT_PTR>(GetBrushByColor(back));
}

}  // namespace

void InstallDialogPainting() {
    DialogPainting.colorAnswer = ColorAnswer;
    DialogPainting.percentBar = DrawPercentBar;
    DialogPainting.copyBar = DrawCopyBar;
}
