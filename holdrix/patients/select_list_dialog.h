// The "SELECT LIST" dialog 755: the station's drug and diagnosis lists edited from the
// catalogues, reached from the admission-parameter dialog.
//   SelectListMode            the editor mode the caller sets (SELECT_MODE)
//   SelectListDlgProc         the source and chosen lists with Add, Delete, Add all, Delete all
//   EditDrugOrDiagnosisList   the selection file applied, the dialog, OK's write-back
#pragma once

#include "holdrix/patients/drug_lists.h"
#include "platform/ui/ui_types.h"

extern SELECT_MODE SelectListMode;

// Edits the list of SelectListNumber held in SelectListEntries; OK ends with 1, Cancel or
// close with 0. In the second mode every refill counts the first page's lines and shows each
// "full" message under "Warning" (the choice is kept).
extern int SelectListNumber;
extern std::vector<CODE_LIST_ENTRY>* SelectListEntries;
plat::INT_PTR SelectListDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);

// List k = 9, 15 or 18 in SelectListMode: applies its selection file, shows dialog 755 on the
// list from "codes.v01", and on OK writes the list back (through a temporary file) and then
// rewrites the selection file; Cancel changes nothing. 1, or -1 after a failure's message.
int EditDrugOrDiagnosisList(plat::HWND owner, int k);
