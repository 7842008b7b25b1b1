// Dialog 757 "Check the most important parameters": one box per check-list switch.
//   CheckListTarget, CheckListDlgProc
#include "holdrix/base/dialog_common.h"
#include "holdrix/patients/station_params_dialogs.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"

// Shows the check-list switches as boxes and writes the user's choice back. The caller points
// CheckListTarget at a record before the dialog opens. Opening copies its switches into the boxes,
// and only OK copies the boxes back, so Cancel leaves the record as it was.
IH_ADMISS_CHECK_LIST* CheckListTarget = nullptr;

namespace {

// Each value serves twice, as the index into required and as the offset of its box from
// kCheckListBox. A switch missing here is neither shown nor stored.
const int kSwitches[] = {kCheckSex,          kCheckWeight,         kCheckHeight,          kCheckRace,
                         kCheckFindings,     kCheckCollectionId,   kCheckSpecialCondition, kCheckCardiacDisease,
                         kCheckCardiacOperation, kCheckDateOfAmi,  kCheckLvef,            kCheckPacemakerType,
                         kCheckElectrodePosition, kCheckOtherDisease, kCheckBloodPressure, kCheckPassion,
                         kCheckMedicineContinuous, kCheckMedicineBefore, kCheckMedicineDuring, kCheckGroupId,
                         kCheckDiary};

}  // namespace

plat::INT_PTR CheckListDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    using namespace plat;
    switch (message) {
    case WM_INITDIALOG:
        // Without a record the dialog ends at once with 0, the same result as Cancel.
        if (!CheckListTarget) {
            EndDialog(dialog, 0);
            return 1;
        }
        for (int s : kSwitches)
            CheckDlgButton(dialog, kCheckListBox + s, CheckListTarget->required[s] ? BST_CHECKED : BST_UNCHECKED);
        return 1;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            for (int s : kSwitches)
                CheckListTarget->required[s] = IsDlgButtonChecked(dialog, kCheckListBox + s) == BST_CHECKED ? 1 : 0;
            EndDialog(dialog, 1);
            return 1;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
            return 1;
        }
        return 0;
    default:
        return DialogTail(dialog, message, wParam, lParam, {});
    }
}
