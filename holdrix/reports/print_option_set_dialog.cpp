// One report type (270 to set it, 271 to view it): a check box per byte of the option set,
// sections and event kinds, and the page list of the full disclosure.
//   PrintOptionSetDlgProc
#include <cstdio>
#include <string>

#include "holdrix/base/dialog_common.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/reports/page_list_dialog.h"
#include "holdrix/reports/print_dialogs.h"
#include "holdrix/reports/print_options.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

namespace {

// Check box, option-set byte and its string.
struct OPTION_BOX {
    int item;
    // Index into the set's bytes, used without a range check by Start and Keep.
    int byte;
    int stringId;
};

// Start and Keep both walk this table, so a new row is labelled, ticked and stored without further
// code. A set byte that has no row keeps its value. The control numbers do not follow the event
// kinds (kind 13 is 1029, between 1031 and 1032), so they cannot be computed from the kind.
const OPTION_BOX kOptionBoxes[] = {
    {IDC_OPT_SUMMARY, kOptSummary, 47},
    {IDC_OPT_TRENDS, kOptTrends, 185},
    {IDC_OPT_TRENDS + 1, kOptExtremes, 186},
    {IDC_OPT_TRENDS + 2, kOptSt, 187},
    {IDC_OPT_TRENDS + 3, kOptHrvT, 188},
    {IDC_OPT_TRENDS + 4, kOptHrvF, 189},
    {IDC_OPT_TRENDS + 5, kOptPacemaker, 190},
    {IDC_OPT_SELECTED_EVENTS, kOptSelectedEvents, 48},
    {IDC_OPT_FULL_DISCLOSURE, kOptFullDisclosure, 191},
    // Event kinds k = 0..20 at byte 13 + k, their names strings 26 to 45 and "USER".
    {1003, kOptFirstEventKind + 0, 26},   {1004, kOptFirstEventKind + 1, 27},  {1005, kOptFirstEventKind + 2, 28},
    {1006, kOptFirstEventKind + 3, 29},   {1007, kOptFirstEventKind + 4, 30},  {1008, kOptFirstEventKind + 5, 31},
    {1009, kOptFirstEventKind + 6, 32},   {1010, kOptFirstEventKind + 7, 33},  {1011, kOptFirstEventKind + 8, 34},
    {1012, kOptFirstEventKind + 9, 35},   {1013, kOptFirstEventKind + 10, 36}, {1030, kOptFirstEventKind + 11, 37},
    {1031, kOptFirstEventKind + 12, 38},  {1029, kOptFirstEventKind + 13, 39}, {1032, kOptFirstEventKind + 14, 40},
    {1033, kOptFirstEventKind + 15, 41},  {1034, kOptFirstEventKind + 16, 42}, {1035, kOptFirstEventKind + 17, 43},
    {1036, kOptFirstEventKind + 18, 44},  {1038, kOptFirstEventKind + 19, 45}, {1024, kOptFirstEventKind + 20, 163},
};

// Returns a reference into PrintOptions, so what Keep writes changes the live options directly. An
// index past the last set wraps round to the first ones.
PRINT_OPTION_SET& EditedSet() { return PrintOptions.sets[OptionSetIndex % kPrintOptionSets]; }

void Start(plat::HWND dialog) {
    char heading[80];
    const std::string format = LoadLangString(211);
    // Built as a one-letter text because the heading's format takes a string: index 2 gives "C".
    const char letter[2] = {static_cast<char>('A' + OptionSetIndex % kPrintOptionSets), 0};
    std::snprintf(heading, sizeof heading, format.c_str(), letter);
    plat::SetWindowText(dialog, heading);
    for (const auto& [item, id] : {std::pair{plat::IDOK, 51}, std::pair{plat::IDCANCEL, 52}}) {
        const char* text = LoadLangString(id);
        if (text && *text) plat::SetDlgItemText(dialog, item, text);
    }
    const PRINT_OPTION_SET& set = EditedSet();
    for (const OPTION_BOX& box : kOptionBoxes) {
        const char* text = LoadLangString(box.stringId);
        if (text && *text) plat::SetDlgItemText(dialog, box.item, text);
        // Any nonzero byte shows as ticked, while Keep stores exactly 0 or 1.
        plat::CheckDlgButton(dialog, box.item, set.bytes[box.byte] ? plat::BST_CHECKED : plat::BST_UNCHECKED);
    }
    StartPageListFields(dialog);
}

// Copies the ticks into the live set, then writes the whole option record, all sets included.
// SavePrintOptions tells the operator itself when the write fails; the ticks are in memory by
// then.
void Keep(plat::HWND dialog) {
    PRINT_OPTION_SET& set = EditedSet();
    for (const OPTION_BOX& box : kOptionBoxes)
        set.bytes[box.byte] = plat::IsDlgButtonChecked(dialog, box.item) == plat::BST_CHECKED ? 1 : 0;
    SavePrintOptions();
}

}  // namespace

// The check boxes are read on OK alone, so Cancel leaves the option set as it was. Page list edits
// differ: PageListCommand applies them to the chain at once, and Cancel does not take them back.
plat::INT_PTR PrintOptionSetDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    using namespace plat;
    switch (message) {
    case WM_INITDIALOG:
        Start(dialog);
        return 1;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            Keep(dialog);
            EndDialog(dialog, 1);
            return 1;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return 1;
        default:
            // Clicks on the option check boxes arrive here too. PageListCommand does not know them
            // and returns false, and their state waits in the control until Keep reads it.
            return PageListCommand(dialog, LOWORD(wParam), HIWORD(wParam)) ? 1 : 0;
        }
    default:
        return DialogTail(dialog, message, wParam, lParam, {});
    }
}
