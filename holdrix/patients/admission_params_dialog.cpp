// Dialog 756 "MODIFICATION of Parameters of Patient Admission".
//   RunAdmissionParamsDialog, AdmissionParamsDlgProc
// The dialog edits a copy of the check list: the list editors it opens load and free the
// code lists (and with them the loaded check list), and the check-list dialog's changes
// must still be there when OK saves them.
#include <cstring>

#include "holdrix/base/dialog_common.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/message_box.h"
#include "holdrix/patients/select_list_dialog.h"
#include "holdrix/patients/station_params_dialogs.h"
#include "holdrix/recordings/code_lists.h"
#include "holdrix/recordings/identity_items.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"

namespace {

IH_ADMISS_CHECK_LIST g_list;

struct LIST_BUTTON {
    int id;
    SELECT_MODE mode;
    int list;
};
const LIST_BUTTON kListButtons[] = {
    {IDC_TOTAL_MEDICINE, kTotalToSystem, kListAtc},      {IDC_TOTAL_CARDIAC, kTotalToSystem, kListCardiacDisease},
    {IDC_TOTAL_OTHER, kTotalToSystem, kListOtherDisease}, {IDC_PAGE_MEDICINE, kSystemToFirstPage, kListAtc},
    {IDC_PAGE_CARDIAC, kSystemToFirstPage, kListCardiacDisease},
    {IDC_PAGE_OTHER, kSystemToFirstPage, kListOtherDisease},
};

}  // namespace

int RunAdmissionParamsDialog(plat::HWND owner) {
    if (LoadCheckList() != 1) return 0;
    g_list = *AdmissCheckList;
    FreeCheckList();
    return RunDialog(ProgramInstance, IDD_ADMISSION_PARAMS, owner, AdmissionParamsDlgProc) == 1 ? 1 : 0;
}

plat::INT_PTR AdmissionParamsDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    using namespace plat;
    if (message == WM_INITDIALOG) {
        if (g_list.emailFlag) SetItemStoredText(dialog, IDC_CODE_TEXT, g_list.email, sizeof g_list.email);
        return 1;
    }
    if (message != WM_COMMAND) return DialogTail(dialog, message, wParam, lParam, {});
    const int id = LOWORD(wParam);
    for (const LIST_BUTTON& b : kListButtons)
        if (id == b.id) {
            SelectListMode = b.mode;
            EditDrugOrDiagnosisList(dialog, b.list);
            return 1;
        }
    switch (id) {
    case IDC_CHECK_LIST_BUTTON:
        CheckListTarget = &g_list;
        RunDialog(ProgramInstance, IDD_CHECK_LIST, dialog, CheckListDlgProc);
        CheckListTarget = nullptr;
        return 1;
    case IDOK:
        // An empty address clears its flag.
        StoreItemText(dialog, IDC_CODE_TEXT, g_list.email, sizeof g_list.email);
        g_list.emailFlag = g_list.email[0] ? 1 : 0;
        if (LoadCheckList() != 1) return 1;  // its message was shown; the dialog stays
        *AdmissCheckList = g_list;
        if (SaveCheckList() != 1) return 1;
        EndDialog(dialog, 1);
        return 1;
    case IDCANCEL:
        EndDialog(dialog, 0);
        return 1;
    default:
        return 0;
    }
}
