// The admission list.
//   AdmissionListEntries, AdmissionListChoice, AdmissionListDlgProc, SelectAdmission,
//   SaveSelectedAdmission
#include "holdrix/patients/admission_list_dialog.h"

#include <memory>
#include <new>

#include "holdrix/base/dialog_common.h"
#include "holdrix/base/file_layer.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/message_box.h"
#include "holdrix/base/progress_bars.h"
#include "holdrix/base/settings.h"
#include "holdrix/patients/sql_literal.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/system_message_box.h"

// Lets the operator pick one stored admission from a list box and hands back its file path, head
// and table. SelectAdmission fills AdmissionListEntries from the admission index, runs the dialog,
// then reads the file behind the line that the dialog left in AdmissionListChoice. These two
// globals carry the data between it and the dialog procedure, so the code serves one open list at
// a time. SaveSelectedAdmission goes one step further and encodes the picked table into the
// selected-patient file.
std::vector<ADMISS_SORT_TYPE> AdmissionListEntries;
int AdmissionListChoice = -1;

plat::INT_PTR AdmissionListDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    using namespace plat;
    switch (message) {
    case WM_INITDIALOG:
        // Forgets the line of an earlier opening, so a cancelled dialog leaves -1 behind.
        AdmissionListChoice = -1;
        // While a recording is downloaded the list shows the download's status (752).
        ReadDialogWindow = dialog;
        // Set after ReadDialogWindow, so that whoever WakeWaiters wakes finds the window already
        // in place.
        ReadDialogUp = 1;
        plat::WakeWaiters();
        SendDlgItemMessage(dialog, IDC_CHOSEN_LINES, LB_SETHORIZONTALEXTENT, 1000, 0);
        // OK uses the line number as the index of the entry, so the list box has to keep the order
        // in which the lines are added here.
        for (const ADMISS_SORT_TYPE& e : AdmissionListEntries) {
            const std::string line = AnsiToUtf8(AdmissionListLine(e.identity));
            SendDlgItemMessage(dialog, IDC_CHOSEN_LINES, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        }
        return 1;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            const LRESULT line = SendDlgItemMessage(dialog, IDC_CHOSEN_LINES, LB_GETCURSEL, 0, 0);
            if (line == LB_ERR || line < 0 || line >= static_cast<LRESULT>(AdmissionListEntries.size())) {
                ShowMessageBox(dialog, "Please select the patient!", "Warning", 0);
                return 1;
            }
            AdmissionListChoice = static_cast<int>(line);
            // Cleared just when it still names this dialog, so a window that has taken its place
            // is left alone.
            if (ReadDialogWindow == dialog) ReadDialogWindow = nullptr;
            EndDialog(dialog, 1);
            return 1;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            if (ReadDialogWindow == dialog) ReadDialogWindow = nullptr;
            EndDialog(dialog, 0);
            return 1;
        }
        return 0;
    default:
        return DialogTail(dialog, message, wParam, lParam, DIALOG_TAIL{-1, IDCANCEL, DrawPercentBar});
    }
}

int SelectAdmission(plat::HWND owner, std::string* path, ADMISS_FILE_HEAD* head, IH_TAB* table, int dialogId) {
    if (ReadAdmissionIndex(&AdmissionListEntries) != 1) return -1;
    const plat::INT_PTR result = RunDialog(ProgramInstance, dialogId, owner, AdmissionListDlgProc);
    int chosen = -1;
    if (result == 1 && AdmissionListChoice >= 0) {
        const ADMISS_SORT_TYPE& e = AdmissionListEntries[static_cast<std::size_t>(AdmissionListChoice)];
        // The entry is a reference into the vector, so its path must be copied out before the
        // entries are cleared below.
        if (ReadAdmissionFile(e.path, head, table) == 1) {
            *path = e.path;
            chosen = 1;
        } else {
            ShowMessageBox(owner, "Can't open the ADMISSION file!", "Warning", 0);
        }
    }
    AdmissionListEntries.clear();
    return chosen;
}

int SaveSelectedAdmission(plat::HWND owner) {
    std::unique_ptr<IH_TAB> table(new (std::nothrow) IH_TAB);
    if (!table) {
        plat::SystemMessageBox("[IH_TAB] malloc error!", "ERROR");
        return -1;
    }
    std::string path;
    ADMISS_FILE_HEAD head;
    if (SelectAdmission(owner, &path, &head, table.get(), IDD_ADMISSION_LIST) != 1) return -1;
    std::uint8_t bytes[kIhTabSize];
    EncodeIhTab(*table, bytes);
    const char* target = Settings ? Settings->ProgPath(kPathSelectedPatient) : "..\\PARAMS\\selected_pat.dat";
    return FileReplaceWhole(target, bytes, kIhTabSize) == 1 ? 1 : -1;
}
