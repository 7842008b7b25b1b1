// The print selection (269): the eight report types with the pages each would print, the
// default type and the institute named in every page header.
//   PrintSelectionDlgProc, CountSetPages, OptionSetIndex
#include <cstdio>
#include <cstring>
#include <string>

#include "holdrix/base/dialog_common.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/message_box.h"
#include "holdrix/recordings/identity_items.h"
#include "holdrix/recordings/print_page_list.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/reports/print_dialogs.h"
#include "holdrix/reports/print_options.h"
#include "holdrix/reports/report_services.h"
#include "holdrix/resources/resource_ids.h"
#include "holdrix/review/draw_pane.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

// Lets the operator choose the report type, the default type and the institute name, and open any
// of the eight option sets. The radio choice waits in SelectedReportType until OK, when Keep
// copies it with the other fields into PrintOptions and saves the record; Cancel skips that step.
// Page counts come from rendering the report without a DC, with the set in question made current
// for the moment. Set 'B' also needs the default page list selected while it is counted or viewed,
// and the edited list selected again afterwards.
int OptionSetIndex = 0;

namespace {

enum StringId {
    kStrPrintOption = 50,
    kStrOk = 51,
    kStrCancel = 52,
    kStrTypeReport = 204,
    kStrGet = 205,
    kStrSet = 206,
    kStrReportPages = 207,
    kStrDefault = 208,
    kStrInstitute = 209,
};
constexpr int kGetSets = 3;  // 'A' to 'C' are viewed, 'D' to 'H' set
constexpr int kOutputScreen = 2;

// The report type the radios chose.
int SelectedReportType = 0;

// Set 0 gives "A", set 7 gives "H".
std::string Letter(int set) { return std::string(1, static_cast<char>('A' + set)); }

// A missing or empty string leaves the item with the text it already has.
void SetItemString(plat::HWND dialog, int item, int stringId) {
    const char* text = LoadLangString(stringId);
    if (text && *text) plat::SetDlgItemText(dialog, item, text);
}

void ShowSetPages(plat::HWND dialog, int set) {
    char text[128];
    const std::string format = LoadLangString(kStrReportPages);
    // The number comes from two rendering runs inside CountSetPages, so this call costs far more
    // than setting a text.
    std::snprintf(text, sizeof text, format.c_str(), CountSetPages(set));
    plat::SetDlgItemText(dialog, IDC_REPORT_PAGES + set, text);
}

// The painters draw for the screen again.
void FirstPaneOnScreen() {
    if (RecordDoc && RecordDoc->panes[0]) RecordDoc->panes[0]->printState = kOutputScreen;
}

void Start(plat::HWND dialog) {
    plat::SetWindowText(dialog, LoadLangString(kStrPrintOption));
    SetItemString(dialog, plat::IDOK, kStrOk);
    SetItemString(dialog, plat::IDCANCEL, kStrCancel);
    SetItemString(dialog, IDC_DEFAULT_LABEL, kStrDefault);
    SetItemString(dialog, IDC_INSTITUTE_LABEL, kStrInstitute);
    const std::string typeFormat = LoadLangString(kStrTypeReport);
    plat::SendDlgItemMessage(dialog, IDC_DEFAULT_TYPE, plat::CB_RESETCONTENT, 0, 0);
    for (int set = 0; set < kPrintOptionSets; ++set) {
        char text[64];
        std::snprintf(text, sizeof text, typeFormat.c_str(), Letter(set).c_str());
        plat::SetDlgItemText(dialog, IDC_REPORT_TYPE + set, text);
        // Sets 0 to 2 get the view caption and 3 to 7 the edit caption, the same split by which
        // OpenOptionSet picks its dialog.
        SetItemString(dialog, IDC_REPORT_GET_SET + set, set < kGetSets ? kStrGet : kStrSet);
        plat::SendDlgItemMessage(dialog, IDC_DEFAULT_TYPE, plat::CB_ADDSTRING, 0,
                                 reinterpret_cast<plat::LPARAM>(Letter(set).c_str()));
    }
    // The remainder keeps a stored byte above 7 within the eight entries: 9 selects entry 1, 'B'.
    plat::SendDlgItemMessage(dialog, IDC_DEFAULT_TYPE, plat::CB_SETCURSEL, PrintOptions.defaultSet % kPrintOptionSets,
                             0);
    SetItemStoredText(dialog, IDC_INSTITUTE, PrintOptions.institute, kInstituteNameSize);
    SelectedReportType = PrintOptions.currentSet % kPrintOptionSets;
    plat::CheckRadioButton(dialog, IDC_REPORT_TYPE, IDC_REPORT_TYPE + kPrintOptionSets - 1,
                           IDC_REPORT_TYPE + SelectedReportType);
    // Sixteen counting runs in all, two for each set.
    for (int set = 0; set < kPrintOptionSets; ++set) ShowSetPages(dialog, set);
}

// "Get" views a set on 271 ('B' on the default page list it prints); "Set" edits one on 270.
void OpenOptionSet(plat::HWND dialog, int set) {
    // One procedure serves both dialogs, so the set is noted here before either one runs.
    OptionSetIndex = set;
    if (set < kGetSets) {
        const bool defaultList = set == 1;
        // The default list is selected around the dialog alone. Without the matching
        // PrintListSelectEdited afterwards, later counts and prints would go on using it.
        if (defaultList) {
            PrintListMarkEdited();
            PrintListSelectDefault();
        }
        RunDialog(ProgramInstance, IDD_PRINT_OPTION_VIEW, dialog, PrintOptionSetDlgProc);
        if (defaultList) PrintListSelectEdited();
    } else {
        RunDialog(ProgramInstance, IDD_PRINT_OPTION_SET, dialog, PrintOptionSetDlgProc);
    }
    // Counted again, since editing a set can change how many pages it prints.
    ShowSetPages(dialog, set);
    FirstPaneOnScreen();
}

void Keep(plat::HWND dialog) {
    PrintOptions.currentSet = static_cast<std::uint8_t>(SelectedReportType);
    const plat::LRESULT chosen = plat::SendDlgItemMessage(dialog, IDC_DEFAULT_TYPE, plat::CB_GETCURSEL, 0, 0);
    // The combo box answers -1 when nothing is selected; the stored default then stays as it was.
    if (chosen >= 0 && chosen < kPrintOptionSets) PrintOptions.defaultSet = static_cast<std::uint8_t>(chosen);
    const std::string institute = GetItemStoredText(dialog, IDC_INSTITUTE, kInstituteNameChars);
    // The field is cleared first, so a shorter name leaves no tail of the old one. The copy has no
    // check of its own: it relies on the limit of 40 passed above, half of the 80-byte field,
    // which also leaves zeros after the name.
    std::memset(PrintOptions.institute, 0, sizeof PrintOptions.institute);
    std::memcpy(PrintOptions.institute, institute.data(), institute.size());
    SavePrintOptions();
}

}  // namespace

// The renderer takes its options from PrintOptions, so the set asked for is put in place of the
// current one for the count. The list and the current set must both be restored before the second
// run, which would otherwise leave the sections of the wrong set behind. The result is that of the
// first run.
int CountSetPages(int set) {
    const std::uint8_t current = PrintOptions.currentSet;
    PrintOptions.currentSet = static_cast<std::uint8_t>(set);
    const bool defaultList = set == 1;
    if (defaultList) {
        PrintListMarkEdited();
        PrintListSelectDefault();
    }
    const int pages = RenderReportPage(nullptr, nullptr, -1);
    if (defaultList) PrintListSelectEdited();
    PrintOptions.currentSet = current;
    // The menu's sections stay those of the current set.
    RenderReportPage(nullptr, nullptr, -1);
    return pages;
}

plat::INT_PTR PrintSelectionDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    using namespace plat;
    switch (message) {
    case WM_INITDIALOG:
        Start(dialog);
        return 1;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        // The id's distance from the first radio is the set number, so the eight ids must be
        // consecutive in 'A' to 'H' order; the Get and Set buttons below follow the same rule.
        if (id >= IDC_REPORT_TYPE && id < IDC_REPORT_TYPE + kPrintOptionSets) {
            SelectedReportType = id - IDC_REPORT_TYPE;
            return 1;
        }
        if (id >= IDC_REPORT_GET_SET && id < IDC_REPORT_GET_SET + kPrintOptionSets) {
            OpenOptionSet(dialog, id - IDC_REPORT_GET_SET);
            return 1;
        }
        if (id == IDOK) {
            Keep(dialog);
            FirstPaneOnScreen();
            EndDialog(dialog, 1);
            return 1;
        }
        if (id == IDCANCEL) {
            // Keep is not called, so the radio, default and institute entries are dropped.
            FirstPaneOnScreen();
            EndDialog(dialog, 0);
            return 1;
        }
        return 0;
    }
    default:
        return DialogTail(dialog, message, wParam, lParam, {});
    }
}
