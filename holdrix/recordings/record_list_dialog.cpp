// RECORD LIST (778): the records a CVR-4 or CVR-5 recorder holds, one line each, and the
// choice of one of them.
//   RecorderDirEntries / RecorderDirCount, RecordListLine, RecordListDlgProc,
//   SelectRecorderRecord, SelectCvr4RecorderRecord, SelectCvr5RecorderRecord
#include <cstdio>
#include <cstring>
#include <memory>

#include "holdrix/base/ansi_text.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/message_box.h"
#include "holdrix/recordings/cvr4_link.h"
#include "holdrix/recordings/cvr5_link.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/read_flow_common.h"
#include "holdrix/recordings/read_flow_dialogs.h"
#include "holdrix/recordings/recorder_download.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/clock.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"

// Lets the user pick one record from a recorder's directory. The directory is read into a heap
// array, a modal dialog lists it one line per entry, and the chosen entry is copied out with its
// index. The dialog procedure takes no parameter for the array: it reads the two globals here, so
// they must be set before the dialog runs, and the pointer is valid only while it does.
const std::uint8_t* RecorderDirEntries = nullptr;
int RecorderDirCount = 0;

namespace {

constexpr int kListExtent = 1000;
// Added to the line index in the dialog result, so that the first line (result 5) cannot be taken
// for a cancel (result 0).
constexpr int kChosenOffset = 5;

// A text that fills its field needs no terminator: strnlen stops at the field's size.
std::string EntryText(const std::uint8_t* entry, int offset, int size) {
    const char* text = reinterpret_cast<const char*>(entry + offset);
    return AnsiToUtf8(std::string(text, strnlen(text, static_cast<std::size_t>(size))));
}

// Returns the entry's index, or -1 on a wrong PC date, an empty directory or a cancel; chosen
// needs room for kDirEntrySize bytes and is written only on a choice.
int SelectRecorderRecord(plat::HWND owner, std::uint8_t* chosen, int (*readDirectory)(std::uint8_t**)) {
    if (plat::GetLocalTime().year < 2005) {
        ShowMessageBox(owner, "PC date fault!", "ERROR", 0);
        return -1;
    }
    std::uint8_t* entries = nullptr;
    RecorderDirCount = readDirectory(&entries);
    // Takes ownership at once, so every return below frees the array.
    std::unique_ptr<std::uint8_t[]> owned(entries);
    RecorderDirEntries = entries;
    int index = -1;
    if (RecorderDirCount > 0 && entries) {
        const plat::INT_PTR result = RunDialog(ProgramInstance, IDD_RECORD_LIST, owner, RecordListDlgProc);
        // With 3 entries only the results 5 to 7 pass, giving index 0 to 2.
        if (result >= kChosenOffset && result - kChosenOffset < RecorderDirCount) {
            index = static_cast<int>(result - kChosenOffset);
            std::memcpy(chosen, entries + index * kDirEntrySize, kDirEntrySize);
            TakeEntryIdentity(chosen);
        }
    }
    // Cleared before the array is freed on return, so the global never points at released memory.
    RecorderDirEntries = nullptr;
    return index;
}

}  // namespace

// Recorder 12 with record 3 begins the line " 0012-0003"; numbers are padded with zeros, not cut.
std::string RecordListLine(const std::uint8_t* entry) {
    char line[300];
    const int n = std::snprintf(line, sizeof line, " %04d-%04d  %02d  <%02d.%02d %02d:%02d - %02d.%02d %02d:%02d> ",
                                GetU16(entry + kDirRecorderNumber), GetU16(entry + kDirRecordNumber), entry[kDirNumberByte],
                                entry[kDirStart + 1], entry[kDirStart + 2], entry[kDirStart + 3], entry[kDirStart + 4],
                                entry[kDirEnd], entry[kDirEnd + 1], entry[kDirEnd + 2], entry[kDirEnd + 3]);
    std::string text(line, static_cast<std::size_t>(n > 0 ? n : 0));
    // The three texts lie back to back (27 + 41 = 68, 68 + 21 = 89), so each needs its bound to
    // keep out of the next.
    if (entry[kDirPatientFlag] != 0)
        text.append(1, ' ').append(EntryText(entry, 27, 41)).append(2, ' ').append(EntryText(entry, 68, 21)).append(2, ' ')
            .append(EntryText(entry, 89, 11));
    return text;
}

plat::INT_PTR RecordListDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    using namespace plat;
    switch (message) {
    case WM_INITDIALOG:
        SetDialogTexts(dialog, 373, {{IDOK, 51}, {IDCANCEL, 52}});
        SendDlgItemMessage(dialog, IDC_READ_LIST, LB_SETHORIZONTALEXTENT, kListExtent, 0);
        // Lines go in by directory order because the line index later serves as the entry index; a
        // sorting list box would break that.
        for (int i = 0; RecorderDirEntries && i < RecorderDirCount; ++i) {
            const std::string line = RecordListLine(RecorderDirEntries + i * kDirEntrySize);
            SendDlgItemMessage(dialog, IDC_READ_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        }
        return 1;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            const LRESULT line = SendDlgItemMessage(dialog, IDC_READ_LIST, LB_GETCURSEL, 0, 0);
            // LB_GETCURSEL gives -1 when no line is selected; the dialog then stays open after the
            // message.
            if (line < 0 || line >= RecorderDirCount) {
                const std::string text = LoadLangString(372);
                ShowMessageBox(dialog, text.c_str(), LoadLangString(150), 0);
                return 1;
            }
            EndDialog(dialog, line + kChosenOffset);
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

int SelectCvr4RecorderRecord(plat::HWND owner, std::uint8_t* chosen) {
    return SelectRecorderRecord(owner, chosen, ReadCvr4Directory);
}

int SelectCvr5RecorderRecord(plat::HWND owner, std::uint8_t* chosen) {
    return SelectRecorderRecord(owner, chosen, ReadCvr5Directory);
}
