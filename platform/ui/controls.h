// What the drawing layer asks of a control beyond its messages.
//   GetEditCaret     the caret and the other end of the selection of an edit (byte offsets)
//   DropListCombo    the combo box a dropped list belongs to (null: not a dropped list)
//   IsComboDropped
//   DroppedLists     the shown dropped lists of the combo boxes inside a top-level window
#pragma once

#include <vector>

#include "platform/ui/ui_types.h"

namespace plat {

bool GetEditCaret(HWND edit, int* caret, int* anchor);
HWND DropListCombo(HWND list);
bool IsComboDropped(HWND combo);
std::vector<HWND> DroppedLists(HWND top);

}  // namespace plat
