// What the drawing layer asks of a control beyond its messages.
//   GetEditCaret     the caret and the other end of the selection of an edit (byte offsets)
//   DropListCombo    the combo box a dropped list belongs to (null: not a dropped list)
//   IsComboDropped
//   DroppedLists     the shown dropped lists of the combo boxes inside a top-level window
//   ListRowHeight    the height of a row of a list box or a dropped list: the rows are drawn,
//                    clicked, paged and the dropped list sized by this one figure
#pragma once

#include <vector>

#include "platform/ui/ui_types.h"

namespace plat {

bool GetEditCaret(HWND edit, int* caret, int* anchor);
HWND DropListCombo(HWND list);
bool IsComboDropped(HWND combo);
std::vector<HWND> DroppedLists(HWND top);
int ListRowHeight();

}  // namespace plat
