// A dialog that grows to show a static item's text whole.
//   FitDialogToItemText   the item's text, wrapped as it is drawn, gets the lines it needs: the
//                         item is made wider (up to kFitMaxDialogWidth for the dialog, and the
//                         screen) and taller (up to the screen), the items below it move down
//                         and stay centred, an item as wide as it widens with it, and the
//                         dialog grows by as much, centred where it stood and kept on the
//                         screen. A text that fits is left as the template lays it out.
// Called from WM_INITDIALOG, once the text is set (before the dialog is shown). Without the
// drawing layer (no text measure) nothing changes.
#pragma once

#include "platform/ui/ui_types.h"

namespace plat {

constexpr int kFitMaxDialogWidth = 600;
constexpr int kFitScreenMargin = 8;

// Returns whether the dialog was changed.
bool FitDialogToItemText(HWND dialog, int textId);

}  // namespace plat
