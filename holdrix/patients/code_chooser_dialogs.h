// The "PARAMETER LIST" choosers over the loaded code lists: one code (dialog 747) and the
// codes of a multi-valued field (dialog 746, and its read-only view 754 "VIEW LIST").
//   ChooserList, ChooserTarget, ChooserMaxItems, ChooserResult   set by the caller / the result
//   CodeListDlgProc        OK copies the chosen code into ChooserResult and ends with line + 5
//   MultiCodeListDlgProc   edits ChooserTarget[0 .. ChooserMaxItems - 1] in place
#pragma once

#include "holdrix/recordings/ih_tab.h"
#include "platform/ui/ui_types.h"

extern int ChooserList;             // the code-list number
extern CODE_ITEM* ChooserTarget;    // the field's run of code items (746, 754)
extern int ChooserMaxItems;         // the run's length
extern CODE_ITEM ChooserResult;     // the code chosen in 747

// Ends with the chosen line + 5, or 0 (Cancel, close); a comment line is refused with
// "This is a comment line! Please select other line!" under "Warning", and OK with no line
// does nothing.
plat::INT_PTR CodeListDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);

// Lists the chosen items (code, four blanks, description; an item whose code the list lacks
// is not shown). "Add" puts the selected code into the first free item ("The maximal selected
// line:%d" under "Warning" when the run is full), "Delete" removes the selected item and moves
// the later ones up, "Clear (all)" clears every item; OK ends with 1, Cancel puts the run back
// as it was and ends with 0.
plat::INT_PTR MultiCodeListDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
