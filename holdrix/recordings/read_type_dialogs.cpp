// The two choosers of what to read: the recorder types of Read Recorder (741) and the data
// sources of Import (358). OK gives the list row + 6 or + 5; Cancel 0.
//   kRecorderTypeRows / kDataSourceRows, ChooserDialog, SelectRecorderTypeDlgProc,
//   SelectDataSourceDlgProc
#include "holdrix/recordings/read_flow_dialogs.h"
#include "holdrix/recordings/read_flow_common.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"

namespace {

// Fills a list box with fixed names and ends the dialog with a number for the chosen row. Both
// dialog procedures hand their messages to one template and differ in the rows and the offset they
// pass. The result ranges overlap, 6 to 11 for recorder types and 5 to 6 for data sources, so a
// result has meaning only together with its dialog.
const char* const kRecorderTypeRows[] = {"Corventa CVR-5", "Corventa CVR-4", "Pelvane MX",
                                         "RK450",          "Corventa Oka-I", "Corventa Tamsel"};
const char* const kDataSourceRows[] = {"Ventrix", "Pelvane"};

template <std::size_t N>
plat::INT_PTR ChooserDialog(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                            const char* const (&rows)[N], int offset) {
    using namespace plat;
    switch (message) {
    case WM_INITDIALOG:
        // The result is computed from the row index, so the list must show the rows in array
        // order; a sorting list box would break the mapping.
        for (const char* row : rows) SendDlgItemMessage(dialog, IDC_READ_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
        SendDlgItemMessage(dialog, IDC_READ_LIST, LB_SETCURSEL, 0, 0);
        return 1;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            const LRESULT row = SendDlgItemMessage(dialog, IDC_READ_LIST, LB_GETCURSEL, 0, 0);
            // Without a selection LB_GETCURSEL gives -1; OK then does nothing and the dialog stays
            // open.
            if (row < 0 || row >= static_cast<LRESULT>(N)) return 1;
            // Row 2, "Pelvane MX", gives 2 + 6 = 8; an offset above 0 keeps row 0 apart from
            // Cancel.
            EndDialog(dialog, row + offset);
            return 1;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
            return 1;
        }
        return 0;
    default:
        return ReadDialogTail(dialog, message, wParam, lParam);
    }
}

}  // namespace

plat::INT_PTR SelectRecorderTypeDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    // Only the texts are set here; the same message goes on to ChooserDialog, which fills the
    // list.
    if (message == plat::WM_INITDIALOG)
        SetDialogTexts(dialog, 331, {{IDC_READ_LABEL + 8, 332}, {plat::IDOK, 51}, {plat::IDCANCEL, 52}});
    return ChooserDialog(dialog, message, wParam, lParam, kRecorderTypeRows, 6);
}

plat::INT_PTR SelectDataSourceDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    return ChooserDialog(dialog, message, wParam, lParam, kDataSourceRows, 5);
}
