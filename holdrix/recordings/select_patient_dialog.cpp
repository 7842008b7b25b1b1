// SELECT PATIENT (275): an old patient taken from the recordings of the data folder, by
// name or by ID, while the download runs.
//   g_records, TakeSelection, SelectPatientDlgProc
#include <cstring>

#include "holdrix/base/settings.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/read_flow_common.h"
#include "holdrix/recordings/read_flow_dialogs.h"
#include "holdrix/recordings/record_list.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"

namespace {

// Lets the user pick a recording by name or by ID and keeps both combos on the same entry. The
// list is built when the dialog opens, read on each selection and freed by OK or Cancel, so one
// dialog at a time can use it. SelectedPatient is written at each selection, not at OK; the two
// buttons differ in the 1 or 0 passed to LeaveReadDialog.
RECORD_LIST_TYPE g_records;

// The entry chosen in one combo is chosen in the other and becomes SelectedPatient.
void TakeSelection(plat::HWND dialog, int combo) {
    // CB_GETCURSEL gives -1 when nothing is selected, as in an empty list; SelectedPatient then
    // keeps its value.
    const plat::LRESULT at = plat::SendDlgItemMessage(dialog, combo, plat::CB_GETCURSEL, 0, 0);
    if (at < 0) return;
    const int position = static_cast<int>(at);
    RECORD_LIST_ENTRY chosen{};
    // Only the combo that was used passes its position: entry 2 of the ID combo gives -1, 2, -1.
    if (SelectRecordInCombos(&g_records, dialog, combo == IDC_RECORD_NAMES ? position : -1,
                             combo == IDC_PATIENT_IDS ? position : -1, -1, &chosen) >= 0)
        std::memcpy(SelectedPatient, chosen.patient, sizeof chosen.patient);
}

}  // namespace

plat::INT_PTR SelectPatientDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    using namespace plat;
    switch (message) {
    case WM_INITDIALOG:
        EnterReadDialog(dialog);
        SetDialogTexts(dialog, 82, {{IDC_READ_LABEL, 83}, {IDC_READ_LABEL + 1, 84}, {IDOK, 51}, {IDCANCEL, 52}});
        BuildRecordList(&g_records, Settings ? Settings->DataPath : "");
        FillRecordCombos(&g_records, dialog, nullptr, nullptr, nullptr);
        SendDlgItemMessage(dialog, IDC_PATIENT_IDS, CB_SETCURSEL, 0, 0);
        // CB_SETCURSEL sends no CBN_SELCHANGE, so the first entry has to be taken explicitly.
        TakeSelection(dialog, IDC_PATIENT_IDS);
        return 1;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if ((id == IDC_RECORD_NAMES || id == IDC_PATIENT_IDS) && HIWORD(wParam) == CBN_SELCHANGE) {
            TakeSelection(dialog, id);
            return 1;
        }
        if (id == IDOK) {
            // While the status is above kTransferDone, OK is swallowed and the dialog stays open
            // with its list intact; Cancel has no such wait.
            if (TransferStatus > kTransferDone) return 1;
            FreeRecordList(&g_records);
            LeaveReadDialog(dialog, 1);
            return 1;
        }
        if (id == IDCANCEL) {
            FreeRecordList(&g_records);
            LeaveReadDialog(dialog, 0);
            return 1;
        }
        return 0;
    }
    default:
        return ReadDialogTail(dialog, message, wParam, lParam);
    }
}
