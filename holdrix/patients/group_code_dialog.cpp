// The "GROUP CODE" dialog 758: the admission table's group code, typed.
//   GroupCodeDlgProc
#include <cstring>

#include "holdrix/base/dialog_common.h"
#include "holdrix/patients/admission_dialog.h"
#include "holdrix/recordings/identity_items.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"

// Edits the group code of the admission table directly, without a working copy: the text is loaded
// when the dialog opens and written back only on OK, so Cancel leaves the table alone. Without a
// table the dialog closes at once with result 0.
plat::INT_PTR GroupCodeDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    using namespace plat;
    if (!Admission.table) {
        if (message == WM_INITDIALOG) EndDialog(dialog, 0);
        return message == WM_INITDIALOG ? 1 : 0;
    }
    CODE_ITEM& group = Admission.table->groupId;
    switch (message) {
    case WM_INITDIALOG:
        SetItemStoredText(dialog, IDC_CODE_TEXT, group.text, sizeof group.text);
        return 1;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            StoreItemText(dialog, IDC_CODE_TEXT, group.text, sizeof group.text);
            // The set flag follows the text, so confirming an empty field marks the group code as
            // not given.
            group.set = group.text[0] ? 1 : 0;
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
