// The station's drug and diagnosis lists.
//   SelectListMode, SelectListNumber, SelectListEntries, FillSource, RefillChosenList,
//   SelectListDlgProc, EditDrugOrDiagnosisList
#include "holdrix/patients/select_list_dialog.h"

#include "holdrix/base/dialog_common.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/message_box.h"
#include "holdrix/patients/sql_literal.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"

// Lets the user choose lines from a catalogue list and stores the outcome. EditDrugOrDiagnosisList
// reads the code lists into a local, points SelectListEntries at one of them and runs the dialog,
// whose procedure changes those entries through the Select functions and then rebuilds the chosen
// box from them. SelectListMode decides which entries each box shows. Edits stay in memory until
// OK.
SELECT_MODE SelectListMode = kTotalToSystem;
int SelectListNumber = kListAtc;
// Borrowed, not owned: EditDrugOrDiagnosisList points it into its local lists while the dialog
// runs and clears it afterwards.
std::vector<CODE_LIST_ENTRY>* SelectListEntries = nullptr;

namespace {

void AddLine(plat::HWND dialog, int item, const std::string& ansi) {
    const std::string line = AnsiToUtf8(ansi);
    plat::SendDlgItemMessage(dialog, item, plat::LB_ADDSTRING, 0, reinterpret_cast<plat::LPARAM>(line.c_str()));
}

void FillSource(plat::HWND dialog) {
    plat::SendDlgItemMessage(dialog, IDC_CODE_LINES, plat::LB_RESETCONTENT, 0, 0);
    plat::SendDlgItemMessage(dialog, IDC_CODE_LINES, plat::LB_SETHORIZONTALEXTENT, 1000, 0);
    // Lines go in the order of SourceEntries. SelectAdd later gets the bare line number, so the
    // box must keep this order.
    for (int i : SourceEntries(*SelectListEntries, SelectListMode))
        AddLine(dialog, IDC_CODE_LINES, CodeListLine((*SelectListEntries)[static_cast<std::size_t>(i)]));
}

void RefillChosenList(plat::HWND dialog, plat::LRESULT keep) {
    plat::SendDlgItemMessage(dialog, IDC_CHOSEN_LINES, plat::LB_RESETCONTENT, 0, 0);
    plat::SendDlgItemMessage(dialog, IDC_CHOSEN_LINES, plat::LB_SETHORIZONTALEXTENT, 1000, 0);
    for (int i : ChosenEntries(*SelectListEntries, SelectListMode))
        AddLine(dialog, IDC_CHOSEN_LINES, ChosenLine((*SelectListEntries)[static_cast<std::size_t>(i)]));
    // A delete passes its own line, so the entry that moves up into that place is selected and
    // Delete can be pressed again; -1 selects nothing.
    if (keep >= 0) plat::SendDlgItemMessage(dialog, IDC_CHOSEN_LINES, plat::LB_SETCURSEL, static_cast<plat::WPARAM>(keep), 0);
    // The box is already filled when the warnings come. As opening the dialog refills too, they
    // can appear before any edit.
    if (SelectListMode == kSystemToFirstPage)
        for (const std::string& full : FirstPageFullMessages(*SelectListEntries, SelectListNumber))
            ShowMessageBox(dialog, full.c_str(), "Warning", 0);
}

}  // namespace

plat::INT_PTR SelectListDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    using namespace plat;
    switch (message) {
    case WM_INITDIALOG:
        // Without a list the dialog closes at once, since the fills below dereference the pointer.
        if (!SelectListEntries) {
            EndDialog(dialog, 0);
            return 1;
        }
        FillSource(dialog);
        RefillChosenList(dialog, -1);
        return 1;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_LIST_ADD: {
            const LRESULT line = SendDlgItemMessage(dialog, IDC_CODE_LINES, LB_GETCURSEL, 0, 0);
            // With no line selected there is nothing to add, and LB_ERR must not be passed on as a
            // line number.
            if (line == LB_ERR) return 1;
            if (!SelectAdd(SelectListEntries, SelectListMode, static_cast<int>(line))) {
                ShowMessageBox(dialog, "This is a comment line! Please select other line!", "Warning", 0);
                return 1;
            }
            RefillChosenList(dialog, -1);
            return 1;
        }
        case IDC_LIST_DELETE: {
            const LRESULT line = SendDlgItemMessage(dialog, IDC_CHOSEN_LINES, LB_GETCURSEL, 0, 0);
            if (line == LB_ERR) return 1;
            SelectDelete(SelectListEntries, SelectListMode, static_cast<int>(line));
            RefillChosenList(dialog, line);
            // The first mode's source shows every entry; the second's only the system list,
            // which a delete there does not change.
            return 1;
        }
        case IDC_LIST_ADD_ALL:
            SelectAddAll(SelectListEntries, SelectListMode);
            RefillChosenList(dialog, -1);
            return 1;
        case IDC_LIST_DELETE_ALL:
            SelectDeleteAll(SelectListEntries, SelectListMode);
            RefillChosenList(dialog, -1);
            return 1;
        case IDOK: EndDialog(dialog, 1); return 1;
        case IDCANCEL: EndDialog(dialog, 0); return 1;
        default: return 0;
        }
    default:
        return DialogTail(dialog, message, wParam, lParam, {});
    }
}

int EditDrugOrDiagnosisList(plat::HWND owner, int k) {
    if (!IsDrugOrDiagnosisList(k)) return -1;
    // Comes before the read, so whatever it changes in the code list file is in the lists edited
    // below.
    if (ApplySelectionFile(k) < 0) return -1;
    CODE_LISTS lists;
    if (ReadCodeListFile(&lists) != 1) return -1;
    SelectListNumber = k;
    SelectListEntries = &lists.list[k];
    const plat::INT_PTR result = RunDialog(ProgramInstance, IDD_SELECT_LIST, owner, SelectListDlgProc);
    SelectListEntries = nullptr;
    // Cancel counts as a success: the edited lists vanish with the local, and -1 is kept for
    // failures.
    if (result != 1) return 1;
    // The selection file follows only when the code lists are stored, so a failed write here
    // leaves it as it was.
    if (WriteCodeListFile(lists) != 1) return -1;
    return WriteSelectionFile(k) == 1 ? 1 : -1;
}
