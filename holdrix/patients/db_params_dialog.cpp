// Dialog 772 "MODIFICATION of Data Base Parameters": the holding days. The dialog's database
// address and its database-creation button have no function.
//   RunDbParamsDialog, DbParamsDlgProc
#include <cstdio>

#include "holdrix/base/dialog_common.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/message_box.h"
#include "holdrix/patients/station_params_dialogs.h"
#include "holdrix/recordings/db_params.h"
#include "holdrix/recordings/identity_items.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"

int RunDbParamsDialog(plat::HWND owner) {
    return RunDialog(ProgramInstance, IDD_DB_PARAMS, owner, DbParamsDlgProc) == 1 ? 1 : 0;
}

plat::INT_PTR DbParamsDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    using namespace plat;
    switch (message) {
    case WM_INITDIALOG: {
        if (LoadDbParams() != 1) return 1;  // its message was shown; the edit stays empty
        char text[8];
        std::snprintf(text, sizeof text, "%d", DbParams->bytes[0]);
        SetDlgItemText(dialog, IDC_CODE_TEXT, text);
        return 1;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            if (!DbParams && LoadDbParams() != 1) return 1;
            // The whole text is the number: "3x" is refused like "2".
            int days = 0;
            if (GetItemNumber(dialog, IDC_CODE_TEXT, &days) && days >= kMinHoldingDays && days <= kMaxHoldingDays) {
                DbParams->bytes[0] = static_cast<std::uint8_t>(days);
                if (SaveDbParams() == 1) EndDialog(dialog, 1);
                return 1;
            }
            DbParams->bytes[0] = kDefaultHoldingDays;
            ShowMessageBox(dialog, "The holding-day is out of (3-90 day) range!", "WARNING", 0);
            return 1;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            FreeDbParams();
            EndDialog(dialog, 0);
            return 1;
        }
        return 0;
    default:
        return DialogTail(dialog, message, wParam, lParam, {});
    }
}
