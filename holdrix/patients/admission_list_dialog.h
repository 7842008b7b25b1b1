// The "ADMISSION LIST" dialogs 751 and 752 and the roads that pick an admission from them.
//   AdmissionListEntries / AdmissionListChoice   what the dialog lists and the line chosen
//   AdmissionListDlgProc    one line per entry; OK with no line "Please select the patient!"
//   SelectAdmission         the index, the dialog, the chosen file read whole
//   SaveSelectedAdmission   the chosen table into the selected-patient file
#pragma once

#include <string>
#include <vector>

#include "holdrix/patients/admission_files.h"
#include "platform/ui/ui_types.h"

extern std::vector<ADMISS_SORT_TYPE> AdmissionListEntries;
extern int AdmissionListChoice;

// Ends with 1 (the chosen line in AdmissionListChoice) or 0 (Cancel, close).
plat::INT_PTR AdmissionListDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);

// 1 when an admission was chosen and read whole (its path, head and table out); -1 when the
// index cannot be read, the operator cancels, or the chosen file cannot be read ("Can't open
// the ADMISSION file!" under "Warning").
int SelectAdmission(plat::HWND owner, std::string* path, ADMISS_FILE_HEAD* head, IH_TAB* table, int dialogId);

// SelectAdmission with dialog 751, then the chosen table (6,103 bytes) into the selected-patient
// file "PARAMS\selected_pat.dat" through a temporary file; 1 when written, else -1.
int SaveSelectedAdmission(plat::HWND owner);
