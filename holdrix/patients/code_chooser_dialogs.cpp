// The code-list choosers.
//   ChooserList, ChooserTarget, ChooserMaxItems, ChooserResult, kCommentRefusal
//   FillCodeLines, ChosenItemLines, RefillChosen, CodeListDlgProc, MultiCodeListDlgProc
#include "holdrix/patients/code_chooser_dialogs.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "holdrix/base/dialog_common.h"
#include "holdrix/base/message_box.h"
#include "holdrix/patients/sql_literal.h"
#include "holdrix/recordings/code_lists.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"

// Lets the user pick codes from one of the loaded code lists, either a single code or a run of
// items edited in place. The caller sets ChooserList, and for the run also ChooserTarget and
// ChooserMaxItems, before the dialog opens. The single chooser leaves its answer in ChooserResult.
// The run chooser writes each change straight into the caller's items and keeps a copy for Cancel.
// This state is shared by both dialogs, so it describes one open chooser at a time.
int ChooserList = 0;
CODE_ITEM* ChooserTarget = nullptr;
int ChooserMaxItems = 0;
CODE_ITEM ChooserResult{};

namespace {

const char* const kCommentRefusal = "This is a comment line! Please select other line!";

// The run as it was when the dialog opened (Cancel puts it back), and the item behind each
// line of the chosen list.
std::vector<CODE_ITEM> t_keptRun;
// RefillChosen rebuilds this together with the list box. With items 0 and 2 set and item 1 free it
// holds {0, 2}, so the second line stands for item 2.
std::vector<int> t_chosenItems;

void AddLine(plat::HWND dialog, int item, const std::string& ansi) {
    const std::string line = AnsiToUtf8(ansi);
    plat::SendDlgItemMessage(dialog, item, plat::LB_ADDSTRING, 0, reinterpret_cast<plat::LPARAM>(line.c_str()));
}

// Entries that are not listed get no line, so a line number is not an index into the code list.
// SelectedEntry translates it back.
void FillCodeLines(plat::HWND dialog) {
    plat::SendDlgItemMessage(dialog, IDC_CODE_LINES, plat::LB_SETHORIZONTALEXTENT, 1000, 0);
    for (const CODE_LIST_ENTRY& e : GetCodeList(ChooserList))
        if (e.listed) AddLine(dialog, IDC_CODE_LINES, CodeListLine(e));
}

// The length is bounded by the field, so a text that fills it without a closing zero is still read
// correctly.
std::string ItemCode(const CODE_ITEM& item) { return std::string(item.text, strnlen(item.text, sizeof item.text)); }

// Rebuilds the whole chosen list from the run after each change. A line finds its item by
// position, which holds only while the box keeps the lines in the order they are added.
void RefillChosen(plat::HWND dialog) {
    plat::SendDlgItemMessage(dialog, IDC_CHOSEN_LINES, plat::LB_RESETCONTENT, 0, 0);
    plat::SendDlgItemMessage(dialog, IDC_CHOSEN_LINES, plat::LB_SETHORIZONTALEXTENT, 1000, 0);
    t_chosenItems.clear();
    const std::vector<CODE_LIST_ENTRY>& list = GetCodeList(ChooserList);
    for (int i = 0; i < ChooserMaxItems; ++i) {
        if (!ChooserTarget[i].set) continue;
        const int at = FindCodeEntry(list, ItemCode(ChooserTarget[i]).c_str());
        // A code the list lacks gets no line, but its item stays set and still takes up a place in
        // the run.
        if (at < 0) continue;
        const CODE_LIST_ENTRY& e = list[at];
        AddLine(dialog, IDC_CHOSEN_LINES,
                ItemCode(ChooserTarget[i]) + "    " + std::string(e.description, strnlen(e.description, kCodeDescriptionSize)));
        t_chosenItems.push_back(i);
    }
}

// The entry of the selected code line, or null when no line is selected.
const CODE_LIST_ENTRY* SelectedEntry(plat::HWND dialog) {
    const plat::LRESULT line = plat::SendDlgItemMessage(dialog, IDC_CODE_LINES, plat::LB_GETCURSEL, 0, 0);
    const std::vector<CODE_LIST_ENTRY>& list = GetCodeList(ChooserList);
    // The result points into the loaded list itself, so it may be used only while that list stays
    // unchanged.
    const int at = line == plat::LB_ERR ? -1 : ListedEntryIndex(list, static_cast<int>(line));
    return at < 0 ? nullptr : &list[at];
}

void AddChosen(plat::HWND dialog) {
    const CODE_LIST_ENTRY* e = SelectedEntry(dialog);
    if (!e) return;
    if (e->kind == kCommentLine) {
        ShowMessageBox(dialog, kCommentRefusal, "Warning", 0);
        return;
    }
    for (int i = 0; i < ChooserMaxItems; ++i) {
        if (ChooserTarget[i].set) continue;
        // Clearing the item first supplies the closing zero, since at most one byte less than the
        // field is copied.
        std::memset(&ChooserTarget[i], 0, sizeof ChooserTarget[i]);
        ChooserTarget[i].set = 1;
        std::memcpy(ChooserTarget[i].text, e->code, strnlen(e->code, sizeof ChooserTarget[i].text - 1));
        RefillChosen(dialog);
        return;
    }
    // Reached only when the loop found no free item, which includes a run of length 0.
    char text[64];
    std::snprintf(text, sizeof text, "The maximal selected line:%d", ChooserMaxItems);
    ShowMessageBox(dialog, text, "Warning", 0);
}

void DeleteChosen(plat::HWND dialog) {
    const plat::LRESULT line = plat::SendDlgItemMessage(dialog, IDC_CHOSEN_LINES, plat::LB_GETCURSEL, 0, 0);
    // An empty run has no lines, so it always returns here and the index ChooserMaxItems - 1 below
    // cannot become negative.
    if (line == plat::LB_ERR || line < 0 || line >= static_cast<plat::LRESULT>(t_chosenItems.size())) return;
    const int item = t_chosenItems[static_cast<std::size_t>(line)];
    // In a run of four, deleting item 1 moves item 2 to 1 and item 3 to 2. The last item is then
    // cleared so that it does not appear twice.
    for (int i = item; i + 1 < ChooserMaxItems; ++i) ChooserTarget[i] = ChooserTarget[i + 1];
    std::memset(&ChooserTarget[ChooserMaxItems - 1], 0, sizeof(CODE_ITEM));
    RefillChosen(dialog);
}

}  // namespace

plat::INT_PTR CodeListDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    using namespace plat;
    switch (message) {
    case WM_INITDIALOG:
        FillCodeLines(dialog);
        return 1;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            const CODE_LIST_ENTRY* e = SelectedEntry(dialog);
            // Returning without EndDialog keeps the dialog open, here and after the comment-line
            // warning.
            if (!e) return 1;
            if (e->kind == kCommentLine) {
                ShowMessageBox(dialog, kCommentRefusal, "Warning", 0);
                return 1;
            }
            std::memset(&ChooserResult, 0, sizeof ChooserResult);
            ChooserResult.set = 1;
            std::memcpy(ChooserResult.text, e->code, strnlen(e->code, sizeof ChooserResult.text - 1));
            EndDialog(dialog, SendDlgItemMessage(dialog, IDC_CODE_LINES, LB_GETCURSEL, 0, 0) + 5);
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

plat::INT_PTR MultiCodeListDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    using namespace plat;
    switch (message) {
    case WM_INITDIALOG:
        // A missing run is treated as one of length 0, so the loops below never touch the null
        // pointer.
        if (!ChooserTarget) ChooserMaxItems = 0;
        t_keptRun.assign(ChooserTarget, ChooserTarget + ChooserMaxItems);
        FillCodeLines(dialog);
        RefillChosen(dialog);
        return 1;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_LIST_ADD: AddChosen(dialog); return 1;
        case IDC_LIST_DELETE: DeleteChosen(dialog); return 1;
        case IDC_LIST_CLEAR:
            for (int i = 0; i < ChooserMaxItems; ++i) ChooserTarget[i].set = 0, ChooserTarget[i].text[0] = 0;
            RefillChosen(dialog);
            return 1;
        case IDOK: EndDialog(dialog, 1); return 1;
        case IDCANCEL:
            // The length must not change while the dialog is open, because the kept copy has
            // exactly as many items as there were at the start.
            for (int i = 0; i < ChooserMaxItems; ++i) ChooserTarget[i] = t_keptRun[static_cast<std::size_t>(i)];
            EndDialog(dialog, 0);
            return 1;
        default: return 0;
        }
    default:
        return DialogTail(dialog, message, wParam, lParam, {});
    }
}
