// The record browser (dialog 744) of Browse and Open Data: the folder's recordings by
// patient name, ID and date; the chosen one's patient texts, its "Full" and "Analysis" ticks
// and its preview graphs; "&Load" leaves its path for the opening command.
//   RecordBrowserDlgProc, BrowserRecordList, SetLangText, NeedRecordSelection
#include <cstring>
#include <string>

#include "holdrix/base/dialog_common.h"
#include "holdrix/base/dispatch_state.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/message_box.h"
#include "holdrix/base/settings.h"
#include "holdrix/patients/archive_dialogs.h"
#include "holdrix/patients/record_preview.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/recordings/record_list.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

namespace {

// Lets the user pick one recording of a folder through three linked combo boxes. Init builds
// g_list and fills the combos; every choice goes through Choose, which copies the record into
// g_entry, and ShowEntry, which fills the fields and posts a command that draws the preview.
// "Load" puts the path into CurrentRecordPath before End drops the preview and frees the list, so
// the list's contents are good only while the dialog is open.
RECORD_LIST_TYPE g_list;
// All zero when nothing is chosen; the preview command relies on that and tests the first
// character of the path.
RECORD_LIST_ENTRY g_entry;

// Browse lists the folder of the file its file dialog chose; the others the data folder.
std::string BrowserFolder() {
    std::string folder = ImportFolderMode ? ImportFolder : (Settings ? Settings->DataPath : "");
    // An empty folder stays empty; adding the separator would turn it into the root of the drive.
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder;
}

// With chosen false every field is emptied and both ticks are removed, so nothing of the previous
// record stays on show.
void ShowEntry(plat::HWND dialog, bool chosen) {
    using namespace plat;
    const RECORD_LIST_ENTRY& e = g_entry;
    SetDlgItemText(dialog, IDC_BROWSE_DATE, chosen ? e.dateText : "");
    SetDlgItemText(dialog, IDC_BROWSE_FILE, chosen ? e.fileName : "");
    SetDlgItemText(dialog, IDC_BROWSE_ID, chosen ? EntryTextUtf8(e, kPatientId, kPatientIdSize).c_str() : "");
    SetDlgItemText(dialog, IDC_BROWSE_NAME, chosen ? EntryTextUtf8(e, kPatientName, kPatientNameSize).c_str() : "");
    SetDlgItemText(dialog, IDC_BROWSE_ADDRESS, chosen ? EntryTextUtf8(e, kPatientAddress, kPatientAddressSize).c_str() : "");
    // The details are left empty when the recording marks them as not given.
    const bool details = chosen && e.patient[kPatientBlankMark] == 0;
    const struct {
        int item, offset, size;
    } fields[] = {{IDC_BROWSE_PHONE, kPatientPhone, kPatientPhoneSize},
                  {IDC_BROWSE_SEX, kPatientSex, kPatientSexSize},
                  {IDC_BROWSE_AGE, kPatientAge, kPatientAgeSize},
                  {IDC_BROWSE_HEIGHT, kPatientHeight, kPatientHeightSize},
                  {IDC_BROWSE_WEIGHT, kPatientWeight, kPatientWeightSize}};
    for (const auto& f : fields) SetDlgItemText(dialog, f.item, details ? EntryTextUtf8(e, f.offset, f.size).c_str() : "");
    CheckDlgButton(dialog, IDC_BROWSE_FULL, chosen && e.dateValid ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_BROWSE_ANALYSIS, chosen && e.analysed ? BST_CHECKED : BST_UNCHECKED);
    // Posted, not sent: the fields are filled first and the graphs are drawn when the message loop
    // gets to it, from whatever g_entry holds by then.
    PostMessage(dialog, WM_COMMAND, kPreviewDrawCommand, 0);
}

// Callers pass the place in the combo that was used and -1 for the other two.
void Choose(plat::HWND dialog, int namePos, int idPos, int datePos) {
    const bool chosen = SelectRecordInCombos(&g_list, dialog, namePos, idPos, datePos, &g_entry) >= 0;
    // Wiping the entry empties its path, so the posted command drops the old preview and draws
    // nothing.
    if (!chosen) std::memset(&g_entry, 0, sizeof g_entry);
    ShowEntry(dialog, chosen);
}

// Gives -1 (CB_ERR) when nothing is selected, the same value that Choose is given for an unused
// combo.
int ComboPlace(plat::HWND dialog, int item) {
    return static_cast<int>(plat::SendDlgItemMessage(dialog, item, plat::CB_GETCURSEL, 0, 0));
}

void Init(plat::HWND dialog) {
    // Item 0 stands for the dialog's own title.
    SetLangText(dialog, 0, 70);
    // The nine label ids must be consecutive: text 63 goes to IDC_LIST_LABEL_61 + 2.
    for (int text = 61; text <= 69; ++text) SetLangText(dialog, IDC_LIST_LABEL_61 + text - 61, text);
    SetLangText(dialog, plat::IDOK, 71);
    SetLangText(dialog, plat::IDCANCEL, 52);
    SetLangText(dialog, IDC_BROWSE_FULL, 134);
    SetLangText(dialog, IDC_BROWSE_ANALYSIS, 135);
    std::memset(&g_entry, 0, sizeof g_entry);
    g_list = RECORD_LIST_TYPE{};
    // Set after the reset, which would wipe it, and before the list is built.
    g_list.side = kRecordListHdSide;
    BuildRecordList(&g_list, BrowserFolder().c_str());
    // This is an index into the entries, not a combo place; comboPos turns it into the place in
    // the name combo that Choose expects.
    const int first = FillRecordCombos(&g_list, dialog, nullptr, nullptr, nullptr);
    if (first >= 0)
        Choose(dialog, g_list.entries[first].comboPos[kSortName], -1, -1);
    else
        ShowEntry(dialog, false);
}

// Both ways out, Load and Cancel, pass through here so that the preview and the list are released
// each time.
void End(plat::HWND dialog, int result) {
    ForgetRecordPreview();
    FreeRecordList(&g_list);
    plat::EndDialog(dialog, result);
}

}  // namespace

void SetLangText(plat::HWND dialog, int item, int text) {
    const char* t = LoadLangString(text);
    // A missing or empty language text leaves the caption that the control already has.
    if (!t || !*t) return;
    if (item == 0)
        plat::SetWindowText(dialog, t);
    else
        plat::SetDlgItemText(dialog, item, t);
}

void NeedRecordSelection(plat::HWND dialog) {
    const char* title = LoadLangString(IDS_WARNING);
    const std::string caption = title && *title ? title : "Warning";
    ShowMessageBox(dialog, "Need to select the record of patient!", caption.c_str(), 0);
}

// The pointer stays the same throughout, but what it points to is rebuilt by Init and released by
// End.
const RECORD_LIST_TYPE* BrowserRecordList() { return &g_list; }

plat::INT_PTR RecordBrowserDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    using namespace plat;
    if (message == WM_INITDIALOG) {
        Init(dialog);
        return 1;
    }
    if (message != WM_COMMAND) return DialogTail(dialog, message, wParam, lParam, DIALOG_TAIL{-1, IDCANCEL, DrawPreviewItem});
    const int id = LOWORD(wParam), note = HIWORD(wParam);
    switch (id) {
    case IDC_HD_NAMES:
        if (note == CBN_SELCHANGE) Choose(dialog, ComboPlace(dialog, id), -1, -1);
        if (note == CBN_EDITCHANGE) {
            // Typing in the name box looks for a matching entry; with a negative index the present
            // choice stays as it is.
            const int index = TypeAheadInCombo(&g_list, GetDlgItem(dialog, id), GetDlgItemTextString(dialog, id).c_str());
            if (index >= 0) Choose(dialog, g_list.entries[index].comboPos[kSortName], -1, -1);
        }
        return 1;
    case IDC_HD_IDS:
        if (note == CBN_SELCHANGE) Choose(dialog, -1, ComboPlace(dialog, id), -1);
        return 1;
    case IDC_HD_DATES:
        if (note == CBN_SELCHANGE) Choose(dialog, -1, -1, ComboPlace(dialog, id));
        return 1;
    case kPreviewDrawCommand:
        if (g_entry.path[0])
            DrawRecordPreview(dialog, g_entry.path);
        else
            ForgetRecordPreview();
        return 1;
    case IDOK: {
        char path[sizeof g_entry.path];
        // Without a selected record the user is told so and the dialog stays open, with
        // CurrentRecordPath unchanged.
        if (!GetSelectedRecordPath(&g_list, dialog, path, &g_entry)) {
            NeedRecordSelection(dialog);
            return 1;
        }
        // Zeroing the buffer and copying at most its size less one keeps the path terminated,
        // which strncpy alone does not do for a long text.
        std::memset(CurrentRecordPath, 0, sizeof CurrentRecordPath);
        std::strncpy(CurrentRecordPath, path, sizeof CurrentRecordPath - 1);
        End(dialog, 1);
        return 1;
    }
    case IDCANCEL:
        End(dialog, 0);
        return 1;
    default:
        return 0;
    }
}
