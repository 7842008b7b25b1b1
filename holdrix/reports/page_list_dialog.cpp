// StartPageListFields, ShowPageEntryFields, ReadPageEntryFields, FillPageListBox,
// ShowPageListTotal, PageListCommand
#include "holdrix/reports/page_list_dialog.h"

#include <cstdio>
#include <string>

#include "holdrix/base/lang_strings.h"
#include "holdrix/base/message_box.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/reports/page_entry_fields.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/system_message_box.h"
#include "platform/ui/window.h"

namespace {

// Moves page entries between the dialog's fields, the list box and the shared print chain.
// StartPageListFields has to run first, since it fills the view box and shows a starting entry.
// After that PageListCommand takes the operator's actions: a button checks the fields if it needs
// them, edits the chain by index, then has the list and total rebuilt from the chain. A list box
// line number is used directly as a chain index, so the box must keep its lines in the order they
// were added. Times are held as sample positions and become clock text when shown.
constexpr int kStrPageLine = 151;
constexpr int kStrWarning = 150;
constexpr int kStrOutOfRange = 240;

// The entry last shown in the fields: a rejected entry puts its start and end back.
std::uint32_t RememberedStart = 0;
// Both are sample positions and are shared by whichever dialog uses these functions.
// ShowPageEntryFields sets them; accepting a typed entry does not.
std::uint32_t RememberedEnd = 0;

// Header byte 13 comes before byte 12 in the result. With no open record the result is an empty
// CLOCK_START, so callers need no check of their own.
CLOCK_START RecordingStart() {
    if (!RecordDoc) return {};
    return {RecordDoc->recordingHeader[13], RecordDoc->recordingHeader[12]};
}

std::uint32_t RecordingSamples() { return StretchSamples(RecordDoc); }

// The labels and buttons of the page list take strings 192 to 203 in this order.
const int kPageListTexts[][2] = {
    {IDC_PAGE_START_LABEL, 192}, {IDC_PAGE_END_LABEL, 193}, {IDC_PAGE_COUNT_LABEL, 194},
    {IDC_PAGE_VIEW_LABEL, 195},  {IDC_PAGE_ADD, 196},       {IDC_PAGE_INSERT, 197},
    {IDC_PAGE_UPDATE, 198},      {IDC_PAGE_DELETE, 199},    {IDC_PAGE_GET, 200},
    {IDC_PAGE_CLEAR, 201},       {IDC_PAGES_TOTAL_LABEL, 202}, {IDC_EVENT_KINDS_LABEL, 203},
};

// LB_GETCURSEL gives -1 when no line is selected, which is why the callers test for line >= 0.
int SelectedLine(plat::HWND dialog) {
    return static_cast<int>(plat::SendDlgItemMessage(dialog, IDC_PAGE_LINES, plat::LB_GETCURSEL, 0, 0));
}

void RestoreRemembered(plat::HWND dialog) {
    const CLOCK_START start = RecordingStart();
    plat::SetDlgItemText(dialog, IDC_PAGE_START, FormatClockTime(RememberedStart, start).c_str());
    plat::SetDlgItemText(dialog, IDC_PAGE_END, FormatClockTime(RememberedEnd, start).c_str());
}

// Redraws the list and its total after a button.
void Refresh(plat::HWND dialog) {
    // Rebuilding the box also drops its selection, so the operator has to select a line again
    // before the next insert, update, delete or get.
    FillPageListBox(dialog);
    ShowPageListTotal(dialog);
}

}  // namespace

void StartPageListFields(plat::HWND dialog) {
    for (const auto& [item, id] : kPageListTexts) {
        // A missing or empty string leaves the text of the dialog template in place.
        const char* text = LoadLangString(id);
        if (text && *text) plat::SetDlgItemText(dialog, item, text);
    }
    // Emptying the box first keeps the presets from appearing twice. They must be in place before
    // ShowPageEntryFields selects one by index.
    plat::SendDlgItemMessage(dialog, IDC_PAGE_VIEW, plat::CB_RESETCONTENT, 0, 0);
    for (const PAGE_PRESET& preset : kPagePresets)
        plat::SendDlgItemMessage(dialog, IDC_PAGE_VIEW, plat::CB_ADDSTRING, 0,
                                 reinterpret_cast<plat::LPARAM>(preset.text));
    PRINT_PAGE_ENTRY entry;
    // No open record, or a mark of zero or below, starts the entry at sample 0. Start and end are
    // equal, so the operator sets the stretch from there.
    const int position = RecordDoc && RecordDoc->fullDisclosureMark > 0 ? RecordDoc->fullDisclosureMark : 0;
    entry.firstSample = entry.lastSample = static_cast<std::uint32_t>(position);
    entry.channel[0] = entry.channel[1] = 1;
    entry.gain = 2;
    entry.minutes = 30;
    entry.pages = 1;
    entry.rows = 30;
    entry.speed = 2.5f;
    ShowPageEntryFields(dialog, entry);
    Refresh(dialog);
    // With no open record the third channel's box is hidden too. Hiding does not clear it:
    // ReadPageEntryFields still reads its check state.
    if (!RecordDoc || RecordDoc->channels < 3)
        plat::ShowWindow(plat::GetDlgItem(dialog, IDC_PAGE_CH1 + 2), plat::SW_HIDE);
}

// Shows the channels, times and page count. The view box goes to kPagePresetNone whatever gain,
// minutes, rows or speed the entry holds.
void ShowPageEntryFields(plat::HWND dialog, const PRINT_PAGE_ENTRY& entry) {
    for (int c = 0; c < 3; ++c)
        plat::CheckDlgButton(dialog, IDC_PAGE_CH1 + c, entry.channel[c] ? plat::BST_CHECKED : plat::BST_UNCHECKED);
    // These must be set before RestoreRemembered, which writes the time fields from them and not
    // from the entry.
    RememberedStart = entry.firstSample;
    RememberedEnd = entry.lastSample;
    RestoreRemembered(dialog);
    plat::SetDlgItemInt(dialog, IDC_PAGE_COUNT, entry.pages, false);
    plat::SendDlgItemMessage(dialog, IDC_PAGE_VIEW, plat::CB_SETCURSEL, kPagePresetNone, 0);
}

// Collects the raw texts and check states, leaves the checking to the overload that takes
// PAGE_ENTRY_FIELDS, and turns its verdict into a reaction on screen. Callers may use the entry
// after a 1.
int ReadPageEntryFields(plat::HWND dialog, PRINT_PAGE_ENTRY* out) {
    PAGE_ENTRY_FIELDS fields;
    for (int c = 0; c < 3; ++c)
        fields.channel[c] = plat::IsDlgButtonChecked(dialog, IDC_PAGE_CH1 + c) == plat::BST_CHECKED;
    fields.preset = static_cast<int>(plat::SendDlgItemMessage(dialog, IDC_PAGE_VIEW, plat::CB_GETCURSEL, 0, 0));
    fields.start = plat::GetDlgItemTextString(dialog, IDC_PAGE_START);
    fields.end = plat::GetDlgItemTextString(dialog, IDC_PAGE_END);
    switch (ReadPageEntryFields(&fields, RecordingSamples(), RecordingStart(), out)) {
    case kPageEntryValid:
        // The check receives the fields by pointer, so the end is written back to show the text as
        // the check left it.
        plat::SetDlgItemText(dialog, IDC_PAGE_END, fields.end.c_str());
        return 1;
    // A badly formed time gets no message and stays as typed, so the operator can correct it.
    case kPageEntryBadStart:
        plat::SetFocus(plat::GetDlgItem(dialog, IDC_PAGE_START));
        return 0;
    case kPageEntryBadEnd:
        plat::SetFocus(plat::GetDlgItem(dialog, IDC_PAGE_END));
        return 0;
    case kPageEntryOutOfRange:
        break;
    }
    const std::string text = LoadLangString(kStrOutOfRange);
    const std::string caption = LoadLangString(kStrWarning);
    ShowMessageBox(dialog, text.c_str(), caption.c_str(), 0);
    // This brings back the entry last put in the fields by ShowPageEntryFields, which need not be
    // the last one added to the list.
    RestoreRemembered(dialog);
    return 0;
}

void FillPageListBox(plat::HWND dialog) {
    plat::SendDlgItemMessage(dialog, IDC_PAGE_LINES, plat::LB_RESETCONTENT, 0, 0);
    // The box is already empty here, so a missing chain does not leave old lines on show.
    if (!PrintPageList) {
        plat::SystemMessageBox("pPLT = NULL!", "ERROR");
        return;
    }
    const std::string format = LoadLangString(kStrPageLine);
    const CLOCK_START start = RecordingStart();
    PRINT_PAGE_ENTRY e;
    // The loop ends when PrintListGet finds no entry at i, so the chain's length is not needed
    // beforehand.
    for (int i = 0; PrintListGet(&e, i); ++i) {
        std::string channels;
        // Channels 1 and 3 give " ch1 ch3", with the leading space included.
        for (int c = 0; c < 3; ++c)
            if (e.channel[c]) channels += " ch" + std::to_string(c + 1);
        char line[256];
        // The language string must take its values in this order: start text, end text, pages,
        // channel text, gain, minutes. A line longer than 255 characters is cut.
        std::snprintf(line, sizeof line, format.c_str(), FormatClockTime(e.firstSample, start).c_str(),
                      FormatClockTime(e.lastSample, start).c_str(), e.pages, channels.c_str(), e.gain, e.minutes);
        plat::SendDlgItemMessage(dialog, IDC_PAGE_LINES, plat::LB_ADDSTRING, 0, reinterpret_cast<plat::LPARAM>(line));
    }
}

void ShowPageListTotal(plat::HWND dialog) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", PrintListPageCount());
    plat::SetDlgItemText(dialog, IDC_PAGES_TOTAL, text);
}

// True means the command was handled here. False lets the dialog procedure report it as unhandled.
bool PageListCommand(plat::HWND dialog, int id, int code) {
    PRINT_PAGE_ENTRY entry;
    // Read before the fields are checked, because writing an edit field can raise EN_CHANGE, whose
    // search may move the selection.
    const int line = SelectedLine(dialog);
    switch (id) {
    case IDC_PAGE_START:
    case IDC_PAGE_END: {
        // Typing looks the list up: the first line that begins with the typed text.
        if (code != plat::EN_CHANGE) return false;
        const std::string typed = plat::GetDlgItemTextString(dialog, id);
        if (!typed.empty())
            plat::SendDlgItemMessage(dialog, IDC_PAGE_LINES, plat::LB_SELECTSTRING, static_cast<plat::WPARAM>(-1),
                                     reinterpret_cast<plat::LPARAM>(typed.c_str()));
        return true;
    }
    case IDC_PAGE_ADD:
        // Adding passes -1 in place of a line, so it works with nothing selected.
        if (ReadPageEntryFields(dialog, &entry)) PrintListInsert(entry, -1);
        break;
    case IDC_PAGE_INSERT:
        // The fields are checked before the selection, so a wrong entry is reported even when no
        // line is selected and nothing would be inserted.
        if (ReadPageEntryFields(dialog, &entry) && line >= 0) PrintListInsert(entry, line);
        break;
    case IDC_PAGE_UPDATE:
        if (ReadPageEntryFields(dialog, &entry) && line >= 0) PrintListUpdate(entry, line);
        break;
    case IDC_PAGE_DELETE:
        if (line >= 0) PrintListRemove(line);
        break;
    case IDC_PAGE_GET:
        // The fetched entry's times also become the remembered ones that a later out-of-range
        // entry falls back to.
        if (line >= 0 && PrintListGet(&entry, line)) ShowPageEntryFields(dialog, entry);
        break;
    case IDC_PAGE_CLEAR:
        PrintListClear();
        break;
    default:
        return false;
    }
    // Reached by the list's buttons even when the entry was rejected or no line was selected.
    Refresh(dialog);
    return true;
}
